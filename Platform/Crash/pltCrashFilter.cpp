// The crash filter: sigaction on an alternate signal stack. What runs inside the signal handler is
// async-signal-safe (atomics, sigaction, syscall, pause); the filter it calls is the caller's.
#include "Platform/Crash/pltCrashFilter.h"

#include <atomic>
#include <mutex>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        constexpr int kSignalCount = int(sizeof(kCrashSignals) / sizeof(kCrashSignals[0]));

        std::atomic<CrashFilter> s_filter{nullptr};
        std::atomic<uint32_t> s_setCount{0};
        // The thread whose fault is being handled; 0 while none. A crash is handled at most once.
        std::atomic<uint32_t> s_handlingThread{0};

        // Installs and removals, never taken inside the signal handler.
        std::mutex s_installLock;
        bool s_installed = false;
        struct sigaction s_previousActions[kSignalCount];
        stack_t s_previousStack{};
        void* s_stack = nullptr;
        uint32_t s_stackThread = 0;

        uint32_t currentKernelThread() { return uint32_t(syscall(SYS_gettid)); }

        // Puts the signal's default action back and sends the signal to this thread again. It is
        // blocked while the handler runs and arrives when the handler returns (a hardware fault would
        // also come again when the faulting instruction is retried), so the process ends with it.
        void continueWithDefaultAction(int signal)
        {
            struct sigaction action = {};
            action.sa_handler = SIG_DFL;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
            syscall(SYS_tgkill, getpid(), pid_t(currentKernelThread()), signal);
        }

        void onCrashSignal(int signal, siginfo_t* info, void*)
        {
            const uint32_t self = currentKernelThread();
            uint32_t handling = 0;
            if (!s_handlingThread.compare_exchange_strong(handling, self))
            {
                // A fault inside the filter itself goes straight to the default action.
                if (handling == self)
                {
                    continueWithDefaultAction(signal);
                    return;
                }
                // Another thread is handling its crash and then ends the process: wait for that.
                for (;;)
                    pause();
            }
            if (CrashFilter filter = s_filter.load())
            {
                CrashException exception;
                exception.code = uint32_t(signal);
                exception.flags = info != nullptr ? uint32_t(info->si_code) : 0;
                exception.address = info != nullptr ? info->si_addr : nullptr;
                filter(&exception);
            }
            continueWithDefaultAction(signal);
        }

        void install()
        {
            void* stack = mmap(nullptr, kCrashStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (stack != MAP_FAILED)
            {
                stack_t wanted = {};
                wanted.ss_sp = stack;
                wanted.ss_size = kCrashStackSize;
                if (sigaltstack(&wanted, &s_previousStack) == 0)
                {
                    s_stack = stack;
                    s_stackThread = currentKernelThread();
                }
                else
                    munmap(stack, kCrashStackSize);
            }
            struct sigaction action = {};
            action.sa_sigaction = &onCrashSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            // No other crash signal interrupts the filter: a fault of another kind inside it ends the
            // process at once.
            for (int signal : kCrashSignals)
                sigaddset(&action.sa_mask, signal);
            for (int i = 0; i < kSignalCount; ++i)
                sigaction(kCrashSignals[i], &action, &s_previousActions[i]);
            s_installed = true;
        }

        void remove()
        {
            for (int i = 0; i < kSignalCount; ++i)
                sigaction(kCrashSignals[i], &s_previousActions[i], nullptr);
            s_installed = false;
            if (s_stack == nullptr)
                return;
            // The stack belongs to the installing thread; removed from another thread it stays mapped,
            // since that thread may still run on it.
            stack_t current = {};
            if (s_stackThread != currentKernelThread() || sigaltstack(nullptr, &current) != 0 || current.ss_sp != s_stack)
            {
                s_stack = nullptr;
                return;
            }
            stack_t previous = s_previousStack;
            previous.ss_flags &= SS_DISABLE;
            if (sigaltstack(&previous, nullptr) == 0)
                munmap(s_stack, kCrashStackSize);
            s_stack = nullptr;
        }
    }

    CrashFilter setCrashFilter(CrashFilter filter)
    {
        std::lock_guard<std::mutex> guard(s_installLock);
        s_setCount.fetch_add(1);
        CrashFilter previous = s_filter.exchange(filter);
        if (filter != nullptr && !s_installed)
            install();
        else if (filter == nullptr && s_installed)
            remove();
        return previous;
    }

    CrashFilter getCrashFilter() { return s_filter.load(); }

    uint32_t crashFilterSetCount() { return s_setCount.load(); }

    bool isCrashFilterInstalled()
    {
        std::lock_guard<std::mutex> guard(s_installLock);
        return s_installed;
    }
}
