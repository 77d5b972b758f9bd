// The application object and the engine's start and run exports: argument splitting, the window
// records, and the ways a run ends with their exit codes.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Shell/pltShellFolder.h"
#include "Platform/Window/pltWindow.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace amaGameApplication_test
{
    using CommonCore::ccString;
    using CommonCore::ccVector;
    using Korrin::amaGameApplication;

    std::string* s_captured = nullptr;
    void capture(const char* text) { s_captured->append(text); }

    // Captures the error output for its scope.
    class CapturedOutput
    {
    public:
        CapturedOutput() : m_previous((s_captured = &text, Platform::setErrorOutputListener(capture))) {}
        ~CapturedOutput()
        {
            Platform::setErrorOutputListener(m_previous);
            s_captured = nullptr;
        }
        std::string text;

    private:
        Platform::ErrorOutputListener m_previous;
    };

    struct SplitCase
    {
        const char* text;
        std::vector<std::string> arguments;
    };

    void PrintTo(const SplitCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

    class ArgumentSplit : public ::testing::TestWithParam<SplitCase>
    {
    };

    TEST_P(ArgumentSplit, SplitsAtBlanks)
    {
        ccVector<ccString> arguments;
        amaGameApplication::s_splitArguments(GetParam().text, arguments);
        ASSERT_EQ(arguments.size(), GetParam().arguments.size());
        for (uint32_t i = 0; i < arguments.size(); ++i)
            EXPECT_STREQ(arguments[i].c_str() != nullptr ? arguments[i].c_str() : "", GetParam().arguments[i].c_str()) << i;
    }

    INSTANTIATE_TEST_SUITE_P(Table, ArgumentSplit,
                             ::testing::Values(SplitCase{"a  b", {"a", " b"}}, SplitCase{"", {""}}, SplitCase{"a ", {"a", ""}},
                                               SplitCase{"-lang=FRA -quickboot", {"-lang=FRA", "-quickboot"}}, SplitCase{" a", {" a"}},
                                               SplitCase{"abc", {"abc"}}, SplitCase{"a b  c d", {"a", "b", " c d"}}));

    // Builds an application as the start export does, with its names and one command-line text.
    class Application : public ::testing::Test
    {
    protected:
        // The application makes its folders under a documents folder of the test's own, never the user's.
        void SetUp() override
        {
            setenv(Platform::kDocumentsOverrideVariable, m_documents.path().c_str(), 1);
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            Korrin::amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
        }
        // The orderly shut-down takes the scene core down before the launcher deletes the application.
        void TearDown() override
        {
            DAZE::terminateCore();
            Korrin::kriTerminateEngine();
            unsetenv(Platform::kDocumentsOverrideVariable);
        }

        static void start(const char* commandLine)
        {
            const char* arguments[] = {commandLine};
            amaGameApplicationInit("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor", arguments, 1);
        }

        uioTestFolder m_documents;
    };

    TEST_F(Application, InitRecordsTheGameTypeNamesThreadsAndTitle)
    {
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        start("-gfxlow");
        EXPECT_EQ(CommonCore::getApplicationType(), 1u);
        EXPECT_STREQ(Korrin::amaEnvironmentBootConfig::getApplicationTagName(), "ZANDREL");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(DAZE::PGameApplication::s_getInstance(), application);
        EXPECT_TRUE(application->isInitialized());
        EXPECT_EQ(application->getState(), 0u);
        uint32_t thread = DAZE::DAZEOS::getCurrentThreadID();
        EXPECT_EQ(g_mainThreadID, thread);
        EXPECT_EQ(g_renderThreadID, thread);
        EXPECT_EQ(g_audioThreadID, thread);
        EXPECT_EQ(application->getWindowTitle(), u"Brasmoor Full");
        EXPECT_TRUE(application->getEndProcess()) << "the shipped configuration ends the process";
        EXPECT_FALSE(application->isTool());
        ASSERT_NE(application->getFlags(), nullptr);
        EXPECT_EQ(*application->getFlags(), 0u);
        EXPECT_DOUBLE_EQ(application->getSystemFrameTime().fixedFrameRate, 30.0);
        EXPECT_EQ(Korrin::amaEnvironment::s_instance->getConfig()->forcedGraphicPreset, 1u);
        ASSERT_NE(application->getMainWindow(), nullptr);
        char title[32];
        Platform::getWindowText(application->getMainWindow()->getHandle(), title, sizeof(title));
        EXPECT_STREQ(title, "Brasmoor Full");
        ASSERT_NE(Korrin::kriGetKorrinInterface(), nullptr);
        EXPECT_EQ(Korrin::kriGetKorrinInterface()->getApplication(), application);
    }

    TEST_F(Application, WindowRecordsFollowRemovalAndResizesKeepOneEntryPerWindow)
    {
        start("");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        DAZE::PWindow other(u"other");
        application->addWindow(&other);
        application->onVisibilityChanged(&other);
        application->setWindowResizeNeeded(&other, 640, 480);
        application->setWindowResizeNeeded(&other, 800, 600);
        application->setWindowResizeNeeded(application->getMainWindow(), 1280, 720);
        ASSERT_EQ(application->getWindowResizeTable().size(), 2u);
        EXPECT_EQ(application->getWindowResizeTable()[0].width, 800u);
        EXPECT_EQ(application->getWindowResizeTable()[0].height, 600u);
        EXPECT_EQ(application->getWindowResizeTable().capacity(), 2u) << "the table doubles from one entry";
        application->removeWindow(&other);
        EXPECT_EQ(application->getVisibilityChangedWindow(), nullptr);
        ASSERT_EQ(application->getWindowResizeTable().size(), 1u);
        EXPECT_EQ(application->getWindowResizeTable()[0].window, application->getMainWindow());
        EXPECT_EQ(application->getWindows().size(), 1u);

        EXPECT_TRUE(application->update());
        EXPECT_EQ(application->getWindowResizeTable().size(), 0u);
        EXPECT_EQ(application->getMainWindow()->getWidth(), 1280u);
        EXPECT_EQ(application->getVisibilityChangedWindow(), application->getMainWindow()) << "a changed size reports the window";
        EXPECT_TRUE(application->isWindowActive());
        application->setActivationLocked(true);
        EXPECT_TRUE(application->update());
        EXPECT_FALSE(application->isWindowActive()) << "a locked activation keeps the window inactive";
        application->setFixedFrameDelta(0.25f);
        EXPECT_TRUE(application->update());
        EXPECT_FLOAT_EQ(application->getFrameDelta(), 0.25f);
        application->setQuitRequested(true);
        EXPECT_FALSE(application->update()) << "a quit request ends the loop";
    }

    TEST_F(Application, AClosedWindowEndsTheRunAndAClearedEndProcessFlagReturnsZero)
    {
        start("");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        application->setEndProcess(false);
        Platform::postMessage(application->getMainWindow()->getHandle(), Platform::kWmClose, 0, 0);
        EXPECT_EQ(amaGameApplicationRun(), 0);
        EXPECT_EQ(application->getMainWindow(), nullptr) << "the orderly shutdown released the main window";
        EXPECT_TRUE(Korrin::kriTerminateEngine());
        EXPECT_EQ(amaGameApplication::s_getInstance(), nullptr);
        EXPECT_EQ(Korrin::kriGetKorrinInterface_Unchecked(), nullptr);
    }

    // A death test: the shipped configuration ends the process inside the run, with exit code 0.
    TEST_F(Application, TheShippedConfigurationEndsTheProcessWithExitCodeZero)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                start("");
                Platform::postMessage(amaGameApplication::s_getInstance()->getMainWindow()->getHandle(), Platform::kWmClose, 0, 0);
                amaGameApplicationRun();
                Platform::writeErrorOutput("the run returned");
                _exit(3);
            },
            ::testing::ExitedWithCode(0), "^$");
    }

    TEST_F(Application, ARunWithoutAStartedEngineEndsWithAMessageAndExitCodeOne)
    {
        {
            CapturedOutput output;
            EXPECT_EQ(amaGameApplicationRun(), Korrin::kExitStartFailed);
            EXPECT_NE(output.text.find("did not start"), std::string::npos);
        }
        // An application whose init did not succeed enters no loop either.
        ccVector<ccString> arguments;
        auto* application = new amaGameApplication(arguments);
        CapturedOutput output;
        EXPECT_EQ(amaGameApplicationRun(), Korrin::kExitStartFailed);
        EXPECT_NE(output.text.find("did not start"), std::string::npos);
        EXPECT_EQ(application->getState(), 0u);
        delete application;
    }

    TEST_F(Application, TheCommandLineIsNeverWrittenAndThePasswordReachesOnlyTheConfiguration)
    {
        CapturedOutput output;
        start("-auth_password=Hunter2-zz -lang=../../x -sounddev=q -telemetry=x");
        Korrin::amaApplicationConfig* config = Korrin::amaEnvironment::s_instance->getConfig();
        EXPECT_STREQ(config->authPassword.c_str(), "Hunter2-zz");
        EXPECT_EQ(config->language.c_str(), nullptr);
        amaGameApplication::s_getInstance()->setEndProcess(false);
        amaGameApplication::s_getInstance()->setQuitRequested(true);
        EXPECT_EQ(amaGameApplicationRun(), 0);
        EXPECT_EQ(output.text.find("Hunter2"), std::string::npos) << output.text;
        EXPECT_EQ(output.text.find("auth_password"), std::string::npos) << output.text;
    }
} // namespace amaGameApplication_test
