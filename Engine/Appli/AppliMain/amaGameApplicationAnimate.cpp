// The animate phase of a session's frame: a graph of named tasks (gameplay, late gameplay, vibrations,
// camera, controllers, bone-movement and gameplay audio, GUI, delete requests, triggers, cloth and
// physics) joined by held wait tasks and barriers that the session's frame manager keeps from one frame
// to the next. The animation, path and audio managers insert their own tasks between the application's
// tasks; the main thread runs queued tasks until the part of the frame that rendering depends on is done.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Audio/AudioManager/aumAudioManager.h"
#include "Engine/Display/DisplayAnim/danAnimationManager.h"
#include "Engine/Display/DisplayParticle/dpaParticleManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Gui/GuiMain/gumGuiManager.h"
#include "Engine/Physic/phLevel.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaDetectionLevel.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaTriggerManager.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "Engine/World/WorldPath/wpaPathManager.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PCamera.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Engine/Appli/AppliMain/amaGameApplicationAnimate";

        // Set by a test while tasks may run: each task reads the hook once; the user value is stored
        // before a hook is set and the hook cleared first.
        std::atomic<amaGameApplication::AnimateTaskTrace> s_taskTrace{nullptr};
        std::atomic<void*> s_taskTraceUser{nullptr};

        void* defaultTaskAllocation(std::size_t size, const char* /*taskName*/) { return uthTask::operator new(size); }
        amaGameApplication::TaskAllocation s_taskAllocation = &defaultTaskAllocation;

        // A task of the frame that cannot be allocated ends the process: the graph must never link a
        // missing task, and a frame without one of its tasks or waits cannot be completed.
        [[noreturn]] void taskAllocationFailed(const char* taskName)
        {
            char message[256];
            std::snprintf(message, sizeof(message), "The frame's animate phase cannot create its task \"%s\" (out of memory).", taskName);
            bool enabled = true;
            CommonCore::errorMsg(CommonCore::ccEErrorType_Error, CommonCore::ccEErrorCategory_Engine, kSourceFile, __LINE__,
                                 "amaGameApplication::animateSession", nullptr, message, enabled, nullptr);
            Platform::writeErrorOutput(message);
            Platform::writeErrorOutput("\n");
            std::abort();
        }

        // Every task of the graph is made here: a null block is fatal, never a missing task.
        template <class T, class... Arguments>
        T* makeTask(const char* taskName, Arguments&&... arguments)
        {
            void* block = s_taskAllocation(sizeof(T), taskName);
            if (block == nullptr)
                taskAllocationFailed(taskName);
            return ::new (block) T(std::forward<Arguments>(arguments)...);
        }

        wgaLevel* activeLevel()
        {
            wgaLevelManager* levels = wgaLevelManager::s_instance;
            return levels != nullptr ? levels->getLevel(levels->getActiveLevel(0)) : nullptr;
        }

        // The application's tasks of the graph. Each makes its session current for its work, finds the
        // session's active level and does nothing level-bound without one.
        class awiAnimateTask : public uthTask
        {
        public:
            awiAnimateTask(const char* name, const char* label, uint32_t sessionId, int32_t priority, int32_t lane)
                : uthTask(name, 0xFFFFFFFFu, label), m_sessionId(sessionId)
            {
                setPriority(priority);
                setLane(lane);
            }

            void doWork(uthWorkerThread*) final
            {
                amaThreadSessionContext session(m_sessionId);
                const amaGameApplication::AnimateTaskTrace trace = s_taskTrace.load();
                void* const traceUser = s_taskTraceUser.load();
                if (trace != nullptr)
                    trace(traceUser, getName(), m_sessionId, true);
                wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime();
                if (frameTime != nullptr)
                    run(activeLevel(), *frameTime);
                if (trace != nullptr)
                    trace(traceUser, getName(), m_sessionId, false);
            }

        protected:
            virtual void run(wgaLevel* level, wcoFrameTime& frameTime) = 0;

            uint32_t m_sessionId;
        };

        // T0: the root of the graph.
        class awiTaskAnimateBegin final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateBegin(uint32_t sessionId) : awiAnimateTask("animateBegin", nullptr, sessionId, 5, kUthDefaultLane) {}
            void run(wgaLevel*, wcoFrameTime&) override {}
        };

        // T1: the trigger synchronisation when requested, then the game's gameplay update.
        class awiTaskAnimateGameplay final : public awiAnimateTask
        {
        public:
            awiTaskAnimateGameplay(uint32_t sessionId, amaGameApplication* application)
                : awiAnimateTask("awiTaskAnimateGameplay", "TaskGameplay", sessionId, 3, 1), m_application(application)
            {
            }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                // The request is consumed; a level without triggers has nothing to synchronise. With
                // triggers, their results are brought up to date before the gameplay reads them.
                if (m_application->takeTriggerSyncRequest() && level != nullptr)
                    if (wgaTriggerManager* triggers = level->getTriggerManager())
                    {
                        uthTask* sync = makeTask<uthMainThreadEmptyWaitableTask>("syncTask", "syncTask");
                        triggers->spawnTriggerTasks(*sync, nullptr);
                        if (uthTaskManager* tasks = uthTaskManager::s_getInstance())
                            tasks->waitAndHelp(sync);
                    }
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->gameplay(*level, frameTime);
            }

        private:
            amaGameApplication* m_application;
        };

        // T2: the late gameplay update, the particles' update.
        class awiTaskAnimateLateGameplay final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateLateGameplay(uint32_t sessionId)
                : awiAnimateTask("awiTaskAnimateLateGameplay", "TaskLateGameplay", sessionId, 3, 1)
            {
            }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->lateGameplay(*level, frameTime);
                if (dpaParticleManager* particles = dpaParticleManager::s_instance)
                    particles->update(frameTime.getTime(), frameTime.getStep());
                // The level's main camera after the game moved it: its world matrix, then its view.
                if (DAZE::PCameraNode* camera = amaCameraManager::s_findMainCamera(level))
                {
                    camera->updateGlobalMatrixRecursive();
                    camera->updateInverseGlobalMatrix();
                }
            }
        };

        // T3: the vibrations, on the main-thread identity only.
        class awiTaskUpdateVibrations final : public awiAnimateTask
        {
        public:
            explicit awiTaskUpdateVibrations(uint32_t sessionId)
                : awiAnimateTask("awiTaskUpdateVibrations", "TaskVibrations", sessionId, 4, 1)
            {
            }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (!amaIsMainThread())
                    return;
                if (winpVibrationManager* vibrations = winpVibrationManager::s_instance)
                    vibrations->update(frameTime, level);
                if (winpTriggerHapticFeedbackManager* haptics = winpTriggerHapticFeedbackManager::s_instance)
                    haptics->update(frameTime, level);
            }
        };

        // T4: the game's camera update.
        class awiTaskAnimateCamera final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateCamera(uint32_t sessionId) : awiAnimateTask("awiTaskAnimateCamera", "TaskCamera", sessionId, 3, 1) {}
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->camera(*level, frameTime);
            }
        };

        // T5: the character controllers, then the physics level's controller tasks before the camera.
        class awiTaskAnimateControllers final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateControllers(uint32_t sessionId)
                : awiAnimateTask("awiTaskAnimateControllers", "TaskControllers", sessionId, 5, 1)
            {
            }
            void setCameraTask(uthTask* camera) { m_camera = camera; }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (level == nullptr)
                    return;
                phPhysicsManager* physicsManager = phPhysicsManager::s_instance;
                phLevel* physics = physicsManager != nullptr ? physicsManager->getLevel(level->getLevelId()) : nullptr;
                if (physics != nullptr)
                {
                    physics->advanceControllers(frameTime.getStep());
                    physics->finishControllerUpdate();
                }
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->controllers(*level, frameTime);
                if (physics != nullptr)
                    physics->spawnControllerTasks(this, m_camera);
            }

        private:
            uthTask* m_camera = nullptr;
        };

        // T6 and T7: the audio updates, on the audio threads.
        class awiUpdateBoneMovementAudioTask final : public awiAnimateTask
        {
        public:
            explicit awiUpdateBoneMovementAudioTask(uint32_t sessionId)
                : awiAnimateTask("awiUpdateBoneMovementAudioTask", "UpdateBoneMovementAudioTask", sessionId, 3, 2)
            {
                setThreadMask(amaGameApplication::kAudioThreadMask);
            }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->boneMovementAudio(*level, frameTime);
            }
        };

        class awiUpdateGameplayAudioTask final : public awiAnimateTask
        {
        public:
            explicit awiUpdateGameplayAudioTask(uint32_t sessionId)
                : awiAnimateTask("awiUpdateGameplayAudioTask", "UpdateGameplayAudioTask", sessionId, 3, 1)
            {
                setThreadMask(amaGameApplication::kAudioThreadMask);
            }
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->gameplayAudio(*level, frameTime);
            }
        };

        // T8: the main view's two settings for the GUI, then the game's GUI update.
        class awiTaskAnimateGUI final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateGUI(uint32_t sessionId) : awiAnimateTask("awiTaskAnimateGUI", "TaskGUI", sessionId, 3, 1) {}
            void run(wgaLevel* level, wcoFrameTime& frameTime) override
            {
                if (amaIsMainThread())
                {
                    gumGuiManager* gui = gumGuiManager::s_instance;
                    dreRenderManager* render = dreRenderManager::s_instance;
                    if (gui != nullptr && render != nullptr)
                        gui->setViewValues(render->getMainViewRenderRatio(), render->getMainViewGuiScale());
                }
                if (level == nullptr)
                    return;
                if (wgaGameContextBase* game = wgaGameContextBase::s_getGameContext())
                    game->gui(*level, frameTime);
            }
        };

        // T9 and T10: the level's delete-object requests.
        class awiDeleteObjectRequests final : public awiAnimateTask
        {
        public:
            explicit awiDeleteObjectRequests(uint32_t sessionId)
                : awiAnimateTask("awiDeleteObjectRequests", "Process Delete Object Requests", sessionId, 3, 1)
            {
            }
            void run(wgaLevel* level, wcoFrameTime&) override
            {
                if (level != nullptr)
                    level->processDeleteObjectRequests(true);
            }
        };

        // T11: the level's trigger tasks, before the trigger wait.
        class awiTriggerTaskSpawner final : public awiAnimateTask
        {
        public:
            explicit awiTriggerTaskSpawner(uint32_t sessionId)
                : awiAnimateTask("awiTriggerTaskSpawner", "Spawn Trigger Tasks", sessionId, 3, 2)
            {
            }
            void setTriggerWait(uthTask* wait) { m_wait = wait; }
            // The level's triggers spawn their tasks before the trigger wait, on the level's database.
            void run(wgaLevel* level, wcoFrameTime&) override
            {
                if (level != nullptr && m_wait != nullptr)
                    if (wgaTriggerManager* triggers = level->getTriggerManager())
                        triggers->spawnTriggerTasks(*m_wait, nullptr);
            }

        private:
            uthTask* m_wait = nullptr;
        };

        // T12: the physics world's cloth tasks, before the cloth barriers.
        class phBulletClothSpawningTask final : public awiAnimateTask
        {
        public:
            explicit phBulletClothSpawningTask(uint32_t sessionId)
                : awiAnimateTask("phBulletClothSpawningTask", "phBulletClothSpawningTask::doWork", sessionId, 3, 2)
            {
            }
            void setWorld(phWorld* world) { m_world = world; }
            void run(wgaLevel*, wcoFrameTime&) override
            {
                if (m_world != nullptr)
                    m_world->spawnClothTasks();
            }

        private:
            phWorld* m_world = nullptr;
        };

        // T13: the physics level's simulation tasks, when the physics task switch is on.
        class awiTaskPhysicSpawn final : public awiAnimateTask
        {
        public:
            explicit awiTaskPhysicSpawn(uint32_t sessionId) : awiAnimateTask("awiTaskPhysicSpawn", "awiTaskPhysicSpawn", sessionId, 3, 2) {}
            void run(wgaLevel* level, wcoFrameTime&) override
            {
                phPhysicsManager* physicsManager = phPhysicsManager::s_instance;
                if (level == nullptr || physicsManager == nullptr || !physicsManager->getTaskSwitch())
                    return;
                if (phLevel* physics = physicsManager->getLevel(level->getLevelId()))
                    physics->spawnSimulationTasks();
            }
        };

        // T14: the physics debug view, seen from the editor camera.
        class awiTaskPhysicDebug final : public awiAnimateTask
        {
        public:
            awiTaskPhysicDebug(uint32_t sessionId, amaGameApplication* application)
                : awiAnimateTask("awiTaskPhysicDebug", "awiTaskPhysicDebug", sessionId, 3, 1), m_application(application)
            {
            }
            void run(wgaLevel* level, wcoFrameTime&) override
            {
                phPhysicsManager* physicsManager = phPhysicsManager::s_instance;
                DAZE::PCameraNode* camera = m_application->getEditorCamera();
                if (level == nullptr || physicsManager == nullptr || !physicsManager->getDebugDraw() || camera == nullptr)
                    return;
                phLevel* physics = physicsManager->getLevel(level->getLevelId());
                if (physics == nullptr)
                    return;
                physics->drawDebug(camera->getViewMatrix(), physicsManager->getDebugMode());
            }

        private:
            amaGameApplication* m_application;
        };

        // T15: the statistics' end of the animate phase.
        class awiTaskAnimateEnd final : public awiAnimateTask
        {
        public:
            explicit awiTaskAnimateEnd(uint32_t sessionId) : awiAnimateTask("awiTaskAnimateEnd", "AnimateEnd", sessionId, 3, 1) {}
            void run(wgaLevel* level, wcoFrameTime&) override
            {
                if (level == nullptr)
                    return;
                if (wedStatsManager* stats = wedStatsManager::s_instance)
                    stats->endAnimate(*level);
            }
        };

        // T16: the physics world writes the simulated transforms back to the scene nodes.
        class phUpdateNodesTask final : public awiAnimateTask
        {
        public:
            explicit phUpdateNodesTask(uint32_t sessionId)
                : awiAnimateTask("phUpdateNodesTask", "phUpdateNodesTask::doWork", sessionId, 3, kUthDefaultLane)
            {
            }
            void setWorld(phWorld* world) { m_world = world; }
            void run(wgaLevel*, wcoFrameTime&) override
            {
                if (m_world != nullptr)
                    m_world->updateNodes();
            }

        private:
            phWorld* m_world = nullptr;
        };

        // The frame's held wait tasks (main-thread kind, lane 1) and barriers.
        uthTask* makeWaitTask(const char* name) { return makeTask<uthMainThreadEmptyWaitableTask>(name, name); }
        uthTask* makeBarrier(const char* name) { return makeTask<uthBarrierTask>(name, name); }

    }

    void amaGameApplication::s_setAnimateTaskTrace(AnimateTaskTrace trace, void* user)
    {
        s_taskTrace.store(nullptr);
        s_taskTraceUser.store(user);
        s_taskTrace.store(trace);
    }

    void amaGameApplication::s_setTaskAllocation(TaskAllocation allocation)
    {
        s_taskAllocation = allocation != nullptr ? allocation : &defaultTaskAllocation;
    }

    void amaGameApplication::runAnimateGraph(uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        amaSession* session = sessions != nullptr ? sessions->getSession(sessionId) : nullptr;
        if (session == nullptr || session->frameManager == nullptr || uthTaskManager::s_getInstance() == nullptr)
            return;
        wgaFrameManager& frames = *session->frameManager;
        wcoFrameTime& frameTime = session->frameTime;

        amaThreadSessionContext current(sessionId);
        wgaLevelLock levelLock(wgaLevelManager::s_instance != nullptr ? wgaLevelManager::s_instance->getActiveLevel(sessionId) : 0);
        wgaLevel* level = levelLock.getLevel();

        // 1. The previous frame's cloth barriers.
        frames.releaseSlot(wgaEFrameSlot_ClothComputeBarrier);
        frames.releaseSlot(wgaEFrameSlot_ClothUploadBarrier);

        // 2. The wait tasks and the cloth barriers of this frame. A left-over held task of a slot is
        // released before the slot takes the frame's new one, so that what waits on it still runs.
        frames.releaseSlot(wgaEFrameSlot_AfterTriggersWait);
        uthTask* afterTriggers = makeWaitTask("waitTaskAfterTriggers");
        frames.setSlot(wgaEFrameSlot_AfterTriggersWait, afterTriggers);
        frames.releaseSlot(wgaEFrameSlot_CameraWait);
        uthTask* cameraWait = makeWaitTask("waitTaskCamera");
        frames.setSlot(wgaEFrameSlot_CameraWait, cameraWait);
        frames.releaseSlot(wgaEFrameSlot_AfterAnimateWait);
        uthTask* afterAnimate = makeWaitTask("waitTaskAfterAnimate");
        frames.setSlot(wgaEFrameSlot_AfterAnimateWait, afterAnimate);
        uthTask* clothCompute = makeBarrier("barrierStartingAfterClothComputeTasks");
        frames.setSlot(wgaEFrameSlot_ClothComputeBarrier, clothCompute);
        uthTask* clothUpload = makeBarrier("barrierStartingAfterClothUploadTasks");
        frames.setSlot(wgaEFrameSlot_ClothUploadBarrier, clothUpload);

        // 3. The frame manager's new frame: a new physics barrier.
        frames.createPhysicsBarrier();

        // 4. The application's tasks.
        auto* t0 = makeTask<awiTaskAnimateBegin>("animateBegin", sessionId);
        auto* t1 = makeTask<awiTaskAnimateGameplay>("awiTaskAnimateGameplay", sessionId, this);
        auto* t2 = makeTask<awiTaskAnimateLateGameplay>("awiTaskAnimateLateGameplay", sessionId);
        auto* t3 = makeTask<awiTaskUpdateVibrations>("awiTaskUpdateVibrations", sessionId);
        auto* t4 = makeTask<awiTaskAnimateCamera>("awiTaskAnimateCamera", sessionId);
        auto* t5 = makeTask<awiTaskAnimateControllers>("awiTaskAnimateControllers", sessionId);
        auto* t6 = makeTask<awiUpdateBoneMovementAudioTask>("awiUpdateBoneMovementAudioTask", sessionId);
        auto* t7 = makeTask<awiUpdateGameplayAudioTask>("awiUpdateGameplayAudioTask", sessionId);
        auto* t8 = makeTask<awiTaskAnimateGUI>("awiTaskAnimateGUI", sessionId);
        auto* t9 = makeTask<awiDeleteObjectRequests>("awiDeleteObjectRequests", sessionId);
        auto* t10 = makeTask<awiDeleteObjectRequests>("awiDeleteObjectRequests", sessionId);
        auto* t11 = makeTask<awiTriggerTaskSpawner>("awiTriggerTaskSpawner", sessionId);
        auto* t12 = makeTask<phBulletClothSpawningTask>("phBulletClothSpawningTask", sessionId);
        auto* t13 = makeTask<awiTaskPhysicSpawn>("awiTaskPhysicSpawn", sessionId);
        auto* t14 = makeTask<awiTaskPhysicDebug>("awiTaskPhysicDebug", sessionId, this);
        auto* t15 = makeTask<awiTaskAnimateEnd>("awiTaskAnimateEnd", sessionId);
        auto* t16 = makeTask<phUpdateNodesTask>("phUpdateNodesTask", sessionId);
        t5->setCameraTask(t4);
        t11->setTriggerWait(afterTriggers);
        uthTask* safeguard = frames.getSlot(wgaEFrameSlot_FrameSafeguard);
        const bool newSafeguard = safeguard == nullptr;
        if (newSafeguard)
        {
            safeguard = makeWaitTask("SafeGuardFrameCompletion");
            frames.setSlot(wgaEFrameSlot_FrameSafeguard, safeguard);
        }

        // 5. Dependencies: A->addDependent(B) means B starts only after A has finished.
        if (newSafeguard)
            t13->addDependent(safeguard);
        if (level != nullptr)
        {
            t10->addDependent(cameraWait);
            phPhysicsManager* physicsManager = phPhysicsManager::s_instance;
            phLevel* physics = physicsManager != nullptr ? physicsManager->getLevel(level->getLevelId()) : nullptr;
            if (phWorld* world = physics != nullptr ? physics->getWorld() : nullptr)
            {
                world->setSimulationSpawnTask(t13);
                t12->setWorld(world);
                t16->setWorld(world);
                world->setClothComputeBarrier(clothCompute);
            }
        }
        t0->addDependent(t1);
        t1->addDependent(t2);
        t2->addDependent(t5);
        t5->addDependent(t3);
        t3->addDependent(t4);
        t5->addDependent(t4);
        t4->addDependent(t9);
        t0->addDependent(t6);
        t6->addDependent(t9);
        t6->addDependent(t7);
        t2->addDependent(t7);
        t7->addDependent(t5);
        t7->addDependent(t9);
        t9->addDependent(t8);
        t8->addDependent(t10);
        t10->addDependent(t15);
        t9->addDependent(t15);
        t9->addDependent(t14);
        t14->addDependent(t15);
        t15->addDependent(afterAnimate);
        afterAnimate->addDependent(t11);
        afterAnimate->addDependent(t13);
        t9->addDependent(t12);
        t9->addDependent(t16);
        t16->addDependent(t15);
        // The physics barrier waits for the physics-spawn task, so that the simulation tasks gated by
        // it start only once this frame's spawn is done.
        frames.addTaskBeforePhysicsBarrier(t13);
        t11->addDependent(afterTriggers);
        t12->addDependent(clothCompute);
        t12->addDependent(clothUpload);

        // 6. The spawners insert their own tasks between the application's.
        if (danAnimationManager* animation = danAnimationManager::s_instance)
        {
            amaCameraManager* cameras = session->cameraManager;
            DAZE::PCameraNode* camera = cameras != nullptr ? cameras->getMainCamera() : nullptr;
            animation->spawnAnimateTasks(frameTime, level, danSAnimateGraphTasks{t1, t2, t5, t4, t8, t6, t9}, camera);
        }
        if (wpaPathManager* paths = session->pathManager)
            paths->spawnTasks(frameTime, level, t0, t3, t9);
        if (aumAudioManager* audio = aumAudioManager::s_instance)
            audio->spawnTasks(level, t5, afterAnimate, safeguard, safeguard);
        // The level's detection ends its frame work before the first delete-request pass.
        if (level != nullptr)
            if (wgaDetectionLevel* detection = level->getDetectionLevel())
                detection->startTasks(nullptr, *t9);

        // 7. The root starts the graph.
        t0->submit();

        // 8. The main thread waits for the part of the frame that rendering depends on.
        if (!m_waitFullAnimateBeforeRender)
        {
            frames.setSlot(wgaEFrameSlot_CameraWait, nullptr);
            amaWaitWithoutSession(cameraWait);
        }
        else
        {
            frames.setSlot(wgaEFrameSlot_AfterAnimateWait, nullptr);
            amaWaitWithoutSession(afterAnimate);
        }
        // 9. The level lock and the current session end with their scopes.
    }
}
