// Timing helpers: a high-resolution interval timer over the performance counter, wall-clock
// time since the Unix epoch, and a time value written as local date and time text.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    // One reading of the performance counter (0 until started).
    class CC_API ccPerformanceTimer
    {
    public:
        ccPerformanceTimer() : m_counter(0) {}

        // Stores the counter's current value.
        void start();
        uint64_t getCounter() const { return m_counter; }

    private:
        uint64_t m_counter;
    };

    // (end - start) counter ticks as an unsigned count, in seconds: an end before the start gives
    // a huge positive interval, never a negative one.
    CC_API double elapsedSeconds(uint64_t start, uint64_t end);
    // (end - start) x 1000 as an unsigned 64-bit count, divided by the counter frequency.
    CC_API double elapsedMilliseconds(uint64_t start, uint64_t end);

    // Milliseconds since 1970-01-01 00:00 UTC, from the precise system time (rounded toward zero).
    CC_API int64_t nowMilliseconds();
    // nowMilliseconds / 1000.
    CC_API int64_t nowSeconds();

    // The time (seconds since the Unix epoch) in local time as "%m/%d/%Y %H:%M:%S", for example
    // 03/05/2024 15:07:09: always 19 characters, so the buffer needs 20 bytes. Returns the number of
    // characters written, or 0 with an empty text (when size > 0) when the text does not fit or
    // the time has no local date.
    CC_API size_t formatLocalTime(int64_t time, char* buffer, size_t size);
}
