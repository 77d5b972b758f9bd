#include "Platform/Event/pltEvent.h"
#include "Platform/Semaphore/pltSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace pltEvent_test
{
using namespace Platform;

TEST(Event, ZeroTimeOutTellsTheState)
{
    struct Case
    {
        bool manualReset;
        bool initiallySet;
        pltWaitResult first;
        pltWaitResult second;
    };
    // A manual-reset event stays set; an auto-reset event is taken by the first wait.
    const Case cases[] = {
        {true, false, kWaitTimedOut, kWaitTimedOut},
        {true, true, kWaitSignalled, kWaitSignalled},
        {false, false, kWaitTimedOut, kWaitTimedOut},
        {false, true, kWaitSignalled, kWaitTimedOut},
    };
    for (const Case& c : cases)
    {
        pltHandle event = createEvent(c.manualReset, c.initiallySet);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(waitForObject(event, 0), c.first) << c.manualReset << c.initiallySet;
        EXPECT_EQ(waitForObject(event, 0), c.second) << c.manualReset << c.initiallySet;
        EXPECT_TRUE(closeHandle(event));
    }
}

TEST(Event, SetAndResetManualEvent)
{
    pltHandle event = createEvent(true, false);
    EXPECT_TRUE(setEvent(event));
    EXPECT_EQ(waitForObject(event, 0), kWaitSignalled);
    EXPECT_TRUE(resetEvent(event));
    EXPECT_EQ(waitForObject(event, 0), kWaitTimedOut);
    closeHandle(event);
}

TEST(Event, TimedWaitLastsAtLeastTheTimeOut)
{
    pltHandle event = createEvent(false, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitForObject(event, 20), kWaitTimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    closeHandle(event);
}

TEST(Event, RefusesHandlesOfOtherKindsAndNull)
{
    pltHandle semaphore = createSemaphore(0, 1);
    EXPECT_FALSE(setEvent(semaphore));
    EXPECT_FALSE(resetEvent(semaphore));
    EXPECT_FALSE(setEvent(nullptr));
    EXPECT_EQ(waitForObject(nullptr, 0), kWaitFailed);
    EXPECT_FALSE(closeHandle(nullptr));
    closeHandle(semaphore);
}

TEST(Event, ThreadsAllWakeOnManualEvent)
{
    pltHandle event = createEvent(true, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(
            [&]
            {
                if (waitForObject(event, kInfinite) == kWaitSignalled)
                    ++woken;
            });
    setEvent(event);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(woken.load(), 3);
    closeHandle(event);
}

TEST(Event, ThreadsWakeOneAtATimeOnAutoEvent)
{
    pltHandle event = createEvent(false, false);
    std::atomic<int> woken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(
            [&]
            {
                if (waitForObject(event, kInfinite) == kWaitSignalled)
                    ++woken;
            });
    // Each set releases exactly one waiter; the event is reset by the wait it releases.
    for (int expected = 1; expected <= 3; ++expected)
    {
        setEvent(event);
        while (woken.load() < expected)
            std::this_thread::yield();
        EXPECT_EQ(woken.load(), expected);
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(waitForObject(event, 0), kWaitTimedOut);
    closeHandle(event);
}
} // namespace pltEvent_test
