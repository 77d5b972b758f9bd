// Standard error as the process's error output, or the listener a test installed.
#include "Platform/Dialog/pltErrorOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Platform
{
    namespace
    {
        // Constant-initialised: the engine reports during static initialisation of other libraries.
        constinit std::mutex s_lock;
        constinit std::atomic<uint32_t> s_count{0};
        constinit std::atomic<ErrorOutputListener> s_listener{nullptr};
    }

    void writeErrorOutput(const char* text)
    {
        if (text == nullptr)
            return;
        s_count.fetch_add(1);
        std::lock_guard<std::mutex> guard(s_lock);
        if (ErrorOutputListener listener = s_listener.load())
        {
            listener(text);
            return;
        }
        std::fwrite(text, 1, std::strlen(text), stderr);
        std::fflush(stderr);
    }

    ErrorOutputListener setErrorOutputListener(ErrorOutputListener listener) { return s_listener.exchange(listener); }

    uint32_t errorOutputWriteCount() { return s_count.load(); }
}
