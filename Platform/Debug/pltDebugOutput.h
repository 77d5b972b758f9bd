// The debugger's output window and breakpoints. Text sent to the debugger output reaches the error
// output only while a debugger (a tracer) is attached; every text and every break request is
// recorded so that tests can check what was asked.
#pragma once

#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform
{
    // Sends a text to the debugger's output; null is ignored.
    PLT_API void outputDebugString(const char* text);
    // True while a tracer (debugger) is attached to the process.
    PLT_API bool isDebuggerPresent();
    // Requests a breakpoint trap: the trap is raised only while a debugger is attached (without
    // one it would end the process).
    PLT_API void debugBreak();

    // Recording: the number of texts sent, the last texts (up to kDebugOutputRecordSize bytes, older
    // text dropped first) and the number of break requests since the last clear.
    constexpr std::size_t kDebugOutputRecordSize = 65536;
    PLT_API uint64_t debugOutputCount();
    PLT_API std::string debugOutputRecord();
    PLT_API uint64_t debugBreakCount();
    PLT_API void clearDebugOutputRecord();
}
