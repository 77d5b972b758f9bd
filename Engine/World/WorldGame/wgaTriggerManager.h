// wgaTriggerManager: the triggers of one level. Once per frame it makes the tasks that evaluate the
// level's triggers and makes a given task wait for all of them, so that the work that runs after that
// task reads complete trigger results. The level keeps one and destroys it with itself.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace DAZE
{
    class PDatabase;
}

namespace Korrin
{
    class uthTask;
    class wgaLevel;

    class KORRIN_API wgaTriggerManager
    {
    public:
        // Makes the task that evaluates one filed trigger in the database for this frame, or null when
        // the trigger has nothing to evaluate now (a disabled trigger, for one).
        using TaskMaker = uthTask* (*)(void* trigger, DAZE::PDatabase* database);

        // The lane the trigger tasks run in.
        static constexpr int32_t kTriggerTaskLane = 2;

        explicit wgaTriggerManager(wgaLevel& level);
        virtual ~wgaTriggerManager();
        wgaTriggerManager(const wgaTriggerManager&) = delete;
        wgaTriggerManager& operator=(const wgaTriggerManager&) = delete;

        wgaLevel& getLevel() const { return m_level; }

        // A trigger files itself with the task maker of its kind; a trigger is filed once (filing it
        // again replaces its maker). Null makers or triggers are not filed.
        void addTrigger(void* trigger, TaskMaker maker);
        // False when the trigger is not filed.
        bool removeTrigger(void* trigger);
        uint32_t getTriggerCount() const;

        // Makes the tasks of this evaluation, in filing order, each in the trigger lane and each a
        // prerequisite of the dependent, then queues them together: the dependent becomes runnable only
        // after every trigger task has finished. database: the given one, or the level's when null. The
        // dependent must not be queued yet (a held task or one that still waits for others).
        void spawnTriggerTasks(uthTask& dependent, DAZE::PDatabase* database);

    private:
        struct Filed
        {
            void* trigger;
            TaskMaker maker;
        };

        wgaLevel& m_level;
        // Triggers file and unfile themselves from the game's threads while a frame spawns.
        mutable DAZE::PCriticalSection m_lock;
        CommonCore::ccVector<Filed> m_triggers;
    };
}
