// Monotonic high-resolution counter and wall-clock helpers: the system time in 100-ns file-time
// ticks and the local-time breakdown and formatting of the C runtime.
#pragma once

#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{
    // Ticks of the monotonic counter (nanoseconds).
    PLT_API int64_t performanceCounter();

    // Ticks per second of performanceCounter (10^9).
    PLT_API int64_t performanceFrequency();

    // The current time as 100-nanosecond ticks since 1601-01-01 00:00 UTC (a file time), from the
    // real-time clock at its full resolution.
    PLT_API int64_t preciseSystemFileTime();

    // A calendar time broken into fields.
    struct pltLocalTime
    {
        int32_t year;           // full year, for example 2024
        int32_t month;          // 1-12
        int32_t day;            // 1-31
        int32_t hour;           // 0-23
        int32_t minute;         // 0-59
        int32_t second;         // 0-60 (a leap second)
        int32_t weekDay;        // 0 Sunday - 6 Saturday
        int32_t yearDay;        // 0-365
        int32_t daylightSaving; // > 0 in effect, 0 not, < 0 unknown
    };

    // The local time (in the process's time zone, read from the TZ setting at every call) of a
    // time in seconds since 1970-01-01 00:00 UTC. False when the time is out of the calendar's range.
    PLT_API bool localTime(int64_t secondsSinceEpoch, pltLocalTime& out);

    // The local file time of a file time: the same instant on the local wall clock (the process's
    // time zone and daylight saving at that instant). False when the time is out of the calendar's range.
    PLT_API bool fileTimeToLocalFileTime(int64_t fileTime, int64_t& localFileTime);

    // strftime of a broken-down time into the buffer of the given size: the number of characters
    // written, or 0 (the buffer's content unspecified) when the text and its terminator do not fit.
    PLT_API std::size_t formatTime(char* buffer, std::size_t size, const char* format, const pltLocalTime& time)
        __attribute__((format(strftime, 3, 0)));
}
