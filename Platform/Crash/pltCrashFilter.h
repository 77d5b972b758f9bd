// The process's unhandled-fault filter: a signal action for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT,
// run on an alternate signal stack, that hands the fault to one installed filter and then lets the
// signal's default action end the process. Installs and removals are recorded so that tests can check them.
#pragma once

#include "Platform/pltExport.h"

#include <csignal>
#include <cstdint>

namespace Platform
{
    // A fault as the filter sees it.
    struct CrashException
    {
        uint32_t code = 0;             // the signal number
        uint32_t flags = 0;            // the signal's code (si_code)
        const void* address = nullptr; // the faulting address (si_addr)
    };

    // The filter's answer. Whatever it answers, the fault then takes the signal's default action:
    // there is no resuming after a fault here.
    using CrashFilter = int32_t (*)(const CrashException* exception);

    // The signals the filter is installed for, in installing order.
    inline constexpr int kCrashSignals[5] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    // Bytes of the alternate signal stack: the filter writes a dump and may show a message box.
    inline constexpr uint32_t kCrashStackSize = 256 * 1024;

    // Installs the filter and gives the previous one (null when none). The first install takes over
    // the crash signals and sets an alternate signal stack for the calling thread; a null filter
    // removes it all again and brings back the signal actions and the stack that were there before.
    // A fault on another thread runs the filter on that thread's own stack, so only the installing
    // thread survives a stack overflow into the filter.
    PLT_API CrashFilter setCrashFilter(CrashFilter filter);
    PLT_API CrashFilter getCrashFilter();

    // Recording: calls of setCrashFilter, and whether the signal actions are ours now.
    PLT_API uint32_t crashFilterSetCount();
    PLT_API bool isCrashFilterInstalled();
}
