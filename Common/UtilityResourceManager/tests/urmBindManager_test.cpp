// The bind manager: the task chains it builds for an owner (steps, modes, lanes, command lists,
// the order of the device calls), running them step by step and on worker threads, unbinding, the
// live-task counters, the wait result, the pending bytes and the device memory estimate.
#include "Common/UtilityResourceManager/urmBindManager.h"

#include "Common/UtilityThreading/uthThread.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace urmBindManager_test
{
    using namespace Korrin;
    using DAZE::DAZEOS;
    using Platform::pltRenderDeviceCall;
    using Platform::pltRenderDeviceCallKind;

    namespace
    {
        struct BindCall
        {
            uint32_t mode;
            int32_t index;
            uint32_t threadId;
            uint32_t context;
        };

        // An owner that records its steps and uploads one data block per step into the context.
        class RecordingOwner : public DAZE::PSyncCounter
        {
        public:
            explicit RecordingOwner(uint8_t needsCommandList) : PSyncCounter(needsCommandList) {}
            const char* getName() const override { return "RecordingOwner"; }
            void onReleased() override { ++released; }
            void bind(Platform::pltRenderContext* context, DAZE::PUploadRequest& request) override
            {
                {
                    std::lock_guard<std::mutex> guard(mutex);
                    binds.push_back({request.parts, request.subresource, DAZEOS::getCurrentThreadID(), Platform::renderContextId(context)});
                }
                Platform::renderContextUpload(context, Platform::kPltResourceDataBlock, this, request.parts, request.subresource);
            }
            void unbind(Platform::pltRenderContext* context) override
            {
                std::lock_guard<std::mutex> guard(mutex);
                unbinds.push_back(Platform::renderContextId(context));
            }
            void collectDeviceSizes(CommonCore::ccVector<uint32_t>& list) override
            {
                for (uint32_t size : sizes)
                    list.push_back(size);
            }

            std::mutex mutex;
            std::vector<BindCall> binds;
            std::vector<uint32_t> unbinds;
            std::vector<uint32_t> sizes;
            std::atomic<int> released{0};
        };

        // A follower the tests can inspect; it records that it ran.
        class FollowerTask : public uthTask
        {
        public:
            explicit FollowerTask(std::atomic<int>* runs) : uthTask("FollowerTask", 0xFFFFFFFFu), m_runs(runs) { setLane(6); }
            void doWork(uthWorkerThread*) override { ++*m_runs; }

        private:
            std::atomic<int>* m_runs;
        };

        DAZE::PHandle refuseThread(uint32_t, DAZE::PThreadEntry, void*, uint32_t, const char*) { return nullptr; }

        // What one task of a chain is.
        struct Step
        {
            std::string name;
            uint32_t mode;               // bind steps only
            int32_t index;               // bind steps only
            uint32_t list;               // bind steps: the list's id, 0 for none
            std::vector<uint32_t> lists; // executions
            int32_t lane;
            int32_t priority;
        };

        Step describe(uthTask* task)
        {
            Step step{task->getName(), 0, 0, 0, {}, task->getLane(), task->getPriority()};
            if (step.name == "urmBindObjectsTask")
            {
                auto* bind = static_cast<urmBindObjectsTask*>(task);
                step.mode = bind->getRequest().parts;
                step.index = bind->getRequest().subresource;
                step.list = Platform::commandListId(bind->getCommandList());
            }
            else if (step.name == "ExecuteBindingTask")
            {
                auto* execution = static_cast<ExecuteBindingTask*>(task);
                for (uint32_t i = 0; i < execution->getCommandLists().size(); ++i)
                    step.lists.push_back(Platform::commandListId(execution->getCommandLists()[i]));
            }
            return step;
        }

        bool sameSteps(const std::vector<Step>& actual, const std::vector<Step>& expected, std::string* why)
        {
            if (actual.size() != expected.size())
            {
                *why = "chain of " + std::to_string(actual.size()) + " tasks, expected " + std::to_string(expected.size());
                return false;
            }
            for (std::size_t i = 0; i < actual.size(); ++i)
            {
                const Step& a = actual[i];
                const Step& e = expected[i];
                if (a.name != e.name || a.mode != e.mode || a.index != e.index || a.list != e.list || a.lists != e.lists ||
                    a.lane != e.lane || a.priority != e.priority)
                {
                    *why = "task " + std::to_string(i) + " is " + a.name + " mode " + std::to_string(a.mode) + " index " +
                           std::to_string(a.index) + " list " + std::to_string(a.list) + " lane " + std::to_string(a.lane) + " priority " +
                           std::to_string(a.priority);
                    return false;
                }
            }
            return true;
        }

        // A task manager whose records have no threads: the test thread is the main thread (record 0)
        // and runs the worker record's tasks (record 1) itself, one at a time, so chains can be looked at
        // before they run and then run in a known order.
        class BindManagerSteps : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                DAZEOS::initializeTimer();
                Platform::renderDeviceReset(1);
                m_manager = uthTaskManager::s_create();
                uthThreadCreator previous = uthSetThreadCreator(&refuseThread);
                uthSWorkerThreadDesc worker{nullptr, 0};
                m_external = {DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{1, &worker, 1, &m_external, 16};
                // The worker's thread is refused on purpose; its record stays.
                EXPECT_EQ(m_manager->initialize(config), DAZE::PE_FUNCTION_FAILED);
                uthSetThreadCreator(previous);
                m_bind = urmBindManager::s_create();
                m_liveBefore = urmBindManager::s_getLiveBindingTasks();
            }
            void TearDown() override
            {
                urmBindManager::s_destroy();
                uthTaskManager::s_destroy();
            }

            // The one queued task (the chain's first).
            uthTask* queuedHead()
            {
                CommonCore::ccVector<uthTask*> queued;
                m_manager->collectQueuedTasks(queued);
                EXPECT_EQ(queued.size(), 1u);
                return queued.size() == 1 ? queued[0] : nullptr;
            }

            // The chain from the queued first task, following the first dependent of each task and
            // stopping at a task of another kind (a follower).
            std::vector<Step> chain()
            {
                std::vector<Step> steps;
                uthTask* task = queuedHead();
                while (task != nullptr)
                {
                    std::string name = task->getName();
                    if (name != "urmBindObjectsTask" && name != "ExecuteBindingTask")
                        break;
                    steps.push_back(describe(task));
                    task = task->getDependentCount() != 0 ? task->getDependent(0) : nullptr;
                }
                return steps;
            }

            // The last bind task or execution of the chain.
            uthTask* lastOfChain()
            {
                uthTask* task = queuedHead();
                uthTask* last = nullptr;
                while (task != nullptr)
                {
                    std::string name = task->getName();
                    if (name != "urmBindObjectsTask" && name != "ExecuteBindingTask")
                        break;
                    last = task;
                    task = task->getDependentCount() != 0 ? task->getDependent(0) : nullptr;
                }
                return last;
            }

            // Runs queued tasks, main-thread lane first, until none is left.
            void runAll()
            {
                for (;;)
                {
                    uthTask* task = nullptr;
                    uint32_t index = 0;
                    for (; index < 2 && task == nullptr; ++index)
                    {
                        uthTaskManager::ScopedLock lock(m_manager);
                        task = m_manager->popTask(m_manager->getRecord(index), lock, 0);
                    }
                    if (task == nullptr)
                        return;
                    m_manager->executeTask(m_manager->getRecord(index - 1), task);
                }
            }

            uthTaskManager* m_manager = nullptr;
            uthSExternalThreadDesc m_external{};
            urmBindManager* m_bind = nullptr;
            int64_t m_liveBefore = 0;
        };

        struct WholeCase
        {
            const char* label;
            uint8_t needsCommandList;
            uint32_t freeLists;
            bool singleStep;
            bool follower;
            std::vector<Step> expected;
            uint32_t acquisitions;
        };
    }

    TEST_F(BindManagerSteps, WholeOwnerChainsFollowTheFlagsTheFreeListsAndTheFollower)
    {
        const std::vector<WholeCase> cases = {
            {"owner without the command-list flag",
             0,
             1,
             false,
             false,
             {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 4}, {"urmBindObjectsTask", 2, -1, 0, {}, 6, 4}},
             0},
            {"free command list",
             1,
             1,
             false,
             false,
             {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 4},
              {"urmBindObjectsTask", 2, -1, 1, {}, 6, 4},
              {"ExecuteBindingTask", 0, 0, 0, {1}, 1, 4}},
             1},
            {"single step with a free command list",
             1,
             1,
             true,
             false,
             {{"urmBindObjectsTask", 3, -1, 1, {}, 6, 4}, {"ExecuteBindingTask", 0, 0, 0, {1}, 1, 4}},
             1},
            {"single step without the flag", 0, 1, true, false, {{"urmBindObjectsTask", 3, -1, 0, {}, 6, 4}}, 0},
            {"no free list, no follower",
             1,
             0,
             false,
             false,
             {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 4}, {"urmBindObjectsTask", 2, -1, 0, {}, 6, 4}},
             1},
            {"no free list, a follower waits",
             1,
             0,
             false,
             true,
             {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 4}, {"urmBindObjectsTask", 6, -1, 0, {}, 1, 4}},
             1},
            {"single step, no free list, a follower waits", 1, 0, true, true, {{"urmBindObjectsTask", 7, -1, 0, {}, 1, 4}}, 1},
        };
        for (const WholeCase& c : cases)
        {
            SCOPED_TRACE(c.label);
            Platform::renderDeviceReset(c.freeLists);
            m_bind->setSingleStep(c.singleStep);
            RecordingOwner owner(c.needsCommandList);
            std::atomic<int> followerRuns{0};
            FollowerTask* follower = c.follower ? new FollowerTask(&followerRuns) : nullptr;
            m_bind->bindObjectsBefore(&owner, 4, follower);

            std::string why;
            EXPECT_TRUE(sameSteps(chain(), c.expected, &why)) << why;
            EXPECT_EQ(owner.getPendingCount(), int64_t(c.expected.size()));
            uint32_t acquisitions = 0;
            for (const pltRenderDeviceCall& call : Platform::renderDeviceCalls())
                acquisitions += call.kind == pltRenderDeviceCallKind::AcquireCommandList ? 1 : 0;
            EXPECT_EQ(acquisitions, c.acquisitions);
            if (follower != nullptr)
            {
                uthTask* last = lastOfChain();
                ASSERT_NE(last, nullptr);
                ASSERT_EQ(last->getDependentCount(), 1u);
                EXPECT_EQ(last->getDependent(0), follower);
                EXPECT_EQ(follower->getPendingCount(), 1u);
            }

            runAll();
            EXPECT_EQ(owner.binds.size(), c.expected.size());
            EXPECT_EQ(owner.getPendingCount(), 0);
            EXPECT_EQ(owner.released, 1);
            EXPECT_EQ(followerRuns, c.follower ? 1 : 0);
            EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), m_liveBefore);
        }
    }

    TEST_F(BindManagerSteps, RecordingStepRecordsIntoTheListAndTheMainThreadExecutesItUnderTheDeviceLock)
    {
        RecordingOwner owner(1);
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        runAll();

        ASSERT_EQ(owner.binds.size(), 3u);
        EXPECT_EQ(owner.binds[0].mode, 1u);
        EXPECT_EQ(owner.binds[1].mode, 2u);
        EXPECT_EQ(owner.binds[2].mode, 4u);
        EXPECT_EQ(owner.binds[2].index, -1);
        EXPECT_EQ(owner.binds[2].context, 0u); // the main render context

        std::vector<pltRenderDeviceCall> calls = Platform::renderDeviceCalls();
        std::vector<pltRenderDeviceCallKind> kinds;
        for (const pltRenderDeviceCall& call : calls)
            kinds.push_back(call.kind);
        using K = pltRenderDeviceCallKind;
        EXPECT_EQ(kinds, (std::vector<K>{K::AcquireCommandList, K::Upload, K::InitialiseCommandList, K::BeginRecording, K::Upload,
                                         K::EndRecording, K::Lock, K::ExecuteCommandLists, K::Upload, K::Unlock}));
        EXPECT_EQ(calls[0].commandListKind, 2u);
        EXPECT_EQ(calls[1].commandList, 0u); // the preparing step records nothing
        EXPECT_EQ(calls[2].name, "BindObjectsGraphicsCommandList");
        EXPECT_EQ(calls[4].commandList, 1u);
        EXPECT_EQ(calls[4].parts, 2u);
        EXPECT_EQ(calls[7].lists, (std::vector<uint32_t>{1}));
        EXPECT_EQ(calls[8].parts, 4u);
    }

    TEST_F(BindManagerSteps, AListHandedOutInitialisedIsNotInitialisedAgain)
    {
        RecordingOwner owner(1);
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        runAll();
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        runAll();
        uint32_t initialisations = 0;
        uint32_t executions = 0;
        for (const pltRenderDeviceCall& call : Platform::renderDeviceCalls())
        {
            initialisations += call.kind == pltRenderDeviceCallKind::InitialiseCommandList ? 1 : 0;
            executions += call.kind == pltRenderDeviceCallKind::ExecuteCommandLists ? 1 : 0;
        }
        EXPECT_EQ(initialisations, 1u);
        EXPECT_EQ(executions, 2u);
        EXPECT_EQ(owner.released, 2);
    }

    TEST_F(BindManagerSteps, ThreeIndicesWithOneFreeListRecordTheFirstAndRunTheOthersWithout)
    {
        RecordingOwner owner(1);
        CommonCore::ccVector<uint32_t> indices;
        for (uint32_t index : {7u, 3u, 9u})
            indices.push_back(index);
        m_bind->bindObjectIndices(&owner, indices, 5);

        std::string why;
        EXPECT_TRUE(sameSteps(chain(),
                              {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 5},
                               {"urmBindObjectsTask", 2, 7, 1, {}, 6, 5},
                               {"urmBindObjectsTask", 2, 3, 0, {}, 6, 5},
                               {"urmBindObjectsTask", 2, 9, 0, {}, 6, 5},
                               {"ExecuteBindingTask", 0, 0, 0, {1}, 1, 5}},
                              &why))
            << why;
        runAll();
        ASSERT_EQ(owner.binds.size(), 5u);
        std::vector<int32_t> order;
        for (const BindCall& call : owner.binds)
            order.push_back(call.index);
        EXPECT_EQ(order, (std::vector<int32_t>{-1, 7, 3, 9, -1}));
        EXPECT_EQ(owner.released, 1);
    }

    TEST_F(BindManagerSteps, IndexedChainsTakeOneListPerIndexAndSingleStepMovesThePreparingStepToWorkers)
    {
        Platform::renderDeviceReset(3);
        m_bind->setSingleStep(true);
        RecordingOwner owner(1);
        CommonCore::ccVector<uint32_t> indices;
        indices.push_back(0);
        indices.push_back(1);
        m_bind->bindObjectIndices(&owner, indices, 3);
        std::string why;
        EXPECT_TRUE(sameSteps(chain(),
                              {{"urmBindObjectsTask", 1, -1, 0, {}, 6, 3},
                               {"urmBindObjectsTask", 2, 0, 1, {}, 6, 3},
                               {"urmBindObjectsTask", 2, 1, 2, {}, 6, 3},
                               {"ExecuteBindingTask", 0, 0, 0, {1, 2}, 1, 3}},
                              &why))
            << why;
        runAll();
        EXPECT_EQ(owner.released, 1);
    }

    TEST_F(BindManagerSteps, AnEmptyIndexListYieldsThePreparingTaskAloneBeforeTheFollower)
    {
        RecordingOwner owner(1);
        CommonCore::ccVector<uint32_t> indices;
        std::atomic<int> followerRuns{0};
        FollowerTask* follower = new FollowerTask(&followerRuns);
        m_bind->bindObjects(&owner, 1, &indices, follower);
        std::string why;
        EXPECT_TRUE(sameSteps(chain(), {{"urmBindObjectsTask", 1, -1, 0, {}, 1, 1}}, &why)) << why;
        uthTask* head = queuedHead();
        ASSERT_EQ(head->getDependentCount(), 1u);
        EXPECT_EQ(head->getDependent(0), follower);
        EXPECT_TRUE(Platform::renderDeviceCalls().empty()); // no list requested without an index
        runAll();
        EXPECT_EQ(followerRuns, 1);
        EXPECT_EQ(owner.released, 1);
    }

    TEST_F(BindManagerSteps, TheWaitResultIsDoneOnlyOnceEveryBindingTaskIsGone)
    {
        RecordingOwner owner(1);
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        urmBindWaitResult* result = m_bind->createBindWaitResult();
        EXPECT_EQ(result->getRefCount(), 1u);
        EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), m_liveBefore + 3);
        EXPECT_FALSE(result->isDone());
        result->wait(); // the helping round runs the main thread's preparing step only
        EXPECT_FALSE(result->isDone());
        runAll();
        EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), m_liveBefore);
        EXPECT_TRUE(result->isDone());
        EXPECT_EQ(result->getResult(), 0u);
        result->release();
    }

    TEST_F(BindManagerSteps, CancellingTheWaitResultMakesItDone)
    {
        RecordingOwner owner(0);
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        urmBindWaitResult* result = m_bind->createBindWaitResult();
        EXPECT_FALSE(result->isDone());
        EXPECT_TRUE(result->isCancelled());
        EXPECT_TRUE(result->isDone());
        result->release();
        runAll();
    }

    TEST_F(BindManagerSteps, UnbindingIsOneTaskInTheWorkersLaneAtTheGivenPriority)
    {
        RecordingOwner owner(1);
        const int64_t liveBefore = urmBindManager::s_getLiveUnbindingTasks();
        m_bind->unbindObjects(&owner, 2);
        uthTask* task = queuedHead();
        ASSERT_NE(task, nullptr);
        EXPECT_STREQ(task->getName(), "urmUnbindObjectsTask");
        EXPECT_STREQ(task->getDescription(), "Objects Unbinding");
        EXPECT_EQ(task->getColour(), 0xFF00D8u);
        EXPECT_EQ(task->getLane(), 6);
        EXPECT_EQ(task->getPriority(), 2);
        EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), liveBefore + 1);
        EXPECT_EQ(owner.getPendingCount(), 1);
        runAll();
        EXPECT_EQ(owner.unbinds.size(), 1u);
        EXPECT_TRUE(owner.binds.empty());
        EXPECT_EQ(owner.released, 1);
        EXPECT_EQ(urmBindManager::s_getLiveUnbindingTasks(), liveBefore);
    }

    TEST_F(BindManagerSteps, TaskNamesColoursAndDescriptions)
    {
        RecordingOwner owner(1);
        m_bind->bindObjects(&owner, 2, nullptr, nullptr);
        uthTask* prepare = queuedHead();
        uthTask* record = prepare->getDependent(0);
        uthTask* execute = record->getDependent(0);
        EXPECT_STREQ(prepare->getName(), "urmBindObjectsTask");
        EXPECT_STREQ(prepare->getDescription(), "Objects Binding");
        EXPECT_EQ(prepare->getColour(), 0xFF00D8u);
        EXPECT_STREQ(execute->getName(), "ExecuteBindingTask");
        EXPECT_EQ(execute->getDescription(), nullptr);
        EXPECT_EQ(execute->getColour(), 0xFFFFFFFFu);
        runAll();
    }

    TEST(BindManager, CreateInstallsAnEmptyWaitHookAndDestroyClearsIt)
    {
        DAZE::PSyncCounter::s_clearWaitCallback();
        urmBindManager* manager = urmBindManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(urmBindManager::s_create(), manager);
        EXPECT_EQ(urmBindManager::s_getInstance(), manager);
        EXPECT_TRUE(DAZE::PSyncCounter::s_hasWaitCallback());
        EXPECT_EQ(manager->getDeviceMemoryBudget(), 0x20000000u);
        EXPECT_FALSE(manager->isSingleStep());
        manager->update();
        urmBindManager::s_destroy();
        EXPECT_EQ(urmBindManager::s_getInstance(), nullptr);
        EXPECT_FALSE(DAZE::PSyncCounter::s_hasWaitCallback());
        urmBindManager::s_destroy(); // nothing left to destroy
    }

    TEST(BindManager, DeviceMemoryEstimateRoundsEachSizeUpToWholeBlocksOf64KiB)
    {
        urmBindManager* manager = urmBindManager::s_create();
        RecordingOwner owner(0);
        owner.sizes = {1, 65536, 65537, 0, 0xFFFFFFFFu};
        EXPECT_EQ(manager->estimateDeviceMemory(&owner), 65536ull + 65536ull + 131072ull + 0ull + 0x100000000ull);
        owner.sizes.clear();
        EXPECT_EQ(manager->estimateDeviceMemory(&owner), 0u);
        urmBindManager::s_destroy();
    }

    TEST(BindManager, PendingBytesReturnToZeroAfterMatchingAddsAndRemovesConcurrent)
    {
        urmBindManager* manager = urmBindManager::s_create();
        EXPECT_EQ(manager->addPendingBytes(100), 100u);
        manager->removePendingBytes(100);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [manager, t]
                {
                    for (int i = 0; i < 500; ++i)
                    {
                        if (t % 2 == 0)
                            manager->addPendingBytes(3);
                        else
                            manager->removePendingBytes(3);
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(manager->getPendingBytes(), 0u);
        urmBindManager::s_destroy();
    }

    // Real worker threads: the recording steps run on workers, the preparing and final steps on the
    // main thread, which helps the task system while its owners wait.
    TEST(BindManager, BindingStepsRunOnWorkersAndSubmissionOnTheMainThreadThread)
    {
        DAZEOS::initializeTimer();
        Platform::renderDeviceReset(4);
        uthTaskManager* manager = uthTaskManager::s_create();
        std::vector<uthSThreadContext> contexts(2);
        uthSWorkerThreadDesc workers[2] = {{&contexts[0], 0}, {&contexts[1], 0}};
        uthSExternalThreadDesc external{DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
        uthSTaskManagerConfig config{2, workers, 1, &external, 16};
        ASSERT_EQ(manager->initialize(config), DAZE::PE_NO_ERROR);
        urmBindManager* bind = urmBindManager::s_create();
        const int64_t liveBefore = urmBindManager::s_getLiveBindingTasks();

        constexpr int kOwners = 6;
        std::vector<std::unique_ptr<RecordingOwner>> owners;
        for (int i = 0; i < kOwners; ++i)
            owners.push_back(std::make_unique<RecordingOwner>(uint8_t(i % 2)));
        for (auto& owner : owners)
            bind->bindObjects(owner.get(), 3, nullptr, nullptr);
        for (auto& owner : owners)
            owner->wait();

        const uint32_t mainThread = DAZEOS::getCurrentThreadID();
        for (int i = 0; i < kOwners; ++i)
        {
            RecordingOwner& owner = *owners[i];
            const std::size_t expected = i % 2 != 0 ? 3u : 2u;
            ASSERT_EQ(owner.binds.size(), expected);
            EXPECT_EQ(owner.binds[0].mode, 1u);
            EXPECT_EQ(owner.binds[0].threadId, mainThread);
            EXPECT_EQ(owner.binds[1].mode, 2u);
            EXPECT_NE(owner.binds[1].threadId, mainThread);
            if (expected == 3)
            {
                EXPECT_EQ(owner.binds[2].mode, 4u);
                EXPECT_EQ(owner.binds[2].threadId, mainThread);
                EXPECT_EQ(owner.binds[2].context, 0u);
            }
        }
        // Every list was recorded into (ended) before the main thread executed it.
        std::vector<pltRenderDeviceCall> calls = Platform::renderDeviceCalls();
        for (std::size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].kind != pltRenderDeviceCallKind::ExecuteCommandLists)
                continue;
            EXPECT_EQ(calls[i].threadId, mainThread);
            ASSERT_EQ(calls[i].lists.size(), 1u);
            bool ended = false;
            for (std::size_t j = 0; j < i; ++j)
                ended = ended || (calls[j].kind == pltRenderDeviceCallKind::EndRecording && calls[j].commandList == calls[i].lists[0]);
            EXPECT_TRUE(ended);
        }
        // The task system has disposed of the tasks by now or shortly after; wait for the counter.
        urmBindWaitResult* result = bind->createBindWaitResult();
        while (!result->isDone())
            result->wait();
        result->release();
        EXPECT_EQ(urmBindManager::s_getLiveBindingTasks(), liveBefore);
        urmBindManager::s_destroy();
        uthTaskManager::s_destroy();
    }
} // namespace urmBindManager_test
