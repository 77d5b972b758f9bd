// The PC environment: its folders and names under a temporary documents folder, the store binding
// without a plug-in, the PC part of the region configuration, dump names, the dump module filter and
// the crash paths without a crash-dump module.
#include "EnginePC/amaEnvironmentPC.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaEnvironmentMediaDriver.h"
#include "Platform/Dialog/pltMessageBox.h"
#include "Platform/Module/pltModule.h"
#include "Platform/Process/pltProcessStart.h"
#include "Platform/Shell/pltShellFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

    TEST_F(PCEnvironment, ACrashWithoutTheDumpModuleShowsItsMessageAndWritesNoDump)
    {
        amaEnvironmentPC* environment = make();
        environment->getConfig()->sendCrashReport = 1;
        uint32_t boxes = Platform::messageBoxRequestCount();
        uint64_t starts = Platform::processStartCount();
        Korrin::amaSExceptionInfo fault{11, 1, nullptr};
        EXPECT_EQ(amaEnvironmentPC::handleUnhandledException(&fault), amaEnvironmentPC::kContinueSearch);
        EXPECT_TRUE(amaEnvironmentPC::s_isCrashing());
        std::string folder;
        ASSERT_TRUE(Platform::programDirectory(folder));
        EXPECT_EQ(Platform::lastModulePath(), folder + "libDBGHELP.so") << "never through a search path";
        ASSERT_EQ(Platform::messageBoxRequestCount(), boxes + 1);
        EXPECT_EQ(Platform::lastMessageBoxRequest().text, "DBGHELP.DLL not found");
        EXPECT_EQ(Platform::processStartCount(), starts) << "no dump, no sender";
        EXPECT_FALSE(m_documents.exists("Brasmoor/orvex_logs")) << "no dump file";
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
