// wgaFrameManager: the per-session frame manager, one in each session, reached through the calling
// thread's current session. It is the session's board of task handles for the frame in progress: the
// frame graph, the renderers and the physics put the barriers and wait tasks they create into its
// slots, and the code that consumes a handle takes it out again. A slot does not own its task (tasks
// delete themselves once they have run): it keeps the pointer only until the task is released or
// waited for. It owns one barrier itself, "barrierBlockingPhysicSimulate", which keeps the session's
// physics simulation from starting before the frame's physics-spawn task has finished.
#pragma once

#include "Engine/World/WorldGame/wgaEventListener.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PObject;
}

namespace Korrin
{
    class uthTask;
    class wgaLevel;

    // The slots of the frame manager.
    enum wgaEFrameSlot : uint32_t
    {
        wgaEFrameSlot_ClothComputeBarrier = 0, // "barrierStartingAfterClothComputeTasks"
        wgaEFrameSlot_ClothUploadBarrier,      // "barrierStartingAfterClothUploadTasks"
        wgaEFrameSlot_CloseBarrier,            // nothing fills it; settled by waitFrameCompletion
        wgaEFrameSlot_AfterTriggersWait,       // "waitTaskAfterTriggers"
        wgaEFrameSlot_CameraWait,              // "waitTaskCamera"
        wgaEFrameSlot_AfterAnimateWait,        // "waitTaskAfterAnimate"
        wgaEFrameSlot_FrameSafeguard,          // "SafeGuardFrameCompletion"
        wgaEFrameSlot_FogOfWarWait,            // "FogOfWarUpdated"
        wgaEFrameSlot_Start3DBarrier,          // the renderer's 3D start
        wgaEFrameSlot_RenderCompletionBarrier, // "barrierStartAllTask3D"
        wgaEFrameSlot_SecondRenderPartBarrier, // "Barrier Start Second part of Render Graph"
        wgaEFrameSlot_EarlyUpdateStarter,      // "EarlyUpdateMatrixStarterTask"
        wgaEFrameSlot_UpdateMatricesWait,      // "WaitUpdateMatricesTasks"
        wgaEFrameSlot_Count,
    };

    class KORRIN_API wgaFrameManager : public wgaEventReceiver
    {
    public:
        static constexpr const char* kPhysicsBarrierName = "barrierBlockingPhysicSimulate";
        static constexpr const char* kPhysicsWaitName = "waitBlockingPhysicSimulate";
        static constexpr const char* kCloseWaitName = "waitOGGClose";
        // The mode of the physics results wait of waitFrameCompletion.
        static constexpr uint32_t kFrameCompletionPhysicsWaitMode = 2;

        // Keeps the session id and initialises the manager's lock.
        explicit wgaFrameManager(uint32_t sessionId);
        // Settles the frame (waitFrameCompletion), then waits for a frame safeguard still in its slot.
        ~wgaFrameManager() override;

        // The frame manager of the calling thread's current session, null when there is none.
        static wgaFrameManager* s_getInstance();
        static const wgaFrameManager* s_getConstInstance() { return s_getInstance(); }
        // Null for id 0 or an unknown session.
        static wgaFrameManager* s_getInstanceFromSession(uint32_t sessionId);
        // The frame manager of the session that owns the level; null for 0 or an unknown level.
        static wgaFrameManager* s_getInstanceFromLevel(uint32_t levelId);
        static wgaFrameManager* s_getInstanceFromLevel(const wgaLevel& level);
        static wgaFrameManager* s_getInstanceFromLevel(const DAZE::PDatabase& database);
        static wgaFrameManager* s_getInstanceFromObject(const DAZE::PObject& object);

        uint32_t getSessionId() const { return m_sessionId; }
        DAZE::PCriticalSection& getLock() { return m_lock; }

        // ---- Slots (set and cleared without a lock; their producers and consumers run in a fixed
        // order of the frame) ----
        uthTask* getSlot(wgaEFrameSlot slot) const { return slot < wgaEFrameSlot_Count ? m_slots[slot] : nullptr; }
        void setSlot(wgaEFrameSlot slot, uthTask* task)
        {
            if (slot < wgaEFrameSlot_Count)
                m_slots[slot] = task;
        }
        // Releases the hold of the slot's task, when there is one, and clears the slot.
        void releaseSlot(wgaEFrameSlot slot);
        // Waits for the slot's task, when there is one (releasing its hold and helping the task system
        // meanwhile), and clears the slot.
        void waitSlot(wgaEFrameSlot slot);

        // ---- Physics barrier (under the lock) ----
        // Releases the previous barrier, if any, and makes a new held one.
        void createPhysicsBarrier();
        // The barrier will wait for the task; nothing without a barrier.
        void addTaskBeforePhysicsBarrier(uthTask* task);
        // The task will wait for the barrier; nothing (the task is not gated) without a barrier.
        void addTaskAfterPhysicsBarrier(uthTask* task);
        // Releases the barrier's hold and clears the slot.
        void releasePhysicsBarrier();
        uthTask* getPhysicsBarrier() const { return m_physicsBarrier; }

        // ---- End task ----
        void setEndTask(uthTask* task) { m_endTask = task; }
        uthTask* getEndTask() const { return m_endTask; }
        // Waits for the end task, when there is one, and clears the slot.
        void waitEndTask();

        // Settles every handle still held, in a fixed order, so that no task of the frame outlives it.
        void waitFrameCompletion();
        // waitFrameCompletion on the frame manager of every session of the session manager.
        static void s_waitFrameCompletion();

    private:
        // Makes a held waitable task wait for every task the barrier gates, releases the barrier and
        // clears the slot, then waits for the new task. The caller holds the lock when it must.
        void settleBarrier(uthTask*& barrier, const char* waitName);

        uint32_t m_sessionId;
        uthTask* m_slots[wgaEFrameSlot_Count] = {};
        uthTask* m_physicsBarrier = nullptr;
        uthTask* m_endTask = nullptr;
        // Guards the physics-barrier slot only; re-entrant for the owning thread.
        DAZE::PCriticalSection m_lock;
    };
}
