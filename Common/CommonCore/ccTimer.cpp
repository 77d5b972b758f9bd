// Timing helpers over the platform layer's performance counter, precise system time and local time.
#include "Common/CommonCore/ccTimer.h"

#include "Platform/Clock/pltClock.h"

#include <atomic>

namespace CommonCore
{
    namespace
    {
        // 100-ns ticks from 1601-01-01 (the system time's origin) to 1970-01-01.
        constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL;

        // The counter frequency, queried on first use. Concurrent first calls may both query it;
        // they store the same value.
        std::atomic<uint64_t> s_frequency{0};
        std::atomic<bool> s_frequencyQueried{false};

        uint64_t counterFrequency()
        {
            if (!s_frequencyQueried.load(std::memory_order_acquire))
            {
                s_frequency.store(static_cast<uint64_t>(Platform::performanceFrequency()), std::memory_order_relaxed);
                s_frequencyQueried.store(true, std::memory_order_release);
            }
            return s_frequency.load(std::memory_order_relaxed);
        }
    }

    void ccPerformanceTimer::start() { m_counter = static_cast<uint64_t>(Platform::performanceCounter()); }

    double elapsedSeconds(uint64_t start, uint64_t end)
    {
        return static_cast<double>(end - start) / static_cast<double>(counterFrequency());
    }

    double elapsedMilliseconds(uint64_t start, uint64_t end)
    {
        return static_cast<double>((end - start) * 1000u) / static_cast<double>(counterFrequency());
    }

    int64_t nowMilliseconds() { return (Platform::preciseSystemFileTime() - kUnixEpochIn100ns) / 10000; }

    int64_t nowSeconds() { return nowMilliseconds() / 1000; }

    size_t formatLocalTime(int64_t time, char* buffer, size_t size)
    {
        if (buffer == nullptr || size == 0)
            return 0;
        Platform::pltLocalTime local;
        size_t written = Platform::localTime(time, local) ? Platform::formatTime(buffer, size, "%m/%d/%Y %H:%M:%S", local) : 0;
        if (written == 0)
            buffer[0] = 0;
        return written;
    }
}
