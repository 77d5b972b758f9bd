// DAZEOS: the scene core's operating-system layer: critical sections, the engine's recursive
// owner-tracking lock, manual-reset events, counting semaphores, condition variables, threads,
// sleeping, the high-resolution clock, local time and facts about the machine. Failures are
// PResult codes: 1 for a missing handle or record, 9 when the system refuses, 5 and 17 where stated.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    // A semaphore or thread of this layer: one pointer-sized handle.
    using PHandle = void*;
    // Entry of a thread; its result is the thread's exit code.
    using PThreadEntry = uint32_t (*)(void* argument);

    // Time-out that waits for ever.
    constexpr uint32_t kPInfinite = 0xFFFFFFFFu;

    // An event: a manual-reset system event, created non-signalled and unnamed, and the flag that
    // mirrors the last set or reset made through this layer. Allocated with PMalloc.
    struct PEventRecord
    {
        void* handle;
        std::atomic<uint8_t> signalled;
    };

    // One system critical section, recursive for its owner. Construction does not create it:
    // initialize does, terminate deletes it, the destructor does nothing.
    class DAZE_API PCriticalSection
    {
    public:
        constexpr PCriticalSection() = default;
        PCriticalSection(const PCriticalSection&) = delete;
        PCriticalSection& operator=(const PCriticalSection&) = delete;

        PResult initialize();
        // Enters, waiting. Nothing happens on a section that was never initialised.
        void lock();
        void unlock();
        // Enters without waiting: true when entered, also when the calling thread holds it already.
        bool tryLock();
        void terminate();
        bool isInitialized() const { return m_section != nullptr; }

    private:
        friend class DAZEOS;
        void* m_section = nullptr;
    };

    // One pointer to an event record, null while no event exists.
    class DAZE_API PEvent
    {
    public:
        constexpr PEvent() = default;
        PEvent(const PEvent&) = delete;
        PEvent& operator=(const PEvent&) = delete;

        // Creates the event when the slot is empty; 0 at once when it exists.
        PResult initialize();
        // Closes and frees the event and empties the slot; nothing when empty.
        void terminate();
        PEventRecord* getRecord() const { return m_record; }

    private:
        PEventRecord* m_record = nullptr;
    };

    // The engine's recursive lock that any number of threads can wait on. Its wait event is
    // created (getWaitEvent().initialize()) before first use and closed after last use.
    class DAZE_API PCriticalSectionSemaphore
    {
    public:
        constexpr PCriticalSectionSemaphore() = default;
        PCriticalSectionSemaphore(const PCriticalSectionSemaphore&) = delete;
        PCriticalSectionSemaphore& operator=(const PCriticalSectionSemaphore&) = delete;

        // Takes the lock, waiting; the owner may take it again.
        void lock();
        // Releases one level; true when this call released the lock completely. False (and nothing
        // changes) for a thread that does not own it.
        bool unlock();

        PEvent& getWaitEvent() { return m_waitEvent; }
        uint32_t getOwner() const { return m_owner.load(std::memory_order_acquire); }
        // Meaningful to the owner only.
        uint32_t getRecursionCount() const { return m_recursionCount; }
        uint32_t getWaiterCount() const { return m_waiterCount.load(std::memory_order_acquire); }

    private:
        PEvent m_waitEvent;
        std::atomic<uint32_t> m_owner{0};
        uint32_t m_recursionCount = 0;
        std::atomic<uint32_t> m_waiterCount{0};
    };

    // A recursive lock with a condition event. Owners derive from it to add their own flags.
    class DAZE_API PSemaphoreCondition
    {
    public:
        constexpr PSemaphoreCondition() = default;
        PSemaphoreCondition(const PSemaphoreCondition&) = delete;
        PSemaphoreCondition& operator=(const PSemaphoreCondition&) = delete;

        // Creates the lock's wait event when absent, then the condition event; the first failure.
        PResult initialize();
        // Closes and frees both events.
        void terminate();
        // With the lock held: signals the condition.
        void notify();
        // With the lock held once: clears the condition, releases the lock, waits for the condition
        // up to the time-out (not reported) and takes the lock again. The caller re-checks its state.
        void wait(uint32_t timeoutMilliseconds);

        PCriticalSectionSemaphore& getLock() { return m_lock; }
        PEvent& getConditionEvent() { return m_conditionEvent; }

    private:
        PCriticalSectionSemaphore m_lock;
        PEvent m_conditionEvent;
    };

    // Holds a PCriticalSectionSemaphore for a scope.
    class DAZE_API PCriticalSectionSemaphoreLock
    {
    public:
        explicit PCriticalSectionSemaphoreLock(PCriticalSectionSemaphore* lock);
        explicit PCriticalSectionSemaphoreLock(PCriticalSectionSemaphore& lock) : PCriticalSectionSemaphoreLock(&lock) {}
        ~PCriticalSectionSemaphoreLock();
        PCriticalSectionSemaphoreLock(const PCriticalSectionSemaphoreLock&) = delete;
        PCriticalSectionSemaphoreLock& operator=(const PCriticalSectionSemaphoreLock&) = delete;

        // Releases the lock before the end of the scope; the destructor then has nothing to do.
        void release();

    private:
        PCriticalSectionSemaphore* m_lock;
    };

    // A condition variable used with a PCriticalSection. initConditionVariable creates it and
    // releaseConditionVariable gives its storage back.
    struct PConditionVariable
    {
        void* platform = nullptr;
    };

    class DAZE_API DAZEOS
    {
    public:
        // Recursive locks on the general allocator: null (nothing kept) when the wait event cannot
        // be created. destroy closes the event and frees the lock; null is ignored.
        static PCriticalSectionSemaphore* createCriticalSectionSemaphore();
        static void destroyCriticalSectionSemaphore(PCriticalSectionSemaphore* lock);

        // Events. createEvent makes a new event in the slot whatever it held (9 on failure, 1 for a
        // null slot); destroyEvent closes and frees a record (1 when null). setEvent stores the
        // previous flag at the address when one is given. isEventSet tests without waiting: true
        // unless the wait timed out. waitEvent: kPInfinite waits for ever; a time-out is result 0.
        static PResult createEvent(PEventRecord** slot);
        static PResult destroyEvent(PEventRecord* event);
        static PResult setEvent(PEventRecord* event, bool* previouslySignalled = nullptr);
        static PResult resetEvent(PEventRecord* event);
        static PResult isEventSet(PEventRecord* event, bool* isSet);
        static PResult waitEvent(PEventRecord* event, uint32_t timeoutMilliseconds);

        // Counting semaphores; the maximum is clamped to 2147483647. signalSemaphore releases one
        // unit and stores the previous count at the address when one is given; tryWaitSemaphore
        // waits 0 ms and tells whether a unit was taken.
        static PResult createSemaphore(PHandle* slot, int32_t initialCount, uint32_t maximumCount);
        static PResult signalSemaphore(PHandle semaphore, int32_t* previousCount = nullptr);
        static PResult waitSemaphore(PHandle semaphore);
        static PResult tryWaitSemaphore(PHandle semaphore, bool* taken);
        // Closes a semaphore or thread handle (a running thread goes on); 1 when null.
        static PResult closeHandle(PHandle handle);

        // Threads. priorityClass 0 runs above normal, 2 below normal, anything else normal. stackSize
        // 0 takes the default size. The flag, the name and the number are not used on this platform:
        // threads get no name. On failure result 9 and the slot is left unchanged.
        static PResult createThread(PHandle* slot, uint32_t stackSize, PThreadEntry entry, void* argument, uint32_t priorityClass,
                                    bool flag, const char* name, uint32_t number);
        // Waits for the thread of the slot to end and reads its exit code (1 when the slot is empty).
        static PResult joinThread(PHandle* slot, uint32_t* exitCode);
        static uint32_t getCurrentThreadID();
        // The same value as getCurrentThreadID.
        static uint32_t getThreadID();
        // Always the empty string (when size is not 0).
        static void getThreadName(uint32_t threadId, char* buffer, uint32_t size);
        static void sleep(uint32_t milliseconds);

        // Condition variables used with a PCriticalSection that the caller holds once.
        // sleepConditionVariable waits for ever (9 when refused).
        static PResult initConditionVariable(PConditionVariable* condition);
        static PResult wakeConditionVariable(PConditionVariable* condition);
        static PResult wakeAllConditionVariables(PConditionVariable* condition);
        static PResult sleepConditionVariable(PConditionVariable* condition, PCriticalSection* section);
        static PResult releaseConditionVariable(PConditionVariable* condition);

        // The clock. initializeTimer (once, at engine pre-initialisation) stores the counter's
        // frequency and its value now; getTime is the seconds since then.
        static void initializeTimer();
        static double getTime();
        static uint64_t getTimerTicks();
        static uint64_t getTimerFrequency();
        // Now as a file time: 100-ns units since 1601-01-01, UTC.
        static uint64_t getSystemTime();
        // The same instant on the local wall clock; false when refused.
        static bool systemTimeToLocal(uint64_t systemTime, uint64_t* localTime);

        // Writes the local time as "%02d:%02d:%02d on %02d/%02d/%02d" (hour, minute, second, day,
        // month, four-digit year), cut to size - 1 characters and terminated. Returns the number of
        // characters written; 0 (and an empty text when there is room for it) when the clock cannot
        // be read as a local time.
        static uint32_t formatLocalTime(char* buffer, uint32_t size);

        // Machine facts. getProcessorName: nothing when size is not positive; an empty text when
        // the name cannot be read or does not fit. getProcessorSpeed: MHz, 0 when unreadable.
        static PResult getProcessorCounts(uint32_t* physicalCores, uint32_t* logicalProcessors);
        static void getProcessorName(char* buffer, int32_t size);
        static uint32_t getProcessorSpeed();
        // The texts below: 1 for a null buffer, 17 (and an empty text when size is not 0) when the
        // buffer is too small, 9 when the system refuses; getEnvironmentVariable gives 5 for a
        // variable that is not set.
        static PResult getComputerName(char* buffer, uint32_t size);
        static PResult getUserName(char* buffer, uint32_t size);
        static PResult getCurrentDirectory(char* buffer, uint32_t size);
        static PResult getEnvironmentVariable(const char* name, char* buffer, uint32_t size);
    };
}
