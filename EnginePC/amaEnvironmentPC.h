// amaEnvironmentPC: the environment of the PC. It creates the disk device and the working-directory
// and user file systems, fixes the user's folders (documents, user, saves, logs), writes crash dumps and
// memory-dump files, and binds the store-profile plug-in, to which it hands itself as the memory and
// error callback objects through which the plug-in reaches the engine.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccUniString.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Platform/Crash/pltCrashDump.h"
#include "Platform/File/pltFile.h"
#include "ProfileInterfaceEGS/pieProfileAPI.h"

#include <atomic>
#include <cstdint>

namespace Korrin
{
    class amaEnvironmentMediaDriver;
    class uioWin32FileSystem;

    // An unhandled fault as the crash handling sees it: the signal, its code and the faulting address.
    using amaSExceptionInfo = Platform::CrashException;

    // What the crash-dump module's writer asks its module filter about.
    enum amaEDumpCallback : uint32_t
    {
        amaEDumpCallback_Module = Platform::kDumpCallbackModule,
        amaEDumpCallback_Thread = Platform::kDumpCallbackThread,
        amaEDumpCallback_ThreadEx = Platform::kDumpCallbackThreadEx,
        amaEDumpCallback_IncludeThread = Platform::kDumpCallbackIncludeThread,
        amaEDumpCallback_IncludeModule = Platform::kDumpCallbackIncludeModule,
        amaEDumpCallback_Other = Platform::kDumpCallbackMemory,
    };
    // The module write flag of the data segments.
    inline constexpr uint32_t kDumpWriteDataSegments = Platform::kDumpWriteDataSegments;
    // Dump kinds: data segments with indirectly referenced memory, or the full memory.
    inline constexpr uint32_t kDumpWithDataSegments = Platform::kDumpWithDataSegments | Platform::kDumpWithIndirectlyReferencedMemory;
    inline constexpr uint32_t kDumpWithFullMemory = Platform::kDumpWithFullMemory;

    // The crash-dump module's writer, "MiniDumpWriteDump" of the module "DBGHELP.DLL": writes a dump of
    // the current process into the open file; the filter is asked for every module and thread. True on success.
    using amaDumpFilter = Platform::DumpCallback;
    using amaMiniDumpWriteDumpFunction = Platform::MiniDumpWriteDumpFunction;

    // The moment a crash dump is named after: the local time and the crashing thread.
    struct amaSCrashMoment
    {
        int32_t hours = 0;
        int32_t minutes = 0;
        int32_t seconds = 0;
        uint64_t threadId = 0;
    };

    class KORRIN_API amaEnvironmentPC : public amaEnvironment, public pieMemoryCallbacks, public pieErrorCallbacks
    {
    public:
        // The store plug-ins by store kind (0 the Steam store's, 1 this system's, 2 the GOG store's).
        static constexpr const char* kStorePluginNames[3] = {"ProfileInterfaceSteam.dll", "Storelink.dll", "ProfileInterfaceGOG.dll"};
        // The crash-dump module, its writer, and the crash-report sender program beside the program.
        static constexpr const char* kDumpModuleName = "DBGHELP.DLL";
        static constexpr const char* kDumpFunctionName = "MiniDumpWriteDump";
        static constexpr const char* kCrashReportSenderName = "SendCrashReport";
        static constexpr const char* kLogFolderName = "orvex_logs";
        // The analytics key of the PC build: a setting; its default sends nothing anywhere.
        static constexpr const char* kDefaultAnalyticsKey = "00000000000000000000000000000000";
        // Longest working directory kept.
        static constexpr uint32_t kMaxWorkingDirectory = 1024;
        // Longest "appId" text read.
        static constexpr uint32_t kMaxAppIdText = 255;
        // The value of the result that lets the search for a handler continue.
        static constexpr int32_t kContinueSearch = 0;

        // Allocates and constructs the environment, which becomes amaEnvironment::s_instance; null
        // when the allocation fails.
        static amaEnvironmentPC* s_create();

        // Creates the disk device "HDD" and the working-directory file system, fixes the folders,
        // creates the user folder and its file system and registers the device and both file systems
        // with the file layer (which owns them from then on).
        amaEnvironmentPC();
        // Unbinds the store plug-in (shutdown, "closeProfileAPI", module freed).
        ~amaEnvironmentPC() override;

        // ---- Environment operations ----
        void readPlatformRegionConfig(const CommonCore::ccXmlElement* root) override;
        // Sets the game kind from the project, then loads the store plug-in of the region's store kind
        // beside the program and creates and initialises its profile object.
        void bindStoreProfile() override;
        bool isStoreProfileReady() override { return m_storeProfileReady; }
        const char* getStoreLanguage() override;
        const char* getPlatformName() override { return "PC"; }
        void afterRegionConfig() override {}
        uint32_t releaseFileSystems() override;
        const char* getDefaultAnalyticsKey() override { return kDefaultAnalyticsKey; }

        // ---- Folders and dumps ----

        // Fills the log folder (with a trailing separator) into a wide buffer of capacity units, cut to
        // it, and creates it.
        void getLogFolder(char16_t* buffer, uint32_t capacity);
        // The log folder as narrow text, created.
        CommonCore::ccString getLogFolderPath();
        // New memory-dump text files in the log folder; kInvalidFileHandle on failure.
        Platform::FileHandle openMemoryStatsDump();
        Platform::FileHandle openSnapshotDump();
        // prefix_kind_hh-mm-ss_thread followed by the extension (".memdmp.txt" or ".dmp").
        static CommonCore::ccString s_makeDumpFileName(const char* prefix, const char* kind, int32_t hours, int32_t minutes,
                                                       int32_t seconds, uint64_t threadId, const char* extension);
        // The session prefix of the dump names: the program's file name without extension, "_", the
        // start date as dd-mm-yy, "_", the start time as hh-mm-ss.
        const CommonCore::ccString& getSessionPrefix() const { return m_sessionPrefix; }
        // Makes the names of this session's log files from the program's file name and the current
        // date and time (the application's constructor does it first of all). An environment takes
        // the names made last, and makes them itself when none were made yet.
        static void s_createSessionNames();
        // The session prefix made last; empty before the first one.
        static const char* s_getCreatedSessionPrefix();

        // ---- Crash handling ----

        // The unhandled-fault handler (the process's crash filter, installed by wcoCrashReport): under
        // the report lock it marks the crash, then hands the fault to the store profile (configuration's
        // steamDumps on and a profile bound) or writes the engine's crash dump. Always lets the search
        // for a handler continue: the signal's default action then ends the process.
        static int32_t handleUnhandledException(const amaSExceptionInfo* exception);
        // True once a crash was handled (the frame watchdog stops when it sees it).
        static bool s_isCrashing() { return s_crashing.load(); }
        // Writes the crash dump "<session prefix>_dump_hh-mm-ss_<thread>.dmp" in the log folder through
        // the crash-dump module (only from the program's folder); failures
        // are shown in the message box. The full-dump flag asks for the whole memory.
        void writeCrashDump(const amaSExceptionInfo* exception);
        // Test seam: names the next crash dumps after this moment instead of the clock and the calling
        // thread (null goes back to them).
        static void s_setCrashMomentOverride(const amaSCrashMoment* moment);
        void setFullDump(bool full) { m_fullDump = full; }
        // Starts the crash-report sender beside the program with the dump path (sendCrashReport only).
        void startCrashReportSender(const char* dumpPath, const amaSExceptionInfo* exception);
        // The module filter of the dump writer.
        static bool s_dumpFilter(uint32_t callback, const char* modulePath, uint32_t* writeFlags);

        // ---- Fields ----
        const CommonCore::ccUniString& getWorkingDirectory() const { return m_workingDirectory; }
        const CommonCore::ccUniString& getCreatedUserFolder() const { return m_createdUserFolder; }
        const CommonCore::ccUniString& getDocumentsFolder() const { return m_documentsFolder; }
        const CommonCore::ccUniString& getUserFolder() const { return m_userFolder; }
        const CommonCore::ccUniString& getAppSaveFolder() const { return m_appSaveFolder; }
        const CommonCore::ccUniString& getSavesFolder() const { return m_savesFolder; }
        const CommonCore::ccUniString& getDataSourceFolder() const { return m_dataSourceFolder; }
        amaEnvironmentMediaDriver* getDevice() const { return m_device; }
        void* getStoreModule() const { return m_storeModule; }
        uint32_t getStoreAppId() const { return m_storeAppId; }
        uint64_t getAllocatorValue() const { return m_allocatorValue; }

        // ---- Memory callbacks (forward to the common library's memory entry points) ----
        void* memoryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag) override;
        void* memoryRealloc(void* block, uint64_t size, const char* file, uint32_t line, const char* tag) override;
        void memoryFree(void* block, const char* file, uint32_t line) override;
        void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char* tag) override;
        void memoryStringFree(void* block, const char* file, uint32_t line) override;
        void* memorySystemAlloc(void* context, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection,
                                void* address) override;
        void memorySystemFree(void* address, void* context, uint64_t size, uint32_t freeType) override;
        bool memoryIsValidAllocatedMemory(const void* address) override;
        bool memoryIsValidAddress(const void* address) override;
        void** createFreeList(void** out, uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName,
                              uint32_t firstBlockElements) override;
        void destroyFreeList(void* freeList) override;
        void** allocateFromFreeList(void** out, void* freeList) override;
        void freeToFreeList(void* freeList, void* element) override;
        void purgeFreeList(void* freeList) override;
        void* setAllocatorValue(uint64_t value) override;

        // ---- Error callbacks (forward to the error manager's entry points) ----
        void setLogFlag(bool flag) override;
        bool shouldPrintLog(CommonCore::ccELogVerbosity verbosity) override;
        ccEErrorReturnAction errorMsg(CommonCore::ccEErrorType type, CommonCore::ccEErrorCategory category, const char* file, uint32_t line,
                                      const char* function, const char* expression, const char* message, bool& enabled,
                                      bool* secondFlag) override;
        void errorPushContext(const char* file, uint32_t line, const char* function,
                              const CommonCore::ccErrorMessageFormatter* formatter) override;
        void errorPushContext(const char* file, uint32_t line, const char* function, const char* text) override;
        void errorPopContext() override;
        void validationMsg(CommonCore::ccEValidationType type, const char* text) override;
        CommonCore::ccEDialogResult editorMessageBox(const char* text, CommonCore::ccEErrorCategory category,
                                                     CommonCore::ccEMessageBoxButtons buttons, CommonCore::ccEMessageBoxIcon icon) override;
        const char* getLogFolderName() override { return kLogFolderName; }
        const void* getLogFolder() override { return &m_reservedField; }
        void** openLogFile(void** handle, const char* relativePath) override;
        bool writeLogText(void* handle, const CommonCore::ccUniString& text) override;
        bool writeLogString(void* handle, const CommonCore::ccString& text) override;
        void closeLogFile(void** handle) override;

    private:
        Platform::FileHandle openDumpFile(const char* kind);
        // Shows a crash message in the message box titled with the program's file name.
        void showCrashMessage(const char* text);

        static std::atomic<bool> s_crashing;

        void* m_reserved = nullptr;
        uint64_t m_reservedField = 0;
        amaEnvironmentMediaDriver* m_device = nullptr;
        uioWin32FileSystem* m_userDiskFileSystem = nullptr;
        CommonCore::ccUniString m_workingDirectory;
        CommonCore::ccUniString m_createdUserFolder;
        CommonCore::ccUniString m_documentsFolder;
        CommonCore::ccUniString m_userFolder;
        CommonCore::ccUniString m_appSaveFolder;
        CommonCore::ccUniString m_savesFolder;
        CommonCore::ccUniString m_dataSourceFolder;
        bool m_storeProfileReady = false;
        void* m_storeModule = nullptr;
        uint32_t m_storeAppId = 0xFFFFFFFFu;
        bool m_documentsKnown = false;
        bool m_fullDump = false;
        uint64_t m_allocatorValue = 0;
        CommonCore::ccString m_sessionPrefix;
        CommonCore::ccString m_programName;
    };
}
