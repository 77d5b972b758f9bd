// The application object and the engine's start and run exports: argument splitting, the window
// records, and the ways a run ends with their exit codes.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaAsyncInitApplication.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaPickerManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Appli/AppliMain/awiRenderSplash.h"
#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"
#include "Engine/Appli/AppliProfiles/aprActivityManager.h"
#include "Engine/Appli/AppliProfiles/aprGameIntentManager.h"
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"
#include "Engine/Appli/AppliProfiles/aprStatsManager.h"
#include "Engine/Audio/AudioEngine/aueWwiseEngine.h"
#include "Engine/Audio/AudioManager/aumAudioManager.h"
#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"
#include "Engine/Display/DisplayAnim/danAnimationManager.h"
#include "Engine/Display/DisplayAnim/danBoneTemplateManager.h"
#include "Engine/Display/DisplayInterface/dinTextManager.h"
#include "Engine/Display/DisplayParticle/dpaParticleManager.h"
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/Display/DisplayRender/dreShaderDebugPass.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayerManager.h"
#include "Engine/Gui/GuiMain/gumGuiManager.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldActor/wacPrefabUtils.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "Engine/World/WorldInput/winpKeyboard.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "EnginePC/wgaGameManagerPC.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Shell/pltShellFolder.h"
#include "Platform/Thread/pltThread.h"
#include "Platform/Window/pltWindow.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace amaGameApplication_test
{
    using amaTestToolHost::destroyStartupServices;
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

    // Builds an application as the start export does, with its names and one command-line text, in a
    // run folder of its own that holds the packs a game mounts (empty ones).
    // Every test of this fixture runs the start-up's threads (the operation and the task system).
    class ApplicationThread : public amaTestToolHost::RunFolderTest
    {
    protected:
        void SetUp() override
        {
            RunFolderTest::SetUp();
            if (HasFatalFailure())
                return;
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            Korrin::amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
        }
        // The start-up is finished and its services taken down, then the scene core, before the
        // launcher's end deletes the application.
        void TearDown() override
        {
            finishStartup();
            destroyStartupServices(amaGameApplication::s_getInstance());
            DAZE::terminateCore();
            Korrin::kriTerminateEngine();
            RunFolderTest::TearDown();
        }

        static void start(const char* commandLine)
        {
            const char* arguments[] = {commandLine};
            amaGameApplicationInit("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor", arguments, 1);
        }

        // Waits for the asynchronous start-up and lets the frame end it.
        static void finishStartup()
        {
            amaGameApplication* application = amaGameApplication::s_getInstance();
            if (application == nullptr)
                return;
            if (Korrin::amaAsyncInitApplication* operation = application->getAsyncInit())
                operation->wait();
            if (application->getState() == Korrin::amaEApplicationState_AsyncInit)
                application->setState(Korrin::amaEApplicationState_Running);
        }

        // Runs start-up frames until the application runs (at most five seconds: the asynchronous body
        // takes a few milliseconds, more under the sanitizers).
        static bool runStartupFrames(amaGameApplication* application)
        {
            const double until = Korrin::awiRenderSplash::s_now() + 5.0;
            while (application->getState() == Korrin::amaEApplicationState_AsyncInit && Korrin::awiRenderSplash::s_now() < until)
                application->update();
            return application->getState() == Korrin::amaEApplicationState_Running;
        }
    };

    TEST_F(ApplicationThread, InitRecordsTheGameTypeNamesThreadsAndTitle)
    {
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        start("-gfxlow");
        EXPECT_EQ(CommonCore::getApplicationType(), 1u);
        EXPECT_STREQ(Korrin::amaEnvironmentBootConfig::getApplicationTagName(), "ZANDREL");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_NE(application, nullptr);
        EXPECT_EQ(DAZE::PGameApplication::s_getInstance(), application);
        EXPECT_TRUE(application->isInitialized());
        EXPECT_EQ(application->getState(), 1u) << "the game's start-up runs asynchronously";
        uint32_t thread = DAZE::DAZEOS::getCurrentThreadID();
        EXPECT_EQ(g_renderThreadID, thread);
        EXPECT_EQ(g_audioThreadID, thread);
        finishStartup();
        EXPECT_EQ(application->getState(), 2u);
        EXPECT_EQ(g_mainThreadID, thread) << "the post-start-up took the main-thread identity back";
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

    TEST_F(ApplicationThread, WindowRecordsFollowRemovalAndResizesKeepOneEntryPerWindow)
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

    TEST_F(ApplicationThread, AClosedWindowEndsTheRunAndAClearedEndProcessFlagReturnsZero)
    {
        start("");
        finishStartup();
        destroyStartupServices(amaGameApplication::s_getInstance());
        amaGameApplication* application = amaGameApplication::s_getInstance();
        application->setEndProcess(false);
        Platform::postMessage(application->getMainWindow()->getHandle(), Platform::kWmClose, 0, 0);
        EXPECT_EQ(amaGameApplicationRun(), 0);
        EXPECT_EQ(application->getMainWindow(), nullptr) << "the orderly shutdown released the main window";
        EXPECT_TRUE(Korrin::kriTerminateEngine());
        EXPECT_EQ(amaGameApplication::s_getInstance(), nullptr);
        EXPECT_EQ(Korrin::kriGetKorrinInterface_Unchecked(), nullptr);
    }

    // The tests that end the process at once, as the shipped configuration and "loccheck" do: nothing is
    // joined or freed then, by design, so the thread checker's leak report at the child's exit would be
    // the only output; they run outside the threaded set.
    class ApplicationProcessEnd : public ApplicationThread
    {
    };

    // A death test: the shipped configuration ends the process inside the run, with exit code 0.
    TEST_F(ApplicationProcessEnd, TheShippedConfigurationEndsTheProcessWithExitCodeZero)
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

    TEST_F(ApplicationThread, ARunWithoutAStartedEngineEndsWithAMessageAndExitCodeOne)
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

    TEST_F(ApplicationThread, TheCommandLineIsNeverWrittenAndThePasswordReachesOnlyTheConfiguration)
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
    // The managers of the asynchronous start-up, in their fixed order.
    const std::vector<std::string> kCreationOrder = {
        "amaApplicationManager", "wgaLibraryManager",   "winpVibrationManager",  "winpTriggerHapticFeedbackManager",
        "phPhysicsManager",      "wgaLevelManager",     "wacEntityManager",      "wgaGameManagerPC",
        "dpaParticleManager",    "wgaAnimationLoader",  "danAnimationManager",   "danBoneTemplateManager",
        "wcoLocManager",         "dinTextManager",      "dviVideoPlayerManager", "gumGuiManager",
        "amaPickerManager",      "dreThumbnailManager", "dtoDebugDrawManager",   "PAsyncCaptureTexturePool",
        "wedStatsManager",       "cdCommonDisplay",     "dreShaderDebugPass",    "amaSessionManager"};

    std::vector<std::string> creationLog(const amaGameApplication* application)
    {
        std::vector<std::string> log;
        for (const char* name : application->getStartupCreationLog())
            log.emplace_back(name);
        return log;
    }

    // A game interface that records what the engine asks of it.
    class RecordingGame final : public Korrin::gcoGameInterface
    {
    public:
        void loadLevel(const CommonCore::ccFileName&) override { calls.push_back("loadLevel"); }
        void loadLevelFile(const CommonCore::ccFileName&) override { calls.push_back("loadLevelFile"); }
        void createGameSession(uint32_t) override { calls.push_back("createGameSession"); }
        void onGameSessionReady(uint32_t) override { calls.push_back("onGameSessionReady"); }
        void destroyGameSession(uint32_t) override { calls.push_back("destroyGameSession"); }
        void finishSessionOperations() override { calls.push_back("finishSessionOperations"); }
        void loadCustomEnums() override { calls.push_back("loadCustomEnums"); }
        void flagSessionForLibraryLoad() override { calls.push_back("flagSessionForLibraryLoad"); }
        void loadGameLibraries(uint8_t mode) override { calls.push_back("loadGameLibraries " + std::to_string(mode)); }
        void collectPreloadResources(Korrin::urmResourceContext* context) override
        {
            calls.push_back(context != nullptr ? "collectPreloadResources" : "collectPreloadResources without context");
        }
        void setGameStateFlag(bool finished) override { calls.push_back(finished ? "setGameStateFlag true" : "setGameStateFlag false"); }
        std::vector<std::string> calls;
    };

    // Installs a recording game interface for a test (no game module is loaded in these runs).
    class InstalledGame
    {
    public:
        InstalledGame() { Korrin::wgaGameManager::s_setGameInterface(&game); }
        ~InstalledGame() { Korrin::wgaGameManager::s_setGameInterface(nullptr); }
        RecordingGame game;
    };

    std::vector<Korrin::kriEvent>* s_events = nullptr;
    void recordEvent(const Korrin::kriEvent& event) { s_events->push_back(event); }

    // Records the session depth of the thread that runs it.
    class DepthTask final : public Korrin::uthTask
    {
    public:
        explicit DepthTask(uint32_t* depth) : uthTask("depth", 0), m_depth(depth) {}
        void doWork(Korrin::uthWorkerThread*) override { *m_depth = Korrin::amaSessionManager::getThreadSessionDepth(); }

    private:
        uint32_t* m_depth;
    };

    // A game run (with quick boot): the main thread named "Main", the body on its own thread with the
    // managers in order, the post-start-up taking the identity back and moving to state 2, the task
    // system running with the session hooks, the splash gone.
    TEST_F(ApplicationThread, TheGameStartUpRunsOnItsOwnThreadAndEndsInStateTwo)
    {
        InstalledGame installed;
        start("-quickboot");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_TRUE(application->isInitialized());
        EXPECT_EQ(application->getState(), 1u);
        EXPECT_EQ(Platform::getCurrentThreadName(), "Main");
        ASSERT_TRUE(runStartupFrames(application));

        EXPECT_FALSE(application->hasStartupFailed());
        EXPECT_EQ(creationLog(application), kCreationOrder);
        EXPECT_EQ(g_mainThreadID, DAZE::DAZEOS::getCurrentThreadID());
        EXPECT_EQ(application->getAsyncInit(), nullptr) << "released by the post-start-up";
        EXPECT_EQ(application->getSplashSteps().size(), 0u);
        EXPECT_EQ(application->getSplashRenderer(), nullptr);
        EXPECT_EQ(application->getLoadingAnimationDatabase(), 0u);
        EXPECT_NE(application->getEngineContext(), 0u);
        EXPECT_NE(application->getGlobalContext(), 0u);
        EXPECT_EQ(application->getParticleManager(), Korrin::dpaParticleManager::s_instance);
        // The sound kit is absent here: each sound component failed its start-up and was destroyed.
        EXPECT_EQ(Korrin::aueWwiseEngine::s_instance, nullptr);
        EXPECT_EQ(Korrin::aumAudioManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::autWwiseAuthoringAPI::s_instance, nullptr);
        // The game hooks in their order; no level file is configured, so start-up finished with false.
        EXPECT_EQ(installed.game.calls, (std::vector<std::string>{"loadCustomEnums", "loadGameLibraries 0", "collectPreloadResources",
                                                                  "setGameStateFlag false"}));

        // The task system: the main entry, at least 2 normal and 3 slow workers.
        Korrin::uthTaskManager* tasks = Korrin::uthTaskManager::s_getInstance();
        ASSERT_NE(tasks, nullptr);
        EXPECT_EQ(tasks->getExternalCount(), 1u);
        EXPECT_GE(tasks->getWorkerThreadCount(), 5u);
        EXPECT_GE(Korrin::uthTaskManager::s_getParallelJobCount(), 1u);
        // The session hooks: a task the main thread runs while it helps the task system sees the main
        // thread's current session pushed once more (lane 1 is taken by the main thread only).
        uint32_t depth = 99;
        auto* task = new DepthTask(&depth);
        task->setLane(1);
        tasks->pushTask(task);
        tasks->helpFor(1000.0f, false, 0);
        EXPECT_EQ(depth, 1u);
        EXPECT_EQ(Korrin::amaSessionManager::getThreadSessionDepth(), 0u) << "the end hook popped it again";

        EXPECT_TRUE(application->update()) << "a started game runs its frames";
    }

    // A tool host: the start-up runs synchronously inside init, which ends in state 2 with the main
    // session made with the level "default"; the window service hears of the state change.
    TEST_F(ApplicationThread, AToolHostStartsUpSynchronouslyInsideInit)
    {
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        Korrin::kriPreInitEngine();
        CommonCore::ccVector<CommonCore::ccString> arguments;
        Korrin::kriInitEngine(nullptr, arguments);
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_NE(application, nullptr);
        EXPECT_TRUE(application->isTool());
        EXPECT_EQ(application->getState(), 2u);
        EXPECT_EQ(application->getAsyncInit(), nullptr);
        EXPECT_EQ(creationLog(application), kCreationOrder);
        EXPECT_EQ(g_mainThreadID, DAZE::DAZEOS::getCurrentThreadID());
        ASSERT_NE(Korrin::amaSessionManager::s_instance, nullptr);
        EXPECT_NE(Korrin::amaSessionManager::s_instance->getMainSession(), nullptr);
        Korrin::kriKorrinInterface* engineInterface = Korrin::kriGetKorrinInterface();
        ASSERT_NE(engineInterface, nullptr);
        EXPECT_EQ(engineInterface->getGraphicsSettingsInterface()->getToolValue(), 6u);
        EXPECT_EQ(engineInterface->getWindowInterface()->getStateChangeCount(), 1u);
        EXPECT_FALSE(engineInterface->getWindowInterface()->getLastRunning()) << "the change left state 0";
        EXPECT_EQ(application->getGameManager(), Korrin::wgaGameManagerPC::s_instance);
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
    }

    // The window layer's notifications: characters and language changes reach the keyboard of the
    // calling session's input manager, the display change and the language change are engine events,
    // a device reset reaches the render manager; the frame time is the calling session's.
    TEST_F(ApplicationThread, WindowNotificationsReachTheSessionsKeyboardAndTheEngineEvents)
    {
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        Korrin::kriPreInitEngine();
        CommonCore::ccVector<CommonCore::ccString> arguments;
        Korrin::kriInitEngine(nullptr, arguments);
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_EQ(application->getState(), 2u);
        std::vector<Korrin::kriEvent> events;
        s_events = &events;
        Korrin::amaApplicationManager::s_registerEventExternalCallback(&recordEvent);

        application->onKeyDown('x');
        EXPECT_EQ(application->getFrameTimePtr(), nullptr) << "no session is current";
        {
            Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
            application->onKeyDown('a');
            application->onInputLanguageChanged(0);
            Korrin::winpKeyboard* keyboard = Korrin::winpInputManager::s_getInstance()->getKeyboard();
            EXPECT_EQ(keyboard->getCharacters(), (std::vector<uint32_t>{'a'}));
            EXPECT_EQ(keyboard->getLanguageChangeCount(), 1u);
            EXPECT_EQ(application->getFrameTimePtr(), Korrin::amaSessionManager::s_instance->getMainSessionFrameTime());
            EXPECT_EQ(&application->getFrameTime(), application->getFrameTimePtr());
        }
        application->onDisplayChanged();
        application->onDeviceReset();
        EXPECT_EQ(Korrin::dreRenderManager::s_instance->getDeviceResetCount(), 1u);

        Korrin::amaApplicationManager::s_unregisterEventExternalCallback(&recordEvent);
        s_events = nullptr;
        std::vector<std::pair<uint32_t, uint32_t>> kinds;
        for (const Korrin::kriEvent& event : events)
            kinds.emplace_back(event.kind, event.subKind);
        EXPECT_EQ(kinds, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 15}, {7, 12}}));
    }

    // Without the splash shader and without quick boot, the splash cannot advance: the start-up ends
    // as soon as the operation is done instead of waiting for ever.
    TEST_F(ApplicationThread, WithoutTheSplashShaderTheStartUpEndsWhenTheOperationIsDone)
    {
        start("");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_EQ(application->getSplashRenderer(), nullptr);
        ASSERT_EQ(Korrin::amaEnvironment::s_instance->getConfig()->quickBoot, 0u);
        EXPECT_TRUE(runStartupFrames(application));
        EXPECT_FALSE(application->hasStartupFailed());
    }

    struct FailureCase
    {
        const char* name;
        const char* reason;
    };

    class StartupFailureThread : public ApplicationThread, public ::testing::WithParamInterface<FailureCase>
    {
    };

    // A render or physics start-up failure is reported, the game module is never called, the frame
    // loop stops at once and the run ends through the orderly shutdown with exit code 1.
    TEST_P(StartupFailureThread, IsReportedAndEndsTheRunInOrder)
    {
        DAZE::PRenderDevice* takenDevice = nullptr;
        if (std::string(GetParam().name) == "render")
            // The one render device exists already: the platform cannot make the application's.
            takenDevice = new DAZE::PRenderDevice(false, false, false, false);
        else
        {
            uprTestData::Pack pack = uprTestData::pack({{"physical_material_library.sli", "not a library", 0}});
            m_run.write("packs/data.spk", pack.pack);
            m_run.write("packs/data.stc", pack.table);
        }
        {
            InstalledGame installed;
            CapturedOutput output;
            start("-quickboot");
            amaGameApplication* application = amaGameApplication::s_getInstance();
            ASSERT_TRUE(runStartupFrames(application));
            ASSERT_TRUE(application->hasStartupFailed());
            EXPECT_NE(output.text.find(GetParam().reason), std::string::npos) << output.text;
            EXPECT_EQ(creationLog(application), kCreationOrder) << "the managers exist; the start-up stops after them";
            EXPECT_EQ(application->getGlobalContext(), 0u) << "no global resources";
            EXPECT_TRUE(installed.game.calls.empty()) << installed.game.calls.front();
            EXPECT_EQ(application->getAsyncInit(), nullptr);
            EXPECT_EQ(g_mainThreadID, DAZE::DAZEOS::getCurrentThreadID());
            application->setEndProcess(true);
            EXPECT_FALSE(application->update()) << "the frame loop ends";
            EXPECT_EQ(amaGameApplicationRun(), Korrin::kExitStartFailed) << "and does not end the process as a finished run would";
        }
        if (takenDevice != nullptr)
        {
            finishStartup();
            destroyStartupServices(amaGameApplication::s_getInstance());
            delete takenDevice;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Table, StartupFailureThread,
                             ::testing::Values(FailureCase{"render", "render manager's start-up resources"},
                                               FailureCase{"physics", "physics start-up failed"}),
                             [](const ::testing::TestParamInfo<FailureCase>& row) { return std::string(row.param.name); });

    // "-loccheck": the key check runs in the asynchronous body and the process ends with exit code 0
    // at the beginning of the post-start-up.
    TEST_F(ApplicationProcessEnd, TheLocCheckEndsTheProcessWithExitCodeZero)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                start("-loccheck");
                amaGameApplicationRun();
                Platform::writeErrorOutput("the run returned");
                _exit(3);
            },
            ::testing::ExitedWithCode(0), "^$");
    }
    // The bytes of an empty scene database in the binary form: a boot file that loads.
    std::string emptyDatabaseFile()
    {
        EXPECT_EQ(DAZE::initializeCore(), 0u);
        std::string bytes;
        {
            DAZE::PDatabase database("boot");
            DAZE::PMemoryStream stream(uint64_t(4096), false);
            EXPECT_EQ(database.save(&stream, true), DAZE::PE_NO_ERROR);
            bytes.assign(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
        }
        DAZE::terminateCore();
        return bytes;
    }

    double s_splashClock = 0.0;
    double splashClock() { return s_splashClock; }

    // A run folder with the splash shader and the splash images as boot files (empty databases: the
    // splash renderer exists, every step is queued, the images draw nothing), on the test's clock.
    class SplashThread : public ApplicationThread
    {
    protected:
        void SetUp() override
        {
            ApplicationThread::SetUp();
            const std::string database = emptyDatabaseFile();
            m_run.makeFolder("boot/datapc/shaders");
            m_run.makeFolder("boot/data/textures");
            m_run.write("boot/datapc/shaders/unl_splash.pgz", database);
            for (const char* name : {"splash0.pgz", "splash1.pgz", "splash4.pgz", "loadinganim.pgz"})
                m_run.write(std::string("boot/data/textures/") + name, database);
            s_splashClock = 1000.0;
            m_previousClock = Korrin::awiRenderSplash::s_setTimeSource(&splashClock);
        }
        void TearDown() override
        {
            ApplicationThread::TearDown();
            Korrin::awiRenderSplash::s_setTimeSource(m_previousClock);
        }

        Korrin::awiRenderSplash::TimeSource m_previousClock = nullptr;
    };

    // The boot sequence: six steps from "splash0.pgz" (with the video fifth), then the held
    // "splash4.pgz"; the images are loaded once each; with quick boot the start-up ends in the first
    // frame after the operation is done, on the first step; the post-start-up leaves no splash.
    TEST_F(SplashThread, QuickBootEndsInTheFirstFrameAfterTheOperationWhateverStepIsCurrent)
    {
        // The loading text of the text language (eng, from the language packs present) is on disk.
        m_run.write("boot/data/textures/splash_loading_text_eng.pgz", emptyDatabaseFile());
        start("-quickboot");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_NE(application->getSplashRenderer(), nullptr);
        EXPECT_NE(application->getSplashShaderDatabase(), 0u);
        EXPECT_NE(application->getLoadingAnimationDatabase(), 0u);
        ASSERT_NE(application->getSplashVideoCamera(), nullptr);
        EXPECT_STREQ(application->getSplashVideoCamera()->getName(), "SplashVideoCamera");
        std::vector<uint32_t> kinds;
        for (Korrin::awiRenderSplash* step : application->getSplashSteps())
            kinds.push_back(step->getKind());
        EXPECT_EQ(kinds, (std::vector<uint32_t>{0, 0, 0, 0, 1, 0, 0}));
        const auto& images = application->getSplashImageDatabases();
        ASSERT_EQ(images.size(), 6u);
        EXPECT_NE(images[0], images[1]) << "splash0 and splash4";
        EXPECT_EQ(images[1], images[3]) << "splash4 is one database";
        EXPECT_EQ(images[1], images[5]);

        application->getAsyncInit()->wait();
        EXPECT_EQ(application->getState(), 1u);
        const uint32_t loadingText = application->getLoadingTextDatabase();
        EXPECT_NE(loadingText, 0u);
        s_splashClock += 0.1;
        EXPECT_TRUE(application->update());
        EXPECT_EQ(application->getState(), 2u);
        EXPECT_EQ(application->getSplashSteps().size(), 0u);
        EXPECT_EQ(application->getSplashRenderer(), nullptr);
        EXPECT_EQ(application->getSplashShaderDatabase(), 0u);
        EXPECT_EQ(application->getLoadingAnimationDatabase(), 0u);
        EXPECT_EQ(application->getSplashImageDatabases().size(), 0u);
        EXPECT_EQ(application->getLoadingTextDatabase(), 0u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(loadingText), nullptr);
        for (uint32_t id : images)
            EXPECT_EQ(DAZE::PLinkResolver::findDatabase(id), nullptr) << "unloaded: " << id;
    }

    // Without quick boot the steps play in order (the video that cannot be opened is stopped) and the
    // start-up ends one second after the operation is done and the held last step is current. About
    // 50 start-up frames of which each lends the task system 10 ms: about half a second.
    TEST_F(SplashThread, WithoutQuickBootTheStartUpEndsOneSecondAfterTheLastStepIsCurrent)
    {
        start("");
        amaGameApplication* application = amaGameApplication::s_getInstance();
        ASSERT_NE(application->getSplashRenderer(), nullptr);
        application->getAsyncInit()->wait();
        double lastStepCurrentAt = -1.0;
        uint32_t frames = 0;
        std::vector<uint32_t> visited;
        while (application->getState() == 1u && frames < 200)
        {
            application->update();
            ++frames;
            if (application->getState() == 1u)
            {
                if (visited.empty() || visited.back() != application->getCurrentSplashStep())
                    visited.push_back(application->getCurrentSplashStep());
                if (lastStepCurrentAt < 0.0 && application->getCurrentSplashStep() == 6)
                    lastStepCurrentAt = s_splashClock;
            }
            s_splashClock += 0.25;
        }
        ASSERT_EQ(application->getState(), 2u);
        // The video (index 4) cannot be opened here: it is stopped in the frame it starts in, and the
        // next step is ticked in that same frame.
        EXPECT_EQ(visited, (std::vector<uint32_t>{0, 1, 2, 3, 5, 6}));
        ASSERT_GE(lastStepCurrentAt, 0.0);
        // The end is detected at the start of a frame, so the fade starts in the frame after the one in
        // which the last step became current, and the start-up ends when it has run 1 second.
        EXPECT_DOUBLE_EQ(s_splashClock - 0.25 - lastStepCurrentAt, 0.25 + 1.0);
        EXPECT_EQ(application->getSplashSteps().size(), 0u);
    }
} // namespace amaGameApplication_test
