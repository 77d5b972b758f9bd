#include "Platform/Event/pltEvent.h"
#include "Platform/Semaphore/pltSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace pltSemaphore_test
{
using namespace Platform;

TEST(Semaphore, CreationChecksCounts)
{
    struct Case
    {
        int32_t initial;
        int32_t maximum;
        bool created;
    };
    const Case cases[] = {{0, 1, true}, {3, 3, true}, {4, 3, false}, {-1, 3, false}, {0, 0, false}, {0, -5, false}};
    for (const Case& c : cases)
    {
        pltHandle semaphore = createSemaphore(c.initial, c.maximum);
        EXPECT_EQ(semaphore != nullptr, c.created) << c.initial << "/" << c.maximum;
        closeHandle(semaphore);
    }
}

TEST(Semaphore, WaitsTakeUnitsAndReleasesGiveThemBack)
{
    pltHandle semaphore = createSemaphore(2, 3);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitSignalled);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitSignalled);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimedOut);
    int32_t previous = -1;
    EXPECT_TRUE(releaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_TRUE(releaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 2);
    // Past the maximum: refused, and the count stays.
    previous = -1;
    EXPECT_FALSE(releaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, -1);
    EXPECT_FALSE(releaseSemaphore(semaphore, 0, nullptr));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(waitForObject(semaphore, 0), kWaitSignalled);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimedOut);
    closeHandle(semaphore);
}

TEST(Semaphore, RefusesOtherHandles)
{
    pltHandle event = createEvent(true, false);
    EXPECT_FALSE(releaseSemaphore(event, 1, nullptr));
    EXPECT_FALSE(releaseSemaphore(nullptr, 1, nullptr));
    closeHandle(event);
}

TEST(Semaphore, ThreadsConsumeExactlyWhatIsReleased)
{
    pltHandle semaphore = createSemaphore(0, 1000);
    std::atomic<int> taken{0};
    std::vector<std::thread> consumers;
    for (int i = 0; i < 4; ++i)
        consumers.emplace_back(
            [&]
            {
                for (int n = 0; n < 50; ++n)
                    if (waitForObject(semaphore, kInfinite) == kWaitSignalled)
                        ++taken;
            });
    for (int n = 0; n < 200; ++n)
        ASSERT_TRUE(releaseSemaphore(semaphore, 1, nullptr));
    for (std::thread& t : consumers)
        t.join();
    EXPECT_EQ(taken.load(), 200);
    EXPECT_EQ(waitForObject(semaphore, 0), kWaitTimedOut);
    closeHandle(semaphore);
}
} // namespace pltSemaphore_test
