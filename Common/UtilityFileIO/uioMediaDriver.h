// uioMediaDriver: owns the queue of file operations of one storage medium and executes them, normally
// on a thread of its own. uioMemoryCacheDriver runs each operation at once on the queueing thread;
// uioPriorityMediaDriver (the disk, "HDD") keeps queues per priority, limits open files per priority
// and serves reads and writes in an elevator order by file and offset.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZEOS.h"

#include <atomic>
#include <cstdint>

namespace Korrin
{
    // An event (manual reset, created non-signalled) and the overlapped-read record that uses it.
    struct uioSEventSlot
    {
        void* event = nullptr; // a platform event handle
        Platform::pltOverlapped overlapped;
    };

    // Time spent per kind of operation, in seconds, and counts.
    struct uioSMediaDriverStatistics
    {
        uint64_t resetDuringWait = 0; // a reset happened while the thread waited
        double waitTimeAfterReset = 0.0;
        double accumulatedWaitTime = 0.0;
        double currentWait = 0.0; // filled by getStatistics while the thread waits
        double openTime = 0.0;
        double closeTime = 0.0;
        double readTime = 0.0;
        double bufferWaitTime = 0.0;
        double writeTime = 0.0;
        double makeDirectoryTime = 0.0;
        double fileInformationTime = 0.0;
        uint64_t bytesRead = 0;
        uint64_t streamedReads = 0;
        uint64_t reads = 0;
    };

    // A doubly linked list of operations with a sentinel.
    class CC_API uioOperationList
    {
    public:
        uioOperationList();
        uioOperationList(const uioOperationList&) = delete;
        uioOperationList& operator=(const uioOperationList&) = delete;

        bool isEmpty() const { return m_count == 0; }
        uint32_t getCount() const { return m_count; }
        uioFileOperation* getHead() const { return m_sentinel.next->owner; }
        void pushBack(uioFileOperation* operation);
        uioFileOperation* popFront();
        // False when the operation is not in this list.
        bool remove(uioFileOperation* operation);

    protected:
        uioSQueueLink m_sentinel;
        uint32_t m_count = 0;
    };

    class CC_API uioMediaDriver
    {
    public:
        // Most operations in flight (unbuffered and streamed reads looked at again later).
        static constexpr uint32_t kMaxInFlight = 10;
        static constexpr uint32_t kThreadStackSize = 131072;
        static constexpr const char* kThreadNamePrefix = "MediaDriver ";
        // Open files per priority before further opens of that priority wait.
        static constexpr uint32_t kOpenLimits[kUioPriorityCount] = {30, 140, 20, 10};

        uioMediaDriver(const char* name, bool hasThread);
        uioMediaDriver(const uioMediaDriver&) = delete;
        uioMediaDriver& operator=(const uioMediaDriver&) = delete;
        virtual ~uioMediaDriver();

        // Creates the lock's events and the ten event slots.
        virtual uint32_t initialize();
        // Closes the event slots and the lock's events.
        virtual void shutdown();
        // With the lock held: put an operation in the queues; true when it finished already.
        virtual bool push(uioFileOperation* operation) = 0;
        // With the lock held: remove a queued operation.
        virtual bool cancel(uioFileOperation* operation) = 0;
        // With the lock held: the next operation for the thread.
        virtual uioFileOperation* takeNext() = 0;
        // With the lock held: the next operation while the thread waits inside another one.
        virtual uioFileOperation* takeNextUrgent() = 0;

        // Drivers live on the engine's allocator; a subclass may bring its own heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);

        // The front end's queueing: driver set, onQueued, push under the lock, thread woken.
        void queue(uioFileOperation* operation);
        // Under the lock; on success the operation's driver is cleared.
        bool cancelOperation(uioFileOperation* operation);

        // Starts the thread (nothing for a driver without one). 0, or the failure.
        uint32_t start();
        // Asks the thread to stop once its queues are empty.
        void stop();
        // Polls every millisecond until the thread has ended.
        void waitForStop();

        void resetStatistics();
        uioSMediaDriverStatistics getStatistics();

        // Executes one operation: the head of the in-flight list, or else an urgent one. False when
        // there was none.
        bool pollOnce();
        // Executes an operation; true when it finished (completed and released by the driver), false
        // when it has to be looked at again.
        bool execute(uioFileOperation* operation);

        // Open files of a priority, across every driver.
        static uint32_t s_getOpenFiles(uioEPriority priority);
        static bool isPriorityFull(uioEPriority priority);

        const char* getName() const { return m_name.c_str(); }
        bool hasThread() const { return m_hasThread != 0; }
        bool isWaiting() const { return m_waiting.load(std::memory_order_acquire) != 0; }
        bool isRunning() const { return m_running.load(std::memory_order_acquire) != 0; }
        bool isAlive() const { return m_alive.load(std::memory_order_acquire) != 0; }
        uioMediaDriver* getNext() const { return m_next; }
        void setNext(uioMediaDriver* next) { m_next = next; }
        DAZE::PSemaphoreCondition& getLock() { return m_lock; }

    protected:
        // A sequence number for keys of writes and of reads at the current position.
        static uint64_t s_nextSequence();

        // Priorities whose opens the last takeNext held back at their open limit (bit per priority).
        uint32_t m_blockedPriorities = 0;

    private:
        static uint32_t s_threadEntry(void* driver);
        void runThread();
        // Before the thread sleeps: when opens are held back and nothing else is left, says so once.
        void reportStall();
        void finish(uioFileOperation* operation);
        void addTime(double uioSMediaDriverStatistics::*field, double seconds);
        // A finished read that began at start: the bytes it brought, cut to the operation's report
        // limit, are counted with its time and returned.
        uint64_t countRead(const uioFileOperation* operation, double start, uint64_t bytes);
        // Runs other work (or sleeps 1 ms) while a notification refuses a buffer.
        void waitForBuffer();

        bool executeRead(uioFileOperation* operation);
        void executeStreamedRead(uioFileOperation* operation);

        uioMediaDriver* m_next = nullptr;
        uint32_t m_hasThread = 1;
        CommonCore::ccString m_name;
        DAZE::PSemaphoreCondition m_lock;
        std::atomic<uint8_t> m_waiting{0};
        std::atomic<uint8_t> m_running{0};
        std::atomic<uint8_t> m_alive{0};
        uioOperationList m_inFlight;
        uioSEventSlot m_eventSlots[kMaxInFlight];
        uint32_t m_nextEventSlot = 0;
        uioSMediaDriverStatistics m_statistics;
        double m_waitStart = 0.0;
        bool m_stallReported = false;
    };

    // The "Memory Cache" driver: no thread, no queue; every operation runs at once on the thread that
    // queues it.
    class CC_API uioMemoryCacheDriver : public uioMediaDriver
    {
    public:
        static constexpr const char* kName = "Memory Cache";

        uioMemoryCacheDriver();

        bool push(uioFileOperation* operation) override;
        bool cancel(uioFileOperation* operation) override;
        uioFileOperation* takeNext() override;
        uioFileOperation* takeNextUrgent() override;
    };

    // A queue sorted by ascending key, served as an elevator sweep from a cursor.
    class CC_API uioSortedQueue : public uioOperationList
    {
    public:
        uioSortedQueue();

        // Before the first operation whose key is greater than or equal.
        void insert(uioFileOperation* operation);
        // The next operation of the sweep that continues from headKey; headKey becomes its key.
        uioFileOperation* take(uint64_t& headKey);
        bool removeOperation(uioFileOperation* operation);
        uint64_t getCursorKey() const { return m_cursorKey; }

    private:
        void unlinkCursor();
        void linkCursorBefore(uioSQueueLink* link);

        uioSQueueLink m_cursor;
        uint64_t m_cursorKey = 0;
    };

    // The disk driver: per priority an open list, a misc list and a sorted queue.
    class CC_API uioPriorityMediaDriver : public uioMediaDriver
    {
    public:
        static constexpr const char* kName = "HDD";

        struct SPrioritySet
        {
            uioOperationList openList;
            uioOperationList miscList;  // immediate, close, make directory, file information
            uioSortedQueue sortedQueue; // reads, streamed reads, writes
        };

        explicit uioPriorityMediaDriver(const char* name = kName);
        ~uioPriorityMediaDriver() override;

        bool push(uioFileOperation* operation) override;
        bool cancel(uioFileOperation* operation) override;
        uioFileOperation* takeNext() override;
        uioFileOperation* takeNextUrgent() override;

        uint64_t getHeadKey() const { return m_headKey; }
        // With the lock held, for tests: the head key the next sweep continues from.
        void setHeadKey(uint64_t key) { m_headKey = key; }
        const SPrioritySet& getPrioritySet(uioEPriority priority) const { return m_sets[priority]; }

    private:
        SPrioritySet m_sets[kUioPriorityCount];
        uint64_t m_headKey = 0;
    };
}
