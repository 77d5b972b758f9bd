// danAnimationManager: the animation manager, created by the asynchronous start-up and destroyed at
// shutdown. Here it holds the update-budget mode (set before the manager exists, so kept
// process-wide) and its start-up, which loads "anim_library.sli".
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PCameraNode;
}

namespace Korrin
{
    class uthTask;
    class wcoFrameTime;
    class wgaLevel;

    // A level's animation frame: time and step unscaled and scaled, and the two scales.
    struct danSAnimationFrame
    {
        double time;
        double step;
        double scaledTime;
        double scaledStep;
        float timeScale;
        float secondTimeScale;
    };

    // The frame graph's tasks between which the animation manager inserts its own.
    struct danSAnimateGraphTasks
    {
        uthTask* gameplay;
        uthTask* lateGameplay;
        uthTask* controllers;
        uthTask* camera;
        uthTask* gui;
        uthTask* boneMovementAudio;
        uthTask* deleteRequests;
    };

    class KORRIN_API danAnimationManager
    {
    public:
        static constexpr const char* kAnimationLibrary = "anim_library.sli";

        static danAnimationManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static danAnimationManager* s_create();
        static void s_destroy();

        // Update-budget mode: 0 factor 1.0, 1 factor 500.0, 2 factor 1000.0. A mode above 2 is ignored.
        static void s_setUpdateBudgetMode(uint32_t mode);
        static uint32_t s_getUpdateBudgetMode();
        static float s_getUpdateBudgetFactor();

        // Loads the animation libraries through the library manager; true when every one that exists
        // loaded (a missing library leaves the defaults). False without a library manager.
        bool startUp();
        bool isStartedUp() const { return m_startedUp; }

        // ---- Frame ----
        // Inserts the animate tasks of a level between the frame graph's tasks: gameplay, late
        // gameplay, controllers, camera, GUI, bone-movement audio and the first delete-requests pass,
        // for the camera node. Nothing without a level.
        void spawnAnimateTasks(const wcoFrameTime& frameTime, wgaLevel* level, const danSAnimateGraphTasks& tasks,
                               DAZE::PCameraNode* camera);
        // Finishes the level's animation frame.
        void finishLevelFrame(wgaLevel& level, const danSAnimationFrame& frame);
        uint32_t getSpawnCount() const { return m_spawnCount; }
        uint32_t getFinishCount() const { return m_finishCount; }
        const danSAnimationFrame& getLastFrame() const { return m_lastFrame; }

    private:
        uint32_t m_spawnCount = 0;
        uint32_t m_finishCount = 0;
        danSAnimationFrame m_lastFrame{};
        danAnimationManager() = default;
        bool m_startedUp = false;
    };
}
