#include "Platform/Event/pltEvent.h"
#include "Platform/Thread/pltConditionVariable.h"
#include "Platform/Thread/pltThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace pltThread_test
{
    using namespace Platform;

    namespace
    {
        struct Probe
        {
            pltHandle gate = nullptr;
            uint32_t threadId = 0;
            std::size_t stackSize = 0;
            char kernelName[32] = {};
        };

        uint32_t probeEntry(void* argument)
        {
            Probe* probe = static_cast<Probe*>(argument);
            probe->threadId = currentThreadId();
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) == 0)
            {
                pthread_attr_getstacksize(&attributes, &probe->stackSize);
                pthread_attr_destroy(&attributes);
            }
            if (probe->gate != nullptr)
                waitForObject(probe->gate, kInfinite);
            pthread_getname_np(pthread_self(), probe->kernelName, sizeof(probe->kernelName));
            return 42;
        }
    }

    TEST(Thread, RunsEntryAndReportsItsExitCode)
    {
        Probe probe;
        probe.gate = createEvent(true, false);
        pltHandle thread = createThread(256 * 1024, &probeEntry, &probe, kThreadPriorityNormal, "Orvex Worker Thread 3");
        ASSERT_NE(thread, nullptr);
        uint32_t code = 0;
        EXPECT_TRUE(getExitCodeThread(thread, &code));
        EXPECT_EQ(code, kStillActive);
        EXPECT_EQ(waitForObject(thread, 0), kWaitTimedOut);
        setEvent(probe.gate);
        EXPECT_EQ(waitForObject(thread, kInfinite), kWaitSignalled);
        EXPECT_TRUE(getExitCodeThread(thread, &code));
        EXPECT_EQ(code, 42u);

        // The record keeps the whole name; the kernel has its first 15 characters.
        std::string name;
        std::size_t stack = 0;
        pltThreadPriority priority = kThreadPriorityAboveNormal;
        EXPECT_TRUE(getThreadRecord(thread, &name, &stack, &priority));
        EXPECT_EQ(name, "Orvex Worker Thread 3");
        EXPECT_EQ(stack, 256u * 1024u);
        EXPECT_EQ(priority, kThreadPriorityNormal);
        EXPECT_STREQ(probe.kernelName, "Orvex Worker Th");
        EXPECT_GE(probe.stackSize, 256u * 1024u);
        EXPECT_NE(probe.threadId, 0u);
        EXPECT_NE(probe.threadId, currentThreadId());
        EXPECT_TRUE(closeHandle(thread));
        closeHandle(probe.gate);
    }

    TEST(Thread, TinyStackIsRaisedToTheMinimum)
    {
        Probe probe;
        pltHandle thread = createThread(100, &probeEntry, &probe, kThreadPriorityBelowNormal, nullptr);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(waitForObject(thread, kInfinite), kWaitSignalled);
        EXPECT_GE(probe.stackSize, std::size_t(PTHREAD_STACK_MIN));
        std::string name = "x";
        EXPECT_TRUE(getThreadRecord(thread, &name, nullptr, nullptr));
        EXPECT_EQ(name, "");
        closeHandle(thread);
    }

    TEST(Thread, ClosedHandleLetsTheThreadRunOn)
    {
        static std::atomic<int> s_finished{0};
        s_finished.store(0);
        pltHandle gate = createEvent(true, false);
        pltHandle thread = createThread(
            0,
            [](void* argument) -> uint32_t
            {
                waitForObject(static_cast<pltHandle>(argument), kInfinite);
                s_finished.store(1);
                return 0;
            },
            gate, kThreadPriorityNormal, "detached");
        ASSERT_NE(thread, nullptr);
        EXPECT_TRUE(closeHandle(thread));
        setEvent(gate);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (s_finished.load() == 0 && std::chrono::steady_clock::now() < deadline)
            sleepMilliseconds(1);
        EXPECT_EQ(s_finished.load(), 1);
        // The thread may still be leaving; give it a moment before the gate goes away.
        sleepMilliseconds(5);
        closeHandle(gate);
    }

    TEST(Thread, RefusesNullEntryAndOtherHandles)
    {
        EXPECT_EQ(createThread(0, nullptr, nullptr, kThreadPriorityNormal, nullptr), nullptr);
        pltHandle event = createEvent(true, false);
        uint32_t code = 7;
        EXPECT_FALSE(getExitCodeThread(event, &code));
        EXPECT_EQ(code, 7u);
        EXPECT_FALSE(getThreadRecord(event, nullptr, nullptr, nullptr));
        closeHandle(event);
    }

    TEST(Thread, SleepLastsAtLeastTheTime)
    {
        auto start = std::chrono::steady_clock::now();
        sleepMilliseconds(15);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
        sleepMilliseconds(0);
    }

    TEST(ConditionVariable, ThreadWaitsUntilWokenWithTheSectionHeld)
    {
        CriticalSection section;
        ConditionVariable condition;
        bool ready = false;
        bool heldAfterWake = false;
        std::atomic<bool> waiting{false};
        struct Shared
        {
            CriticalSection* section;
            ConditionVariable* condition;
            bool* ready;
            bool* heldAfterWake;
            std::atomic<bool>* waiting;
        } shared{&section, &condition, &ready, &heldAfterWake, &waiting};
        pltHandle waiter = createThread(
            0,
            [](void* argument) -> uint32_t
            {
                Shared* s = static_cast<Shared*>(argument);
                s->section->enter();
                s->waiting->store(true);
                while (!*s->ready)
                    s->condition->wait(*s->section);
                // Still the owner: a recursive enter succeeds at once.
                *s->heldAfterWake = s->section->tryEnter();
                if (*s->heldAfterWake)
                    s->section->leave();
                s->section->leave();
                return 0;
            },
            &shared, kThreadPriorityNormal, nullptr);
        ASSERT_NE(waiter, nullptr);
        while (!waiting.load())
            sleepMilliseconds(1);
        section.enter();
        ready = true;
        condition.wakeOne();
        section.leave();
        EXPECT_EQ(waitForObject(waiter, kInfinite), kWaitSignalled);
        EXPECT_TRUE(heldAfterWake);
        closeHandle(waiter);
    }
    // The calling thread's name is given to the kernel cut to its first 15 characters; the engine names
    // its main thread "Main".
    TEST(Thread, TheCallingThreadIsNamedForDebuggersWithItsFirstFifteenCharacters)
    {
        std::string seen[2];
        pltHandle thread = createThread(
            0,
            [](void* out) -> uint32_t
            {
                auto* names = static_cast<std::string*>(out);
                setCurrentThreadName("Main");
                names[0] = getCurrentThreadName();
                setCurrentThreadName("A name longer than fifteen characters");
                names[1] = getCurrentThreadName();
                return 0;
            },
            seen, kThreadPriorityNormal, "namer");
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(waitForObject(thread, kInfinite), kWaitSignalled);
        closeHandle(thread);
        EXPECT_EQ(seen[0], "Main");
        EXPECT_EQ(seen[1], "A name longer t");
    }

} // namespace pltThread_test
