// Asynchronous results: reference counting, operations on their own thread or the caller's,
// release before and after the end, waiting from registered and unregistered threads, and a thread
// that cannot be created.
#include "Common/UtilityThreading/uthAsyncResult.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Common/UtilityThreading/uthThread.h"
#include "Platform/Thread/pltThread.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// File-local names stay apart from other test sources built in the same unit.
namespace uthAsyncResult_test
{
    using namespace Korrin;
    using DAZE::DAZEOS;
    using DAZE::PEventRecord;

    namespace
    {
        std::atomic<int> s_created{0};
        std::atomic<int> s_destroyed{0};

        // A manual-reset event owned by a test.
        class Gate
        {
        public:
            Gate() { DAZEOS::createEvent(&m_event); }
            ~Gate() { DAZEOS::destroyEvent(m_event); }
            Gate(const Gate&) = delete;
            Gate& operator=(const Gate&) = delete;
            void open() { DAZEOS::setEvent(m_event); }
            void wait() { DAZEOS::waitEvent(m_event, DAZE::kPInfinite); }
            bool isOpen()
            {
                bool set = false;
                DAZEOS::isEventSet(m_event, &set);
                return set;
            }
            PEventRecord* event() const { return m_event; }

        private:
            PEventRecord* m_event = nullptr;
        };

        class CountedResult : public uthAsyncResult
        {
        public:
            CountedResult() { ++s_created; }
            ~CountedResult() override { ++s_destroyed; }
            bool isDone() override { return true; }
            void wait() override {}
            uint32_t getResult() override { return 0; }
        };

        // Waits for the gate (when given), then answers the value.
        class GatedOperation : public uthAsyncOperation
        {
        public:
            GatedOperation(uint32_t value, Gate* gate, const char* name = nullptr, Gate* destroyed = nullptr)
                : uthAsyncOperation(name), m_value(value), m_gate(gate), m_destroyedGate(destroyed)
            {
                ++s_created;
            }
            ~GatedOperation() override
            {
                ++s_destroyed;
                if (m_destroyedGate != nullptr)
                    m_destroyedGate->open();
            }
            uint32_t execute() override
            {
                m_executedOn.store(DAZEOS::getCurrentThreadID());
                if (m_gate != nullptr)
                    m_gate->wait();
                return m_value;
            }
            uint32_t executedOn() const { return m_executedOn.load(); }

        private:
            uint32_t m_value;
            Gate* m_gate;
            Gate* m_destroyedGate;
            std::atomic<uint32_t> m_executedOn{0};
        };

        class Fixture : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                s_created = 0;
                s_destroyed = 0;
            }
            // An operation's thread may drop the last reference just after the test has seen the result:
            // wait for it here, so that no test counts a destruction of the one before.
            void TearDown() override
            {
                for (int i = 0; i < 5000 && s_destroyed.load() < s_created.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_EQ(s_destroyed.load(), s_created.load()) << "an operation was never freed";
            }
        };

        DAZE::PHandle refuseThread(uint32_t, DAZE::PThreadEntry, void*, uint32_t, const char*) { return nullptr; }

        // Opens a gate when run.
        class OpenGateTask : public uthTask
        {
        public:
            explicit OpenGateTask(Gate* gate) : uthTask("OpenGateTask", 0xFFFFFFFFu), m_gate(gate) {}
            void doWork(uthWorkerThread*) override { m_gate->open(); }

        private:
            Gate* m_gate;
        };

        // A task manager whose one registered thread is the calling thread, without workers.
        class RegisteredCaller
        {
        public:
            RegisteredCaller()
            {
                DAZEOS::initializeTimer();
                m_manager = uthTaskManager::s_create();
                uthSExternalThreadDesc external{DAZEOS::getCurrentThreadID(), "main thread", nullptr, nullptr, nullptr};
                uthSTaskManagerConfig config{0, nullptr, 1, &external, 3};
                m_manager->initialize(config);
            }
            ~RegisteredCaller() { uthTaskManager::s_destroy(); }
            RegisteredCaller(const RegisteredCaller&) = delete;
            RegisteredCaller& operator=(const RegisteredCaller&) = delete;
            uthTaskManager* manager() const { return m_manager; }

        private:
            uthTaskManager* m_manager;
        };
    }

    TEST_F(Fixture, ReleaseAtCountOneDestroysAndAddRefDefersToTheSecondRelease)
    {
        uthAsyncResult* result = new CountedResult();
        EXPECT_EQ(result->getRefCount(), 1u);
        result->release();
        EXPECT_EQ(s_destroyed.load(), 1);

        result = new CountedResult();
        result->addRef();
        EXPECT_EQ(result->getRefCount(), 2u);
        result->release();
        EXPECT_EQ(s_destroyed.load(), 1);
        EXPECT_EQ(result->getRefCount(), 1u);
        EXPECT_FALSE(result->isCancelled());
        result->release();
        EXPECT_EQ(s_destroyed.load(), 2);

        uthAsyncResult::s_release(nullptr); // a null result is not touched
        EXPECT_EQ(s_destroyed.load(), 2);
    }

    TEST_F(Fixture, NewOperationHasNoThreadNoResultAndAnUnsignalledEvent)
    {
        GatedOperation* operation = new GatedOperation(7, nullptr);
        EXPECT_EQ(operation->getRefCount(), 1u);
        EXPECT_EQ(operation->getThreadHandle(), nullptr);
        ASSERT_NE(operation->getCompletionEvent(), nullptr);
        EXPECT_FALSE(operation->isDone());
        EXPECT_FALSE(operation->isCancelled());
        EXPECT_EQ(operation->getResult(), 0u);
        EXPECT_EQ(operation->getState(), uthAsyncOperation::STATE_RUNNING);
        EXPECT_STREQ(operation->getThreadName(), "AsyncOperation");
        operation->release();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, RunSynchronouslyIsDoneOnReturnOnTheCallersThread)
    {
        GatedOperation* operation = new GatedOperation(42, nullptr);
        operation->runSynchronously();
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 42u);
        EXPECT_EQ(operation->executedOn(), DAZEOS::getCurrentThreadID());
        EXPECT_EQ(operation->getState(), uthAsyncOperation::STATE_FINISHED);
        EXPECT_EQ(operation->getRefCount(), 1u); // the synchronous caller's reference is gone again
        operation->wait();                       // returns at once
        operation->release();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, ReleaseWhenDoneAfterTheEndFreesAtOnce)
    {
        GatedOperation* operation = new GatedOperation(1, nullptr);
        operation->runSynchronously();
        operation->releaseWhenDone();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, ThreadResultIsZeroBeforeTheEndAndExecutesValueAfter)
    {
        Gate gate;
        GatedOperation* operation = new GatedOperation(0x1234, &gate);
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        EXPECT_NE(operation->getThreadHandle(), nullptr);
        EXPECT_FALSE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 0u);
        gate.open();
        operation->wait();
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 0x1234u);
        EXPECT_NE(operation->executedOn(), DAZEOS::getCurrentThreadID());
        operation->release();
    }

    TEST_F(Fixture, ThreadIsNamedAfterTheOperationOrAsyncOperationWithThePriorityAsked)
    {
        struct Case
        {
            const char* name;
            uint32_t priority;
            const char* expectedName;
            Platform::pltThreadPriority expectedPriority;
        };
        const Case cases[] = {
            {nullptr, 1, "AsyncOperation", Platform::kThreadPriorityNormal},
            {"AsyncInitApplication", 0, "AsyncInitApplication", Platform::kThreadPriorityAboveNormal},
            {"LoadLevel", 2, "LoadLevel", Platform::kThreadPriorityBelowNormal},
        };
        for (const Case& c : cases)
        {
            Gate gate;
            GatedOperation* operation = new GatedOperation(1, &gate, c.name);
            ASSERT_EQ(operation->start(0, c.priority), DAZE::PE_NO_ERROR);
            std::string name;
            std::size_t stackSize = 1;
            Platform::pltThreadPriority priority = Platform::kThreadPriorityNormal;
            ASSERT_TRUE(
                Platform::getThreadRecord(static_cast<Platform::pltHandle>(operation->getThreadHandle()), &name, &stackSize, &priority));
            EXPECT_EQ(name, c.expectedName);
            EXPECT_EQ(stackSize, 0u); // the default stack size
            EXPECT_EQ(priority, c.expectedPriority);
            gate.open();
            operation->wait();
            operation->release();
        }
    }

    TEST_F(Fixture, ReleaseWhenDoneBeforeTheThreadEndsFreesWhenTheThreadEnds)
    {
        Gate gate;
        Gate destroyed;
        GatedOperation* operation = new GatedOperation(5, &gate, nullptr, &destroyed);
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        operation->releaseWhenDone();
        // The thread's reference keeps the operation alive; the owner's is left for the thread to drop.
        EXPECT_EQ(s_destroyed.load(), 0);
        EXPECT_EQ(operation->getState(), uthAsyncOperation::STATE_RELEASED);
        EXPECT_EQ(operation->getRefCount(), 2u);
        gate.open();
        destroyed.wait();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, ReleaseWhenDoneAfterTheThreadEndedFreesAtOnce)
    {
        GatedOperation* operation = new GatedOperation(5, nullptr);
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        operation->wait();
        // The thread drops its reference just after signalling.
        while (operation->getRefCount() != 1)
            std::this_thread::yield();
        EXPECT_EQ(operation->getState(), uthAsyncOperation::STATE_FINISHED);
        operation->releaseWhenDone();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, ConcurrentReleaseWhenDoneFreesEveryOperationExactlyOnce)
    {
        constexpr int kCount = 24;
        for (int i = 0; i < kCount; ++i)
        {
            GatedOperation* operation = new GatedOperation(uint32_t(i), nullptr);
            ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
            // Races the thread's end: either side may drop the owner's reference.
            operation->releaseWhenDone();
        }
        while (s_destroyed.load() != kCount)
            std::this_thread::yield();
        EXPECT_EQ(s_destroyed.load(), kCount);
    }

    TEST_F(Fixture, ThreadThatCannotBeCreatedRunsTheWorkHereAndReportsIt)
    {
        uthThreadCreator previous = uthSetThreadCreator(&refuseThread);
        GatedOperation* operation = new GatedOperation(9, nullptr);
        EXPECT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_FUNCTION_FAILED);
        uthSetThreadCreator(previous);
        // The work ran, waiters are released, and the reference taken for the thread is gone again.
        EXPECT_EQ(operation->getThreadHandle(), nullptr);
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 9u);
        EXPECT_EQ(operation->executedOn(), DAZEOS::getCurrentThreadID());
        EXPECT_EQ(operation->getRefCount(), 1u);
        operation->wait();
        operation->release();
        EXPECT_EQ(s_destroyed.load(), 1);
    }

    TEST_F(Fixture, ThreadWaitOnARegisteredThreadRunsQueuedTasksMeanwhile)
    {
        RegisteredCaller caller;
        // The operation needs a lane-1 task that only the registered thread can run.
        Gate gate;
        GatedOperation* operation = new GatedOperation(3, &gate);
        OpenGateTask* task = new OpenGateTask(&gate);
        task->setLane(1);
        task->submit();
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        operation->wait();
        EXPECT_TRUE(gate.isOpen());
        EXPECT_EQ(operation->getResult(), 3u);
        EXPECT_EQ(caller.manager()->getQueuedTaskCount(1), 0u);
        operation->release();
    }

    TEST_F(Fixture, ThreadWaitOnAnUnregisteredThreadBlocksWithoutRunningTasks)
    {
        RegisteredCaller caller;
        uthTaskManager* manager = caller.manager();
        Gate taskGate;
        OpenGateTask* task = new OpenGateTask(&taskGate);
        task->setLane(1);
        task->submit();

        Gate gate;
        GatedOperation* operation = new GatedOperation(4, &gate);
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        std::atomic<bool> waited{false};
        std::thread other(
            [&]
            {
                EXPECT_EQ(manager->getCurrentWorker(), nullptr);
                operation->wait();
                waited = true;
            });
        gate.open();
        other.join();
        EXPECT_TRUE(waited.load());
        EXPECT_EQ(operation->getResult(), 4u);
        // The unregistered waiter ran nothing: the main-thread task is still queued.
        EXPECT_FALSE(taskGate.isOpen());
        EXPECT_EQ(manager->getQueuedTaskCount(1), 1u);
        manager->helpFor(0.0f, false, 0); // the registered thread runs it
        EXPECT_TRUE(taskGate.isOpen());
        operation->release();
    }

    TEST_F(Fixture, ThreadWaitWithoutATaskManagerBlocksUntilDone)
    {
        ASSERT_EQ(uthTaskManager::s_getInstance(), nullptr);
        Gate gate;
        GatedOperation* operation = new GatedOperation(11, &gate);
        ASSERT_EQ(operation->start(0, uthAsyncOperation::PRIORITY_NORMAL), DAZE::PE_NO_ERROR);
        std::thread opener([&] { gate.open(); });
        operation->wait();
        opener.join();
        EXPECT_TRUE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 11u);
        operation->release();
    }
}
