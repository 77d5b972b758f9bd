// The PC environment: file systems and folders, the store plug-in binding, the callback objects handed
// to the plug-in, memory-dump files and crash dumps.
#include "EnginePC/amaEnvironmentPC.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaEnvironmentMediaDriver.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/Crash/pltCrashDump.h"
#include "Platform/Debug/pltDebugOutput.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Dialog/pltMessageBox.h"
#include "Platform/Module/pltModule.h"
#include "Platform/Process/pltProcessStart.h"
#include "Platform/Shell/pltShellFolder.h"
#include "Platform/System/pltSystemInfo.h"
#include "Platform/Thread/pltThread.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstdio>
#include <ctime>
#include <string>

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccStringUtil;
    using CommonCore::ccUniString;

    std::atomic<bool> amaEnvironmentPC::s_crashing{false};

    namespace
    {
        const char* text(const ccString& value) { return value.c_str() != nullptr ? value.c_str() : ""; }

        ccUniString widen(const char* narrow)
        {
            ccUniString wide;
            ccStringUtil::stringToUni(narrow != nullptr ? narrow : "", wide);
            return wide;
        }

        ccString narrow(const ccUniString& wide)
        {
            ccString out;
            if (wide.c_str() != nullptr)
                ccStringUtil::uniToString(wide.c_str(), out);
            return out;
        }

        // Creates every missing folder of the path, outermost first (an existing folder is no error).
        void createFolders(const std::string& path)
        {
            for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
                Platform::createDirectory(path.substr(0, slash).c_str());
            if (!path.empty() && path.back() != '/')
                Platform::createDirectory(path.c_str());
        }

        // The folder with "." and ".." steps resolved by text alone (the folder need not exist).
        std::string canonicalPath(const std::string& path)
        {
            std::string result;
            std::size_t start = 0;
            bool absolute = !path.empty() && path[0] == '/';
            std::string parts;
            std::vector<std::string> stack;
            while (start <= path.size())
            {
                std::size_t end = path.find('/', start);
                if (end == std::string::npos)
                    end = path.size();
                std::string part = path.substr(start, end - start);
                if (part == "..")
                {
                    if (!stack.empty() && stack.back() != "..")
                        stack.pop_back();
                    else if (!absolute)
                        stack.push_back(part);
                }
                else if (!part.empty() && part != ".")
                    stack.push_back(part);
                start = end + 1;
            }
            for (const std::string& part : stack)
                result += (result.empty() && !absolute ? "" : "/") + part;
            return result.empty() ? (absolute ? "/" : ".") : result;
        }

        // The program's file name without its folder and extension.
        std::string programBaseName()
        {
            std::string path;
            if (!Platform::programFileName(path))
                return "program";
            std::size_t slash = path.rfind('/');
            std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
            std::size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot != 0)
                name.resize(dot);
            return name;
        }

        // The log-file names of the session: written by the application's constructor on the main
        // thread before anything reads them.
        struct SessionNames
        {
            std::string programName;
            std::string prefix;
            bool made = false;
        };
        SessionNames& sessionNames()
        {
            static SessionNames names;
            return names;
        }

        // Opens a file to read and write, created when missing and emptied when present.
        Platform::FileHandle createNewFile(const char* path)
        {
            Platform::FileHandle file =
                Platform::createFile(path, Platform::kFileGenericRead | Platform::kFileGenericWrite, Platform::kFileOpenAlways);
            if (file != Platform::kInvalidFileHandle && !Platform::setEndOfFile(file))
            {
                Platform::closeFile(file);
                return Platform::kInvalidFileHandle;
            }
            return file;
        }

        bool nowLocal(Platform::pltLocalTime& out) { return Platform::localTime(int64_t(std::time(nullptr)), out); }
    }

    amaEnvironmentPC* amaEnvironmentPC::s_create() { return new (std::nothrow) amaEnvironmentPC(); }

    void amaEnvironmentPC::s_createSessionNames()
    {
        SessionNames& names = sessionNames();
        names.programName = programBaseName();
        names.prefix = names.programName;
        Platform::pltLocalTime start{};
        if (nowLocal(start))
        {
            char when[64];
            std::snprintf(when, sizeof(when), "_%02d-%02d-%02d_%02d-%02d-%02d", start.day, start.month, start.year % 100, start.hour,
                          start.minute, start.second);
            names.prefix += when;
        }
        names.made = true;
    }

    const char* amaEnvironmentPC::s_getCreatedSessionPrefix() { return sessionNames().prefix.c_str(); }

    amaEnvironmentPC::amaEnvironmentPC()
    {
        if (!sessionNames().made)
            s_createSessionNames();
        m_programName = ccString(sessionNames().programName.c_str());
        m_sessionPrefix = ccString(sessionNames().prefix.c_str());

        m_device = new amaEnvironmentMediaDriver();
        m_workingFileSystem = new uioWin32FileSystem(m_device, static_cast<const char*>(nullptr));

        std::string current;
        if (Platform::currentDirectory(current))
        {
            if (current.size() > kMaxWorkingDirectory)
                current.resize(kMaxWorkingDirectory);
            m_workingDirectory = widen(current.c_str());
        }

        std::string documents;
        m_documentsKnown = Platform::documentsFolder(documents);
        if (!m_documentsKnown)
            documents = ".";
        if (documents.size() > 1 && (documents.back() == '/' || documents.back() == '\\'))
            documents.pop_back();
        m_documentsFolder = widen(documents.c_str());
        std::string user = documents + "/" + amaEnvironmentBootConfig::getUserDocFolder();
        m_userFolder = widen(user.c_str());
        m_appSaveFolder = widen((user + "/Saves").c_str());
        m_savesFolder = m_appSaveFolder;
        if (amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool)
            m_dataSourceFolder = widen(canonicalPath(current + "/../../Data/DataSource").c_str());
        m_createdUserFolder = m_userFolder;
        createFolders(user);

        m_userDiskFileSystem = new uioWin32FileSystem(m_device, (user + "/").c_str());
        m_userFileSystem = m_userDiskFileSystem;
        uioUtilityFileIO::s_registerDriver(m_device);
        uioUtilityFileIO::s_registerFileSystem(m_workingFileSystem);
        uioUtilityFileIO::s_registerFileSystem(m_userFileSystem);

        m_debuggerPresent = Platform::isDebuggerPresent();
    }

    amaEnvironmentPC::~amaEnvironmentPC()
    {
        if (m_storeProfile != nullptr)
        {
            m_storeProfile->shutdown();
            if (auto close = reinterpret_cast<pieCloseProfileAPIFunction>(Platform::getModuleSymbol(m_storeModule, kCloseProfileAPIName)))
                close();
            m_storeProfile = nullptr;
        }
        if (m_storeModule != nullptr)
        {
            Platform::freeModule(m_storeModule);
            m_storeModule = nullptr;
        }
    }

    // ---- Environment operations ----

    void amaEnvironmentPC::readPlatformRegionConfig(const CommonCore::ccXmlElement* root)
    {
        m_storeKind = -1;
        m_storeAppId = 0xFFFFFFFFu;
        const CommonCore::ccXmlElement* pc = root != nullptr ? root->findChildElement("regionConfigPC") : nullptr;
        if (pc == nullptr)
            return;
        if (const CommonCore::ccXmlElement* region = pc->findChildElement("region"))
        {
            ccString kind;
            region->getTextValue(kind);
            m_storeKind = kind.equals("PIS") ? 0 : kind.equals("PIE") ? 1 : kind.equals("PIG") ? 2 : -1;
        }
        if (const CommonCore::ccXmlElement* appId = pc->findChildElement("appId"))
        {
            char buffer[kMaxAppIdText + 1] = {};
            appId->getTextValue(buffer, sizeof(buffer));
            // Blanks removed.
            uint32_t out = 0;
            for (uint32_t in = 0; buffer[in] != 0; ++in)
                if (buffer[in] != ' ' && buffer[in] != '\t' && buffer[in] != '\r' && buffer[in] != '\n')
                    buffer[out++] = buffer[in];
            buffer[out] = 0;
            uint32_t value = 0;
            bool digits = out != 0;
            for (uint32_t i = 0; i < out; ++i)
                digits = digits && buffer[i] >= '0' && buffer[i] <= '9';
            if (digits && ccStringUtil::stringToUInt32(buffer, value))
                m_storeAppId = value;
        }
    }

    void amaEnvironmentPC::bindStoreProfile()
    {
        m_config.gameKind = m_projectNumber == 7 ? 1 : m_projectNumber == 8 ? 2 : 0;
        if (m_storeModule != nullptr)
            return;
        if (m_storeKind < 0 || m_storeKind > 2)
        {
            // No store: the game runs without a store profile.
            m_storeProfileReady = true;
            return;
        }
        m_storeModule = Platform::loadModuleBesideProgram(kStorePluginNames[m_storeKind]);
        if (m_storeModule == nullptr)
            return;
        auto create = reinterpret_cast<pieCreateProfileAPIFunction>(Platform::getModuleSymbol(m_storeModule, kCreateProfileAPIName));
        if (create == nullptr)
            return;
        m_storeProfile = create(static_cast<pieMemoryCallbacks*>(this), static_cast<pieErrorCallbacks*>(this));
        if (m_storeProfile == nullptr)
            return;
        m_storeProfileReady = m_storeProfile->init(m_storeAppId);
        if (m_storeProfileReady)
            m_storeProfile->setEngineContext(DAZE::PMemoryManager::s_get());
    }

    const char* amaEnvironmentPC::getStoreLanguage()
    {
        m_storeLanguage.clear();
        if (m_storeProfile != nullptr)
        {
            CommonCore::ccVector<ccString> codeNames;
            codeNames.reserve(m_regionLanguages.size());
            for (const amaRegionLanguage& language : m_regionLanguages)
                codeNames.push_back(language.steamCodeName);
            int32_t index = m_storeProfile->findStoreLanguage(codeNames);
            // An index from the plug-in is checked against the list before it is used.
            if (index >= 0 && uint32_t(index) < m_regionLanguages.size())
                m_storeLanguage = m_regionLanguages[uint32_t(index)].text;
        }
        return text(m_storeLanguage);
    }

    uint32_t amaEnvironmentPC::releaseFileSystems()
    {
        amaEnvironment::releaseFileSystems();
        m_userDiskFileSystem = nullptr;
        m_reserved = nullptr;
        m_device = nullptr;
        return 0;
    }

    // ---- Folders and dumps ----

    ccString amaEnvironmentPC::getLogFolderPath()
    {
        std::string folder;
        if (m_userDiskFileSystem != nullptr && m_userDiskFileSystem->getRoot() != nullptr)
        {
            folder = m_userDiskFileSystem->getRoot();
            createFolders(folder);
        }
        else if (m_documentsKnown)
        {
            folder = std::string(text(narrow(m_documentsFolder))) + "/" + amaEnvironmentBootConfig::getUserDocFolder() + "/";
            createFolders(folder);
        }
        else
            folder = "./";
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        folder += kLogFolderName;
        folder += '/';
        createFolders(folder);
        return ccString(folder.c_str());
    }

    void amaEnvironmentPC::getLogFolder(char16_t* buffer, uint32_t capacity)
    {
        if (buffer == nullptr || capacity == 0)
            return;
        ccString folder = getLogFolderPath();
        uint32_t i = 0;
        for (const char* p = text(folder); *p != 0 && i + 1 < capacity; ++p, ++i)
            buffer[i] = char16_t(static_cast<unsigned char>(*p));
        buffer[i] = 0;
    }

    ccString amaEnvironmentPC::s_makeDumpFileName(const char* prefix, const char* kind, int32_t hours, int32_t minutes, int32_t seconds,
                                                  uint64_t threadId, const char* extension)
    {
        ccString name;
        name.format("%s_%s_%02d-%02d-%02d_%llu%s", prefix, kind, hours, minutes, seconds, static_cast<unsigned long long>(threadId),
                    extension);
        return name;
    }

    Platform::FileHandle amaEnvironmentPC::openDumpFile(const char* kind)
    {
        Platform::pltLocalTime now{};
        nowLocal(now);
        ccString path = getLogFolderPath();
        path +=
            s_makeDumpFileName(text(m_sessionPrefix), kind, now.hour, now.minute, now.second, Platform::currentThreadId(), ".memdmp.txt");
        return createNewFile(text(path));
    }

    Platform::FileHandle amaEnvironmentPC::openMemoryStatsDump() { return openDumpFile("memory_stats"); }

    Platform::FileHandle amaEnvironmentPC::openSnapshotDump() { return openDumpFile("daze_snapshot"); }

    // ---- Crash handling ----
    //
    // These run inside the crash filter, on the crashing thread's signal stack. The dump writer itself
    // formats on its stack; what is not async-signal-safe here is said where it happens: the report
    // lock and the file layer take locks, the path and the messages are built in heap strings, the
    // local time reads the time zone, and the message box and the sender program use the heap too.
    // A crash inside one of those services can therefore stop the handler; the process still ends
    // by its signal only if the handler returns.

    namespace
    {
        // Set by tests only, before any crash is handled.
        amaSCrashMoment s_crashMomentOverride;
        std::atomic<bool> s_hasCrashMomentOverride{false};

        amaSCrashMoment currentCrashMoment()
        {
            if (s_hasCrashMomentOverride.load())
                return s_crashMomentOverride;
            amaSCrashMoment moment;
            Platform::pltLocalTime now{};
            // Not async-signal-safe: the local time reads the time zone under the C runtime's lock.
            if (nowLocal(now))
            {
                moment.hours = now.hour;
                moment.minutes = now.minute;
                moment.seconds = now.second;
            }
            moment.threadId = Platform::currentThreadId();
            return moment;
        }
    }

    void amaEnvironmentPC::s_setCrashMomentOverride(const amaSCrashMoment* moment)
    {
        if (moment != nullptr)
            s_crashMomentOverride = *moment;
        s_hasCrashMomentOverride.store(moment != nullptr);
    }

    int32_t amaEnvironmentPC::handleUnhandledException(const amaSExceptionInfo* exception)
    {
        // Not async-signal-safe: a recursive mutex. A crash on another thread while this one is handled
        // waits here.
        DAZE::PCriticalSection& lock = wcoCrashReport::s_getReportLock();
        const bool locked = lock.isInitialized();
        if (locked)
            lock.lock();
        s_crashing.store(true);
        auto* environment = dynamic_cast<amaEnvironmentPC*>(amaEnvironment::s_instance);
        if (environment != nullptr)
        {
            if (environment->m_storeProfile != nullptr && environment->m_config.steamDumps != 0)
                environment->m_storeProfile->handleCrash(exception);
            else
                environment->writeCrashDump(exception);
        }
        if (locked)
            lock.unlock();
        return kContinueSearch;
    }

    void amaEnvironmentPC::showCrashMessage(const char* message) { Platform::showMessageBox(message, text(m_programName), 0); }

    bool amaEnvironmentPC::s_dumpFilter(uint32_t callback, const char* modulePath, uint32_t* writeFlags)
    {
        switch (callback)
        {
        case amaEDumpCallback_Module:
        {
            if (writeFlags != nullptr && (*writeFlags & kDumpWriteDataSegments) != 0)
            {
                std::string path = modulePath != nullptr ? modulePath : "";
                std::size_t slash = path.find_last_of("/\\");
                std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
                // Shared objects carry the "lib" prefix of their system's naming.
                if (name.rfind("lib", 0) == 0)
                    name = name.substr(3);
                static const char* const kKept[] = {"Brasmoor", "Game", "OrvexEditor", "KorrinWrapper", "Engine"};
                bool kept = false;
                for (const char* prefix : kKept)
                    kept = kept || ccString(name.c_str()).startWithI(prefix);
                if (!kept)
                {
                    *writeFlags &= ~kDumpWriteDataSegments;
                    // Not async-signal-safe: the line is built on the heap.
                    ccString line;
                    line.format("Excluding module data sections: %s \n", path.c_str());
                    Platform::outputDebugString(text(line));
                }
            }
            return true;
        }
        case amaEDumpCallback_Thread:
        case amaEDumpCallback_ThreadEx:
        case amaEDumpCallback_IncludeThread:
        case amaEDumpCallback_IncludeModule:
            return true;
        default:
            return false;
        }
    }

    void amaEnvironmentPC::writeCrashDump(const amaSExceptionInfo* exception)
    {
        // The module only from the program's own folder: a module found by the system's search could be
        // any file of that name on the search path.
        const char* remembered = nullptr;
        Platform::DumpModuleHandle module = Platform::loadDumpModule(kDumpModuleName);
        amaMiniDumpWriteDumpFunction writeDump = nullptr;
        if (module == nullptr)
            remembered = "DBGHELP.DLL not found";
        else
        {
            writeDump = reinterpret_cast<amaMiniDumpWriteDumpFunction>(Platform::getDumpModuleSymbol(module, kDumpFunctionName));
            if (writeDump == nullptr)
                remembered = "DBGHELP.DLL too old";
        }

        // Pending log writes are finished first, unless the allocator they may need is held by a thread.
        DAZE::PMemoryManager* allocator = DAZE::PMemoryManager::s_get();
        if ((allocator == nullptr || !allocator->isLocked()) && wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->setAsyncFileLogs(false);

        if (writeDump != nullptr)
        {
            const amaSCrashMoment moment = currentCrashMoment();
            // Not async-signal-safe: the path is built on the heap and the log folder is created.
            ccString dumpPath = getLogFolderPath();
            dumpPath +=
                s_makeDumpFileName(text(m_sessionPrefix), "dump", moment.hours, moment.minutes, moment.seconds, moment.threadId, ".dmp");
            Platform::FileHandle file = createNewFile(text(dumpPath));
            if (file == Platform::kInvalidFileHandle)
            {
                ccString message;
                message.format("Failed to create file '%s' (error %d)", text(dumpPath), int(Platform::lastFileError()));
                showCrashMessage(text(message));
                Platform::freeDumpModule(module);
                return;
            }
            const uint32_t kind = m_fullDump ? kDumpWithFullMemory : kDumpWithDataSegments;
            const bool written = writeDump(file, kind, exception, &s_dumpFilter);
            const uint32_t error = Platform::lastFileError();
            Platform::closeFile(file);
            if (!written)
            {
                ccString message;
                message.format("MiniDumpWriteDump failed - file: '%s' - error: 0x%8x - message: %s", text(dumpPath), unsigned(error),
                               Platform::systemErrorText(error));
                showCrashMessage(text(message));
                Platform::freeDumpModule(module);
                return;
            }
            if (m_config.sendCrashReport != 0)
                startCrashReportSender(text(dumpPath), exception);
        }
        if (module != nullptr)
            Platform::freeDumpModule(module);
        if (remembered != nullptr)
            showCrashMessage(remembered);
    }

    void amaEnvironmentPC::startCrashReportSender(const char* dumpPath, const amaSExceptionInfo* exception)
    {
        if (m_config.sendCrashReport == 0)
            return;
        amaSExceptionInfo none{};
        const amaSExceptionInfo& fault = exception != nullptr ? *exception : none;
        const char* date = text(m_sessionPrefix) + m_programName.len() + (m_sessionPrefix.len() > m_programName.len() ? 1 : 0);
        ccString arguments;
        arguments.format(" \"%s\" \"%s\" \"%s\" \"%s\" \"%x\" \"%x\" \"%p\" ", text(m_appFullName), text(m_programName),
                         amaGameApplication::kVersionText, date, fault.code, fault.flags, fault.address);
        ccString commandLine;
        commandLine.format(" \"%s\"%s", dumpPath != nullptr ? dumpPath : "", text(arguments));
        std::string folder;
        if (!Platform::programDirectory(folder))
            return;
        Platform::startProcess((folder + kCrashReportSenderName).c_str(), text(commandLine));
    }

    // ---- Memory callbacks ----

    void* amaEnvironmentPC::memoryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return CommonCore::memoryAlloc(size, file, line, tag);
    }

    void* amaEnvironmentPC::memoryRealloc(void* block, uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return CommonCore::memoryRealloc(block, size, file, line, tag);
    }

    void amaEnvironmentPC::memoryFree(void* block, const char* file, uint32_t line) { CommonCore::memoryFree(block, file, line); }

    void* amaEnvironmentPC::memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        return CommonCore::memoryStringAlloc(size, file, line, tag);
    }

    void amaEnvironmentPC::memoryStringFree(void* block, const char* file, uint32_t line)
    {
        CommonCore::memoryStringFree(block, file, line);
    }

    void* amaEnvironmentPC::memorySystemAlloc(void* context, uint64_t size, uint64_t alignment, uint32_t allocationType,
                                              uint32_t protection, void* address)
    {
        return CommonCore::memorySystemAlloc(context, size, alignment, allocationType, protection, address);
    }

    void amaEnvironmentPC::memorySystemFree(void* address, void* context, uint64_t size, uint32_t freeType)
    {
        CommonCore::memorySystemFree(address, context, size, freeType);
    }

    bool amaEnvironmentPC::memoryIsValidAllocatedMemory(const void* address) { return CommonCore::memoryIsValidAllocatedMemory(address); }

    bool amaEnvironmentPC::memoryIsValidAddress(const void* address) { return CommonCore::memoryIsValidAddress(address); }

    void** amaEnvironmentPC::createFreeList(void** out, uint32_t, uint32_t, const char*, uint32_t)
    {
        if (out != nullptr)
            *out = nullptr;
        return out;
    }

    void amaEnvironmentPC::destroyFreeList(void*) {}

    void** amaEnvironmentPC::allocateFromFreeList(void** out, void*)
    {
        if (out != nullptr)
            *out = nullptr;
        return out;
    }

    void amaEnvironmentPC::freeToFreeList(void*, void*) {}

    void amaEnvironmentPC::purgeFreeList(void*) {}

    void* amaEnvironmentPC::setAllocatorValue(uint64_t value)
    {
        m_allocatorValue = value;
        return DAZE::PMemoryManager::s_get();
    }

    // ---- Error callbacks ----

    void amaEnvironmentPC::setLogFlag(bool) {}

    bool amaEnvironmentPC::shouldPrintLog(CommonCore::ccELogVerbosity verbosity) { return CommonCore::shouldPrintLog(verbosity); }

    ccEErrorReturnAction amaEnvironmentPC::errorMsg(CommonCore::ccEErrorType type, CommonCore::ccEErrorCategory category, const char* file,
                                                    uint32_t line, const char* function, const char* expression, const char* message,
                                                    bool& enabled, bool* secondFlag)
    {
        return CommonCore::errorMsg(type, category, file, line, function, expression, message, enabled, secondFlag);
    }

    void amaEnvironmentPC::errorPushContext(const char* file, uint32_t line, const char* function,
                                            const CommonCore::ccErrorMessageFormatter* formatter)
    {
        CommonCore::errorPushContext(file, line, function, formatter);
    }

    void amaEnvironmentPC::errorPushContext(const char* file, uint32_t line, const char* function, const char* message)
    {
        CommonCore::errorPushContext(file, line, function, message);
    }

    void amaEnvironmentPC::errorPopContext() { CommonCore::errorPopContext(); }

    void amaEnvironmentPC::validationMsg(CommonCore::ccEValidationType type, const char* message)
    {
        CommonCore::validationMsg(type, message);
    }

    CommonCore::ccEDialogResult amaEnvironmentPC::editorMessageBox(const char* message, CommonCore::ccEErrorCategory category,
                                                                   CommonCore::ccEMessageBoxButtons buttons,
                                                                   CommonCore::ccEMessageBoxIcon icon)
    {
        return CommonCore::editorMessageBox(message, category, buttons, icon);
    }

    void** amaEnvironmentPC::openLogFile(void** handle, const char*)
    {
        if (handle != nullptr)
            *handle = nullptr;
        return handle;
    }

    bool amaEnvironmentPC::writeLogText(void*, const ccUniString&) { return false; }

    bool amaEnvironmentPC::writeLogString(void*, const ccString&) { return false; }

    void amaEnvironmentPC::closeLogFile(void**) {}
}
