// The engine's game-data library manager: the engine's ccLibraryManagerBase, its process-wide switch
// of binary libraries, and the registration through which the memory hooks of library values reach it.
// The engine's own instance (s_create) reads its files through the path resolver.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    // A manager registers itself when it is constructed and stays registered until its destructor has
    // unloaded its libraries, so the library memory hooks know every loaded data block of the engine
    // for as long as it exists: a pointer inside one is never handed to the allocator. The file and
    // document operations of the base are supplied by the class that the engine instantiates.
    class KORRIN_API wgaLibraryManager : public CommonCore::ccLibraryManagerBase
    {
    public:
        // The build text written at the head of every binary library image and required of one read.
        static constexpr const char* kBuildVersion = "0.01.7596";

        wgaLibraryManager();
        // Unloads every library while still registered, then clears the registration.
        ~wgaLibraryManager() override;

        // The process-wide use of binary library images (".slb"): on at start; the application
        // configuration switches it off to force the XML form of every library.
        static void setUseBinaryLibraries(bool use);
        static bool s_getUseBinaryLibraries();

        // The engine's library manager: the earliest constructed one that still exists, null when none.
        static wgaLibraryManager* s_getInstance();

        // ---- The engine's instance ----

        // The manager made by the start-up, null when none.
        static wgaLibraryManager* s_instance;
        // Creates the engine's manager; the instance, also when it existed already.
        static wgaLibraryManager* s_create();
        // Destroys it (its libraries are unloaded) and clears s_instance.
        static void s_destroy();

        // Loads a game-data library by file name ("globalsettings.sli") at once and synchronously;
        // true when it loaded. A library loaded already is not loaded again (true).
        bool loadGameDataLibrary(const char* fileName);
        // Whether the path resolver knows the library's XML file or its binary image.
        static bool s_libraryExists(const char* fileName);

        // ---- Operations of the base ----

        // Version 1 of the library files.
        int32_t getVersion() override;
        // Parses the XML file found through the path resolver; null when missing or malformed.
        CommonCore::ccXmlDocument* loadDocument(const CommonCore::ccFileName& fileName) override;
        // Never: the engine does not write library documents.
        bool saveDocument(const CommonCore::ccFileName& fileName, const char* destination, CommonCore::ccXmlDocument* document) override;
        // The whole file found through the path resolver; null and 0 when missing.
        void readFile(const CommonCore::ccFileName& fileName, void*& buffer, uint64_t& size) override;
        // Never written (saveBinaryLibraries is false): nothing.
        void writeFile(const CommonCore::ccFileName& fileName, const void* buffer, uint64_t size) override;
        // Packed data carries no usable file times: an existing image counts as newer than its sources.
        bool isNewerThanAll(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName* files, uint32_t count, bool lookupFlag,
                            uint32_t& index) override;
        bool isNewerThan(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName& other, bool lookupFlag) override;
        // The data files of that extension known to the path resolver.
        void listFiles(const char* extension, CommonCore::ccFileName* names, uint32_t& count) override;
        // The process-wide switch above.
        bool useBinaryLibraries() override;
        // Never: the engine does not write binary libraries while it loads.
        bool saveBinaryLibraries() override;
        const char* getBuildVersion() override;

    private:
        friend void CommonCore::memoryLibraryFree(void* block, const char* file, uint32_t line);
        friend void CommonCore::memoryLibraryMarkModified(const void* address);

        // Whether a registered manager's loaded data block holds the address.
        static bool s_isInLoadedData(const void* address);
        // Marks the library whose data block holds the address as modified, in whichever manager has it.
        static void s_markModified(const void* address);

        // The next registered manager, in construction order.
        wgaLibraryManager* m_nextRegistered = nullptr;
    };
}
