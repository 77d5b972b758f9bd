// The performance counter is CLOCK_MONOTONIC with a frequency of 10^9; file times since 1601 come
// from CLOCK_REALTIME; local time and its formatting are the C runtime's.
#include "Platform/Clock/pltClock.h"

#include <cstdint>
#include <time.h>

namespace Platform
{
    namespace
    {
        // 100-ns ticks from 1601-01-01 to 1970-01-01.
        constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;

        tm toTm(const pltLocalTime& time)
        {
            tm t{};
            t.tm_year = time.year - 1900;
            t.tm_mon = time.month - 1;
            t.tm_mday = time.day;
            t.tm_hour = time.hour;
            t.tm_min = time.minute;
            t.tm_sec = time.second;
            t.tm_wday = time.weekDay;
            t.tm_yday = time.yearDay;
            t.tm_isdst = time.daylightSaving;
            return t;
        }
    }

    int64_t performanceCounter()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }

    int64_t performanceFrequency() { return 1000000000LL; }

    int64_t preciseSystemFileTime()
    {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return kFileTimeUnixEpoch + static_cast<int64_t>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
    }

    bool localTime(int64_t secondsSinceEpoch, pltLocalTime& out)
    {
        time_t seconds = static_cast<time_t>(secondsSinceEpoch);
        tm t{};
        // localtime_r is not required to look at TZ again; tzset makes a changed zone count.
        tzset();
        if (localtime_r(&seconds, &t) == nullptr || t.tm_year > INT32_MAX - 1900)
            return false;
        out.year = t.tm_year + 1900;
        out.month = t.tm_mon + 1;
        out.day = t.tm_mday;
        out.hour = t.tm_hour;
        out.minute = t.tm_min;
        out.second = t.tm_sec;
        out.weekDay = t.tm_wday;
        out.yearDay = t.tm_yday;
        out.daylightSaving = t.tm_isdst;
        return true;
    }

    bool fileTimeToLocalFileTime(int64_t fileTime, int64_t& localFileTime)
    {
        // Whole seconds since 1970, rounded down also before 1970.
        int64_t sinceEpoch = fileTime - kFileTimeUnixEpoch;
        int64_t seconds = sinceEpoch / 10000000LL;
        if (sinceEpoch % 10000000LL < 0)
            --seconds;
        time_t t = static_cast<time_t>(seconds);
        tm local{};
        tzset();
        if (localtime_r(&t, &local) == nullptr)
            return false;
        int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * 10000000LL;
        if (__builtin_add_overflow(fileTime, offset, &localFileTime))
            return false;
        return true;
    }

    std::size_t formatTime(char* buffer, std::size_t size, const char* format, const pltLocalTime& time)
    {
        if (buffer == nullptr || size == 0 || format == nullptr)
            return 0;
        tm t = toTm(time);
        // The callers' formats are checked where they are written (the declaration carries the
        // strftime format attribute).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        return strftime(buffer, size, format, &t);
#pragma GCC diagnostic pop
    }
}
