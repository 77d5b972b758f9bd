// The PC environment: its folders and names under a temporary documents folder, the store binding
// without a plug-in, the PC part of the region configuration, dump names, the dump module filter and
// crashes: the dump's name and content, the store profile taking the crash, the dump module missing, a
// dump that cannot be written, and a real fault in a forked child.
#include "EnginePC/amaEnvironmentPC.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaEnvironmentMediaDriver.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Crash/pltCrashDump.h"
#include "Platform/Dialog/pltMessageBox.h"
#include "Platform/Module/pltModule.h"
#include "Platform/Process/pltProcessStart.h"
#include "Platform/Shell/pltShellFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amaEnvironmentPC_test
{
    using CommonCore::ccString;
    using Korrin::amaEnvironmentBootConfig;
    using Korrin::amaEnvironmentPC;

    std::string str(const CommonCore::ccUniString& value)
    {
        ccString out;
        if (value.c_str() != nullptr)
            CommonCore::ccStringUtil::uniToString(value.c_str(), out);
        return out.c_str() != nullptr ? out.c_str() : "";
    }

    // A started file layer and a documents folder of its own; the environment is made per case.
    class PCEnvironment : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            setenv(Platform::kDocumentsOverrideVariable, m_documents.path().c_str(), 1);
            amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
            ASSERT_EQ(Korrin::uioUtilityFileIO::s_initialize(), 0u);
            ASSERT_EQ(Korrin::uprPathResolver::s_initialize(), DAZE::PE_NO_ERROR);
        }
        void TearDown() override
        {
            delete m_environment;
            Korrin::uprPathResolver::s_terminate();
            Korrin::uioUtilityFileIO::s_terminate();
            unsetenv(Platform::kDocumentsOverrideVariable);
        }
        amaEnvironmentPC* make()
        {
            m_environment = amaEnvironmentPC::s_create();
            return m_environment;
        }
        bool readRegion(const std::string& pc)
        {
            std::string xml =
                "<regionConfigRoot><languages><langEntry text=\"eng\" steamCodeName=\"english\"/></languages>" + pc + "</regionConfigRoot>";
            return m_environment->readRegionConfigText(xml.data(), xml.size());
        }

        uioTestFolder m_documents;
        amaEnvironmentPC* m_environment = nullptr;
    };

    TEST_F(PCEnvironment, FoldersFollowTheDocumentsFolderAndTheBootNames)
    {
        amaEnvironmentPC* environment = make();
        ASSERT_NE(environment, nullptr);
        EXPECT_EQ(Korrin::amaEnvironment::s_instance, environment);
        const std::string user = m_documents.path() + "/Brasmoor";
        EXPECT_EQ(str(environment->getDocumentsFolder()), m_documents.path());
        EXPECT_EQ(str(environment->getUserFolder()), user);
        EXPECT_EQ(str(environment->getCreatedUserFolder()), user);
        EXPECT_EQ(str(environment->getAppSaveFolder()), user + "/Saves");
        EXPECT_EQ(str(environment->getSavesFolder()), user + "/Saves");
        EXPECT_TRUE(str(environment->getDataSourceFolder()).empty()) << "only tools have a data source folder";
        EXPECT_TRUE(m_documents.exists("Brasmoor")) << "the user folder is created";
        EXPECT_STREQ(environment->getPlatformName(), "PC");
        EXPECT_EQ(std::string(environment->getDefaultAnalyticsKey()).size(), 32u);
        EXPECT_STREQ(environment->getAppFullName().c_str(), "Brasmoor Full");
        EXPECT_EQ(environment->getProjectNumber(), 7u);
        ASSERT_NE(environment->getDevice(), nullptr);
        EXPECT_STREQ(environment->getDevice()->getName(), "HDD");
        EXPECT_NE(environment->getWorkingFileSystem(), nullptr);
        EXPECT_NE(environment->getUserFileSystem(), nullptr);
        EXPECT_STREQ(environment->getLogFolderName(), "orvex_logs");

        char16_t buffer[512];
        environment->getLogFolder(buffer, 512);
        ccString narrow;
        CommonCore::ccStringUtil::uniToString(buffer, narrow);
        EXPECT_EQ(std::string(narrow.c_str()), user + "/orvex_logs/");
        EXPECT_TRUE(m_documents.exists("Brasmoor/orvex_logs"));
        char16_t small[4];
        environment->getLogFolder(small, 4);
        EXPECT_EQ(small[3], u'\0') << "the buffer's capacity is kept";

        EXPECT_EQ(environment->releaseFileSystems(), 0u);
        EXPECT_EQ(environment->getWorkingFileSystem(), nullptr);
        EXPECT_EQ(environment->getDevice(), nullptr);
    }

    TEST_F(PCEnvironment, MemoryDumpFilesAreNamedFromTheSessionPrefixKindTimeAndThread)
    {
        EXPECT_STREQ(amaEnvironmentPC::s_makeDumpFileName("Brasmoor_01-02-24_10-20-30", "dump", 1, 2, 3, 4242, ".dmp").c_str(),
                     "Brasmoor_01-02-24_10-20-30_dump_01-02-03_4242.dmp");
        amaEnvironmentPC* environment = make();
        Platform::FileHandle file = environment->openMemoryStatsDump();
        ASSERT_NE(file, Platform::kInvalidFileHandle);
        Platform::closeFile(file);
        std::vector<std::string> logs = m_documents.list("Brasmoor/orvex_logs");
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind(environment->getSessionPrefix().c_str() + std::string("_memory_stats_"), 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(".memdmp.txt"), std::string::npos);
    }

    struct StoreCase
    {
        const char* name;
        std::string pc;
        int32_t kind;
        uint32_t appId;
        bool ready;
        const char* pluginAsked;
    };

    void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

    class StoreBinding : public PCEnvironment, public ::testing::WithParamInterface<StoreCase>
    {
    };

    // No plug-in lies beside the test program: a store kind leaves the profile not ready, no store
    // kind counts as ready without any plug-in.
    TEST_P(StoreBinding, WithoutAPluginTheGameRunsWithoutAStoreProfile)
    {
        const StoreCase& c = GetParam();
        amaEnvironmentPC* environment = make();
        ASSERT_TRUE(readRegion(c.pc));
        EXPECT_EQ(environment->getStoreKind(), c.kind);
        EXPECT_EQ(environment->getStoreAppId(), c.appId);
        uint64_t loads = Platform::moduleLoadCount();
        environment->bindStoreProfile();
        EXPECT_EQ(environment->getConfig()->gameKind, 1u) << "project 7 is this game's module";
        EXPECT_EQ(environment->isStoreProfileReady(), c.ready);
        EXPECT_EQ(environment->getStoreProfile(), nullptr);
        EXPECT_STREQ(environment->getStoreLanguage(), "");
        if (c.pluginAsked == nullptr)
            EXPECT_EQ(Platform::moduleLoadCount(), loads);
        else
        {
            std::string folder;
            ASSERT_TRUE(Platform::programDirectory(folder));
            EXPECT_EQ(Platform::lastModulePath(), folder + c.pluginAsked) << "by full path beside the program";
        }
    }

    INSTANTIATE_TEST_SUITE_P(
        Table, StoreBinding,
        ::testing::Values(
            StoreCase{"PIE", "<regionConfigPC><region>PIE</region><appId> 12 3 </appId></regionConfigPC>", 1, 123, false,
                      "libStorelink.so"},
            StoreCase{"PIS", "<regionConfigPC><region>PIS</region></regionConfigPC>", 0, 0xFFFFFFFFu, false, "libProfileInterfaceSteam.so"},
            StoreCase{"none", "", -1, 0xFFFFFFFFu, true, nullptr},
            StoreCase{"unknown", "<regionConfigPC><region>XYZ</region><appId>abc</appId></regionConfigPC>", -1, 0xFFFFFFFFu, true, nullptr},
            StoreCase{"too large", "<regionConfigPC><region>PIG</region><appId>4294967296</appId></regionConfigPC>", 2, 0xFFFFFFFFu, false,
                      "libProfileInterfaceGOG.so"}));

    struct FilterCase
    {
        uint32_t callback;
        const char* module;
        uint32_t flagsIn;
        bool accepted;
        uint32_t flagsOut;
    };

    class DumpFilter : public ::testing::TestWithParam<FilterCase>
    {
    };

    TEST_P(DumpFilter, KeepsDataSegmentsOnlyForTheSystemsModules)
    {
        uint32_t flags = GetParam().flagsIn;
        EXPECT_EQ(amaEnvironmentPC::s_dumpFilter(GetParam().callback, GetParam().module, &flags), GetParam().accepted);
        EXPECT_EQ(flags, GetParam().flagsOut);
    }

    INSTANTIATE_TEST_SUITE_P(Table, DumpFilter,
                             ::testing::Values(FilterCase{Korrin::amaEDumpCallback_Module, "/x/Brasmoor", 3, true, 3},
                                               FilterCase{Korrin::amaEDumpCallback_Module, "/x/libGameBrasmoor.so", 2, true, 2},
                                               FilterCase{Korrin::amaEDumpCallback_Module, "/x/libc.so.6", 3, true, 1},
                                               FilterCase{Korrin::amaEDumpCallback_Module, "/x/libc.so.6", 1, true, 1},
                                               FilterCase{Korrin::amaEDumpCallback_Thread, "", 2, true, 2},
                                               FilterCase{Korrin::amaEDumpCallback_IncludeModule, "", 2, true, 2},
                                               FilterCase{Korrin::amaEDumpCallback_Other, "", 2, false, 2}));

    // ---- Crashes ----

    std::string programBaseName()
    {
        std::string path;
        EXPECT_TRUE(Platform::programFileName(path));
        return path.substr(path.rfind('/') + 1);
    }

    std::vector<std::string> linesOf(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // A store profile that counts the crashes it is handed.
    class CrashProfile : public Korrin::pieProfileAPI
    {
    public:
        bool init(uint32_t) override { return true; }
        void shutdown() override {}
        void initialise(Korrin::pieCallback) override {}
        void tick() override {}
        int32_t findStoreLanguage(const CommonCore::ccVector<ccString>&) override { return -1; }
        uint64_t getUserId() override { return 0; }
        const char* getUserName() override { return ""; }
        bool unlockAchievement(const char*) override { return false; }
        void openStorePageForItem(const char*) override {}
        void openStorePage() override {}
        void reportStatValues(uint32_t, uint32_t, uint32_t) override {}
        void reportSystemInfo(const Korrin::pieSystemInfo*) override {}
        void setEngineContext(void*) override {}
        void setSlotString(int32_t, const char*) override {}
        const char* tokenToString(int32_t) override { return ""; }
        const char* getSlotString(int32_t) override { return ""; }
        bool handleCrash(const void* exception) override
        {
            const int now = inside.fetch_add(1) + 1;
            for (int most = deepest.load(); now > most && !deepest.compare_exchange_weak(most, now);)
            {
            }
            // Long enough for a second crash to come in if nothing held it back.
            for (int i = 0; i < 2000; ++i)
                std::this_thread::yield();
            crashes.fetch_add(1);
            lastException = exception;
            inside.fetch_sub(1);
            return true;
        }
        std::atomic<int> crashes{0};
        std::atomic<int> inside{0};
        std::atomic<int> deepest{0};
        std::atomic<const void*> lastException{nullptr};
    };

    // The PC environment with a store profile bound as the plug-in would bind it.
    class BoundEnvironment : public amaEnvironmentPC
    {
    public:
        explicit BoundEnvironment(Korrin::pieProfileAPI* profile) { m_storeProfile = profile; }
        ~BoundEnvironment() override { m_storeProfile = nullptr; }
    };

    // Crashes handled in this process: the crash-dump module and the crash moment are the test's.
    class Crash : public PCEnvironment
    {
    protected:
        void SetUp() override
        {
            PCEnvironment::SetUp();
            Korrin::amaSCrashMoment moment;
            moment.hours = 1;
            moment.minutes = 2;
            moment.seconds = 3;
            moment.threadId = 4242;
            amaEnvironmentPC::s_setCrashMomentOverride(&moment);
        }
        void TearDown() override
        {
            amaEnvironmentPC::s_setCrashMomentOverride(nullptr);
            Platform::setDumpModuleState(Platform::kDumpModulePresent);
            PCEnvironment::TearDown();
        }
        std::string dumpName() const { return std::string(m_environment->getSessionPrefix().c_str()) + "_dump_01-02-03_4242.dmp"; }
        std::string logs() const { return m_documents.path() + "/Brasmoor/orvex_logs/"; }

        Korrin::amaSExceptionInfo m_fault{11, 1, reinterpret_cast<const void*>(uintptr_t(0x1000))};
    };

    TEST_F(Crash, ACrashAt010203OnThread4242WritesItsDumpNamedSoInTheLogFolder)
    {
        amaEnvironmentPC* environment = make();
        Korrin::wcoLogManager::s_create();
        ASSERT_TRUE(Korrin::wcoLogManager::s_instance->isAsyncFileLogs());
        uint32_t boxes = Platform::messageBoxRequestCount();
        uint64_t starts = Platform::processStartCount();

        EXPECT_EQ(amaEnvironmentPC::handleUnhandledException(&m_fault), amaEnvironmentPC::kContinueSearch);
        EXPECT_TRUE(amaEnvironmentPC::s_isCrashing());
        EXPECT_FALSE(Korrin::wcoLogManager::s_instance->isAsyncFileLogs()) << "pending log writes are finished first";
        Korrin::wcoLogManager::s_destroy();
        EXPECT_EQ(m_documents.list("Brasmoor/orvex_logs"), std::vector<std::string>{dumpName()});
        EXPECT_EQ(dumpName().rfind("EnginePCTests_", 0), 0u) << dumpName();
        std::vector<std::string> lines = linesOf(m_documents.read("Brasmoor/orvex_logs/" + dumpName()));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "BRASMOOR CRASH DUMP 1");
        EXPECT_EQ(lines[1], "kind 0x00000041") << "data segments and indirectly referenced memory";
        EXPECT_EQ(lines[2], "exception 11 1 0x0000000000001000");
        EXPECT_EQ(lines.back(), "end");
        EXPECT_EQ(Platform::messageBoxRequestCount(), boxes) << "nothing to show";
        EXPECT_EQ(Platform::processStartCount(), starts) << "no sender without sendCrashReport";

        // The debug menu's forced crash asks for the whole memory; the same name is written anew.
        environment->setFullDump(true);
        amaEnvironmentPC::handleUnhandledException(&m_fault);
        lines = linesOf(m_documents.read("Brasmoor/orvex_logs/" + dumpName()));
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "kind 0x00000002");
        EXPECT_EQ(m_documents.list("Brasmoor/orvex_logs").size(), 1u);
    }

    struct StoreDumpCase
    {
        const char* name;
        const char* argument;
        bool profileTakesIt;
    };

    void PrintTo(const StoreDumpCase& c, std::ostream* out) { *out << c.name; }

    class StoreDumps : public Crash, public ::testing::WithParamInterface<StoreDumpCase>
    {
    };

    TEST_P(StoreDumps, ABoundProfileTakesTheCrashUnlessSteamDumpsIsOff)
    {
        const StoreDumpCase& c = GetParam();
        CrashProfile profile;
        auto* environment = new BoundEnvironment(&profile);
        m_environment = environment;
        CommonCore::ccVector<ccString> arguments;
        if (c.argument != nullptr)
            arguments.push_back(ccString(c.argument));
        environment->getConfig()->applyCommandLine(arguments);
        const uint32_t writes = Platform::miniDumpWriteCount();

        EXPECT_EQ(amaEnvironmentPC::handleUnhandledException(&m_fault), amaEnvironmentPC::kContinueSearch);
        EXPECT_EQ(profile.crashes.load(), c.profileTakesIt ? 1 : 0);
        if (c.profileTakesIt)
        {
            EXPECT_EQ(profile.lastException.load(), static_cast<const void*>(&m_fault));
        }
        EXPECT_EQ(Platform::miniDumpWriteCount(), writes + (c.profileTakesIt ? 0u : 1u));
        EXPECT_EQ(m_documents.exists("Brasmoor/orvex_logs/" + dumpName()), !c.profileTakesIt);
    }

    INSTANTIATE_TEST_SUITE_P(Table, StoreDumps,
                             ::testing::Values(StoreDumpCase{"steamdumps on by default", nullptr, true},
                                               StoreDumpCase{"steamdumps on", "-steamdumps=1", true},
                                               StoreDumpCase{"steamdumps off", "-steamdumps=0", false}));

    TEST_F(Crash, ConcurrentCrashesAreHandledOneAfterTheOther)
    {
        CrashProfile profile;
        m_environment = new BoundEnvironment(&profile);
        Korrin::wcoCrashReport::s_install();
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([this] { amaEnvironmentPC::handleUnhandledException(&m_fault); });
        for (std::thread& thread : threads)
            thread.join();
        Korrin::wcoCrashReport::s_uninstall();
        EXPECT_EQ(profile.crashes.load(), 4);
        EXPECT_EQ(profile.deepest.load(), 1) << "under the report lock, one at a time";
    }

    struct ModuleProblemCase
    {
        Platform::EDumpModuleState state;
        const char* message;
    };

    class DumpModuleProblems : public Crash, public ::testing::WithParamInterface<ModuleProblemCase>
    {
    };

    TEST_P(DumpModuleProblems, ShowTheirMessageAndWriteNoDump)
    {
        const ModuleProblemCase& c = GetParam();
        Platform::setDumpModuleState(c.state);
        amaEnvironmentPC* environment = make();
        environment->getConfig()->sendCrashReport = 1;
        const uint32_t boxes = Platform::messageBoxRequestCount();
        const uint64_t starts = Platform::processStartCount();
        const uint32_t loads = Platform::dumpModuleLoadCount();
        const uint32_t writes = Platform::miniDumpWriteCount();

        EXPECT_EQ(amaEnvironmentPC::handleUnhandledException(&m_fault), amaEnvironmentPC::kContinueSearch);
        EXPECT_EQ(Platform::dumpModuleLoadCount(), loads + 1) << "once, from the program's folder only";
        ASSERT_EQ(Platform::messageBoxRequestCount(), boxes + 1);
        EXPECT_EQ(Platform::lastMessageBoxRequest().text, c.message);
        EXPECT_EQ(Platform::lastMessageBoxRequest().title, "EnginePCTests") << "the program's file name";
        EXPECT_EQ(Platform::miniDumpWriteCount(), writes);
        EXPECT_EQ(Platform::processStartCount(), starts) << "no dump, no sender";
        EXPECT_FALSE(m_documents.exists("Brasmoor/orvex_logs")) << "no dump file";
    }

    INSTANTIATE_TEST_SUITE_P(Table, DumpModuleProblems,
                             ::testing::Values(ModuleProblemCase{Platform::kDumpModuleAbsent, "DBGHELP.DLL not found"},
                                               ModuleProblemCase{Platform::kDumpModuleWithoutWriter, "DBGHELP.DLL too old"}));

    TEST_F(Crash, AFileThatCannotBeCreatedOrWrittenIsShownAndEndsTheHandler)
    {
        amaEnvironmentPC* environment = make();
        environment->getConfig()->sendCrashReport = 1;
        Platform::holdProcessStarts(true);
        const uint64_t starts = Platform::processStartCount();

        // A folder in the dump's place.
        m_documents.makeFolder("Brasmoor/orvex_logs/" + dumpName());
        amaEnvironmentPC::handleUnhandledException(&m_fault);
        EXPECT_EQ(Platform::lastMessageBoxRequest().text, "Failed to create file '" + logs() + dumpName() + "' (error 5)");
        EXPECT_EQ(Platform::lastMessageBoxRequest().title, "EnginePCTests");
        std::filesystem::remove(m_documents.file("Brasmoor/orvex_logs/" + dumpName()));

        // The disk fills up after 16 bytes.
        Platform::setWriteFaultAfter(16);
        amaEnvironmentPC::handleUnhandledException(&m_fault);
        Platform::setWriteFaultAfter(~uint64_t(0));
        EXPECT_EQ(Platform::lastMessageBoxRequest().text, "MiniDumpWriteDump failed - file: '" + logs() + dumpName() +
                                                              "' - error: 0x      70 - message: There is not enough space on the disk.");
        Platform::holdProcessStarts(false);
        EXPECT_EQ(Platform::processStartCount(), starts) << "no sender after a failed dump";
    }

    TEST_F(Crash, WithSendCrashReportTheSenderGetsTheDumpPath)
    {
        amaEnvironmentPC* environment = make();
        environment->getConfig()->sendCrashReport = 1;
        Platform::holdProcessStarts(true);
        const uint64_t starts = Platform::processStartCount();
        amaEnvironmentPC::handleUnhandledException(&m_fault);
        Platform::holdProcessStarts(false);
        ASSERT_EQ(Platform::processStartCount(), starts + 1);
        std::string folder;
        ASSERT_TRUE(Platform::programDirectory(folder));
        EXPECT_EQ(Platform::lastProcessProgram(), folder + "SendCrashReport");
        std::vector<std::string> arguments = Platform::splitCommandLine(Platform::lastProcessCommandLine().c_str());
        ASSERT_EQ(arguments.size(), 8u);
        EXPECT_EQ(arguments[0], logs() + dumpName());
        EXPECT_EQ(arguments[5], "b") << "the signal in hexadecimal";
        EXPECT_EQ(arguments[6], "1");
    }

    // A real fault in a forked child: the installed filter writes the dump, then the child ends with
    // the signal. Neither the password nor any argument reaches the dump.
    TEST_F(PCEnvironment, ARealCrashWritesItsDumpAndEndsWithTheSignal)
    {
        amaEnvironmentPC* environment = make();
        CommonCore::ccVector<ccString> arguments;
        arguments.push_back(ccString("-auth_password=hunter2"));
        arguments.push_back(ccString("-steamdumps=0"));
        environment->getConfig()->applyCommandLine(arguments);
        ASSERT_STREQ(environment->getConfig()->authPassword.c_str(), "hunter2");
        void* guardPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(guardPage, MAP_FAILED);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // No core file: the default action would write one.
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            Korrin::wcoCrashReport::s_install();
            *static_cast<volatile int*>(guardPage) = 1;
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        munmap(guardPage, 4096);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);

        std::vector<std::string> logs = m_documents.list("Brasmoor/orvex_logs");
        ASSERT_EQ(logs.size(), 1u);
        const std::string prefix = std::string(environment->getSessionPrefix().c_str()) + "_dump_";
        const std::string suffix = "_" + std::to_string(child) + ".dmp";
        EXPECT_EQ(logs[0].rfind(prefix, 0), 0u) << logs[0];
        ASSERT_GT(logs[0].size(), prefix.size() + suffix.size());
        EXPECT_EQ(logs[0].substr(logs[0].size() - suffix.size()), suffix) << "named after the crashing thread";
        EXPECT_EQ(logs[0].size(), prefix.size() + 8 + suffix.size()) << "hh-mm-ss";

        const std::string dump = m_documents.read("Brasmoor/orvex_logs/" + logs[0]);
        std::vector<std::string> lines = linesOf(dump);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "BRASMOOR CRASH DUMP 1");
        EXPECT_EQ(lines[1], "kind 0x00000041");
        char address[32];
        std::snprintf(address, sizeof(address), "0x%016llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(guardPage)));
        EXPECT_EQ(lines[2], "exception 11 2 " + std::string(address)) << "SEGV_ACCERR at the page";
        EXPECT_EQ(lines[3], "thread " + std::to_string(child));
        std::string program;
        ASSERT_TRUE(Platform::programFileName(program));
        // The write flags of the module whose line ends with the path's tail ("" when it is missing).
        auto flagsOf = [&dump](const std::string& tail)
        {
            const std::size_t at = dump.find(tail + "\n");
            const std::size_t line = at == std::string::npos ? std::string::npos : dump.rfind("\nmodule ", at);
            return line == std::string::npos ? std::string() : dump.substr(line + 8, 10);
        };
        // The test program's name begins with "Engine": it keeps its data segments like the engine;
        // the C library does not.
        EXPECT_EQ(flagsOf(program), "0x00000003") << dump;
        EXPECT_EQ(flagsOf("/libEngine.so"), "0x00000003") << dump;
        EXPECT_EQ(flagsOf("/libc.so.6"), "0x00000001") << dump;
        EXPECT_EQ(lines.back(), "end");
        EXPECT_EQ(dump.find("hunter2"), std::string::npos);
        EXPECT_EQ(dump.find("auth_password"), std::string::npos);
    }

    TEST_F(PCEnvironment, TheSenderGetsTheDumpPathAndTheCrashDetails)
    {
        amaEnvironmentPC* environment = make();
        Platform::holdProcessStarts(true);
        uint64_t starts = Platform::processStartCount();
        Korrin::amaSExceptionInfo fault{11, 2, nullptr};
        environment->startCrashReportSender("/d/x.dmp", &fault);
        EXPECT_EQ(Platform::processStartCount(), starts) << "only with sendCrashReport";
        environment->getConfig()->sendCrashReport = 1;
        environment->startCrashReportSender("/d/x.dmp", &fault);
        Platform::holdProcessStarts(false);
        ASSERT_EQ(Platform::processStartCount(), starts + 1);
        std::string commandLine = Platform::lastProcessCommandLine();
        EXPECT_EQ(commandLine.rfind(" \"/d/x.dmp\" \"Brasmoor Full\" \"", 0), 0u) << commandLine;
        EXPECT_NE(commandLine.find("\"0.01.7596\""), std::string::npos);
        EXPECT_NE(commandLine.find("\"b\" \"2\""), std::string::npos);
        std::vector<std::string> arguments = Platform::splitCommandLine(commandLine.c_str());
        ASSERT_EQ(arguments.size(), 8u);
        EXPECT_EQ(arguments[1], "Brasmoor Full");
    }
} // namespace amaEnvironmentPC_test
