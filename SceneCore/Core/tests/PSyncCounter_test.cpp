#include "SceneCore/Core/PSyncCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace PSyncCounter_test
{
    using DAZE::PSyncCounter;

    class Counter : public PSyncCounter
    {
    public:
        explicit Counter(uint8_t flag = 0) : PSyncCounter(flag) {}
        const char* getName() const override { return "counter"; }
        void onReleased() override { ++released; }
        int released = 0;
    };

    // Restores the process-wide callback and help function after each test.
    class SyncCounterTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_help = PSyncCounter::s_getHelpFunction(); }
        void TearDown() override
        {
            PSyncCounter::s_clearWaitCallback();
            PSyncCounter::s_setHelpFunction(m_help);
        }
        PSyncCounter::HelpFunction m_help = nullptr;
    };

    std::vector<std::string>* s_log = nullptr;

    void recordingHelp(float milliseconds)
    {
        if (s_log != nullptr)
            s_log->push_back("help " + std::to_string(milliseconds));
    }

    TEST_F(SyncCounterTest, ConstructionGivesCountZeroAndKeepsTheFlag)
    {
        Counter plain;
        Counter withList(1);
        EXPECT_EQ(plain.getPendingCount(), 0);
        EXPECT_EQ(plain.needsGraphicsCommandList(), 0u);
        EXPECT_EQ(withList.needsGraphicsCommandList(), 1u);
    }

    TEST_F(SyncCounterTest, WaitAtZeroReturnsAtOnceWithoutCallingTheCallback)
    {
        int calls = 0;
        PSyncCounter::s_setWaitCallback([&calls] { ++calls; });
        Counter counter;
        counter.wait();
        EXPECT_EQ(calls, 0);
    }

    TEST_F(SyncCounterTest, WaitHelpsThenCallsTheCallbackOncePerPass)
    {
        std::vector<std::string> log;
        s_log = &log;
        PSyncCounter::s_setHelpFunction(&recordingHelp);
        Counter counter;
        counter.addPending();
        int calls = 0;
        PSyncCounter::s_setWaitCallback(
            [&]
            {
                log.push_back("callback");
                if (++calls == 3)
                    counter.releasePending();
            });
        counter.wait();
        s_log = nullptr;
        EXPECT_EQ(calls, 3);
        const std::string help = "help " + std::to_string(0.05f);
        EXPECT_EQ(log, (std::vector<std::string>{help, "callback", help, "callback", help, "callback"}));
        EXPECT_EQ(counter.released, 1);
    }

    TEST_F(SyncCounterTest, OnlyTheReleaseThatReachesZeroCallsOnReleased)
    {
        Counter counter;
        counter.addPending();
        counter.addPending();
        counter.releasePending();
        EXPECT_EQ(counter.released, 0);
        EXPECT_EQ(counter.getPendingCount(), 1);
        counter.releasePending();
        EXPECT_EQ(counter.released, 1);
        EXPECT_EQ(counter.getPendingCount(), 0);
    }

    TEST_F(SyncCounterTest, SettingAnEmptyCallableOrClearingLeavesNoCallback)
    {
        PSyncCounter::s_setWaitCallback([] {});
        EXPECT_TRUE(PSyncCounter::s_hasWaitCallback());
        PSyncCounter::s_clearWaitCallback();
        EXPECT_FALSE(PSyncCounter::s_hasWaitCallback());
        PSyncCounter::s_setWaitCallback(PSyncCounter::WaitCallback());
        EXPECT_FALSE(PSyncCounter::s_hasWaitCallback());
    }

    TEST_F(SyncCounterTest, WaitReturnsOnceEveryThreadHasFinishedItsWorkConcurrent)
    {
        PSyncCounter::s_setHelpFunction(nullptr);
        Counter counter;
        constexpr int kThreads = 4;
        constexpr int kPiecesPerThread = 100;
        for (int i = 0; i < kThreads * kPiecesPerThread; ++i)
            counter.addPending();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back(
                [&counter]
                {
                    for (int i = 0; i < kPiecesPerThread; ++i)
                        counter.releasePending();
                });
        // Another thread replaces the callback while the wait runs it.
        std::thread replacer(
            []
            {
                for (int i = 0; i < 50; ++i)
                    PSyncCounter::s_setWaitCallback([] {});
            });
        counter.wait();
        EXPECT_LE(counter.getPendingCount(), 0);
        for (std::thread& thread : threads)
            thread.join();
        replacer.join();
        EXPECT_EQ(counter.getPendingCount(), 0);
        EXPECT_EQ(counter.released, 1);
    }
} // namespace PSyncCounter_test
