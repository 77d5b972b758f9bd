// wgaDetectionLevel: the detection of one level. The frame places the detection's end task before the
// level's first deletion pass; the game's computation call releases the frame's start task, after which
// the end task runs; the level's deletion processing cleans up once the detection work of the frame is
// done. The level keeps one and destroys it with itself.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/DAZEOS.h"

namespace Korrin
{
    class uthTask;
    class wgaLevel;
    class wgaDetectionLevel;

    namespace Detection
    {
        // Starts the frame's detection work of the level: without an end task nothing happens (the work
        // waits for a frame that has one); a stored start task is released and forgotten, so that the
        // end task, and every task that waits for it, can run. Nothing for a level without detection.
        KORRIN_API void Compute(wgaLevel& level);
    }

    class KORRIN_API wgaDetectionLevel
    {
    public:
        explicit wgaDetectionLevel(wgaLevel& level);
        ~wgaDetectionLevel();
        wgaDetectionLevel(const wgaDetectionLevel&) = delete;
        wgaDetectionLevel& operator=(const wgaDetectionLevel&) = delete;

        wgaLevel& getLevel() const { return m_level; }

        // Places the frame's end task "wgaDetectionEnd": it waits for the after task when one is given;
        // without one it waits for a new start task "wgaDetectionLevel::startTasks" that is kept back
        // until Detection::Compute. The before task waits for the end task. Neither task is queued here.
        void startTasks(uthTask* after, uthTask& before);

        // The end of the level's deletion processing: when the frame's end task has not run yet, waits
        // for it (the waiting thread runs queued tasks meanwhile). True when it had to wait.
        bool cleanUp();

        uthTask* getStartTask() const { return m_startTask; }
        uthTask* getEndTask() const { return m_endTask; }

    private:
        friend void Detection::Compute(wgaLevel& level);
        friend class wgaDetectionEnd;

        wgaLevel& m_level;
        // Recursive for its owner; guards both task pointers.
        mutable DAZE::PCriticalSectionSemaphore m_lock;
        uthTask* m_startTask = nullptr;
        uthTask* m_endTask = nullptr;
    };
}
