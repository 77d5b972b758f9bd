#include "Platform/Clock/pltClock.h"

#include <gtest/gtest.h>

TEST(Clock, CounterIsMonotonicInNanoseconds)
{
    EXPECT_EQ(Platform::performanceFrequency(), 1000000000LL);
    int64_t a = Platform::performanceCounter();
    int64_t b = Platform::performanceCounter();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}
