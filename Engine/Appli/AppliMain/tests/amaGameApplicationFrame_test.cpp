// The engine's frame on a tool host that runs session 1000 with its default level: the order of the
// animate phase's tasks between their waits and barriers, the frame limiter (through its clock), the
// frame's clocks and crash-report times, the window notifications the frame consumes, the launcher's
// run, and the end of the process when a task of the frame cannot be created.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaPickerManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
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
#include "Engine/Physic/phLevel.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldActor/wacPrefabUtils.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpCommandManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "EnginePC/wgaGameManagerPC.h"
#include "Platform/Shell/pltShellFolder.h"
#include "Platform/Window/pltWindow.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace amaGameApplicationFrame_test
{
    using amaTestToolHost::destroyStartupServices;
    using CommonCore::ccString;
    using CommonCore::ccVector;
    using Korrin::amaGameApplication;

    // ---- Recording ----

    // The starts and ends of the animate phase's application tasks, in the order they happened.
    struct TraceEntry
    {
        std::string name;
        bool begin;
    };
    std::mutex s_traceLock;
    std::vector<TraceEntry>* s_trace = nullptr;

    void recordTask(void*, const char* name, uint32_t, bool begin)
    {
        std::lock_guard<std::mutex> guard(s_traceLock);
        if (s_trace != nullptr)
            s_trace->push_back(TraceEntry{name, begin});
    }

    // A game context that counts its calls and closes the main window after a number of frames.
    class RecordingContext final : public Korrin::wgaGameContextBase
    {
    public:
        void update(uint32_t sessionId, const Korrin::wcoFrameTime&) override
        {
            ++updates;
            lastSession = sessionId;
            if (closeAfter != 0 && updates == closeAfter)
                Platform::postMessage(amaGameApplication::s_getInstance()->getMainWindow()->getHandle(), Platform::kWmClose, 0, 0);
        }
        void gameplay(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, gameplayCalls); }
        void lateGameplay(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, lateCalls); }
        void camera(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, cameraCalls); }
        void controllers(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, controllerCalls); }
        void gui(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, guiCalls); }
        void boneMovementAudio(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, boneAudioCalls); }
        void gameplayAudio(Korrin::wgaLevel& level, const Korrin::wcoFrameTime&) override { note(level, gameplayAudioCalls); }

        void note(Korrin::wgaLevel& level, int& counter)
        {
            std::lock_guard<std::mutex> guard(lock);
            ++counter;
            // The task works on the session's active level, with that session current.
            if (level.getLevelId() != Korrin::wgaLevelManager::s_instance->getActiveLevel(0) ||
                Korrin::amaSessionManager::getThreadCurrentSessionContextID() != Korrin::amaSessionManager::kMainSessionId)
                ++wrongContext;
        }

        std::mutex lock;
        int updates = 0;
        uint32_t lastSession = 0;
        int closeAfter = 0;
        int gameplayCalls = 0, lateCalls = 0, cameraCalls = 0, controllerCalls = 0, guiCalls = 0, boneAudioCalls = 0,
            gameplayAudioCalls = 0;
        int wrongContext = 0;
    };

    std::vector<Korrin::kriEvent>* s_events = nullptr;
    void recordEvent(const Korrin::kriEvent& event)
    {
        if (s_events != nullptr)
            s_events->push_back(event);
    }

    // The limiter's clock: it moves only when the test or the limiter's sleep moves it.
    double s_clock = 100.0;
    std::vector<uint32_t> s_sleeps;
    double fakeClock() { return s_clock; }
    void fakeSleep(uint32_t milliseconds)
    {
        s_sleeps.push_back(milliseconds);
        s_clock += milliseconds / 1000.0;
    }

    void* failCameraTask(std::size_t size, const char* name)
    {
        if (std::string(name) == "awiTaskAnimateCamera")
            return nullptr;
        return Korrin::uthTask::operator new(size);
    }

    // A tool host started the way an embedding tool starts the engine: synchronously, with session 1000
    // and its default level.
    // Its run folder holds no packs.
    class Frame : public amaTestToolHost::ToolHostTest
    {
    protected:
        Frame() : ToolHostTest(false) {}

        void SetUp() override
        {
            ToolHostTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_NE(m_application->getMainWindow(), nullptr);
            Korrin::wgaGameContextBase::s_setGameContext(&m_game);
        }

        void TearDown() override
        {
            amaGameApplication::s_setAnimateTaskTrace(nullptr, nullptr);
            amaGameApplication::s_setFrameClock(nullptr, nullptr);
            amaGameApplication::s_setTaskAllocation(nullptr);
            if (m_application != nullptr)
                m_application->WaitFrameCompletion();
            destroyStartupServices(m_application);
            Korrin::wgaGameContextBase::s_setGameContext(nullptr);
            ToolHostTest::TearDown();
        }

        RecordingContext m_game;
    };

    // The application tasks of the graph, in table order (T0 to T16).
    const char* const kTaskNames[] = {"animateBegin",
                                      "awiTaskAnimateGameplay",
                                      "awiTaskAnimateLateGameplay",
                                      "awiTaskUpdateVibrations",
                                      "awiTaskAnimateCamera",
                                      "awiTaskAnimateControllers",
                                      "awiUpdateBoneMovementAudioTask",
                                      "awiUpdateGameplayAudioTask",
                                      "awiTaskAnimateGUI",
                                      "awiDeleteObjectRequests",
                                      "awiDeleteObjectRequests",
                                      "awiTriggerTaskSpawner",
                                      "phBulletClothSpawningTask",
                                      "awiTaskPhysicSpawn",
                                      "awiTaskPhysicDebug",
                                      "awiTaskAnimateEnd",
                                      "phUpdateNodesTask"};

    // "A before B": B starts only once A has ended. The last two lines go through "waitTaskAfterAnimate".
    const std::pair<int, int> kOrder[] = {{0, 1},  {1, 2},  {2, 5},   {5, 3},  {3, 4},  {5, 4},   {4, 9},   {0, 6},
                                          {6, 9},  {6, 7},  {2, 7},   {7, 5},  {7, 9},  {9, 8},   {8, 10},  {10, 15},
                                          {9, 15}, {9, 14}, {14, 15}, {9, 12}, {9, 16}, {16, 15}, {15, 11}, {15, 13}};

    struct Span
    {
        int begin = -1;
        int end = -1;
    };

    // The span of task `task` (0 to 16) in frame `frame`: instances of a name are taken in the order they
    // began (the two delete-request passes of a frame are its two instances of that name).
    Span spanOf(const std::vector<TraceEntry>& trace, int task, int frame)
    {
        const std::string name = kTaskNames[task];
        const int wanted = task == 9 ? 2 * frame : task == 10 ? 2 * frame + 1 : frame;
        int seen = -1;
        Span span;
        for (int i = 0; i < int(trace.size()); ++i)
        {
            if (trace[i].name != name)
                continue;
            if (trace[i].begin && ++seen == wanted)
                span.begin = i;
            if (!trace[i].begin && span.begin >= 0 && i > span.begin)
            {
                span.end = i;
                break;
            }
        }
        return span;
    }

    class AnimateOrder : public Frame, public ::testing::WithParamInterface<bool>
    {
    };

    // Each frame's application tasks all run, once, in the order their dependencies state, whether the
    // main thread waits for the whole animate phase or only for the camera before it renders. The frame
    // after the last one checked lets the trigger and physics-spawn tasks of the frame before finish.
    TEST_P(AnimateOrder, TasksRunInTheirOrderBetweenTheirWaitsThread)
    {
        std::vector<TraceEntry> trace;
        s_trace = &trace;
        amaGameApplication::s_setAnimateTaskTrace(&recordTask, nullptr);
        m_application->setWaitFullAnimateBeforeRender(GetParam());
        constexpr int kFrames = 3;
        for (int frame = 0; frame <= kFrames; ++frame)
            ASSERT_TRUE(m_application->update());
        m_application->WaitFrameCompletion();
        std::vector<TraceEntry> seen;
        {
            std::lock_guard<std::mutex> guard(s_traceLock);
            seen = trace;
            s_trace = nullptr;
        }
        amaGameApplication::s_setAnimateTaskTrace(nullptr, nullptr);
        // Waiting for the frame's completion leaves no task of the last frame running or unstarted.
        for (int task = 0; task <= 16; ++task)
        {
            Span span = spanOf(seen, task, kFrames);
            EXPECT_GE(span.begin, 0) << kTaskNames[task] << " ran in the last frame";
            EXPECT_GT(span.end, span.begin) << kTaskNames[task] << " ended in the last frame";
        }

        for (int frame = 0; frame < kFrames; ++frame)
        {
            for (int task = 0; task <= 16; ++task)
            {
                Span span = spanOf(seen, task, frame);
                EXPECT_GE(span.begin, 0) << kTaskNames[task] << " ran in frame " << frame;
                EXPECT_GT(span.end, span.begin) << kTaskNames[task] << " ended in frame " << frame;
            }
            for (const auto& [before, after] : kOrder)
            {
                Span first = spanOf(seen, before, frame);
                Span second = spanOf(seen, after, frame);
                EXPECT_LT(first.end, second.begin) << "T" << before << " (" << kTaskNames[before] << ") ends before T" << after << " ("
                                                   << kTaskNames[after] << ") starts, frame " << frame;
            }
            // The trigger tasks of a frame end before the next frame's gameplay starts.
            EXPECT_LT(spanOf(seen, 11, frame).end, spanOf(seen, 1, frame + 1).begin);
        }
        EXPECT_EQ(m_game.wrongContext, 0);
        EXPECT_EQ(m_game.updates, kFrames + 1);
        EXPECT_EQ(m_game.lastSession, Korrin::amaSessionManager::kMainSessionId);
        for (int calls : {m_game.gameplayCalls, m_game.lateCalls, m_game.cameraCalls, m_game.controllerCalls, m_game.guiCalls,
                          m_game.boneAudioCalls, m_game.gameplayAudioCalls})
            EXPECT_EQ(calls, kFrames + 1);
        EXPECT_EQ(m_application->getSystemFrameTime().frameCounter, uint64_t(kFrames + 1));
        EXPECT_EQ(Korrin::danAnimationManager::s_instance->getFinishCount(), uint32_t(kFrames + 1))
            << "each frame ends the level's animation frame";
    }

    INSTANTIATE_TEST_SUITE_P(WaitFullAnimate, AnimateOrder, ::testing::Values(true, false));

    // The frame's graph keeps its handles in the session's frame manager: after a frame, the trigger wait
    // and the safeguard wait for the next frame, the after-animate wait has been taken, and the camera wait
    // stays until the next frame replaces it.
    TEST_F(Frame, TheFrameLeavesItsWaitsInTheFrameManager)
    {
        ASSERT_TRUE(m_application->update());
        Korrin::wgaFrameManager* frames = Korrin::wgaFrameManager::s_getInstanceFromSession(Korrin::amaSessionManager::kMainSessionId);
        ASSERT_NE(frames, nullptr);
        EXPECT_NE(frames->getSlot(Korrin::wgaEFrameSlot_AfterTriggersWait), nullptr);
        EXPECT_NE(frames->getSlot(Korrin::wgaEFrameSlot_FrameSafeguard), nullptr);
        EXPECT_NE(frames->getSlot(Korrin::wgaEFrameSlot_CameraWait), nullptr);
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_AfterAnimateWait), nullptr);
        EXPECT_NE(frames->getSlot(Korrin::wgaEFrameSlot_ClothComputeBarrier), nullptr);
        EXPECT_NE(frames->getPhysicsBarrier(), nullptr) << "the physics barrier waits for this frame's spawn task";
        m_application->WaitFrameCompletion();
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_AfterTriggersWait), nullptr);
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_CameraWait), nullptr);
        EXPECT_EQ(frames->getPhysicsBarrier(), nullptr);
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_FrameSafeguard), nullptr) << "the frame's last tasks are done";
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_ClothComputeBarrier), nullptr);
        EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_ClothUploadBarrier), nullptr);
        // The next frame runs as any other.
        ASSERT_TRUE(m_application->update());
        EXPECT_NE(frames->getSlot(Korrin::wgaEFrameSlot_FrameSafeguard), nullptr);
        m_application->WaitFrameCompletion();
    }

    // Puts the render manager back at the end of a scope that ran the frame without one.
    struct RenderManagerAway
    {
        Korrin::dreRenderManager* saved = Korrin::dreRenderManager::s_instance;
        RenderManagerAway() { Korrin::dreRenderManager::s_instance = nullptr; }
        ~RenderManagerAway() { Korrin::dreRenderManager::s_instance = saved; }
        RenderManagerAway(const RenderManagerAway&) = delete;
        RenderManagerAway& operator=(const RenderManagerAway&) = delete;
    };

    // When the main thread waits only for the camera, the after-animate wait still gates the trigger and
    // physics-spawn tasks, and through them the safeguard that the next frame waits for first. The frame
    // lets go of it itself, with or without a render manager: otherwise the next frame would wait forever.
    TEST_F(Frame, WithoutARenderManagerTheFrameStillLetsGoOfTheAfterAnimateWaitThread)
    {
        m_application->setWaitFullAnimateBeforeRender(false);
        Korrin::wgaFrameManager* frames = Korrin::wgaFrameManager::s_getInstanceFromSession(Korrin::amaSessionManager::kMainSessionId);
        ASSERT_NE(frames, nullptr);
        {
            RenderManagerAway away;
            ASSERT_TRUE(m_application->update());
            // Checked before the next frame, which would otherwise never end.
            ASSERT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_AfterAnimateWait), nullptr);
            ASSERT_TRUE(m_application->update());
            EXPECT_EQ(frames->getSlot(Korrin::wgaEFrameSlot_AfterAnimateWait), nullptr);
        }
        EXPECT_EQ(m_game.updates, 2);
    }

    struct LimiterCase
    {
        double rate;
        double elapsed;
        int32_t wait;
    };

    class LimiterWait : public ::testing::TestWithParam<LimiterCase>
    {
    };

    // (1 / rate - elapsed) in milliseconds, truncated towards zero.
    TEST_P(LimiterWait, IsTheRestOfTheFrameBudget)
    {
        const LimiterCase& c = GetParam();
        EXPECT_EQ(amaGameApplication::s_computeLimiterWait(c.rate, 50.0 + c.elapsed, 50.0), c.wait);
    }

    INSTANTIATE_TEST_SUITE_P(Table, LimiterWait,
                             ::testing::Values(LimiterCase{30.0, 0.010, 23}, LimiterCase{30.0, 0.040, -6}, LimiterCase{60.0, 0.0, 16},
                                               LimiterCase{30.0, 1.0 / 30.0, 0}, LimiterCase{0.0, 0.0, 0}, LimiterCase{-5.0, 0.0, 0}));

    // The limiter through its clock: its first frame only records the time; with the clamp at 30 frames a
    // second, a frame that took 10 ms is followed by a sleep of 23 ms and one that took 40 ms by none;
    // without the clamp nothing sleeps.
    TEST_F(Frame, TheLimiterSleepsTheRestOfTheFrameThroughItsClock)
    {
        s_clock = 100.0;
        s_sleeps.clear();
        amaGameApplication::s_setFrameClock(&fakeClock, &fakeSleep);
        Korrin::wcoSystemFrameTime& system = m_application->getSystemFrameTime();
        system.clampToFixedFrameRate = true;
        system.fixedFrameRate = 30.0;

        ASSERT_TRUE(m_application->update());
        EXPECT_TRUE(s_sleeps.empty()) << "the first frame only records the time";
        EXPECT_DOUBLE_EQ(m_application->getLimiterTime(), 100.0);

        s_clock += 0.010;
        ASSERT_TRUE(m_application->update());
        EXPECT_EQ(s_sleeps, (std::vector<uint32_t>{23}));
        EXPECT_EQ(m_application->getLastLimiterSleep(), 23u);
        EXPECT_DOUBLE_EQ(m_application->getLimiterTime(), s_clock) << "the time after the sleep";

        s_clock += 0.040;
        ASSERT_TRUE(m_application->update());
        EXPECT_EQ(s_sleeps.size(), 1u);
        EXPECT_EQ(m_application->getLastLimiterSleep(), 0u);

        system.clampToFixedFrameRate = false;
        ASSERT_TRUE(m_application->update());
        EXPECT_EQ(s_sleeps.size(), 1u);
    }

    // A fixed frame delta moves every clock by exactly that delta; a fixed rate fixes the system step; a
    // session with its clamp flag takes at most 1/15 second; the crash reports carry both times.
    TEST_F(Frame, TheFrameAdvancesTheClocksAndTheCrashReportTimes)
    {
        Korrin::wcoFrameTime* session = Korrin::amaSessionManager::s_instance->getMainSessionFrameTime();
        ASSERT_NE(session, nullptr);
        const Korrin::wcoSystemFrameTime& system = m_application->getSystemFrameTime();
        m_application->setFixedFrameDelta(0.05f);
        const double sessionStart = session->getTime();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(m_application->update());
        EXPECT_FLOAT_EQ(m_application->getFrameDelta(), 0.05f);
        EXPECT_NEAR(system.time, 2 * double(0.05f), 1e-9);
        EXPECT_NEAR(session->getTime() - sessionStart, 2 * double(0.05f), 1e-9);
        EXPECT_DOUBLE_EQ(session->getSystemTime(), system.time);

        m_application->getSystemFrameTime().useFixedFrameRate = true;
        m_application->getSystemFrameTime().fixedFrameRate = 60.0;
        ASSERT_TRUE(m_application->update());
        EXPECT_DOUBLE_EQ(system.step, 1.0 / 60.0);
        m_application->getSystemFrameTime().useFixedFrameRate = false;

        // A long stall: the application runs past 65 s, the session at most 1/15 s further.
        const double before = session->getTime();
        m_application->setFixedFrameDelta(65.5f - float(system.time));
        ASSERT_TRUE(m_application->update());
        EXPECT_NEAR(system.time, 65.5, 1e-4);
        EXPECT_NEAR(session->getTime() - before, Korrin::wcoFrameTime::kClampedElapsed, 1e-9);
        EXPECT_STREQ(Korrin::wcoCrashReport::s_getAnnotation(amaGameApplication::kRunningTimeAnnotation), "00H01M05S");
        EXPECT_STREQ(Korrin::wcoCrashReport::s_getAnnotation(amaGameApplication::kPlayTimeAnnotation), "00H00M00S");
    }

    struct TimeCase
    {
        double seconds;
        const char* text;
    };

    class RunningTime : public ::testing::TestWithParam<TimeCase>
    {
    };

    TEST_P(RunningTime, IsWrittenInHoursMinutesAndSeconds)
    {
        char text[32];
        amaGameApplication::s_formatRunningTime(GetParam().seconds, text, sizeof(text));
        EXPECT_STREQ(text, GetParam().text);
    }

    INSTANTIATE_TEST_SUITE_P(Table, RunningTime,
                             ::testing::Values(TimeCase{0.0, "00H00M00S"}, TimeCase{65.9, "00H01M05S"}, TimeCase{3599.0, "00H59M59S"},
                                               TimeCase{3600.0, "01H00M00S"}, TimeCase{90061.0, "25H01M01S"}, TimeCase{-3.0, "00H00M00S"}));

    // What the window layer reports reaches the frame: several resizes of one window in a frame are applied
    // once with the last size and count as a visibility change, which the next rendered frame sends as the
    // engine event 3/10 with the window; a device change makes the session's input manager enumerate its
    // devices again, once.
    TEST_F(Frame, WindowNotificationsAreConsumedByTheFrame)
    {
        DAZE::PWindow* window = m_application->getMainWindow();
        std::vector<Korrin::kriEvent> events;
        s_events = &events;
        Korrin::amaApplicationManager::s_registerEventExternalCallback(&recordEvent);
        Korrin::winpInputManager* input = Korrin::winpInputManager::s_getInstanceFromSession(Korrin::amaSessionManager::kMainSessionId);
        ASSERT_NE(input, nullptr);

        m_application->setWindowResizeNeeded(window, 640, 480);
        m_application->setWindowResizeNeeded(window, 800, 600);
        m_application->onHIDDeviceEvent();
        ASSERT_TRUE(m_application->update());
        EXPECT_EQ(window->getWidth(), 800u);
        EXPECT_TRUE(m_application->getWindowResizeTable().empty());
        EXPECT_EQ(m_application->getVisibilityChangedWindow(), window);
        EXPECT_FALSE(m_application->getHidDeviceChanged());
        EXPECT_EQ(input->getEnumerationCount(), 1u);

        ASSERT_TRUE(m_application->update());
        EXPECT_EQ(m_application->getVisibilityChangedWindow(), nullptr);
        EXPECT_EQ(input->getEnumerationCount(), 1u) << "once";
        Korrin::amaApplicationManager::s_unregisterEventExternalCallback(&recordEvent);
        s_events = nullptr;
        int visibility = 0;
        for (const Korrin::kriEvent& event : events)
        {
            if (event.kind == 3 && event.subKind == 10)
            {
                ++visibility;
                EXPECT_EQ(event.object, window);
            }
        }
        EXPECT_EQ(visibility, 1);
        EXPECT_GE(input->getUpdateCount(), 2u) << "the default session's input is read each frame";
    }

    // A running frame renders: the device's frame, the render manager's frame, the texture streaming's
    // per-frame work and the thumbnail manager's resource step, once each per frame.
    TEST_F(Frame, EachFrameRendersOnce)
    {
        Korrin::dreRenderManager* render = Korrin::dreRenderManager::s_instance;
        ASSERT_NE(render, nullptr);
        const uint32_t rendered = render->getRenderedFrameCount();
        DAZE::PTextureStreamingManager* streaming = DAZE::PTextureStreamingManager::s_instance;
        ASSERT_NE(streaming, nullptr);
        const uint32_t streamed = streaming->getFrameUpdateCount();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(m_application->update());
        EXPECT_EQ(render->getRenderedFrameCount(), rendered + 3);
        EXPECT_EQ(streaming->getFrameUpdateCount(), streamed + 3);
        EXPECT_EQ(Korrin::dreThumbnailManager::s_instance->getResourceStepCount(), 3u);
        EXPECT_DOUBLE_EQ(render->getSystemTime(), m_application->getSystemFrameTime().time);
        EXPECT_FALSE(render->hasPendingRenderTask()) << "a tool renders without the game's render tasks";
    }

    // The launcher's run pumps the messages and advances frames until the main window closes; with the
    // end-process flag cleared it then returns 0.
    TEST_F(Frame, TheLaunchersRunAdvancesFramesUntilTheWindowCloses)
    {
        m_game.closeAfter = 3;
        m_application->setEndProcess(false);
        EXPECT_EQ(amaGameApplicationRun(), 0);
        EXPECT_EQ(m_game.updates, 3);
        EXPECT_EQ(m_application->getSystemFrameTime().frameCounter, 3u);
    }

    // A task of the animate phase that cannot be allocated is never linked as a missing task: the process
    // ends with a message that names it.
    TEST_F(Frame, ATaskThatCannotBeCreatedEndsTheProcessWithAMessage)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_DEATH(
            {
                amaGameApplication::s_setTaskAllocation(&failCameraTask);
                m_application->update();
            },
            "cannot create its task \"awiTaskAnimateCamera\"");
    }
}
