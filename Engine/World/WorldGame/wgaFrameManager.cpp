// The per-session frame manager: its slots, the physics barrier and the frame completion.
#include "Engine/World/WorldGame/wgaFrameManager.h"

#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PObject.h"

#include <mutex>

namespace Korrin
{
    namespace
    {
        // Waits for a held task on the calling thread, running queued tasks meanwhile. The task is
        // gone afterwards (tasks delete themselves once run).
        void waitAndHelp(uthTask* task)
        {
            if (task == nullptr)
                return;
            if (uthTaskManager* tasks = uthTaskManager::s_getInstance())
                tasks->waitAndHelp(task);
        }

        wgaFrameManager* frameManagerOf(const amaSession* session) { return session != nullptr ? session->frameManager : nullptr; }

        // Takes the task out of its slot, then releases its hold; nothing for an empty slot.
        void releaseHeld(uthTask*& slot)
        {
            uthTask* task = slot;
            slot = nullptr;
            if (task != nullptr)
                task->releaseHold();
        }

        // Takes the task out of its slot, then waits for it as waitAndHelp does.
        void waitHeld(uthTask*& slot)
        {
            uthTask* task = slot;
            slot = nullptr;
            waitAndHelp(task);
        }
    }

    wgaFrameManager::wgaFrameManager(uint32_t sessionId) : m_sessionId(sessionId) { m_lock.initialize(); }

    wgaFrameManager::~wgaFrameManager()
    {
        waitFrameCompletion();
        waitSlot(wgaEFrameSlot_FrameSafeguard);
        // Barriers and waits that no later frame will release (the cloth barriers, the renderer's) are
        // settled here, so that what waits on them still runs and no held task is left behind: waited
        // for on a thread of the task system, else released for the task system to run.
        uthTaskManager* tasks = uthTaskManager::s_getInstance();
        const bool canWait = tasks != nullptr && tasks->getCurrentWorker() != nullptr;
        for (uint32_t slot = 0; slot < wgaEFrameSlot_Count; ++slot)
        {
            if (canWait)
                waitSlot(wgaEFrameSlot(slot));
            else
                releaseSlot(wgaEFrameSlot(slot));
        }
        m_lock.terminate();
    }

    wgaFrameManager* wgaFrameManager::s_getInstance() { return frameManagerOf(amaSessionManager::getThreadCurrentSession()); }

    wgaFrameManager* wgaFrameManager::s_getInstanceFromSession(uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        return sessionId != 0 && sessions != nullptr ? frameManagerOf(sessions->getSession(sessionId)) : nullptr;
    }

    wgaFrameManager* wgaFrameManager::s_getInstanceFromLevel(uint32_t levelId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        return levelId != 0 && sessions != nullptr ? frameManagerOf(sessions->getSessionFromLevel(levelId)) : nullptr;
    }

    wgaFrameManager* wgaFrameManager::s_getInstanceFromLevel(const wgaLevel& level) { return s_getInstanceFromLevel(level.getLevelId()); }

    wgaFrameManager* wgaFrameManager::s_getInstanceFromLevel(const DAZE::PDatabase& database)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        return sessions != nullptr ? frameManagerOf(sessions->getSessionFromDatabase(&database)) : nullptr;
    }

    wgaFrameManager* wgaFrameManager::s_getInstanceFromObject(const DAZE::PObject& object)
    {
        const DAZE::PDatabase* database = object.getDatabase();
        return database != nullptr ? s_getInstanceFromLevel(*database) : nullptr;
    }

    void wgaFrameManager::releaseSlot(wgaEFrameSlot slot)
    {
        if (slot < wgaEFrameSlot_Count)
            releaseHeld(m_slots[slot]);
    }

    void wgaFrameManager::waitSlot(wgaEFrameSlot slot)
    {
        if (slot < wgaEFrameSlot_Count)
            waitHeld(m_slots[slot]);
    }

    void wgaFrameManager::createPhysicsBarrier()
    {
        std::lock_guard<DAZE::PCriticalSection> guard(m_lock);
        releaseHeld(m_physicsBarrier);
        m_physicsBarrier = new uthBarrierTask(kPhysicsBarrierName);
    }

    void wgaFrameManager::addTaskBeforePhysicsBarrier(uthTask* task)
    {
        std::lock_guard<DAZE::PCriticalSection> guard(m_lock);
        if (m_physicsBarrier != nullptr && task != nullptr)
            task->addDependent(m_physicsBarrier);
    }

    void wgaFrameManager::addTaskAfterPhysicsBarrier(uthTask* task)
    {
        std::lock_guard<DAZE::PCriticalSection> guard(m_lock);
        if (m_physicsBarrier != nullptr && task != nullptr)
            task->addDependency(m_physicsBarrier);
    }

    void wgaFrameManager::releasePhysicsBarrier()
    {
        std::lock_guard<DAZE::PCriticalSection> guard(m_lock);
        releaseHeld(m_physicsBarrier);
    }

    void wgaFrameManager::waitEndTask() { waitHeld(m_endTask); }

    void wgaFrameManager::settleBarrier(uthTask*& barrier, const char* waitName)
    {
        uthTask* held = barrier;
        if (held == nullptr)
            return;
        // The dependents list is read before the release: once released the barrier may run and
        // delete itself at any moment.
        auto* wait = new uthEmptyWaitableTask(waitName);
        for (uint32_t i = 0; i < held->getDependentCount(); ++i)
            held->getDependent(i)->addDependent(wait);
        releaseHeld(barrier);
        waitAndHelp(wait);
    }

    void wgaFrameManager::waitFrameCompletion()
    {
        // 1. The animate phase.
        waitSlot(wgaEFrameSlot_AfterAnimateWait);
        // 2. Everything the physics barrier gates; the lock is kept during the wait.
        {
            std::lock_guard<DAZE::PCriticalSection> guard(m_lock);
            settleBarrier(m_physicsBarrier, kPhysicsWaitName);
        }
        // 3. The physics results of the calling thread's current session's active level.
        if (phPhysicsManager* physics = phPhysicsManager::s_instance)
        {
            wgaLevelManager* levels = wgaLevelManager::s_instance;
            const uint32_t levelId = levels != nullptr ? levels->getActiveLevel(0) : 0;
            if (levelId != 0)
            {
                wgaLevelLock lock(levelId);
                if (lock.getLevel() != nullptr)
                    physics->waitLevelResults(levelId, kFrameCompletionPhysicsWaitMode);
            }
        }
        // 4. and 5. The trigger and camera waits.
        waitSlot(wgaEFrameSlot_AfterTriggersWait);
        waitSlot(wgaEFrameSlot_CameraWait);
        // 6. The renderer's 3D start.
        releaseSlot(wgaEFrameSlot_Start3DBarrier);
        // 7. The early matrix update.
        if (m_slots[wgaEFrameSlot_UpdateMatricesWait] != nullptr)
        {
            releaseSlot(wgaEFrameSlot_EarlyUpdateStarter);
            waitSlot(wgaEFrameSlot_UpdateMatricesWait);
        }
        // 8. The end task.
        waitEndTask();
        // 9. The close barrier and what it gates.
        settleBarrier(m_slots[wgaEFrameSlot_CloseBarrier], kCloseWaitName);
    }

    void wgaFrameManager::s_waitFrameCompletion()
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions == nullptr)
            return;
        CommonCore::ccVector<uint32_t> ids;
        sessions->getSessionIDs(ids);
        for (uint32_t id : ids)
            if (wgaFrameManager* frames = s_getInstanceFromSession(id))
                frames->waitFrameCompletion();
    }
}
