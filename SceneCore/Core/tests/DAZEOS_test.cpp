// The operating-system layer: locks, events, semaphores, threads, condition variables, clock,
// local time and machine facts.
#include "SceneCore/Core/DAZEOS.h"

#include "Platform/Clock/pltClock.h"
#include "Platform/System/pltSystemInfo.h"
#include "Platform/Thread/pltThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace DAZEOS_test
{
using namespace DAZE;

namespace
{
    std::string expectedAt(int64_t seconds)
    {
        Platform::pltLocalTime t;
        EXPECT_TRUE(Platform::localTime(seconds, t));
        char text[64];
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d on %02d/%02d/%04d", t.hour, t.minute, t.second, t.day, t.month, t.year);
        return text;
    }
}

TEST(DAZEOS, FormatLocalTimeWritesTimeThenDate)
{
    char buffer[256];
    std::memset(buffer, 'x', sizeof(buffer));
    // The same clock as the layer's: time() may read a coarser clock that lags a second boundary.
    constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
    int64_t before = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;
    uint32_t length = DAZEOS::formatLocalTime(buffer, sizeof(buffer));
    int64_t after = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;

    // "23:59:58 on 31/12/2025": 22 characters, separators at fixed places.
    ASSERT_EQ(length, 22u);
    EXPECT_EQ(std::strlen(buffer), 22u);
    EXPECT_EQ(buffer[2], ':');
    EXPECT_EQ(buffer[5], ':');
    EXPECT_EQ(std::string(buffer + 8, 4), " on ");
    EXPECT_EQ(buffer[14], '/');
    EXPECT_EQ(buffer[17], '/');
    std::string text(buffer);
    EXPECT_TRUE(text == expectedAt(before) || text == expectedAt(after)) << text;
}

TEST(DAZEOS, FormatLocalTimeCutsToTheBuffer)
{
    char small[9];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(DAZEOS::formatLocalTime(small, sizeof(small)), 8u);
    EXPECT_EQ(std::strlen(small), 8u);
    EXPECT_EQ(small[2], ':');

    char one = 'x';
    EXPECT_EQ(DAZEOS::formatLocalTime(&one, 1), 0u);
    EXPECT_EQ(one, 0);
    char untouched = 'x';
    EXPECT_EQ(DAZEOS::formatLocalTime(&untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(DAZEOS::formatLocalTime(nullptr, 16), 0u);
}

// ---- Locks ----

namespace
{
    // Sets TZ for one test and restores it afterwards.
    class ScopedTimeZone
    {
    public:
        explicit ScopedTimeZone(const char* zone)
        {
            const char* previous = std::getenv("TZ");
            m_had = previous != nullptr;
            if (m_had)
                m_previous = previous;
            setenv("TZ", zone, 1);
        }
        ~ScopedTimeZone()
        {
            if (m_had)
                setenv("TZ", m_previous.c_str(), 1);
            else
                unsetenv("TZ");
        }

    private:
        bool m_had = false;
        std::string m_previous;
    };
}

TEST(PCriticalSection, IsRecursiveForItsOwnerThreadOnly)
{
    PCriticalSection section;
    EXPECT_FALSE(section.isInitialized());
    EXPECT_FALSE(section.tryLock());
    section.lock(); // nothing on a section that was never initialised
    section.unlock();
    ASSERT_EQ(section.initialize(), PE_NO_ERROR);
    section.lock();
    EXPECT_TRUE(section.tryLock());
    bool otherEntered = true;
    std::thread other([&] { otherEntered = section.tryLock(); });
    other.join();
    EXPECT_FALSE(otherEntered);
    section.unlock();
    section.unlock();
    std::thread after(
        [&]
        {
            otherEntered = section.tryLock();
            if (otherEntered)
                section.unlock();
        });
    after.join();
    EXPECT_TRUE(otherEntered);
    section.terminate();
    EXPECT_FALSE(section.isInitialized());
}

TEST(PCriticalSection, ConcurrentIncrementsAreSerialised)
{
    PCriticalSection section;
    section.initialize();
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    section.lock();
                    ++counter;
                    section.unlock();
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 8000);
    section.terminate();
}

TEST(PEvent, InitializeOnceAndTerminateEmptiesTheSlot)
{
    PEvent event;
    EXPECT_EQ(event.getRecord(), nullptr);
    event.terminate();
    ASSERT_EQ(event.initialize(), PE_NO_ERROR);
    PEventRecord* record = event.getRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->signalled.load(), 0);
    EXPECT_EQ(event.initialize(), PE_NO_ERROR);
    EXPECT_EQ(event.getRecord(), record);
    event.terminate();
    EXPECT_EQ(event.getRecord(), nullptr);
}

TEST(DAZEOS, EventSetResetAndWaits)
{
    PEventRecord* event = nullptr;
    ASSERT_EQ(DAZEOS::createEvent(&event), PE_NO_ERROR);
    bool set = true;
    EXPECT_EQ(DAZEOS::isEventSet(event, &set), PE_NO_ERROR);
    EXPECT_FALSE(set);
    // A zero time-out on a non-signalled event returns 0 at once.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DAZEOS::waitEvent(event, 0), PE_NO_ERROR);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    bool previous = true;
    EXPECT_EQ(DAZEOS::setEvent(event, &previous), PE_NO_ERROR);
    EXPECT_FALSE(previous);
    EXPECT_EQ(event->signalled.load(), 1);
    EXPECT_EQ(DAZEOS::setEvent(event, &previous), PE_NO_ERROR);
    EXPECT_TRUE(previous);
    EXPECT_EQ(DAZEOS::isEventSet(event, &set), PE_NO_ERROR);
    EXPECT_TRUE(set);
    // Manual reset: waiting does not clear it.
    EXPECT_EQ(DAZEOS::waitEvent(event, kPInfinite), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::isEventSet(event, &set), PE_NO_ERROR);
    EXPECT_TRUE(set);
    EXPECT_EQ(DAZEOS::resetEvent(event), PE_NO_ERROR);
    EXPECT_EQ(event->signalled.load(), 0);
    EXPECT_EQ(DAZEOS::isEventSet(event, &set), PE_NO_ERROR);
    EXPECT_FALSE(set);
    EXPECT_EQ(DAZEOS::destroyEvent(event), PE_NO_ERROR);
}

TEST(DAZEOS, EventOperationsOnMissingRecords)
{
    bool set = true;
    EXPECT_EQ(DAZEOS::createEvent(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::destroyEvent(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::setEvent(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::resetEvent(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::waitEvent(nullptr, 0), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::isEventSet(nullptr, &set), PE_NULL_POINTER);
    EXPECT_FALSE(set);
}

TEST(DAZEOS, ThreadWaitingOnEventWakesWhenSet)
{
    PEventRecord* event = nullptr;
    ASSERT_EQ(DAZEOS::createEvent(&event), PE_NO_ERROR);
    std::atomic<bool> woke{false};
    std::thread waiter(
        [&]
        {
            EXPECT_EQ(DAZEOS::waitEvent(event, kPInfinite), PE_NO_ERROR);
            woke = true;
        });
    DAZEOS::sleep(10);
    EXPECT_FALSE(woke.load());
    DAZEOS::setEvent(event);
    waiter.join();
    EXPECT_TRUE(woke.load());
    DAZEOS::destroyEvent(event);
}

namespace
{
    // A recursive lock with its wait event, for one test.
    struct ScopedSemaphoreLock
    {
        ScopedSemaphoreLock() { EXPECT_EQ(lock.getWaitEvent().initialize(), PE_NO_ERROR); }
        ~ScopedSemaphoreLock() { lock.getWaitEvent().terminate(); }
        PCriticalSectionSemaphore lock;
    };
}

TEST(PCriticalSectionSemaphore, NestedLocksNeedAsManyUnlocks)
{
    ScopedSemaphoreLock s;
    EXPECT_EQ(s.lock.getOwner(), 0u);
    s.lock.lock();
    s.lock.lock();
    s.lock.lock();
    EXPECT_EQ(s.lock.getOwner(), DAZEOS::getCurrentThreadID());
    EXPECT_EQ(s.lock.getRecursionCount(), 3u);
    EXPECT_FALSE(s.lock.unlock());
    EXPECT_FALSE(s.lock.unlock());
    EXPECT_TRUE(s.lock.unlock());
    EXPECT_EQ(s.lock.getOwner(), 0u);
    EXPECT_EQ(s.lock.getRecursionCount(), 0u);
    EXPECT_EQ(s.lock.getWaiterCount(), 0u);
    // Not held: unlock changes nothing.
    EXPECT_FALSE(s.lock.unlock());
    EXPECT_EQ(s.lock.getRecursionCount(), 0u);
}

TEST(PCriticalSectionSemaphore, ThreadThatDoesNotOwnCannotUnlock)
{
    ScopedSemaphoreLock s;
    s.lock.lock();
    bool released = true;
    std::thread other([&] { released = s.lock.unlock(); });
    other.join();
    EXPECT_FALSE(released);
    EXPECT_EQ(s.lock.getOwner(), DAZEOS::getCurrentThreadID());
    EXPECT_EQ(s.lock.getRecursionCount(), 1u);
    EXPECT_TRUE(s.lock.unlock());
}

TEST(PCriticalSectionSemaphore, ThreadBlockedInLockProceedsAfterTheLastUnlock)
{
    ScopedSemaphoreLock s;
    s.lock.lock();
    s.lock.lock();
    s.lock.lock();
    std::atomic<bool> entered{false};
    std::thread waiter(
        [&]
        {
            s.lock.lock();
            entered = true;
            EXPECT_TRUE(s.lock.unlock());
        });
    while (s.lock.getWaiterCount() == 0)
        DAZEOS::sleep(1);
    EXPECT_FALSE(s.lock.unlock());
    EXPECT_FALSE(s.lock.unlock());
    DAZEOS::sleep(10);
    EXPECT_FALSE(entered.load());
    EXPECT_TRUE(s.lock.unlock());
    waiter.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(s.lock.getOwner(), 0u);
    EXPECT_EQ(s.lock.getWaiterCount(), 0u);
}

TEST(PCriticalSectionSemaphore, ConcurrentLockersNeverOverlap)
{
    PCriticalSectionSemaphore* lock = DAZEOS::createCriticalSectionSemaphore();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->getOwner(), 0u);
    EXPECT_EQ(lock->getRecursionCount(), 0u);
    EXPECT_NE(lock->getWaitEvent().getRecord(), nullptr);
    int counter = 0;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 500; ++i)
                {
                    PCriticalSectionSemaphoreLock hold(lock);
                    PCriticalSectionSemaphoreLock nested(*lock);
                    if (inside.fetch_add(1) != 0)
                        overlapped = true;
                    ++counter;
                    inside.fetch_sub(1);
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(counter, 2000);
    EXPECT_EQ(lock->getOwner(), 0u);
    EXPECT_EQ(lock->getWaiterCount(), 0u);
    DAZEOS::destroyCriticalSectionSemaphore(lock);
    DAZEOS::destroyCriticalSectionSemaphore(nullptr);
}

TEST(PCriticalSectionSemaphoreLock, HoldsForTheScope)
{
    ScopedSemaphoreLock s;
    {
        PCriticalSectionSemaphoreLock hold(&s.lock);
        EXPECT_EQ(s.lock.getOwner(), DAZEOS::getCurrentThreadID());
    }
    EXPECT_EQ(s.lock.getOwner(), 0u);
    PCriticalSectionSemaphoreLock none(nullptr);
}

TEST(PSemaphoreCondition, WaitTimesOutAndTakesTheLockAgain)
{
    PSemaphoreCondition condition;
    EXPECT_EQ(condition.getConditionEvent().getRecord(), nullptr);
    ASSERT_EQ(condition.initialize(), PE_NO_ERROR);
    EXPECT_NE(condition.getLock().getWaitEvent().getRecord(), nullptr);
    EXPECT_NE(condition.getConditionEvent().getRecord(), nullptr);
    {
        PCriticalSectionSemaphoreLock hold(&condition.getLock());
        auto start = std::chrono::steady_clock::now();
        condition.wait(15);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
        EXPECT_EQ(condition.getLock().getOwner(), DAZEOS::getCurrentThreadID());
    }
    EXPECT_EQ(condition.getLock().getOwner(), 0u);
    condition.terminate();
    EXPECT_EQ(condition.getConditionEvent().getRecord(), nullptr);
    EXPECT_EQ(condition.getLock().getWaitEvent().getRecord(), nullptr);
}

TEST(PSemaphoreCondition, ThreadNotifyWakesTheWaiter)
{
    struct Flagged : PSemaphoreCondition
    {
        bool wakeRequested = false;
    } condition;
    ASSERT_EQ(condition.initialize(), PE_NO_ERROR);
    std::atomic<bool> done{false};
    std::thread waiter(
        [&]
        {
            PCriticalSectionSemaphoreLock hold(&condition.getLock());
            while (!condition.wakeRequested)
                condition.wait(kPInfinite);
            done = true;
        });
    DAZEOS::sleep(5);
    {
        PCriticalSectionSemaphoreLock hold(&condition.getLock());
        condition.wakeRequested = true;
        condition.notify();
    }
    waiter.join();
    EXPECT_TRUE(done.load());
    condition.terminate();
}

// ---- Semaphores ----

TEST(DAZEOS, SemaphoreMaximumIsClamped)
{
    PHandle semaphore = nullptr;
    ASSERT_EQ(DAZEOS::createSemaphore(&semaphore, 2147483646, 4294967295u), PE_NO_ERROR);
    ASSERT_NE(semaphore, nullptr);
    int32_t previous = 0;
    EXPECT_EQ(DAZEOS::signalSemaphore(semaphore, &previous), PE_NO_ERROR);
    EXPECT_EQ(previous, 2147483646);
    // At 2147483647 the clamped maximum is reached.
    EXPECT_EQ(DAZEOS::signalSemaphore(semaphore, &previous), PE_FUNCTION_FAILED);
    EXPECT_EQ(DAZEOS::closeHandle(semaphore), PE_NO_ERROR);
}

TEST(DAZEOS, SemaphoreUnitsAndFailures)
{
    PHandle semaphore = nullptr;
    EXPECT_EQ(DAZEOS::createSemaphore(nullptr, 0, 1), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::createSemaphore(&semaphore, 3, 2), PE_FUNCTION_FAILED);
    EXPECT_EQ(semaphore, nullptr);
    ASSERT_EQ(DAZEOS::createSemaphore(&semaphore, 1, 2), PE_NO_ERROR);
    bool taken = false;
    EXPECT_EQ(DAZEOS::tryWaitSemaphore(semaphore, &taken), PE_NO_ERROR);
    EXPECT_TRUE(taken);
    EXPECT_EQ(DAZEOS::tryWaitSemaphore(semaphore, &taken), PE_NO_ERROR);
    EXPECT_FALSE(taken);
    EXPECT_EQ(DAZEOS::signalSemaphore(semaphore), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::waitSemaphore(semaphore), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::signalSemaphore(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::waitSemaphore(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::tryWaitSemaphore(nullptr, &taken), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::closeHandle(nullptr), PE_NULL_POINTER);
    DAZEOS::closeHandle(semaphore);
}

TEST(DAZEOS, ThreadsWaitOnSemaphoreUntilSignalled)
{
    PHandle semaphore = nullptr;
    ASSERT_EQ(DAZEOS::createSemaphore(&semaphore, 0, 16), PE_NO_ERROR);
    std::atomic<int> passed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [&]
            {
                if (DAZEOS::waitSemaphore(semaphore) == PE_NO_ERROR)
                    ++passed;
            });
    DAZEOS::sleep(5);
    EXPECT_EQ(passed.load(), 0);
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(DAZEOS::signalSemaphore(semaphore), PE_NO_ERROR);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(passed.load(), 3);
    DAZEOS::closeHandle(semaphore);
}

// ---- Threads ----

namespace
{
    uint32_t returnArgument(void* argument) { return *static_cast<uint32_t*>(argument); }
}

TEST(DAZEOS, ThreadRunsAndJoinReadsItsExitCode)
{
    struct Case
    {
        uint32_t priorityClass;
        Platform::pltThreadPriority priority;
    };
    const Case cases[] = {{0, Platform::kThreadPriorityAboveNormal},
                          {1, Platform::kThreadPriorityNormal},
                          {2, Platform::kThreadPriorityBelowNormal},
                          {7, Platform::kThreadPriorityNormal}};
    for (const Case& c : cases)
    {
        uint32_t value = 100 + c.priorityClass;
        PHandle thread = nullptr;
        ASSERT_EQ(DAZEOS::createThread(&thread, 128 * 1024, &returnArgument, &value, c.priorityClass, true, "Named Thread", 5),
                  PE_NO_ERROR);
        ASSERT_NE(thread, nullptr);
        uint32_t code = 0;
        EXPECT_EQ(DAZEOS::joinThread(&thread, &code), PE_NO_ERROR);
        EXPECT_EQ(code, value);
        // Threads of this layer get no name.
        std::string name = "x";
        std::size_t stack = 0;
        Platform::pltThreadPriority priority = Platform::kThreadPriorityNormal;
        ASSERT_TRUE(Platform::getThreadRecord(static_cast<Platform::pltHandle>(thread), &name, &stack, &priority));
        EXPECT_EQ(name, "");
        EXPECT_EQ(stack, 128u * 1024u);
        EXPECT_EQ(priority, c.priority) << c.priorityClass;
        EXPECT_EQ(DAZEOS::closeHandle(thread), PE_NO_ERROR);
    }
}

TEST(DAZEOS, ThreadCreationFailuresLeaveTheSlot)
{
    PHandle thread = reinterpret_cast<PHandle>(0x1234);
    EXPECT_EQ(DAZEOS::createThread(&thread, 0, nullptr, nullptr, 1, false, nullptr, 0), PE_NULL_POINTER);
    EXPECT_EQ(thread, reinterpret_cast<PHandle>(0x1234));
    EXPECT_EQ(DAZEOS::createThread(nullptr, 0, &returnArgument, nullptr, 1, false, nullptr, 0), PE_NULL_POINTER);
    PHandle empty = nullptr;
    uint32_t code = 5;
    EXPECT_EQ(DAZEOS::joinThread(&empty, &code), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::joinThread(nullptr, &code), PE_NULL_POINTER);
    EXPECT_EQ(code, 5u);
}

TEST(DAZEOS, ThreadIdsAndNames)
{
    uint32_t self = DAZEOS::getCurrentThreadID();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(DAZEOS::getThreadID(), self);
    uint32_t other = 0;
    std::thread t([&] { other = DAZEOS::getCurrentThreadID(); });
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, self);

    char name[16];
    std::memset(name, 'x', sizeof(name));
    DAZEOS::getThreadName(self, name, sizeof(name));
    EXPECT_STREQ(name, "");
    char untouched = 'x';
    DAZEOS::getThreadName(self, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

// ---- Condition variables ----

TEST(DAZEOS, ConditionVariableThreadsSleepUntilWoken)
{
    PCriticalSection section;
    section.initialize();
    PConditionVariable condition;
    ASSERT_EQ(DAZEOS::initConditionVariable(&condition), PE_NO_ERROR);
    int generation = 0;
    int woken = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [&]
            {
                section.lock();
                while (generation == 0)
                    EXPECT_EQ(DAZEOS::sleepConditionVariable(&condition, &section), PE_NO_ERROR);
                ++woken;
                section.unlock();
            });
    DAZEOS::sleep(5);
    section.lock();
    generation = 1;
    EXPECT_EQ(DAZEOS::wakeAllConditionVariables(&condition), PE_NO_ERROR);
    section.unlock();
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(DAZEOS::wakeConditionVariable(&condition), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::releaseConditionVariable(&condition), PE_NO_ERROR);
    EXPECT_EQ(condition.platform, nullptr);
    section.terminate();
}

TEST(DAZEOS, ConditionVariableRefusals)
{
    PConditionVariable condition;
    PCriticalSection section;
    EXPECT_EQ(DAZEOS::sleepConditionVariable(&condition, &section), PE_FUNCTION_FAILED);
    EXPECT_EQ(DAZEOS::initConditionVariable(nullptr), PE_NULL_POINTER);
    ASSERT_EQ(DAZEOS::initConditionVariable(&condition), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::sleepConditionVariable(&condition, &section), PE_FUNCTION_FAILED);
    EXPECT_EQ(DAZEOS::sleepConditionVariable(&condition, nullptr), PE_FUNCTION_FAILED);
    EXPECT_EQ(DAZEOS::wakeConditionVariable(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(DAZEOS::releaseConditionVariable(&condition), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::releaseConditionVariable(nullptr), PE_NO_ERROR);
}

// ---- Clock and time ----

TEST(DAZEOS, TimerCountsSecondsSinceInitialisation)
{
    EXPECT_EQ(DAZEOS::getTimerFrequency(), 1000000000u);
    DAZEOS::initializeTimer();
    double start = DAZEOS::getTime();
    EXPECT_GE(start, 0.0);
    EXPECT_LT(start, 1.0);
    uint64_t ticks = DAZEOS::getTimerTicks();
    DAZEOS::sleep(20);
    EXPECT_GE(DAZEOS::getTime() - start, 0.02);
    EXPECT_GE(DAZEOS::getTimerTicks() - ticks, 20000000u);
}

TEST(DAZEOS, SystemTimeIsAFileTime)
{
    int64_t before = int64_t(std::time(nullptr));
    uint64_t now = DAZEOS::getSystemTime();
    int64_t seconds = (int64_t(now) - 116444736000000000LL) / 10000000LL;
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, before + 2);
}

TEST(DAZEOS, SystemTimeToLocalAppliesTheZone)
{
    const uint64_t fileTime = 116444736000000000ULL + 1709651225ULL * 10000000ULL; // 2024-03-05 15:07:05 UTC
    struct Case
    {
        const char* zone;
        int64_t offsetHours;
    };
    const Case cases[] = {{"UTC", 0}, {"EST5", -5}, {"JST-9", 9}};
    for (const Case& c : cases)
    {
        ScopedTimeZone zone(c.zone);
        uint64_t local = 0;
        ASSERT_TRUE(DAZEOS::systemTimeToLocal(fileTime, &local)) << c.zone;
        EXPECT_EQ(int64_t(local - fileTime), c.offsetHours * 36000000000LL) << c.zone;
    }
    uint64_t local = 0;
    EXPECT_FALSE(DAZEOS::systemTimeToLocal(fileTime, nullptr));
    EXPECT_FALSE(DAZEOS::systemTimeToLocal(UINT64_MAX, &local));
}

// ---- Machine facts ----

TEST(DAZEOS, ProcessorFactsAreReadable)
{
    uint32_t physical = 0;
    uint32_t logical = 0;
    ASSERT_EQ(DAZEOS::getProcessorCounts(&physical, &logical), PE_NO_ERROR);
    EXPECT_GE(physical, 1u);
    EXPECT_LE(physical, logical);
    EXPECT_EQ(DAZEOS::getProcessorCounts(nullptr, &logical), PE_NULL_POINTER);

    Platform::pltCpuInfo info;
    ASSERT_TRUE(Platform::readCpuInfo(info));
    char name[256];
    DAZEOS::getProcessorName(name, sizeof(name));
    EXPECT_EQ(std::string(name), info.name);
    EXPECT_EQ(DAZEOS::getProcessorSpeed(), info.megahertz);

    // A size of 0 leaves the buffer untouched; a buffer too small for the name gets an empty text.
    char untouched[4] = {'a', 'b', 'c', 0};
    DAZEOS::getProcessorName(untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    DAZEOS::getProcessorName(untouched, -1);
    EXPECT_STREQ(untouched, "abc");
    char one = 'x';
    DAZEOS::getProcessorName(&one, 1);
    EXPECT_EQ(one, 0);
}

TEST(DAZEOS, ComputerUserAndDirectory)
{
    char text[4096];
    ASSERT_EQ(DAZEOS::getComputerName(text, sizeof(text)), PE_NO_ERROR);
    std::string host;
    ASSERT_TRUE(Platform::hostName(host));
    EXPECT_EQ(std::string(text), host);
    ASSERT_EQ(DAZEOS::getUserName(text, sizeof(text)), PE_NO_ERROR);
    EXPECT_GT(std::strlen(text), 0u);

    ASSERT_EQ(DAZEOS::getCurrentDirectory(text, sizeof(text)), PE_NO_ERROR);
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof(expected)), nullptr);
    EXPECT_STREQ(text, expected);
    uint32_t length = uint32_t(std::strlen(expected));
    text[0] = 'x';
    EXPECT_EQ(DAZEOS::getCurrentDirectory(text, length), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(DAZEOS::getCurrentDirectory(text, length + 1), PE_NO_ERROR);
    EXPECT_EQ(DAZEOS::getComputerName(text, 1), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(DAZEOS::getUserName(nullptr, 10), PE_NULL_POINTER);
}

TEST(DAZEOS, EnvironmentVariableResults)
{
    setenv("DAZEOS_TEST_VARIABLE", "abcdef", 1);
    char buffer[16];
    struct Case
    {
        const char* name;
        uint32_t size;
        PResult result;
        const char* text;
    };
    const Case cases[] = {
        {"DAZEOS_TEST_VARIABLE", 16, PE_NO_ERROR, "abcdef"},
        {"DAZEOS_TEST_VARIABLE", 7, PE_NO_ERROR, "abcdef"},
        {"DAZEOS_TEST_VARIABLE", 6, PE_INSUFFICIENT_DATA, ""}, // one byte too small
        {"DAZEOS_TEST_NOT_SET", 16, PE_INVALID_VALUE, ""},
    };
    for (const Case& c : cases)
    {
        std::memset(buffer, 'x', sizeof(buffer));
        buffer[15] = 0;
        EXPECT_EQ(DAZEOS::getEnvironmentVariable(c.name, buffer, c.size), c.result) << c.name << " " << c.size;
        EXPECT_STREQ(buffer, c.text) << c.name << " " << c.size;
    }
    EXPECT_EQ(DAZEOS::getEnvironmentVariable(nullptr, buffer, 16), PE_NULL_POINTER);
    unsetenv("DAZEOS_TEST_VARIABLE");
}
} // namespace DAZEOS_test
