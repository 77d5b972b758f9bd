// The detection of a level: the frame's start and end tasks and the clean-up at the end of the level's
// deletion processing.
#include "Engine/World/WorldGame/wgaDetectionLevel.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"

namespace Korrin
{
    namespace
    {
        // Kept back by one pending count until the game's computation call of the frame releases it.
        class wgaDetectionStartTask final : public uthTask
        {
        public:
            wgaDetectionStartTask() : uthTask("wgaDetectionLevel::startTasks", 0xFFFFFFFFu)
            {
                setPriority(5);
                setRunInlineWhenWaited(true);
            }
            void doWork(uthWorkerThread*) override {}
        };
    }

    // The frame's end of the detection work: it forgets itself in its detection level.
    class wgaDetectionEnd final : public uthTask
    {
    public:
        explicit wgaDetectionEnd(wgaDetectionLevel& detection) : uthTask("wgaDetectionEnd", 0xFFFFFFFFu), m_detection(detection) {}
        void doWork(uthWorkerThread*) override
        {
            m_detection.m_lock.lock();
            if (m_detection.m_endTask == this)
                m_detection.m_endTask = nullptr;
            m_detection.m_lock.unlock();
        }

    private:
        wgaDetectionLevel& m_detection;
    };

    wgaDetectionLevel::wgaDetectionLevel(wgaLevel& level) : m_level(level) { m_lock.getWaitEvent().initialize(); }

    wgaDetectionLevel::~wgaDetectionLevel() { m_lock.getWaitEvent().terminate(); }

    void wgaDetectionLevel::startTasks(uthTask* after, uthTask& before)
    {
        m_lock.lock();
        uthTask* end = new wgaDetectionEnd(*this);
        if (after != nullptr)
        {
            after->addDependent(end);
            m_startTask = nullptr;
        }
        else
        {
            uthTask* start = new wgaDetectionStartTask();
            start->addPendingCount();
            m_startTask = start;
            start->addDependent(end);
        }
        end->addDependent(&before);
        m_endTask = end;
        m_lock.unlock();
    }

    bool wgaDetectionLevel::cleanUp()
    {
        uthTask* wait = nullptr;
        m_lock.lock();
        if (m_endTask != nullptr)
        {
            // The end task clears its pointer under this lock before it releases its dependents, so a
            // dependent added while the pointer is set is always released.
            wait = new uthEmptyWaitableTask("uthEmptyWaitableTask");
            m_endTask->addDependent(wait);
        }
        m_lock.unlock();
        if (wait == nullptr)
            return false;
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        if (manager != nullptr && manager->getCurrentWorker() != nullptr)
            manager->waitAndHelp(wait);
        else
            wait->releaseHoldAndWait();
        return true;
    }

    namespace Detection
    {
        void Compute(wgaLevel& level)
        {
            wgaDetectionLevel* detection = level.getDetectionLevel();
            if (detection == nullptr)
                return;
            detection->m_lock.lock();
            uthTask* start = detection->m_endTask != nullptr ? detection->m_startTask : nullptr;
            if (start != nullptr)
                detection->m_startTask = nullptr;
            detection->m_lock.unlock();
            // Queued once its count reaches 0; the end task follows it.
            if (start != nullptr)
                start->releasePendingCount();
        }
    }
}
