#include "Platform/Clock/pltClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace pltClock_test
{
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

TEST(Clock, CounterIsMonotonicInNanoseconds)
{
    EXPECT_EQ(Platform::performanceFrequency(), 1000000000LL);
    int64_t a = Platform::performanceCounter();
    int64_t b = Platform::performanceCounter();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

TEST(Clock, PreciseSystemFileTimeCountsFrom1601)
{
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    int64_t fileTime = Platform::preciseSystemFileTime();
    int64_t after = static_cast<int64_t>(std::time(nullptr));
    // 1970-01-01 is 116444736000000000 ticks of 100 ns after 1601-01-01.
    int64_t seconds = (fileTime - 116444736000000000LL) / 10000000LL;
    EXPECT_GE(seconds, before);
    // time() may read a coarser clock that has not yet passed the second boundary.
    EXPECT_LE(seconds, after + 1);
}

TEST(Clock, LocalTimeBreakdown)
{
    struct Case
    {
        const char* zone;
        int64_t seconds;
        int32_t year, month, day, hour, minute, second, weekDay, yearDay;
    };
    const Case cases[] = {
        {"UTC", 0, 1970, 1, 1, 0, 0, 0, 4, 0},
        {"UTC", 951782400, 2000, 2, 29, 0, 0, 0, 2, 59},
        {"UTC", 1709651225, 2024, 3, 5, 15, 7, 5, 2, 64},
        {"UTC", -86400, 1969, 12, 31, 0, 0, 0, 3, 364},
        {"EST5", 0, 1969, 12, 31, 19, 0, 0, 3, 364},
        {"JST-9", 0, 1970, 1, 1, 9, 0, 0, 4, 0},
    };
    for (const Case& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        Platform::pltLocalTime t{};
        ASSERT_TRUE(Platform::localTime(c.seconds, t)) << c.zone << " " << c.seconds;
        EXPECT_EQ(t.year, c.year) << c.seconds;
        EXPECT_EQ(t.month, c.month) << c.seconds;
        EXPECT_EQ(t.day, c.day) << c.seconds;
        EXPECT_EQ(t.hour, c.hour) << c.seconds;
        EXPECT_EQ(t.minute, c.minute) << c.seconds;
        EXPECT_EQ(t.second, c.second) << c.seconds;
        EXPECT_EQ(t.weekDay, c.weekDay) << c.seconds;
        EXPECT_EQ(t.yearDay, c.yearDay) << c.seconds;
    }
}

TEST(Clock, LocalTimeOutOfRangeFails)
{
    ScopedTimeZone zone("UTC");
    Platform::pltLocalTime t{};
    EXPECT_FALSE(Platform::localTime(INT64_MAX, t));
    EXPECT_FALSE(Platform::localTime(INT64_MIN, t));
}

TEST(Clock, FormatTime)
{
    Platform::pltLocalTime t{2024, 3, 5, 15, 7, 9, 2, 64, 0};
    char buffer[32];
    EXPECT_EQ(Platform::formatTime(buffer, sizeof(buffer), "%m/%d/%Y %H:%M:%S", t), 19u);
    EXPECT_STREQ(buffer, "03/05/2024 15:07:09");

    // 19 characters need 20 bytes.
    char exact[20];
    EXPECT_EQ(Platform::formatTime(exact, sizeof(exact), "%m/%d/%Y %H:%M:%S", t), 19u);
    char small[19];
    EXPECT_EQ(Platform::formatTime(small, sizeof(small), "%m/%d/%Y %H:%M:%S", t), 0u);
    EXPECT_EQ(Platform::formatTime(nullptr, 0, "%Y", t), 0u);
}

TEST(Clock, FileTimeToLocalFileTimeAddsTheZoneOffset)
{
    // 2024-03-05 15:07:05 UTC as a file time.
    const int64_t fileTime = 116444736000000000LL + 1709651225LL * 10000000LL + 1234567;
    struct Case
    {
        const char* zone;
        int64_t offsetSeconds;
    };
    const Case cases[] = {{"UTC", 0}, {"EST5", -5 * 3600}, {"JST-9", 9 * 3600}, {"IST-5:30", 5 * 3600 + 1800}};
    for (const Case& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        int64_t local = 0;
        ASSERT_TRUE(Platform::fileTimeToLocalFileTime(fileTime, local)) << c.zone;
        EXPECT_EQ(local - fileTime, c.offsetSeconds * 10000000LL) << c.zone;
    }
}

TEST(Clock, FileTimeToLocalFileTimeFollowsDaylightSaving)
{
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const int64_t january = 116444736000000000LL + 1704067200LL * 10000000LL; // 2024-01-01 00:00 UTC
    const int64_t july = 116444736000000000LL + 1719792000LL * 10000000LL;    // 2024-07-01 00:00 UTC
    int64_t local = 0;
    ASSERT_TRUE(Platform::fileTimeToLocalFileTime(january, local));
    EXPECT_EQ(local - january, 3600LL * 10000000LL);
    ASSERT_TRUE(Platform::fileTimeToLocalFileTime(july, local));
    EXPECT_EQ(local - july, 7200LL * 10000000LL);
}
} // namespace pltClock_test
