// The environment: the engine's one description of where it runs: the application's names and type,
// its project, the region configuration (publisher video, version tag, languages with their voice and
// store codes), the current text and voice languages, the data sources and packs, and the application
// configuration it owns. The platform layer (amaEnvironmentPC) adds file systems, paths, crash handling
// and the store plug-in.
#pragma once

#include "Engine/Appli/AppliMain/amaApplicationConfig.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccXmlElement;
}

namespace DAZE
{
    class PSeekableStream;
}

namespace Korrin
{
    class pieProfileAPI;
    class uioFileSystem;
    class uprSource;
    class uprMemoryArchive;
    class uprDirectory;

    // One language of the region configuration (one "langEntry").
    struct amaRegionLanguage
    {
        CommonCore::ccString text;          // the text language code
        CommonCore::ccString voice;         // the voice language code used with it
        CommonCore::ccString steamCodeName; // the store's name of the language
        CommonCore::ccString publicName;    // the name shown to the player
    };

    using amaSourceList = CommonCore::ccVector<uprSource*>;

    class KORRIN_API amaEnvironment
    {
    public:
        // The environment, null before it is created and after it is destroyed.
        static amaEnvironment* s_instance;

        // The region configuration file, found through the path resolver.
        static constexpr const char* kRegionConfigFileName = "regionconfig.xml";
        // A region configuration larger than this is not read (a warning names the file and the reason).
        static constexpr uint64_t kMaxRegionConfigSize = 1024 * 1024;
        // The folder of the packs in the working directory.
        static constexpr const char* kPackFolder = "packs";
        // Priorities of the sources the environment registers.
        static constexpr uint32_t kLocalDataPriority = 5000;
        static constexpr uint32_t kRegionFolderPriority = 4000;
        static constexpr uint32_t kRegionPackPriority = 3999;
        static constexpr uint32_t kFirstLoosePriority = 3000;
        static constexpr uint32_t kLibraryPackPriority = 2000;
        static constexpr uint32_t kLanguagePackPriority = 60;
        static constexpr uint32_t kLanguagePatchPriority = 1060;
        static constexpr uint32_t kLanguageDlcPriority = 360;
        static constexpr uint32_t kLanguageDlcPatchPriority = 1360;
        // Additional contents dlc01 to dlc03.
        static constexpr uint32_t kDlcCount = 3;

        // Names copied from the boot names, the project number from the tag; strings empty, loose data
        // off, packs on, next loose priority 3000, texture quality 1, no store kind (-1). Becomes the
        // instance; the destructor clears it.
        amaEnvironment();
        amaEnvironment(const amaEnvironment&) = delete;
        amaEnvironment& operator=(const amaEnvironment&) = delete;
        virtual ~amaEnvironment();

        // Destroys the instance through its virtual destructor and clears it.
        static void s_destroy();

        // ---- Virtual operations ----

        // The key the telemetry client puts in its requests: the platform's default key for target 0,
        // else the key registered for the configuration's target (empty when none is).
        virtual const char* getAnalyticsKey();
        // Mounts the region data, reads "regionconfig.xml" and the platform's part of it, then drops a
        // "lang=" or "voice=" value that is none of the region's codes, and calls afterRegionConfig.
        virtual void readRegionConfig();
        // The platform's element of the region configuration (the root is given).
        virtual void readPlatformRegionConfig(const CommonCore::ccXmlElement* root);
        virtual void bindStoreProfile();
        virtual bool isStoreProfileReady();
        // Hands the platform's error-reporting settings to the crash-report component; called by the
        // application's constructor after the store plug-in is bound. No action here, nor on the PC,
        // whose crash handling reads steamDumps and sendCrashReport from the configuration when a
        // crash happens.
        virtual void passCrashReportSettings();
        // The text code of the store's language, or empty.
        virtual const char* getStoreLanguage();
        virtual const char* getPlatformName();
        virtual void afterRegionConfig();
        amaApplicationConfig* getConfig() { return &m_config; }
        const amaApplicationConfig* getConfig() const { return &m_config; }
        // The start-up's initialisation of the environment (the application's init stops when it gives
        // false); true.
        virtual bool initialise();
        // Forgets the two file systems (the file layer owns and destroys them); 0.
        virtual uint32_t releaseFileSystems();
        virtual const char* getDefaultAnalyticsKey();
        // Called first by the data-folder mounting.
        virtual void beforeDataFolders();
        // The file system packs are read through: the working-directory file system.
        virtual uioFileSystem* getPackFileSystem(uint32_t index);

        // ---- Region configuration and languages ----

        // Reads the region fields and the language list from a loaded document's root element
        // ("regionConfigRoot"), then the platform's element. The list is replaced.
        void readRegionConfigDocument(const CommonCore::ccXmlElement* root);
        // Parses a region configuration held in memory and reads it as readRegionConfig reads the file
        // (nothing is mounted); false when the text is too large or malformed, or has no root element.
        bool readRegionConfigText(const char* bytes, uint64_t size);
        // Fills an empty language: the store's language, then the default language, when its data pack
        // exists; then the first "loc_*_data.spk" pack; then "eng". Only the last step without packs.
        void chooseAvailableLanguage(CommonCore::ccString& language) const;
        // The voice of the region language whose text code equals the code without regard to case;
        // "eng" for an empty code or when none matches.
        const char* getVoiceForLanguage(const char* code) const;
        // The index of the region language whose text code equals the code exactly, or -1.
        int32_t findLanguage(const char* code) const;
        // True when the code (without regard to case) is the text or voice code of a region language.
        bool isRegionLanguageCode(const char* code) const;
        // Store the language and enable only the data (or voice) sources of its region language.
        void setTextLanguage(const char* code);
        void setVoiceLanguage(const char* code);
        // Whether the localisation of a language that is not the current one is loaded too.
        bool isLocLanguageNeeded(const char* code) const;
        // The data sources of a region language; null for an index beyond the list.
        amaSourceList* getLanguageSources(uint32_t index);
        amaSourceList* getLanguageVoiceSources(uint32_t index);

        // ---- Data folders and packs ----

        // Mounts packs/<name>.spk (table packs/<name>.stc) at the priority as the source "<name.spk>";
        // the flag opens the pack unbuffered. The source goes to *source when given.
        bool mountPack(const char* name, uioFileSystem* fileSystem, uint32_t priority, bool flag, uprSource** source = nullptr);
        // The base pack, <base>_patch, and for dlc01 to dlc03 <base>_dlcNN and <base>_dlcNN_patch; true
        // when the base pack was mounted.
        bool mountPackWithPatches(const char* base, uint32_t basePriority, uint32_t patchPriority, uint32_t dlcPriority,
                                  uint32_t dlcPatchPriority, bool flag);
        // <base>_initial, <base>_patch and <base>_dlcNN_patch; true when the initial pack was mounted.
        bool mountInitialPack(const char* base, uint32_t initialPriority, uint32_t patchPriority, uint32_t dlcPatchPriority, bool flag);
        // The main data; false when the data are missing.
        bool mountDataFolders();
        // The high-resolution and part packs; false when they are missing.
        bool mountPartPacks();
        // The language data and voices of every region language; false when they are missing.
        bool mountLanguageFolders();
        // packs/sli.spk read into memory and served from there at priority 2000 (packs only).
        bool mountLibraryPack();
        void unmountLibraryPack();
        // The first file of that name that a source of the list opens (the caller deletes it), or null.
        static DAZE::PSeekableStream* openFileInSources(const amaSourceList& sources, const char* fileName);
        // Appends the names of the sources' files that end with the ending, each name once, in the
        // order first met; the texts stay owned by the sources.
        static void collectFileNamesInSources(const amaSourceList& sources, const char* ending, CommonCore::ccVector<const char*>& names);
        // Inserts a source into a language's list at position 0 or 1, following the path resolver's
        // order from the list's first source.
        static void addSourceToList(amaSourceList& list, uprSource* source);

        // ---- Fields ----

        uioFileSystem* getWorkingFileSystem() const { return m_workingFileSystem; }
        uioFileSystem* getUserFileSystem() const { return m_userFileSystem; }
        uprMemoryArchive* getLibraryPackSource() const { return m_libraryPackSource; }
        uprDirectory* getLocalDataSource() const { return m_localDataSource; }
        const CommonCore::ccString& getAppFullName() const { return m_appFullName; }
        const CommonCore::ccString& getAppName() const { return m_appName; }
        const CommonCore::ccString& getPublisherVideo() const { return m_publisherVideo; }
        const CommonCore::ccString& getVersionTag() const { return m_versionTag; }
        uint32_t getProjectNumber() const { return m_projectNumber; }
        bool getUseLooseData() const { return m_useLooseData; }
        void setUseLooseData(bool use) { m_useLooseData = use; }
        // Whether data is read from packs (on at construction); the configuration turns it off in tools.
        bool getUsePacks() const { return m_usePacks; }
        void setUsePacks(bool usePacks) { m_usePacks = usePacks; }
        // Whether the game's start-up loads the common level resources shared by every level (on by
        // default; a missing list file leaves them out anyway).
        bool getUseCommonLevelResources() const { return m_useCommonLevelResources; }
        void setUseCommonLevelResources(bool use) { m_useCommonLevelResources = use; }
        bool isLooseDataComplete() const { return m_looseDataComplete; }
        bool isDebuggerPresent() const { return m_debuggerPresent; }
        const CommonCore::ccString& getDefaultLanguage() const { return m_defaultLanguage; }
        const CommonCore::ccVector<amaRegionLanguage>& getRegionLanguages() const { return m_regionLanguages; }
        bool isRegionConfigRead() const { return m_regionConfigRead; }
        const CommonCore::ccString& getTextLanguage() const { return m_textLanguage; }
        const CommonCore::ccString& getVoiceLanguage() const { return m_voiceLanguage; }
        void setStoreLanguage(const char* code) { m_storeLanguage = code; }
        uint32_t getNextLoosePriority() const { return m_nextLoosePriority; }
        pieProfileAPI* getStoreProfile() const { return m_storeProfile; }
        int32_t getStoreKind() const { return m_storeKind; }
        bool isDataMounted() const { return m_dataMounted; }
        bool arePartPacksMounted() const { return m_partPacksMounted; }
        int32_t getTextureQuality() const { return m_textureQuality; }
        // Registers the analytics key of a non-zero target (a later key of the same target replaces it).
        void registerAnalyticsKey(uint32_t target, const char* key);

        // True switches the error message box from Yes and No to Abort, Retry and Ignore. False at
        // construction.
        bool isThreeButtonMessageBox() const { return m_threeButtonMessageBox; }
        void setThreeButtonMessageBox(bool threeButtons) { m_threeButtonMessageBox = threeButtons; }

    protected:
        // Mounts the packs of one language kind ("data" or "voices") for a code, adds the mounted
        // ones to the list with the enabled flag; false when the base pack is missing.
        bool mountLanguagePacks(const char* code, const char* kind, amaSourceList& list, bool enabled);
        // A folder source of one language kind; added to the list and registered when its folder exists.
        void mountLanguageFolder(const char* code, const char* kind, amaSourceList& list, bool enabled);

        uioFileSystem* m_workingFileSystem = nullptr;
        uioFileSystem* m_userFileSystem = nullptr;
        uprMemoryArchive* m_libraryPackSource = nullptr;
        CommonCore::ccString m_appFullName;
        CommonCore::ccString m_appName;
        CommonCore::ccString m_publisherVideo;
        CommonCore::ccString m_versionTag;
        uint32_t m_projectNumber = 0;
        bool m_useLooseData = false;
        bool m_usePacks = true;
        bool m_useCommonLevelResources = true;
        bool m_looseDataComplete = false;
        bool m_debuggerPresent = false;
        CommonCore::ccString m_defaultLanguage;
        CommonCore::ccVector<amaRegionLanguage> m_regionLanguages;
        CommonCore::ccString m_storeLanguage;
        CommonCore::ccString m_textLanguage;
        CommonCore::ccString m_voiceLanguage;
        uint32_t m_nextLoosePriority = kFirstLoosePriority;
        amaApplicationConfig m_config;
        pieProfileAPI* m_storeProfile = nullptr;
        int32_t m_storeKind = -1;
        bool m_dataMounted = false;
        bool m_partPacksMounted = false;
        int32_t m_textureQuality = 1;
        CommonCore::ccVector<amaSourceList> m_languageDataSources;
        CommonCore::ccVector<amaSourceList> m_languageVoiceSources;
        uprDirectory* m_localDataSource = nullptr;
        bool m_regionConfigRead = false;
        bool m_threeButtonMessageBox = false;

    private:
        struct SAnalyticsKey
        {
            uint32_t target;
            CommonCore::ccString key;
        };
        CommonCore::ccVector<SAnalyticsKey> m_analyticsKeys;
    };
}
