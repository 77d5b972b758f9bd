// The task system: queueing by priority and lane, the wake rule, records and their threads,
// dependencies, holds and barriers, helping while waiting, stopping, and the core module.
#include "Common/UtilityThreading/uthTaskManager.h"

#include "Common/UtilityThreading/uthThread.h"
#include "Common/UtilityThreading/uthUtilityThreading.h"
#include "Platform/Thread/pltThread.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PFrameAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uthTaskManager_test
{
    using namespace Korrin;
    using DAZE::DAZEOS;
    using DAZE::PEventRecord;

    namespace
    {
        std::atomic<int> s_destroyed{0};
        std::atomic<int> s_beginHooks{0};
        std::atomic<int> s_endHooks{0};
        void beginHook() { ++s_beginHooks; }
        void endHook() { ++s_endHooks; }

        // Records the order in which tasks ran.
        struct RunLog
        {
            std::mutex mutex;
            std::vector<int> order;
            std::vector<uint32_t> recordIndexes;
            void add(int id, uthWorkerThread* worker)
            {
                std::lock_guard<std::mutex> guard(mutex);
                order.push_back(id);
                recordIndexes.push_back(worker != nullptr ? worker->getIndex() : 0xFFFFFFFFu);
            }
        };

        class LogTask : public uthTask
        {
        public:
            LogTask(int id, RunLog* log, int32_t priority = 3, int32_t lane = 3) : uthTask("LogTask", 0xFFFFFFFFu), m_id(id), m_log(log)
            {
                setPriority(priority);
                setLane(lane);
            }
            ~LogTask() override { ++s_destroyed; }
            void doWork(uthWorkerThread* worker) override
            {
                if (m_log != nullptr)
                    m_log->add(m_id, worker);
            }
            int id() const { return m_id; }

        private:
            int m_id;
            RunLog* m_log;
        };

        // Keeps the tasks it is given.
        class KeepingRecycler final : public uthTaskRecycler
        {
        public:
            void recycle(uthTask* task) override { taken.push_back(task); }
            std::vector<uthTask*> taken;
        };

        class MainTask : public uthMainThreadTask
        {
        public:
            MainTask() : uthMainThreadTask("MainTask", 0xFFFFFFFFu) { setLane(1); }
            void run(uthWorkerThread*) override { ++runs; }
            int runs = 0;
        };

        DAZE::PHandle refuseThread(uint32_t, DAZE::PThreadEntry, void*, uint32_t, const char*) { return nullptr; }

        bool isSignalled(PEventRecord* event) { return event != nullptr && event->signalled.load() != 0; }

        std::vector<int> idsOf(const CommonCore::ccVector<uthTask*>& tasks)
        {
            std::vector<int> ids;
            for (uint32_t i = 0; i < tasks.size(); ++i)
                ids.push_back(static_cast<LogTask*>(tasks[i])->id());
            return ids;
        }

        // The task manager, made afresh for each test and destroyed after it.
        class ManagerTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                s_destroyed = 0;
                DAZEOS::initializeTimer();
                m_manager = uthTaskManager::s_create();
            }
            void TearDown() override { uthTaskManager::s_destroy(); }

            uthTaskManager* m_manager = nullptr;
        };

        // A manager whose records have no threads (their creation is refused), so that taking and
        // waking can be looked at step by step. The calling thread is the one external record.
        class Records : public ManagerTest
        {
        protected:
            // One external record, then the workers (true: slow).
            void configure(std::vector<uint8_t> slow, int32_t limit = 16)
            {
                uthThreadCreator previous = uthSetThreadCreator(&refuseThread);
                std::vector<uthSWorkerThreadDesc> workers;
                for (uint8_t s : slow)
                    workers.push_back({nullptr, s});
                m_external = {DAZEOS::getCurrentThreadID(), "main thread", &m_context, &m_secondContext, &m_auxiliary};
                uthSTaskManagerConfig config{uint32_t(workers.size()), workers.data(), 1, &m_external, limit};
                DAZE::PResult result = m_manager->initialize(config);
                EXPECT_EQ(result, workers.empty() ? DAZE::PE_NO_ERROR : DAZE::PE_FUNCTION_FAILED);
                uthSetThreadCreator(previous);
            }

            uthTask* pop(uint32_t recordIndex, int32_t floor = 0)
            {
                uthTaskManager::ScopedLock lock(m_manager);
                return m_manager->popTask(m_manager->getRecord(recordIndex), lock, floor);
            }

            // Pops everything the record can take and returns the ids, running nothing.
            std::vector<int> drain(uint32_t recordIndex)
            {
                std::vector<int> ids;
                while (uthTask* task = pop(recordIndex))
                {
                    ids.push_back(static_cast<LogTask*>(task)->id());
                    m_manager->discardTask(task);
                }
                return ids;
            }

            uthSThreadContext m_context;
            uthSThreadContext m_secondContext;
            int m_auxiliary = 0;
            uthSExternalThreadDesc m_external{};
        };

        // A manager with running worker threads; the calling thread is the external record.
        class Workers : public ManagerTest
        {
        protected:
            void start(std::vector<uint8_t> slow)
            {
                m_contexts = std::vector<uthSThreadContext>(slow.size());
                std::vector<uthSWorkerThreadDesc> workers;
                for (std::size_t i = 0; i < slow.size(); ++i)
                    workers.push_back({&m_contexts[i], slow[i]});
                uthSExternalThreadDesc external{DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{uint32_t(workers.size()), workers.data(), 1, &external, 16};
                ASSERT_EQ(m_manager->initialize(config), DAZE::PE_NO_ERROR);
            }

            std::vector<uthSThreadContext> m_contexts;
        };
    }

    // ---- Records, limits and configuration ----

    TEST_F(Records, RecordsCarryIndexKindNameScratchAndFrameAllocator)
    {
        configure({0, 1});
        ASSERT_EQ(m_manager->getWorkerCount(), 3u);
        uthWorkerThread* external = m_manager->getRecord(0);
        uthWorkerThread* worker = m_manager->getRecord(1);
        uthWorkerThread* slow = m_manager->getRecord(2);
        EXPECT_EQ(external->getKind(), 1u);
        EXPECT_EQ(worker->getKind(), 2u);
        EXPECT_EQ(slow->getKind(), 4u);
        EXPECT_STREQ(external->getName(), "main thread");
        EXPECT_STREQ(worker->getName(), "Worker1");
        EXPECT_STREQ(slow->getName(), "SlowWorker2");
        EXPECT_TRUE(m_manager->hasSlowWorker());
        for (uint32_t i = 0; i < 3; ++i)
        {
            uthWorkerThread* record = m_manager->getRecord(i);
            EXPECT_EQ(record->getIndex(), i);
            EXPECT_EQ(record->getScratchSize(), 786432u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(record->getScratchBuffer()) % 128, 0u);
            ASSERT_NE(record->getFrameAllocator(), nullptr);
            EXPECT_EQ(record->getFrameAllocator()->getBlockSize(), 131072u);
            EXPECT_NE(m_manager->getWakeEvent(i), nullptr);
        }
        // The external record's contexts carry its thread's id; the auxiliary pointer passes through.
        EXPECT_EQ(external->getThreadId(), DAZEOS::getCurrentThreadID());
        EXPECT_EQ(m_context.ownerThreadId.load(), DAZEOS::getCurrentThreadID());
        EXPECT_EQ(m_secondContext.ownerThreadId.load(), DAZEOS::getCurrentThreadID());
        EXPECT_EQ(external->getAuxiliary(), &m_auxiliary);
        EXPECT_EQ(m_manager->getCurrentWorker(), external);
        EXPECT_EQ(m_manager->getCurrentExternalWorker(), external);
        EXPECT_EQ(m_manager->findWorker(DAZEOS::getCurrentThreadID(), true), external);
        EXPECT_TRUE(m_manager->isWorkerThread(DAZEOS::getCurrentThreadID()));
        EXPECT_FALSE(m_manager->isWorkerThread(DAZEOS::getCurrentThreadID() + 1));
        // Initialising twice is refused.
        uthSTaskManagerConfig again{0, nullptr, 0, nullptr, 1};
        EXPECT_EQ(m_manager->initialize(again), DAZE::PE_SET_ONCE);
    }

    TEST_F(Records, ActiveLimitIsClampedAndWorkersAtOrAboveItTakeNothing)
    {
        struct Case
        {
            int32_t requested;
            uint32_t limit;
        };
        // One external record and three workers: limit = max(2, min(n, 4)).
        const Case cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {16, 4}};
        configure({0, 0, 0}, 16);
        for (const Case& c : cases)
        {
            m_manager->setMaxActiveWorkers(uint32_t(c.requested < 0 ? 0 : c.requested));
            EXPECT_EQ(m_manager->getMaxActiveWorkers(), c.limit) << c.requested;
            for (uint32_t index = 1; index < 4; ++index)
            {
                LogTask task(1, nullptr, 3, 2); // lane 2: any normal worker could take it
                m_manager->pushTask(&task);
                uthTask* taken = pop(index);
                EXPECT_EQ(taken != nullptr, index < c.limit) << c.requested << " " << index;
                if (taken == nullptr)
                {
                    ASSERT_EQ(pop(1), &task);
                }
            }
        }
    }

    TEST_F(Records, InitialiseClampsTheRequestedLimit)
    {
        configure({0, 0}, 1); // max(2, min(1, 3))
        EXPECT_EQ(m_manager->getMaxActiveWorkers(), 2u);
    }

    // ---- Queueing and taking ----

    TEST_F(Records, LaneFourWithoutSlowWorkerIsQueuedInLaneSix)
    {
        configure({0});
        LogTask task(1, nullptr, 3, 4);
        m_manager->pushTask(&task);
        EXPECT_EQ(task.getLane(), 6);
        EXPECT_TRUE(task.isQueued());
        EXPECT_EQ(m_manager->getQueuedTaskCount(6), 1u);
        EXPECT_EQ(m_manager->getQueuedTaskCount(4), 0u);
        EXPECT_EQ(pop(1), &task);
        EXPECT_EQ(m_manager->getQueuedTaskCount(6), 0u);
        EXPECT_FALSE(task.isInList());
    }

    TEST_F(Records, LaneFourWithASlowWorkerStaysForTheSlowWorker)
    {
        configure({0, 1});
        LogTask task(1, nullptr, 3, 4);
        m_manager->pushTask(&task);
        EXPECT_EQ(task.getLane(), 4);
        EXPECT_EQ(pop(0), nullptr);
        EXPECT_EQ(pop(1), nullptr);
        EXPECT_EQ(pop(2), &task);
    }

    TEST_F(Records, LaneZeroIsQueuedButNeverTakenAndWakesNobody)
    {
        configure({0, 1});
        LogTask task(1, nullptr, 3, 0);
        m_manager->pushTask(&task);
        EXPECT_TRUE(task.isQueued());
        EXPECT_EQ(m_manager->getQueuedTaskCount(0), 1u);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(pop(i), nullptr);
            EXPECT_FALSE(isSignalled(m_manager->getWakeEvent(i)));
        }
        CommonCore::ccVector<uthTask*> queued;
        m_manager->collectQueuedTasks(queued);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0], &task);
    }

    TEST_F(Records, QueueingATaskTwiceIsIgnored)
    {
        configure({0});
        LogTask task(1, nullptr);
        m_manager->pushTask(&task);
        m_manager->pushTask(&task);
        task.submit();
        EXPECT_EQ(m_manager->getQueuedTaskCount(3), 1u);
        EXPECT_EQ(pop(1), &task);
        EXPECT_EQ(pop(1), nullptr);
    }

    TEST_F(Records, GroupSixIsTakenAfterFiveAndFourAndBeforeThreeUntilRaised)
    {
        configure({0});
        EXPECT_EQ(m_manager->getGroupSixPriority(), 3);
        auto pushAll = [&]
        {
            const int priorities[] = {3, 6, 4, 5};
            for (int p : priorities)
                (new LogTask(p, nullptr, p, 3))->submit();
        };
        pushAll();
        EXPECT_EQ(drain(1), (std::vector<int>{5, 4, 6, 3}));
        m_manager->setGroupPriority(6, 5);
        EXPECT_EQ(m_manager->getGroupSixPriority(), 5);
        pushAll();
        EXPECT_EQ(drain(1), (std::vector<int>{6, 5, 4, 3}));
        m_manager->setGroupPriority(6, 0);
        pushAll();
        EXPECT_EQ(drain(1), (std::vector<int>{5, 4, 3, 6}));
        // Other groups do not move, nor does group 6 to a scan priority that does not exist.
        m_manager->setGroupPriority(5, 0);
        m_manager->setGroupPriority(6, 6);
        m_manager->setGroupPriority(6, -1);
        EXPECT_EQ(m_manager->getGroupSixPriority(), 0);
        pushAll();
        EXPECT_EQ(drain(1), (std::vector<int>{5, 4, 3, 6}));
    }

    TEST_F(Records, TasksOfOneListRunInQueueingOrderAndTheKindsLaneOrderDecides)
    {
        configure({0, 1});
        RunLog* none = nullptr;
        // Same priority: a normal worker scans lanes 2, 3, 6, 7; an external thread 1, 5, 3, 7; a slow
        // worker 4, 5, 6, 7.
        const int32_t lanes[] = {7, 6, 3, 2, 1, 5, 4, 3, 2};
        for (int i = 0; i < 9; ++i)
            (new LogTask(i, none, 3, lanes[i]))->submit();
        EXPECT_EQ(drain(1), (std::vector<int>{3, 8, 2, 7, 1, 0}));
        EXPECT_EQ(drain(0), (std::vector<int>{4, 5}));
        EXPECT_EQ(drain(2), (std::vector<int>{6}));
        // A higher priority beats a preferred lane.
        (new LogTask(10, none, 3, 2))->submit();
        (new LogTask(11, none, 4, 7))->submit();
        EXPECT_EQ(drain(1), (std::vector<int>{11, 10}));
    }

    TEST_F(Records, FloorLimitsTheScannedPriorities)
    {
        configure({0});
        (new LogTask(1, nullptr, 1, 3))->submit();
        (new LogTask(4, nullptr, 4, 3))->submit();
        EXPECT_EQ(pop(1, 6), nullptr);
        uthTask* task = pop(1, 2);
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(static_cast<LogTask*>(task)->id(), 4);
        m_manager->discardTask(task);
        EXPECT_EQ(pop(1, 2), nullptr);
        EXPECT_EQ(drain(1), (std::vector<int>{1}));
    }

    TEST_F(Records, CollectQueuedTasksListsGroupsDownwardsLanesUpwardsHeadToTail)
    {
        configure({0});
        (new LogTask(1, nullptr, 0, 3))->submit();
        (new LogTask(2, nullptr, 6, 7))->submit();
        (new LogTask(3, nullptr, 6, 2))->submit();
        (new LogTask(4, nullptr, 3, 3))->submit();
        (new LogTask(5, nullptr, 3, 3))->submit();
        (new LogTask(6, nullptr, 3, 1))->submit();
        CommonCore::ccVector<uthTask*> queued;
        m_manager->collectQueuedTasks(queued);
        EXPECT_EQ(idsOf(queued), (std::vector<int>{3, 2, 6, 4, 5, 1}));
        // Nothing was unqueued.
        EXPECT_EQ(m_manager->getQueuedTaskCount(3), 3u);
        drain(1);
        drain(0);
    }

    // ---- Waking ----

    TEST_F(Records, EachQueuedTaskWakesOneThreadPassingOverSignalledOnes)
    {
        configure({0, 0, 1});
        auto signalled = [&]
        {
            std::vector<int> states;
            for (uint32_t i = 0; i < 4; ++i)
                states.push_back(isSignalled(m_manager->getWakeEvent(i)) ? 1 : 0);
            return states;
        };
        (new LogTask(1, nullptr, 3, 2))->submit();
        EXPECT_EQ(signalled(), (std::vector<int>{0, 1, 0, 0}));
        (new LogTask(2, nullptr, 3, 2))->submit();
        EXPECT_EQ(signalled(), (std::vector<int>{0, 1, 1, 0}));
        (new LogTask(3, nullptr, 3, 1))->submit();
        EXPECT_EQ(signalled(), (std::vector<int>{1, 1, 1, 0}));
        (new LogTask(4, nullptr, 3, 4))->submit();
        EXPECT_EQ(signalled(), (std::vector<int>{1, 1, 1, 1}));
        drain(1);
        drain(0);
        drain(3);
    }

    TEST_F(Records, SignallingARegisteredThreadDoesNotUseUpTheWakeOfAWorker)
    {
        // The external record never sleeps on its event: a lane-3 task must still wake a worker.
        configure({0, 0});
        (new LogTask(1, nullptr, 3, 3))->submit();
        EXPECT_TRUE(isSignalled(m_manager->getWakeEvent(0)));
        EXPECT_TRUE(isSignalled(m_manager->getWakeEvent(1)));
        EXPECT_FALSE(isSignalled(m_manager->getWakeEvent(2)));
        drain(1);
    }

    TEST_F(Records, WakeAllSignalsEveryRecord)
    {
        configure({0, 1});
        {
            uthTaskManager::ScopedLock lock(m_manager);
            lock.wakeAll();
            EXPECT_EQ(lock.getWakeMask(), 8u);
        }
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(isSignalled(m_manager->getWakeEvent(i)));
    }

    // ---- Running, dependents and disposal ----

    TEST_F(Records, ExecuteWithRecyclerKeepsTheTaskAndWithoutFreesIt)
    {
        configure({});
        uthWorkerThread* record = m_manager->getRecord(0);
        RunLog log;
        KeepingRecycler recycler;
        LogTask kept(1, &log);
        kept.setRecycler(&recycler);
        uint8_t flag = 0;
        PEventRecord* event = nullptr;
        ASSERT_EQ(DAZEOS::createEvent(&event), DAZE::PE_NO_ERROR);
        kept.setCompletionFlag(&flag);
        kept.setCompletionEvent(event);
        m_manager->executeTask(record, &kept);
        ASSERT_EQ(recycler.taken.size(), 1u);
        EXPECT_EQ(recycler.taken[0], &kept);
        EXPECT_EQ(s_destroyed.load(), 0);
        EXPECT_EQ(flag, 1);
        EXPECT_TRUE(isSignalled(event));
        DAZEOS::destroyEvent(event);

        m_manager->executeTask(record, new LogTask(2, &log));
        EXPECT_EQ(s_destroyed.load(), 1);
        EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
        EXPECT_EQ(log.recordIndexes, (std::vector<uint32_t>{0, 0}));
    }

    TEST_F(Records, ReleasingThreeDependentsQueuesTheTwoThatReachZeroInListOrder)
    {
        configure({0});
        RunLog log;
        LogTask* prerequisite = new LogTask(0, &log);
        LogTask* a = new LogTask(1, &log);
        LogTask* b = new LogTask(2, &log);
        LogTask* c = new LogTask(3, &log);
        uthTask* list[] = {a, b, c};
        prerequisite->addDependents(list, 3);
        b->addPendingCount(); // b waits for something else too
        EXPECT_EQ(prerequisite->getDependentCount(), 3u);
        EXPECT_EQ(a->getPendingCount(), 1u);
        EXPECT_EQ(b->getPendingCount(), 2u);
        m_manager->executeTask(m_manager->getRecord(1), prerequisite);
        CommonCore::ccVector<uthTask*> queued;
        m_manager->collectQueuedTasks(queued);
        EXPECT_EQ(idsOf(queued), (std::vector<int>{1, 3}));
        EXPECT_EQ(b->getPendingCount(), 1u);
        EXPECT_FALSE(b->isQueued());
        b->releasePendingCount();
        EXPECT_EQ(drain(1), (std::vector<int>{1, 3, 2}));
    }

    TEST_F(Records, DependentsListGrowsPastItsInlineEntries)
    {
        configure({0});
        LogTask* prerequisite = new LogTask(0, nullptr);
        std::vector<LogTask*> dependents;
        for (int i = 1; i <= 70; ++i)
        {
            dependents.push_back(new LogTask(i, nullptr));
            if (i % 2 == 0)
                prerequisite->addDependent(dependents.back());
            else
                dependents.back()->addDependency(prerequisite);
        }
        EXPECT_EQ(prerequisite->getDependentCount(), 70u);
        m_manager->executeTask(m_manager->getRecord(1), prerequisite);
        std::vector<int> expected;
        for (int i = 1; i <= 70; ++i)
            expected.push_back(i);
        EXPECT_EQ(drain(1), expected);
    }

    TEST_F(Records, HoldCountsOnceAndReleaseQueuesAtZero)
    {
        configure({0});
        LogTask* task = new LogTask(1, nullptr);
        task->hold();
        task->hold();
        EXPECT_TRUE(task->isHeld());
        EXPECT_EQ(task->getPendingCount(), 1u);
        task->addPendingCount();
        task->releaseHold();
        EXPECT_FALSE(task->isHeld());
        EXPECT_FALSE(task->isQueued());
        task->releaseHold(); // not held: nothing
        EXPECT_EQ(task->getPendingCount(), 1u);
        EXPECT_EQ(task->decrementPendingCount(), 0u);
        EXPECT_FALSE(task->isQueued()); // decrement queues nothing
        task->submit();
        EXPECT_EQ(drain(1), (std::vector<int>{1}));
    }

    TEST_F(Records, MainThreadTaskRunsOnlyOnTheFirstExternalRecord)
    {
        configure({0});
        MainTask task;
        task.runWithoutDisposal(m_manager->getRecord(1));
        EXPECT_EQ(task.runs, 0);
        task.runWithoutDisposal(m_manager->getRecord(0));
        EXPECT_EQ(task.runs, 1);
        EXPECT_EQ(task.getLane(), 1);
    }

    TEST_F(Records, BarrierTaskIsAHeldRunInlineJoinPoint)
    {
        configure({});
        uthBarrierTask* barrier = new uthBarrierTask();
        EXPECT_STREQ(barrier->getName(), "uthBarrierTask");
        EXPECT_EQ(barrier->getColour(), 0xFFFFFFFFu);
        EXPECT_EQ(barrier->getPriority(), 5);
        EXPECT_EQ(barrier->getLane(), 3);
        EXPECT_TRUE(barrier->getRunInlineWhenWaited());
        EXPECT_TRUE(barrier->isHeld());
        EXPECT_EQ(barrier->getPendingCount(), 1u);
        EXPECT_EQ(barrier->getDescription(), nullptr);
        EXPECT_EQ(barrier->getTaskManager(), m_manager);
        m_manager->discardTask(barrier);
        m_manager->discardTask(nullptr);
    }

    TEST_F(Records, NewTaskDefaults)
    {
        configure({});
        LogTask task(1, nullptr);
        EXPECT_EQ(task.getPriority(), 3);
        EXPECT_EQ(task.getLane(), 3);
        EXPECT_EQ(task.getPendingCount(), 0u);
        EXPECT_FALSE(task.isQueued());
        EXPECT_FALSE(task.isHeld());
        EXPECT_FALSE(task.getRunInlineWhenWaited());
        EXPECT_EQ(task.getCompletionEvent(), nullptr);
        EXPECT_EQ(task.getCompletionFlag(), nullptr);
        EXPECT_EQ(task.getRecycler(), nullptr);
        EXPECT_FALSE(task.isInList());
    }

    // ---- Waiting and helping ----

    TEST_F(Records, WaitAndHelpOnATaskThatIsNotHeldReturnsAtOnce)
    {
        configure({});
        m_manager->setHooks(&beginHook, &endHook);
        s_beginHooks = 0;
        s_endHooks = 0;
        RunLog log;
        LogTask task(1, &log);
        m_manager->waitAndHelp(&task);
        m_manager->waitSpinning(&task);
        EXPECT_TRUE(log.order.empty());
        EXPECT_FALSE(task.isQueued());
        EXPECT_EQ(s_beginHooks.load(), 0);
    }

    TEST_F(Records, WaitAndHelpRunsAnInlineTaskHeldOnlyByItsHoldHere)
    {
        configure({0});
        m_manager->setHooks(&beginHook, &endHook);
        s_beginHooks = 0;
        s_endHooks = 0;
        RunLog log;
        LogTask* task = new LogTask(1, &log);
        task->setRunInlineWhenWaited(true);
        task->hold();
        m_manager->waitAndHelp(task);
        EXPECT_EQ(log.order, (std::vector<int>{1}));
        EXPECT_EQ(log.recordIndexes, (std::vector<uint32_t>{0}));
        EXPECT_EQ(s_destroyed.load(), 1);
        EXPECT_EQ(s_beginHooks.load(), 0); // the inline case calls no hook
        EXPECT_EQ(m_manager->getQueuedTaskCount(3), 0u);
    }

    TEST_F(Records, WaitAndHelpReleasesTheHoldAndRunsQueuedWorkUntilTheTaskRan)
    {
        configure({});
        m_manager->setHooks(&beginHook, &endHook);
        s_beginHooks = 0;
        s_endHooks = 0;
        RunLog log;
        (new LogTask(1, &log, 3, 1))->submit();
        LogTask* waited = new LogTask(2, &log, 3, 3);
        LogTask* prerequisite = new LogTask(3, &log, 0, 5);
        prerequisite->addDependent(waited);
        waited->hold();
        prerequisite->submit();
        m_manager->waitAndHelp(waited);
        EXPECT_EQ(log.order, (std::vector<int>{1, 3, 2}));
        EXPECT_EQ(s_beginHooks.load(), 1);
        EXPECT_EQ(s_endHooks.load(), 1);
        EXPECT_EQ(s_destroyed.load(), 3);
    }

    TEST_F(Records, HelpForWithoutSpinStopsAtTheFirstEmptyPass)
    {
        configure({});
        m_manager->setHooks(&beginHook, &endHook);
        s_beginHooks = 0;
        s_endHooks = 0;
        RunLog log;
        (new LogTask(1, &log))->submit();
        (new LogTask(2, &log))->submit();
        m_manager->helpFor(1000.0f, false, 0); // returns long before the time is up
        EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
        EXPECT_EQ(s_beginHooks.load(), 1);
        EXPECT_EQ(s_endHooks.load(), 1);
    }

    TEST_F(Records, HelpForWithSpinReturnsOnlyWhenTheTimeIsUp)
    {
        configure({});
        double start = DAZEOS::getTime();
        m_manager->helpFor(3.0f, true, 0);
        EXPECT_GE((DAZEOS::getTime() - start) * 1000.0, 3.0);
    }

    TEST_F(Records, HelpingOnAThreadWithoutRecordDoesNothing)
    {
        configure({0});
        m_manager->setHooks(&beginHook, &endHook);
        s_beginHooks = 0;
        LogTask task(1, nullptr);
        task.hold();
        std::thread other(
            [&]
            {
                m_manager->waitAndHelp(&task);
                m_manager->helpFor(10.0f, true, 0);
                m_manager->helpUntilSignalled(nullptr);
                m_manager->flushBarrier(&task);
            });
        other.join();
        EXPECT_TRUE(task.isHeld()); // left held
        EXPECT_FALSE(task.isQueued());
        EXPECT_EQ(s_beginHooks.load(), 0);
    }

    TEST_F(Records, HelpUntilSignalledReturnsAtOnceForASignalledEvent)
    {
        configure({});
        PEventRecord* event = nullptr;
        ASSERT_EQ(DAZEOS::createEvent(&event), DAZE::PE_NO_ERROR);
        DAZEOS::setEvent(event);
        RunLog log;
        (new LogTask(1, &log))->submit();
        m_manager->getRecord(0)->helpUntilSignalled(event);
        EXPECT_TRUE(log.order.empty());
        drain(0);
        DAZEOS::destroyEvent(event);
    }

    TEST_F(Records, HelpUntilFlagRunsTasksUntilOneSetsTheFlag)
    {
        configure({});
        RunLog log;
        uint8_t flag = 0;
        (new LogTask(1, &log))->submit();
        LogTask* last = new LogTask(2, &log);
        last->setCompletionFlag(&flag);
        last->submit();
        (new LogTask(3, &log))->submit();
        m_manager->getRecord(0)->helpUntilFlag(&flag);
        EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
        m_manager->getRecord(0)->spinUntilFlag(&flag); // set already
        drain(0);
    }

    TEST_F(Records, FlushBarrierRunsFreeDependentsAndReleasesTheOthersFromTheBarrier)
    {
        configure({0});
        RunLog log;
        uthBarrierTask* barrier = new uthBarrierTask();
        LogTask* free1 = new LogTask(1, &log);
        LogTask* waiting = new LogTask(2, &log);
        LogTask* free2 = new LogTask(3, &log);
        barrier->addDependent(free1);
        barrier->addDependent(waiting);
        barrier->addDependent(free2);
        waiting->addPendingCount(); // also waits for something else
        m_manager->flushBarrier(barrier);
        EXPECT_EQ(log.order, (std::vector<int>{1, 3}));
        // No longer waiting for the barrier that is gone, it runs once its other wait ends.
        EXPECT_EQ(waiting->getPendingCount(), 1u);
        waiting->releasePendingCount();
        EXPECT_EQ(drain(1), (std::vector<int>{2}));
        EXPECT_EQ(s_destroyed.load(), 3);
    }

    TEST_F(Records, RecordRunDependentsInlineNeedsTheTasksOwnCountToBeOne)
    {
        configure({});
        RunLog log;
        LogTask prerequisite(0, &log);
        LogTask* dependent = new LogTask(1, &log);
        prerequisite.addDependent(dependent);
        m_manager->getRecord(0)->runDependentsInline(&prerequisite); // its count is 0
        EXPECT_TRUE(log.order.empty());
        prerequisite.hold();
        m_manager->getRecord(0)->runDependentsInline(&prerequisite);
        EXPECT_EQ(log.order, (std::vector<int>{1}));
    }

    TEST_F(Records, BeginFrameAdvancesEveryRecordsFrameAllocator)
    {
        configure({0, 1});
        m_manager->beginFrame();
        m_manager->beginFrame();
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(m_manager->getRecord(i)->getFrameAllocator()->getFrame(), 2u);
    }

    // ---- Contract violations ----

    using RecordsDeathTest = Records;

    TEST_F(RecordsDeathTest, ChangingTheWaitOfAQueuedTaskStopsTheProcess)
    {
        configure({});
        LogTask task(1, nullptr, 3, 0);
        LogTask other(2, nullptr);
        m_manager->pushTask(&task);
        EXPECT_DEATH(task.addPendingCount(), "");
        EXPECT_DEATH(task.hold(), "");
        EXPECT_DEATH(other.addDependent(&task), "");
        EXPECT_DEATH(task.addDependency(&other), "");
    }

    TEST_F(RecordsDeathTest, LaneOrPriorityOutOfRangeStopsTheProcess)
    {
        configure({});
        LogTask lane(1, nullptr, 3, 8);
        EXPECT_DEATH(m_manager->pushTask(&lane), "");
        LogTask priority(2, nullptr, 7, 3);
        EXPECT_DEATH(m_manager->pushTask(&priority), "");
        LogTask negative(3, nullptr, -1, 3);
        EXPECT_DEATH(m_manager->pushTask(&negative), "");
    }

    // ---- Worker threads ----

    TEST_F(Workers, ThreadWorkersAreNamedWithTheirIndexAndGetA256KStack)
    {
        start({0, 1, 0});
        const char* expected[] = {"Orvex Worker Thread 1", "Orvex Slow Worker Thread 2", "Orvex Worker Thread 3"};
        for (uint32_t j = 0; j < 3; ++j)
        {
            uthWorkerThread* worker = m_manager->getRecord(1 + j);
            std::string name;
            std::size_t stackSize = 0;
            Platform::pltThreadPriority priority = Platform::kThreadPriorityAboveNormal;
            ASSERT_TRUE(
                Platform::getThreadRecord(static_cast<Platform::pltHandle>(worker->getThreadHandle()), &name, &stackSize, &priority));
            EXPECT_EQ(name, expected[j]);
            EXPECT_EQ(stackSize, 262144u);
            EXPECT_EQ(priority, Platform::kThreadPriorityNormal);
        }
    }

    TEST_F(Workers, ThreadWorkersRunTasksOfTheirLanesAndTakeTheirThreadIds)
    {
        start({0, 1});
        RunLog log;
        LogTask* normal = new LogTask(1, &log, 3, 2);
        normal->submitAndWait();
        LogTask* slow = new LogTask(2, &log, 3, 4);
        slow->submitAndWait();
        ASSERT_EQ(log.recordIndexes, (std::vector<uint32_t>{1, 2}));
        for (uint32_t j = 0; j < 2; ++j)
        {
            uthWorkerThread* worker = m_manager->getRecord(1 + j);
            EXPECT_NE(worker->getThreadId(), 0u);
            EXPECT_NE(worker->getThreadId(), DAZEOS::getCurrentThreadID());
            EXPECT_EQ(m_contexts[j].ownerThreadId.load(), worker->getThreadId());
            EXPECT_EQ(m_manager->findWorker(worker->getThreadId(), false), worker);
            EXPECT_EQ(m_manager->findWorker(worker->getThreadId(), true), nullptr);
            EXPECT_TRUE(worker->isRunning());
        }
    }

    TEST_F(Workers, ConcurrentFanOutAndJoinThroughABarrierRunsEveryTaskOnce)
    {
        start({0, 0, 0});
        constexpr int kTasks = 200;
        std::atomic<int> runs[kTasks] = {};
        struct CountTask : uthTask
        {
            CountTask(std::atomic<int>* counter, int32_t lane) : uthTask("CountTask", 0xFFFFFFFFu), m_counter(counter) { setLane(lane); }
            void doWork(uthWorkerThread*) override { ++*m_counter; }
            std::atomic<int>* m_counter;
        };
        uthBarrierTask* barrier = new uthBarrierTask();
        std::vector<uthTask*> tasks;
        const int32_t lanes[] = {2, 3, 6, 7, 1};
        for (int i = 0; i < kTasks; ++i)
        {
            uthTask* task = new CountTask(&runs[i], lanes[i % 5]);
            task->setPriority(i % 7);
            barrier->addDependency(task);
            tasks.push_back(task);
        }
        m_manager->pushTasks(tasks.data(), uint32_t(tasks.size()));
        m_manager->waitAndHelp(barrier);
        for (int i = 0; i < kTasks; ++i)
            EXPECT_EQ(runs[i].load(), 1) << i;
    }

    TEST_F(Workers, ConcurrentChainOfDependenciesRunsInOrder)
    {
        start({0, 0});
        RunLog log;
        constexpr int kLength = 50;
        std::vector<LogTask*> chain;
        for (int i = 0; i < kLength; ++i)
        {
            chain.push_back(new LogTask(i, &log, i % 7, i % 2 == 0 ? 2 : 3));
            if (i > 0)
                chain[i]->addDependency(chain[i - 1]);
        }
        uthBarrierTask* barrier = new uthBarrierTask();
        barrier->addDependency(chain.back());
        chain.front()->submit();
        m_manager->waitAndHelp(barrier);
        std::vector<int> expected;
        for (int i = 0; i < kLength; ++i)
            expected.push_back(i);
        EXPECT_EQ(log.order, expected);
    }

    TEST_F(Workers, ThreadSubmitAndWaitFromAnUnregisteredThread)
    {
        start({0});
        RunLog log;
        std::thread other(
            [&]
            {
                (new LogTask(1, &log))->submitAndWait();
                LogTask* held = new LogTask(2, &log);
                held->hold();
                held->releaseHoldAndWait();
            });
        other.join();
        EXPECT_EQ(log.order, (std::vector<int>{1, 2}));
        EXPECT_EQ(log.recordIndexes, (std::vector<uint32_t>{1, 1}));
    }

    TEST_F(Workers, ThreadStopWakesAWorkerThatWasBusyWhenTheStopCame)
    {
        start({0});
        PEventRecord* started = nullptr;
        PEventRecord* gate = nullptr;
        ASSERT_EQ(DAZEOS::createEvent(&started), DAZE::PE_NO_ERROR);
        ASSERT_EQ(DAZEOS::createEvent(&gate), DAZE::PE_NO_ERROR);
        struct BlockingTask : uthTask
        {
            BlockingTask(PEventRecord* s, PEventRecord* g) : uthTask("BlockingTask", 0xFFFFFFFFu), m_started(s), m_gate(g) { setLane(2); }
            void doWork(uthWorkerThread*) override
            {
                DAZEOS::setEvent(m_started);
                DAZEOS::waitEvent(m_gate, DAZE::kPInfinite);
            }
            PEventRecord* m_started;
            PEventRecord* m_gate;
        };
        (new BlockingTask(started, gate))->submit();
        DAZEOS::waitEvent(started, DAZE::kPInfinite);
        uthWorkerThread* worker = m_manager->getRecord(1);
        PEventRecord* wake = m_manager->getWakeEvent(1);
        // The worker is inside its task; the stop's wake reaches its event before it looks for work.
        std::thread stopper([&] { m_manager->stopWorkers(); });
        while (!worker->isStopRequested() || !isSignalled(wake))
            std::this_thread::yield();
        DAZEOS::setEvent(gate);
        stopper.join(); // a lost wake-up would hang here
        EXPECT_EQ(m_manager->getWorkerThreadCount(), 0u);
        EXPECT_EQ(m_manager->getExternalCount(), 0u);
        DAZEOS::destroyEvent(started);
        DAZEOS::destroyEvent(gate);
    }

    TEST(uthTaskManagerLifecycle, ThreadStartAndStopSeveralTimesInOneProcess)
    {
        DAZEOS::initializeTimer();
        for (int round = 0; round < 3; ++round)
        {
            uthTaskManager* manager = uthTaskManager::s_create();
            ASSERT_EQ(uthTaskManager::s_getInstance(), manager);
            EXPECT_EQ(uthTaskManager::s_create(), manager); // one manager
            uthSWorkerThreadDesc workers[2] = {{nullptr, 0}, {nullptr, 0}};
            uthSExternalThreadDesc external{DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
            uthSTaskManagerConfig config{2, workers, 1, &external, 3};
            ASSERT_EQ(manager->initialize(config), DAZE::PE_NO_ERROR);
            RunLog log;
            uthBarrierTask* barrier = new uthBarrierTask();
            barrier->setLane(2);
            for (int i = 0; i < 10; ++i)
            {
                LogTask* task = new LogTask(i, &log, 3, 2);
                barrier->addDependency(task);
                task->submit();
            }
            barrier->releaseHoldAndWait();
            EXPECT_EQ(log.order.size(), 10u);
            uthTaskManager::s_destroy();
            EXPECT_EQ(uthTaskManager::s_getInstance(), nullptr);
        }
        uthTaskManager::s_destroy(); // without a manager: only clears the pointer
        EXPECT_EQ(uthTaskManager::s_getInstance(), nullptr);
    }

    TEST(uthTaskManagerLifecycle, CoreModuleCreatesAndDestroysTheManager)
    {
        DAZE::PCoreModule* module = DAZE::PCoreModule::s_find("uthUtilityThreading");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module, &uthUtilityThreading::s_getModule());
        EXPECT_EQ(module->getPriority(), 255u);
        ASSERT_EQ(uthTaskManager::s_getInstance(), nullptr);
        EXPECT_EQ(module->initialize(), DAZE::PE_NO_ERROR);
        EXPECT_NE(uthTaskManager::s_getInstance(), nullptr);
        module->terminate();
        EXPECT_EQ(uthTaskManager::s_getInstance(), nullptr);
        module->terminate(); // again: nothing left to do
    }
}
