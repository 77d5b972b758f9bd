// The engine's frame: one call of amaGameApplication::update measures the frame time, advances the
// application's and every session's clocks, reads input, runs each session's frame (level lock,
// physics results, game update, the animate phase), runs the engine-wide per-frame services and the
// frame limiter, renders and applies the window changes.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/appGraphicsSettingsInterface.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"
#include "Engine/Appli/AppliProfiles/aprGameIntentManager.h"
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"
#include "Engine/Appli/AppliProfiles/aprStatsManager.h"
#include "Engine/Display/DisplayAnim/danAnimationManager.h"
#include "Engine/Display/DisplayParticle/dpaParticleManager.h"
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/Physic/phLevel.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldInput/winpCommandManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"
#include "Platform/Clock/pltClock.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PWindow.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        double clockSeconds() { return double(Platform::performanceCounter()) / double(Platform::performanceFrequency()); }
        void sleepMilliseconds(uint32_t milliseconds) { DAZE::DAZEOS::sleep(milliseconds); }

        // The frame limiter's clock and sleep (replaceable, so that the limiter can be checked without
        // sleeping for real).
        amaGameApplication::FrameClock s_limiterClock = &clockSeconds;
        amaGameApplication::FrameSleep s_limiterSleep = &sleepMilliseconds;

        bool isGame() { return CommonCore::getApplicationType() == CommonCore::ccEApplicationType_Game; }

        uint32_t activeLevelOf(uint32_t sessionId)
        {
            wgaLevelManager* levels = wgaLevelManager::s_instance;
            return levels != nullptr ? levels->getActiveLevel(sessionId) : 0;
        }

        phLevel* physicsLevelOf(uint32_t levelId)
        {
            phPhysicsManager* physics = phPhysicsManager::s_instance;
            return physics != nullptr && levelId != 0 ? physics->getLevel(levelId) : nullptr;
        }
    }

    void amaGameApplication::s_setFrameClock(FrameClock clock, FrameSleep sleep)
    {
        s_limiterClock = clock != nullptr ? clock : &clockSeconds;
        s_limiterSleep = sleep != nullptr ? sleep : &sleepMilliseconds;
    }

    int32_t amaGameApplication::s_computeLimiterWait(double fixedFrameRate, double now, double previousLimiterTime)
    {
        if (fixedFrameRate <= 0.0)
            return 0;
        // Truncated towards zero.
        return int32_t((1.0 / fixedFrameRate - (now - previousLimiterTime)) * 1000.0);
    }

    void amaGameApplication::s_formatRunningTime(double seconds, char* text, uint32_t size)
    {
        const int64_t whole = seconds > 0.0 ? int64_t(seconds) : 0;
        std::snprintf(text, size, "%02dH%02dM%02dS", int32_t(whole / 3600), int32_t((whole / 60) % 60), int32_t(whole % 60));
    }

    bool amaGameApplication::update()
    {
        // 1. End test, before any other work of the frame.
        DAZE::PWindow* mainWindow = getMainWindow();
        if (mainWindow == nullptr || mainWindow->isClosed() || isQuitRequested())
            return false;

        // 2. Frame time.
        const double t = clockSeconds() - m_startTime;
        m_frameDelta = m_fixedFrameDelta != 0.0f ? m_fixedFrameDelta : float(t - m_lastFrameTime);
        m_lastFrameTime = t;

        // 3. Activation.
        DAZE::PWindow* active = nullptr;
        for (DAZE::PWindow* window : getWindows())
        {
            if (window->isActive())
            {
                active = window;
                break;
            }
        }
        onActivate(active);

        // While the asynchronous start-up runs, its thread creates and owns the engine's services (the
        // session manager, the profile and sound managers among them): the main thread touches only the
        // splash, the render device and the operation, so the frame draws the start-up frame and applies
        // the window changes.
        if (m_state == amaEApplicationState_AsyncInit)
        {
            render();
            applyWindowResizes();
            return true;
        }

        // 4. The sessions of this frame.
        CommonCore::ccVector<uint32_t> sessionIds;
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions != nullptr)
            sessions->getSessionIDs(sessionIds);
        const bool running = m_state == amaEApplicationState_Running;
        kriKorrinInterface* engineInterface = kriGetKorrinInterface_Unchecked();
        dreRenderManager* renderManager = dreRenderManager::s_instance;

        // 5. Graphic options and the render pipeline.
        if (running)
        {
            dreGraphicOptions* options = dreGraphicOptions::s_instance;
            const bool pending = options != nullptr && options->hasPendingChanges();
            if (pending && renderManager != nullptr && isGame())
                renderManager->synchroniseMainSessionRenderTasks();
            if (engineInterface != nullptr)
                engineInterface->getGraphicsSettingsInterface()->onFrameBegin();
            if (renderManager != nullptr)
                renderManager->refreshRenderPipeline();
            if (pending)
                options->applyPendingChanges();
        }

        // 6. The log lines carry a four-digit frame number.
        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->setFrameNumber(uint32_t(m_systemFrameTime.frameCounter % 10000));

        // 7. The clocks.
        if (running)
        {
            ++m_systemFrameTime.frameCounter;
            double step = double(m_frameDelta);
            if (m_systemFrameTime.useFixedFrameRate && m_systemFrameTime.fixedFrameRate > 0.000001)
                step = 1.0 / m_systemFrameTime.fixedFrameRate;
            m_systemFrameTime.step = step;
            m_systemFrameTime.time += step;
            for (uint32_t id : sessionIds)
            {
                amaSession* session = sessions->getSession(id);
                if (session == nullptr)
                    continue;
                session->frameTime.setSystemTime(m_systemFrameTime.time);
                session->frameTime.advance(double(m_frameDelta));
            }
        }

        // 8. Input.
        handleInputs();

        // 9. The sessions' frame start.
        for (uint32_t id : sessionIds)
        {
            amaThreadSessionContext session(id);
            beginSessionFrame();
        }

        // 11. The held render start of the main session.
        if (renderManager != nullptr && isGame())
            renderManager->releaseRenderStartTask();

        // 12. The engine-wide services and the frame limiter.
        updateServices();

        // 13. Physics hand-off and the previous frame's trigger tasks.
        if (running && engineInterface != nullptr)
        {
            for (uint32_t id : sessionIds)
            {
                amaThreadSessionContext session(id);
                wgaFrameManager* frames = wgaFrameManager::s_getInstance();
                {
                    wgaLevelLock lock(activeLevelOf(id));
                    if (wgaLevel* level = lock.getLevel())
                    {
                        if (frames != nullptr)
                            frames->releasePhysicsBarrier();
                        if (phLevel* physics = physicsLevelOf(level->getLevelId()))
                            physics->frameSync(true, 0);
                    }
                }
                if (frames != nullptr && frames->getSlot(wgaEFrameSlot_AfterTriggersWait) != nullptr)
                {
                    uthTask* triggers = frames->getSlot(wgaEFrameSlot_AfterTriggersWait);
                    frames->setSlot(wgaEFrameSlot_AfterTriggersWait, nullptr);
                    amaWaitWithoutSession(triggers);
                }
            }
        }

        // 14. The game's frame and the animate phase of each session.
        for (uint32_t id : sessionIds)
        {
            {
                amaThreadSessionContext session(id);
                wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime();
                if (frameTime != nullptr)
                {
                    frameTime->resetFrameMarker();
                    if (running && engineInterface != nullptr)
                        if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                            game->update(id, *frameTime);
                }
            }
            animateSession(id);
        }

        // 15. The previous frame's render tasks.
        if (renderManager != nullptr && isGame())
            renderManager->synchroniseMainSessionRenderTasks();

        // 16. Time annotations and the render's clock.
        updateTimeAnnotations();

        // 17. The end of each session's frame and its views.
        for (uint32_t id : sessionIds)
        {
            amaThreadSessionContext session(id);
            if (running)
                if (wgaFrameManager* frames = wgaFrameManager::s_getInstance())
                {
                    frames->waitEndTask();
                    // An after-animate wait that the animate phase did not wait for (it waited for the
                    // camera only) still holds back the trigger and physics-spawn tasks, and through
                    // them the safeguard that the next frame waits for first: it is let go here, with or
                    // without a render manager, so that the rest of the frame runs.
                    frames->releaseSlot(wgaEFrameSlot_AfterAnimateWait);
                }
            wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime();
            if (renderManager != nullptr && frameTime != nullptr)
                renderManager->prepareSessionViews(id, *frameTime);
        }

        // 18. Rendering.
        render();

        // 19. Window resizes.
        applyWindowResizes();

        // 21. Telemetry.
        if (wcoTelemetryManager* telemetry = wcoTelemetryManager::s_instance)
            telemetry->update(m_frameDelta);

        // 22. The session list goes with its scope.
        return true;
    }

    void amaGameApplication::applyWindowResizes()
    {
        // Each window's resize is applied once, with the last size reported in the frame.
        for (uint32_t i = 0; i < m_windowResizes.size(); ++i)
        {
            amaWindowResizeInfos resize = m_windowResizes[i];
            if (resize.window->applyResize(resize.width, resize.height))
                onVisibilityChanged(resize.window);
        }
        m_windowResizes.clear();
    }

    bool amaGameApplication::handleInputs()
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (m_state != amaEApplicationState_Running || sessions == nullptr)
            return true;
        wcoFrameTime* mainFrameTime = sessions->getMainSessionFrameTime();
        if (mainFrameTime == nullptr)
            return true;
        amaThreadSessionContext session(sessions->getDefaultSessionId());
        if (winpInputManager* input = winpInputManager::s_getInstance())
            input->update(*mainFrameTime);
        if (winpCommandManager* commands = winpCommandManager::s_getInstance())
        {
            commands->update(*mainFrameTime);
            commands->setApplicationActive(isWindowActive());
        }
        return true;
    }

    void amaGameApplication::beginSessionFrame()
    {
        amaSession* session = amaSessionManager::getThreadCurrentSession();
        if (session == nullptr)
            return;
        wgaFrameManager* frames = session->frameManager;

        // 1. The previous frame's safeguard.
        if (frames != nullptr && frames->getSlot(wgaEFrameSlot_FrameSafeguard) != nullptr)
        {
            uthTask* safeguard = frames->getSlot(wgaEFrameSlot_FrameSafeguard);
            frames->setSlot(wgaEFrameSlot_FrameSafeguard, nullptr);
            amaWaitWithoutSession(safeguard);
        }

        // 2. The physics results and the post-physics pass of the active level.
        if (m_state != amaEApplicationState_Running)
            return;
        wgaLevelLock lock(activeLevelOf(session->id));
        wgaLevel* level = lock.getLevel();
        if (level == nullptr)
            return;
        if (frames != nullptr)
            frames->releasePhysicsBarrier();
        if (phLevel* physics = physicsLevelOf(level->getLevelId()))
            physics->waitResults(kFramePhysicsWaitMode);
        uint32_t result = 0;
        if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
            result = game->postPhysics(*level);
        session->frameTime.setFrameMarker(result);
    }

    void amaGameApplication::updateServices()
    {
        // 1. The frame limiter.
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions != nullptr && sessions->getMainSession() != nullptr)
        {
            m_lastLimiterSleep = 0;
            if (m_systemFrameTime.clampToFixedFrameRate && m_limiterTime >= 0.0)
            {
                const int32_t wait = s_computeLimiterWait(m_systemFrameTime.fixedFrameRate, s_limiterClock(), m_limiterTime);
                if (wait > 0)
                {
                    s_limiterSleep(uint32_t(wait));
                    m_lastLimiterSleep = uint32_t(wait);
                }
            }
            m_limiterTime = s_limiterClock();
        }

        // 2. The services of a running application.
        if (m_state == amaEApplicationState_Running && kriGetKorrinInterface_Unchecked() != nullptr)
        {
            if (aprProfileManager* profiles = aprProfileManager::s_instance)
                profiles->update();
            if (amaIsMainThread())
            {
                if (aprSaveManager* saves = aprSaveManager::s_instance)
                    saves->update();
                if (aprStatsManager* stats = aprStatsManager::s_instance)
                    stats->update();
                if (aprAchievementManager* achievements = aprAchievementManager::s_instance)
                    achievements->update();
                updateGameIntents();
            }
            if (dreThumbnailManager* thumbnails = dreThumbnailManager::s_instance)
                thumbnails->updateDynamicResources();
            return;
        }

        // 3. Any other state.
        if (aprProfileManager* profiles = aprProfileManager::s_instance)
            profiles->update();
        if (smaSoundManager* sound = smaSoundManager::s_instance)
            sound->update(m_systemFrameTime.step);
    }

    void amaGameApplication::updateGameIntents()
    {
        aprGameIntentManager* intents = aprGameIntentManager::s_instance;
        if (intents == nullptr)
            return;
        if (wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime())
            intents->update(*frameTime);
        else
        {
            wcoFrameTime noSession;
            intents->update(noSession);
        }
    }

    void amaGameApplication::updateTimeAnnotations()
    {
        // 1. The task system's per-frame statistics.
        if (uthTaskManager* tasks = uthTaskManager::s_getInstance())
            tasks->resetFrameStatistics(clockSeconds());

        // 2. The crash reports carry the running time and the play time.
        if (m_systemFrameTime.time != m_annotatedTime)
        {
            m_annotatedTime = m_systemFrameTime.time;
            char text[32];
            s_formatRunningTime(m_systemFrameTime.time, text, sizeof(text));
            wcoCrashReport::s_setAnnotation(kRunningTimeAnnotation, text);
            amaSessionManager* sessions = amaSessionManager::s_instance;
            wcoFrameTime* mainFrameTime = sessions != nullptr ? sessions->getMainSessionFrameTime() : nullptr;
            s_formatRunningTime(mainFrameTime != nullptr ? mainFrameTime->getTime() : 0.0, text, sizeof(text));
            wcoCrashReport::s_setAnnotation(kPlayTimeAnnotation, text);
        }

        // 3. The render's clock.
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            renderManager->setSystemFrameTime(m_systemFrameTime.time, m_systemFrameTime.step);
    }

    bool amaGameApplication::animateSession(uint32_t sessionId)
    {
        if (m_state != amaEApplicationState_Running || kriGetKorrinInterface_Unchecked() == nullptr)
            return true;

        // 1. The animate phase, up to what rendering depends on.
        runAnimateGraph(sessionId);

        // 2. The session's animation frame.
        amaThreadSessionContext session(sessionId);
        wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime();
        wgaLevelLock lock(activeLevelOf(sessionId));
        wgaLevel* level = lock.getLevel();
        if (frameTime == nullptr || level == nullptr)
            return true;
        const danSAnimationFrame frame{frameTime->getTime(), frameTime->getStep(), frameTime->getTime(), frameTime->getStep(), 1.0f, 1.0f};
        if (dpaParticleManager* particles = dpaParticleManager::s_instance)
            particles->update(frame.time, frame.step);
        if (danAnimationManager* animation = danAnimationManager::s_instance)
            animation->finishLevelFrame(*level, frame);
        level->processDeleteObjectRequests(true);
        return true;
    }
}
