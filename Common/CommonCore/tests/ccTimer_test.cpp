// Tests of the timing helpers: intervals, epoch times and local time text.
#include "Common/CommonCore/ccTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccTimer_test
{
using namespace CommonCore;

namespace
{
    // Sets TZ for one test and restores the previous value afterwards.
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone(const char* zone)
        {
            const char* previous = std::getenv("TZ");
            m_had = previous != nullptr;
            if (m_had)
                m_previous = previous;
            setenv("TZ", zone, 1);
        }
        ~ScopedTimeZone()
        {
            if (m_had)
                setenv("TZ", m_previous.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }

    private:
        bool m_had = false;
        std::string m_previous;
    };
}

TEST(ccTimer, TimerStartsAtZeroAndReadsTheCounter)
{
    ccPerformanceTimer first;
    EXPECT_EQ(first.getCounter(), 0u);
    first.start();
    ccPerformanceTimer second;
    second.start();
    EXPECT_GT(first.getCounter(), 0u);
    EXPECT_GE(second.getCounter(), first.getCounter());
    double seconds = elapsedSeconds(first.getCounter(), second.getCounter());
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 1.0);
}

TEST(ccTimer, ElapsedTimesAtTheCounterFrequency)
{
    // The counter runs at 10^9 ticks per second.
    EXPECT_EQ(elapsedSeconds(1000, 1000 + 1500000000ull), 1.5);
    EXPECT_EQ(elapsedSeconds(7, 7), 0.0);
    EXPECT_EQ(elapsedMilliseconds(0, 2500000), 2.5);
    EXPECT_EQ(elapsedMilliseconds(5, 5 + 1000000000ull), 1000.0);
}

TEST(ccTimer, EndBeforeStartIsAHugePositiveInterval)
{
    double seconds = elapsedSeconds(10, 5);
    EXPECT_GT(seconds, 1.8e10);
    EXPECT_EQ(seconds, static_cast<double>(UINT64_MAX - 4) / 1e9);
}

TEST(ccTimer, EpochTimes)
{
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t ms = nowMilliseconds();
    int64_t s = nowSeconds();
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    // time() may read a coarser clock that has not yet passed the second boundary.
    EXPECT_GE(ms, before * 1000);
    EXPECT_LT(ms, (after + 2) * 1000);
    EXPECT_GE(s, before);
    EXPECT_LE(s, after + 1);
    EXPECT_GE(s, ms / 1000);
}

TEST(ccTimer, FormatLocalTime)
{
    ScopedTimeZone zone("UTC");
    char buffer[32];
    EXPECT_EQ(formatLocalTime(0, buffer, sizeof(buffer)), 19u);
    EXPECT_STREQ(buffer, "01/01/1970 00:00:00");
    EXPECT_EQ(formatLocalTime(1709651229, buffer, sizeof(buffer)), 19u);
    EXPECT_STREQ(buffer, "03/05/2024 15:07:09");

    char exact[20];
    EXPECT_EQ(formatLocalTime(0, exact, sizeof(exact)), 19u);
    EXPECT_STREQ(exact, "01/01/1970 00:00:00");
}

TEST(ccTimer, FormatLocalTimeFollowsTheTimeZone)
{
    ScopedTimeZone zone("EST5");
    char buffer[32];
    EXPECT_EQ(formatLocalTime(0, buffer, sizeof(buffer)), 19u);
    EXPECT_STREQ(buffer, "12/31/1969 19:00:00");
}

TEST(ccTimer, FormatLocalTimeFailures)
{
    ScopedTimeZone zone("UTC");
    char small[19];
    std::memset(small, 'X', sizeof(small));
    EXPECT_EQ(formatLocalTime(0, small, sizeof(small)), 0u) << "19 characters need 20 bytes";
    EXPECT_EQ(small[0], 0);

    char buffer[32];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(formatLocalTime(INT64_MAX, buffer, sizeof(buffer)), 0u) << "no local date";
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(formatLocalTime(0, nullptr, 0), 0u);
}
} // namespace ccTimer_test
