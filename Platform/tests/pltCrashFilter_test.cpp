// The crash filter: what installing and removing it does to the signal actions and the signal stack,
// and real faults in forked children, each running the filter once and ending with its signal.
#include "Platform/Crash/pltCrashFilter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pltCrashFilter_test
{
    using namespace Platform;

    namespace
    {
        int32_t filterA(const CrashException*) { return 0; }
        int32_t filterB(const CrashException*) { return 0; }
        void previousHandler(int) {}

        // The child's end of the pipe on which its filter reports each run.
        int s_report = -1;
        void* s_guardPage = nullptr;

        struct Report
        {
            uint32_t code;
            uint32_t flags;
            const void* address;
        };

        int32_t reportingFilter(const CrashException* exception)
        {
            Report report{exception->code, exception->flags, exception->address};
            ssize_t ignored = write(s_report, &report, sizeof(report));
            (void)ignored;
            return 0;
        }

        int32_t faultingFilter(const CrashException* exception)
        {
            reportingFilter(exception);
            // A fault inside the filter: no second run, the process ends.
            abort();
        }

        void writeToGuardPage() { *static_cast<volatile int*>(s_guardPage) = 1; }
        void callAbort() { abort(); }
        void raiseIllegal() { raise(SIGILL); }
        // Runs into the end of the thread's stack: the filter can only run on the alternate stack.
        volatile int s_neverReached = -1;
        int overflowStack(int depth)
        {
            if (depth == s_neverReached)
                return 0;
            volatile char frame[4096];
            frame[0] = char(depth);
            return overflowStack(depth + 1) + frame[0];
        }
        void exhaustStack() { overflowStack(0); }
        void raiseFloatingPoint() { raise(SIGFPE); }
    }

    TEST(CrashFilter, InstallTakesTheCrashSignalsOnAnAlternateStackAndRemovalRestoresThem)
    {
        struct sigaction mine = {};
        mine.sa_handler = &previousHandler;
        struct sigaction before = {};
        ASSERT_EQ(sigaction(SIGBUS, &mine, &before), 0);
        stack_t stackBefore = {};
        ASSERT_EQ(sigaltstack(nullptr, &stackBefore), 0);
        const uint32_t sets = crashFilterSetCount();

        EXPECT_EQ(setCrashFilter(&filterA), nullptr);
        EXPECT_TRUE(isCrashFilterInstalled());
        for (int signal : kCrashSignals)
        {
            struct sigaction now = {};
            ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
            EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK) << signal;
            for (int other : kCrashSignals)
                EXPECT_TRUE(sigismember(&now.sa_mask, other)) << signal << " blocks " << other;
        }
        stack_t stack = {};
        ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
        EXPECT_EQ(stack.ss_flags & SS_DISABLE, 0);
        EXPECT_EQ(stack.ss_size, std::size_t(kCrashStackSize));

        EXPECT_EQ(setCrashFilter(&filterB), &filterA) << "a second filter replaces the first";
        EXPECT_EQ(getCrashFilter(), &filterB);
        EXPECT_EQ(setCrashFilter(nullptr), &filterB);
        EXPECT_FALSE(isCrashFilterInstalled());
        EXPECT_EQ(crashFilterSetCount(), sets + 3);

        struct sigaction after = {};
        ASSERT_EQ(sigaction(SIGBUS, &before, &after), 0);
        EXPECT_EQ(after.sa_handler, &previousHandler) << "the action from before is back";
        stack_t stackAfter = {};
        ASSERT_EQ(sigaltstack(nullptr, &stackAfter), 0);
        EXPECT_EQ(stackAfter.ss_sp, stackBefore.ss_sp);
        EXPECT_EQ(stackAfter.ss_size, stackBefore.ss_size);
        EXPECT_EQ(stackAfter.ss_flags, stackBefore.ss_flags);
    }

    struct FaultCase
    {
        const char* name;
        void (*fault)();
        CrashFilter filter;
        int endingSignal;
        uint32_t reportedCode;
    };

    void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

    class CrashFilterFault : public ::testing::TestWithParam<FaultCase>
    {
    };

    // Each child installs the filter, faults and must die by the signal after exactly one filter run.
    TEST_P(CrashFilterFault, RunsTheFilterOnceThenEndsWithTheSignal)
    {
        const FaultCase& c = GetParam();
        s_guardPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(s_guardPage, MAP_FAILED);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            close(pipeEnds[0]);
            s_report = pipeEnds[1];
            // No core file: the default action would write one.
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            setCrashFilter(c.filter);
            c.fault();
            _exit(0);
        }
        close(pipeEnds[1]);
        Report reports[4] = {};
        std::size_t received = 0;
        for (ssize_t n; received < sizeof(reports) &&
                        (n = read(pipeEnds[0], reinterpret_cast<char*>(reports) + received, sizeof(reports) - received)) > 0;)
            received += std::size_t(n);
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        munmap(s_guardPage, 4096);

        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
        EXPECT_EQ(WTERMSIG(status), c.endingSignal);
        ASSERT_EQ(received, sizeof(Report)) << "the filter runs exactly once";
        EXPECT_EQ(reports[0].code, c.reportedCode);
        if (c.fault == &writeToGuardPage)
        {
            EXPECT_EQ(reports[0].flags, uint32_t(SEGV_ACCERR));
            EXPECT_EQ(reports[0].address, s_guardPage);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Table, CrashFilterFault,
                             ::testing::Values(FaultCase{"segv", &writeToGuardPage, &reportingFilter, SIGSEGV, SIGSEGV},
                                               FaultCase{"abort", &callAbort, &reportingFilter, SIGABRT, SIGABRT},
                                               FaultCase{"ill", &raiseIllegal, &reportingFilter, SIGILL, SIGILL},
                                               FaultCase{"fpe", &raiseFloatingPoint, &reportingFilter, SIGFPE, SIGFPE},
                                               FaultCase{"stack overflow", &exhaustStack, &reportingFilter, SIGSEGV, SIGSEGV},
                                               FaultCase{"fault in the filter", &writeToGuardPage, &faultingFilter, SIGABRT, SIGSEGV}),
                             [](const ::testing::TestParamInfo<FaultCase>& test)
                             {
                                 std::string name = test.param.name;
                                 for (char& ch : name)
                                     if (!std::isalnum(static_cast<unsigned char>(ch)))
                                         ch = '_';
                                 return name;
                             });
} // namespace pltCrashFilter_test
