// Debugger output: a tracer is detected through /proc/self/status ("TracerPid:").
#include "Platform/Debug/pltDebugOutput.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace Platform
{
    namespace
    {
        std::mutex& recordLock()
        {
            static std::mutex s_lock;
            return s_lock;
        }

        struct Record
        {
            std::string text;
            uint64_t count = 0;
            uint64_t breaks = 0;
        };

        Record& record()
        {
            static Record s_record;
            return s_record;
        }
    }

    bool isDebuggerPresent()
    {
        FILE* file = std::fopen("/proc/self/status", "r");
        if (file == nullptr)
            return false;
        char line[256];
        bool traced = false;
        while (std::fgets(line, sizeof(line), file) != nullptr)
            if (std::strncmp(line, "TracerPid:", 10) == 0)
            {
                traced = std::strtol(line + 10, nullptr, 10) != 0;
                break;
            }
        std::fclose(file);
        return traced;
    }

    void outputDebugString(const char* text)
    {
        if (text == nullptr)
            return;
        {
            std::lock_guard<std::mutex> guard(recordLock());
            Record& r = record();
            ++r.count;
            r.text += text;
            if (r.text.size() > kDebugOutputRecordSize)
                r.text.erase(0, r.text.size() - kDebugOutputRecordSize);
        }
        if (isDebuggerPresent())
            std::fputs(text, stderr);
    }

    void debugBreak()
    {
        {
            std::lock_guard<std::mutex> guard(recordLock());
            ++record().breaks;
        }
        if (isDebuggerPresent())
            std::raise(SIGTRAP);
    }

    uint64_t debugOutputCount()
    {
        std::lock_guard<std::mutex> guard(recordLock());
        return record().count;
    }

    std::string debugOutputRecord()
    {
        std::lock_guard<std::mutex> guard(recordLock());
        return record().text;
    }

    uint64_t debugBreakCount()
    {
        std::lock_guard<std::mutex> guard(recordLock());
        return record().breaks;
    }

    void clearDebugOutputRecord()
    {
        std::lock_guard<std::mutex> guard(recordLock());
        record() = Record{};
    }
}
