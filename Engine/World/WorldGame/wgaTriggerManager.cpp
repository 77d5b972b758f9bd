// The triggers of a level and their per-frame evaluation tasks.
#include "Engine/World/WorldGame/wgaTriggerManager.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"

#include <mutex>

namespace Korrin
{
    wgaTriggerManager::wgaTriggerManager(wgaLevel& level) : m_level(level) { m_lock.initialize(); }

    wgaTriggerManager::~wgaTriggerManager() { m_lock.terminate(); }

    void wgaTriggerManager::addTrigger(void* trigger, TaskMaker maker)
    {
        if (trigger == nullptr || maker == nullptr)
            return;
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        for (Filed& entry : m_triggers)
            if (entry.trigger == trigger)
            {
                entry.maker = maker;
                return;
            }
        m_triggers.push_back(Filed{trigger, maker});
    }

    bool wgaTriggerManager::removeTrigger(void* trigger)
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        for (uint32_t i = 0; i < m_triggers.size(); ++i)
            if (m_triggers[i].trigger == trigger)
            {
                // Filing order is kept: it is the order of the tasks of an evaluation.
                m_triggers.removeAt(i);
                return true;
            }
        return false;
    }

    uint32_t wgaTriggerManager::getTriggerCount() const
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
        return m_triggers.size();
    }

    void wgaTriggerManager::spawnTriggerTasks(uthTask& dependent, DAZE::PDatabase* database)
    {
        if (database == nullptr)
            database = m_level.getDatabase();
        CommonCore::ccVector<uthTask*> tasks;
        {
            std::lock_guard<DAZE::PCriticalSection> hold(m_lock);
            for (const Filed& entry : m_triggers)
            {
                uthTask* task = entry.maker(entry.trigger, database);
                if (task == nullptr)
                    continue;
                task->setLane(kTriggerTaskLane);
                // Each is a prerequisite before any is queued, so that the dependent never runs early.
                task->addDependent(&dependent);
                tasks.push_back(task);
            }
        }
        if (tasks.empty())
            return;
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        if (manager != nullptr)
            manager->pushTasks(tasks.data(), tasks.size());
        else
            for (uthTask* task : tasks)
                task->submit();
    }
}
