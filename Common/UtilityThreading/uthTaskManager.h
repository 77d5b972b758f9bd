// The task system: small tasks (uthTask) queued by priority and lane and run on the task manager's
// worker threads and on the application threads registered with it, with dependencies, holds,
// barriers and waiting threads that run queued work instead of blocking.
#pragma once

#include "Common/CommonCore/ccBufferedVector.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEOS.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PFrameAllocator;
}

namespace Korrin
{
    class uthTask;
    class uthTaskManager;
    class uthWorkerThread;

    // Kinds of thread, one bit each; a lane (0 to 7) is a mask of the kinds that may take its tasks.
    enum uthEThreadKind : uint32_t
    {
        uthEThreadKind_External = 1,
        uthEThreadKind_Worker = 2,
        uthEThreadKind_SlowWorker = 4,
    };

    constexpr uint32_t kUthLaneCount = 8;
    constexpr uint32_t kUthPriorityCount = 7;
    // Scan priorities 0 to 5; group 6 is scanned only through its registration.
    constexpr uint32_t kUthScanPriorityCount = 6;
    constexpr int32_t kUthDefaultPriority = 3;
    constexpr int32_t kUthDefaultLane = 3;
    // A wake mask from this value on wakes every thread.
    constexpr uint32_t kUthWakeAll = 8;

    // The part of an application's per-thread context that the task system writes: the id of the
    // thread that uses it.
    struct uthSThreadContext
    {
        std::atomic<uint32_t> ownerThreadId{0};
    };

    // Takes back tasks that have run or were discarded (pooling them, for example).
    class CC_API uthTaskRecycler
    {
    public:
        virtual void recycle(uthTask* task) = 0;

    protected:
        ~uthTaskRecycler() = default;
    };

    // The link of the intrusive task lists; a task's link points to itself while it is in no list.
    struct uthTaskLink
    {
        uthTaskLink* next;
        uthTaskLink* previous;
    };

    class CC_API uthTask : public uthTaskLink
    {
    public:
        // name: the type name for profiling; colour: a profiler colour (0xFFFFFFFF when none);
        // description: a profiler label or null. Priority 3, lane 3, nothing pending.
        uthTask(const char* name, uint32_t colour, const char* description = nullptr);
        uthTask(const uthTask&) = delete;
        uthTask& operator=(const uthTask&) = delete;
        virtual ~uthTask();

        virtual void doWork(uthWorkerThread* worker) = 0;

        // Tasks without a recycler live on the common library's memory hooks.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);

        // Queues the task through its manager; the pending count is not looked at.
        void submit();
        // The other task waits for this one. Neither may be queued.
        void addDependent(uthTask* dependent);
        // This task waits for the prerequisite.
        void addDependency(uthTask* prerequisite);
        void addDependents(uthTask* const* dependents, uint32_t count);

        void addPendingCount();
        // Queues the task when the count reaches 0.
        void releasePendingCount();
        // The new count; queues nothing.
        uint32_t decrementPendingCount();

        // Keeps the task back until releaseHold; a second hold does nothing.
        void hold();
        void releaseHold();
        bool isHeld() const { return m_held != 0; }

        // Queue the task (or release its hold) and block until it has run; no other task runs on the
        // calling thread meanwhile. For threads that have no record.
        void submitAndWait();
        void releaseHoldAndWait();

        // doWork and the release of the dependents, nothing else.
        void runWithoutDisposal(uthWorkerThread* worker);

        const char* getName() const { return m_name; }
        const char* getDescription() const { return m_description; }
        uthTaskManager* getTaskManager() const { return m_taskManager; }
        int32_t getPriority() const { return m_priority; }
        void setPriority(int32_t priority) { m_priority = priority; }
        int32_t getLane() const { return m_lane; }
        void setLane(int32_t lane) { m_lane = lane; }
        uint32_t getPendingCount() const { return m_pendingCount.load(std::memory_order_acquire); }
        bool isQueued() const { return m_queued.load(std::memory_order_acquire) != 0; }
        bool getRunInlineWhenWaited() const { return m_runInlineWhenWaited != 0; }
        void setRunInlineWhenWaited(bool runInline) { m_runInlineWhenWaited = runInline ? 1 : 0; }
        DAZE::PEventRecord* getCompletionEvent() const { return m_completionEvent; }
        void setCompletionEvent(DAZE::PEventRecord* event) { m_completionEvent = event; }
        uint8_t* getCompletionFlag() const { return m_completionFlag; }
        void setCompletionFlag(uint8_t* flag) { m_completionFlag = flag; }
        uint32_t getColour() const { return m_colour; }
        uthTaskRecycler* getRecycler() const { return m_recycler; }
        void setRecycler(uthTaskRecycler* recycler) { m_recycler = recycler; }
        uint32_t getDependentCount() const { return m_dependents.size(); }
        uthTask* getDependent(uint32_t index) const { return m_dependents[index]; }
        // The threads the task is meant for, one bit per thread (all bits at construction). The queue
        // picks tasks by lane; the mask travels with the task for the profiler and the frame graph.
        uint32_t getThreadMask() const { return m_threadMask; }
        void setThreadMask(uint32_t mask) { m_threadMask = mask; }
        bool isInList() const { return next != this; }

    private:
        friend class uthTaskManager;
        friend class uthWorkerThread;

        // Stops the process when the task is queued already.
        void checkNotQueued(const char* operation) const;
        // Appends dependents under the lock, each with one more pending count.
        void appendDependents(uthTask* const* dependents, uint32_t count);
        // Decrements the dependents and queues those that reach 0, in one push.
        void releaseDependents();
        // Hands the task to its recycler, or destroys and frees it.
        void dispose();
        // Releases the hold and blocks until the task has run (the task was given an event).
        void blockUntilRun(bool releaseHold);

        const char* m_name;
        const char* m_description;
        uthTaskManager* m_taskManager;
        int32_t m_priority = kUthDefaultPriority;
        std::atomic<uint32_t> m_pendingCount{0};
        CommonCore::ccBufferedVector<uthTask*, 4> m_dependents;
        DAZE::PCriticalSection m_lock;
        std::atomic<uint8_t> m_queued{0};
        uint8_t m_runInlineWhenWaited = 0;
        uint8_t m_held = 0;
        DAZE::PEventRecord* m_completionEvent = nullptr;
        uint8_t* m_completionFlag = nullptr;
        int32_t m_lane = kUthDefaultLane;
        uint32_t m_threadMask = 0xFFFFFFFFu;
        uint32_t m_colour;
        uthTaskRecycler* m_recycler = nullptr;
    };

    // A join point: its work is empty. Created with the name "uthBarrierTask", priority 5, run inline
    // when waited, and held at once.
    class CC_API uthBarrierTask : public uthTask
    {
    public:
        uthBarrierTask();
        // The same with its own name (a frame's named barriers).
        explicit uthBarrierTask(const char* name);
        void doWork(uthWorkerThread* worker) override;
    };

    // A point to wait on: empty work, priority 5, run inline when waited, held at once. A thread
    // waits for it with uthTaskManager::waitAndHelp, which releases the hold.
    class CC_API uthEmptyWaitableTask : public uthTask
    {
    public:
        explicit uthEmptyWaitableTask(const char* name);
        void doWork(uthWorkerThread* worker) override;
    };

    // The same, queued in lane 1 (the application threads), so that the waiting main thread runs it.
    class CC_API uthMainThreadEmptyWaitableTask : public uthEmptyWaitableTask
    {
    public:
        explicit uthMainThreadEmptyWaitableTask(const char* name);
    };

    // Work for the main thread: run is called only on the first external record (index 0). Subclasses
    // are queued in lane 1.
    class CC_API uthMainThreadTask : public uthTask
    {
    public:
        using uthTask::uthTask;
        void doWork(uthWorkerThread* worker) final;
        virtual void run(uthWorkerThread* worker) = 0;
    };

    // A first-in first-out list of tasks around a sentinel.
    struct uthTaskList
    {
        uthTaskLink sentinel;
        uint32_t count;

        uthTaskList() : sentinel{&sentinel, &sentinel}, count(0) {}
        uthTaskList(const uthTaskList&) = delete;
        uthTaskList& operator=(const uthTaskList&) = delete;
        bool empty() const { return sentinel.next == &sentinel; }
        uthTask* head() const { return empty() ? nullptr : static_cast<uthTask*>(sentinel.next); }
    };

    // One task list per lane.
    struct uthWorkLane
    {
        uthTaskList lists[kUthLaneCount];
    };

    struct uthSWorkerThreadDesc
    {
        uthSThreadContext* threadContext;
        uint8_t slow;
    };

    struct uthSExternalThreadDesc
    {
        uint32_t threadId;
        const char* name;
        uthSThreadContext* threadContext;
        uthSThreadContext* secondThreadContext;
        void* auxiliary;
    };

    struct uthSTaskManagerConfig
    {
        uint32_t workerCount;
        const uthSWorkerThreadDesc* workers;
        uint32_t externalCount;
        const uthSExternalThreadDesc* externals;
        int32_t activeRecordLimit;
    };

    // The record of a registered application thread or of a worker thread.
    class CC_API uthWorkerThread
    {
    public:
        static constexpr uint32_t kScratchSize = 786432;
        static constexpr uint32_t kScratchAlignment = 128;
        static constexpr uint32_t kFrameBlockSize = 131072;
        static constexpr uint32_t kStackSize = 262144;
        static constexpr const char* kWorkerThreadName = "Orvex Worker Thread";
        static constexpr const char* kSlowWorkerThreadName = "Orvex Slow Worker Thread";

        // Null when the frame allocator cannot be set up.
        static uthWorkerThread* s_createExternal(uthTaskManager* manager, uint32_t index, const uthSExternalThreadDesc& desc);
        static uthWorkerThread* s_createWorker(uthTaskManager* manager, uint32_t index, const uthSWorkerThreadDesc& desc);
        static void s_destroy(uthWorkerThread* record);

        uthWorkerThread(const uthWorkerThread&) = delete;
        uthWorkerThread& operator=(const uthWorkerThread&) = delete;

        // Runs tasks (floor 0) until the event is signalled, sleeping 1 ms when none is queued.
        void helpUntilSignalled(DAZE::PEventRecord* event);
        // Runs tasks (floor 0) until the byte is not 0.
        void helpUntilFlag(uint8_t* flag);
        // Runs tasks for the given time; without spin it stops after the first pass that finds none.
        void helpFor(float milliseconds, bool spin, int32_t floor);
        void spinUntilFlag(uint8_t* flag);
        // When the task's own count is 1: runs here each dependent whose count is 1.
        void runDependentsInline(uthTask* task);
        // The next task to run, sleeping while none is queued; null once asked to stop.
        uthTask* waitForTask();

        // Starts the worker's thread.
        DAZE::PResult start();
        // The worker's thread body.
        void run();

        uthTaskManager* getTaskManager() const { return m_taskManager; }
        uint32_t getThreadId() const { return m_threadId.load(std::memory_order_acquire); }
        uint32_t getIndex() const { return m_index; }
        uint32_t getKind() const { return m_kind; }
        void* getScratchBuffer() const { return m_scratchBuffer; }
        uint32_t getScratchSize() const { return m_scratchSize; }
        DAZE::PFrameAllocator* getFrameAllocator() const { return m_frameAllocator; }
        uthSThreadContext* getThreadContext() const { return m_threadContext; }
        // The record's name: "Worker1", "SlowWorker3", or the external thread's configured name.
        const char* getName() const;
        bool isSlow() const { return m_slow != 0; }
        bool isRunning() const { return m_running.load(std::memory_order_acquire) != 0; }
        bool isStopRequested() const { return m_stopRequested.load(std::memory_order_acquire) != 0; }
        uthSThreadContext* getSecondThreadContext() const { return m_secondThreadContext; }
        void* getAuxiliary() const { return m_auxiliary; }
        // The worker's thread while it runs (null for external records).
        DAZE::PHandle getThreadHandle() const { return m_thread; }

    private:
        friend class uthTaskManager;

        uthWorkerThread() = default;
        ~uthWorkerThread() = default;
        static uthWorkerThread* s_allocate(uthTaskManager* manager, uint32_t index, uint32_t kind);
        static uint32_t s_threadBody(void* record);
        // Takes one task under the manager lock.
        uthTask* take(int32_t floor);

        uthTaskManager* m_taskManager = nullptr;
        std::atomic<uint32_t> m_threadId{0};
        uint32_t m_index = 0;
        uint32_t m_kind = 0;
        void* m_scratchBuffer = nullptr;
        uint32_t m_scratchSize = 0;
        DAZE::PFrameAllocator* m_frameAllocator = nullptr;
        uthSThreadContext* m_threadContext = nullptr;
        // Worker records.
        CommonCore::ccString m_workerName;
        uint8_t m_slow = 0;
        std::atomic<uint8_t> m_stopRequested{0};
        std::atomic<uint8_t> m_running{0};
        DAZE::PHandle m_thread = nullptr;
        // External records.
        const char* m_externalName = nullptr;
        uthSThreadContext* m_secondThreadContext = nullptr;
        void* m_auxiliary = nullptr;
    };

    class CC_API uthTaskManager
    {
    public:
        using Hook = void (*)();

        // Holds the manager lock; leaving wakes the threads of its wake mask.
        class CC_API ScopedLock
        {
        public:
            explicit ScopedLock(uthTaskManager* manager);
            ~ScopedLock();
            ScopedLock(const ScopedLock&) = delete;
            ScopedLock& operator=(const ScopedLock&) = delete;

            void setWakeMask(uint32_t mask) { m_wakeMask = mask; }
            void wakeAll() { m_wakeMask = kUthWakeAll; }
            uint32_t getWakeMask() const { return m_wakeMask; }
            // Resets the record's wake event, leaves the lock, waits for the event, takes the lock again.
            void waitForWake(uint32_t recordIndex);

        private:
            uthTaskManager* m_manager;
            uint32_t m_wakeMask = 0;
        };

        // The one manager, or null.
        static uthTaskManager* s_getInstance() { return s_instance.load(std::memory_order_acquire); }
        static uthTaskManager* s_create();
        static void s_destroy();
        // Lets the calling thread run queued tasks of the one manager for that many milliseconds
        // (helpFor, spinning, floor 0); nothing without a manager or on a thread it does not know.
        static void s_helpForMilliseconds(float milliseconds);
        // The engine-wide number of jobs that work may be split into, set by the application's start-up
        // from its worker count; at least 1 (a smaller value is taken as 1). 1 before it is set.
        static void s_setParallelJobCount(uint32_t count);
        static uint32_t s_getParallelJobCount();

        // Once, before any task is queued. The first failure (an event or thread that cannot be
        // created stops the creation of further events or threads).
        DAZE::PResult initialize(const uthSTaskManagerConfig& config);
        // Stops and frees every record; queued tasks stay in their lists.
        void stopWorkers();

        void pushTask(uthTask* task);
        void pushTasks(uthTask* const* tasks, uint32_t count);
        // Queues the task without waking anyone; the caller holds the lock.
        void pushTaskLocked(uthTask* task);
        // The next task the record may take at or above the floor, or null; the caller holds the lock.
        uthTask* popTask(uthWorkerThread* record, ScopedLock& lock, int32_t floor);
        // Runs the task, releases its dependents, disposes of it, then signals its event and flag.
        void executeTask(uthWorkerThread* record, uthTask* task);

        // Waiting on the calling thread's record; nothing happens on a thread without one.
        void waitAndHelp(uthTask* task);
        void waitSpinning(uthTask* task);
        void helpFor(float milliseconds, bool spin, int32_t floor);
        void helpUntilSignalled(DAZE::PEventRecord* event);
        void flushBarrier(uthTask* task);
        // Disposes of the task without running it; null does nothing.
        void discardTask(uthTask* task);

        // Only group 6 moves; other groups are ignored.
        void setGroupPriority(int32_t group, int32_t scanPriority);
        int32_t getGroupSixPriority() const { return m_groupSixPriority; }
        void setHooks(Hook beginHook, Hook endHook);
        // The per-frame statistics: the frame's start time (seconds) and the number of tasks run since
        // it; resetFrameStatistics starts a new frame.
        void resetFrameStatistics(double frameStartSeconds);
        double getFrameStartTime() const { return m_frameStartTime.load(std::memory_order_acquire); }
        uint32_t getFrameTaskCount() const { return m_frameTaskCount.load(std::memory_order_acquire); }
        // A new frame on every record's frame allocator, external records first.
        void beginFrame();

        uint32_t getWorkerCount() const { return m_externalCount + m_workerCount; }
        uint32_t getExternalCount() const { return m_externalCount; }
        uint32_t getWorkerThreadCount() const { return m_workerCount; }
        uint32_t getMaxActiveWorkers() const { return m_activeLimit; }
        void setMaxActiveWorkers(uint32_t count);
        bool hasSlowWorker() const { return m_hasSlowWorker != 0; }

        uthWorkerThread* getCurrentWorker() const;
        uthWorkerThread* getCurrentExternalWorker() const;
        uthWorkerThread* findWorker(uint32_t threadId, bool externalOnly) const;
        bool isWorkerThread(uint32_t threadId) const;
        // The record of the given index (external records first), or null.
        uthWorkerThread* getRecord(uint32_t index) const;

        // Every queued task, without unqueueing: groups 6 down to 0, lanes 0 to 7, head to tail.
        void collectQueuedTasks(CommonCore::ccVector<uthTask*>& tasks);
        uint32_t getQueuedTaskCount(uint32_t lane) const;
        DAZE::PEventRecord* getWakeEvent(uint32_t index) const;

        // Spins a burst of counter increments (the wait loops' pause).
        static void s_spin();

    private:
        friend class uthWorkerThread;
        friend class ScopedLock;

        uthTaskManager();
        ~uthTaskManager();
        uthTaskManager(const uthTaskManager&) = delete;
        uthTaskManager& operator=(const uthTaskManager&) = delete;

        // Applies the wake rule to the mask; the caller holds the lock.
        void wake(uint32_t mask);
        // Takes a task for the record under the lock.
        uthTask* take(uthWorkerThread* record, int32_t floor);
        // Shared by waitAndHelp and waitSpinning.
        void waitForHeldTask(uthTask* task, bool help);
        void freeRecords();

        static std::atomic<uthTaskManager*> s_instance;

        uint32_t m_externalCount = 0;
        uthWorkerThread** m_externals = nullptr;
        uint32_t m_workerCount = 0;
        uthWorkerThread** m_workers = nullptr;
        uint32_t m_activeLimit = 0;
        uint8_t m_hasSlowWorker = 0;
        DAZE::PCriticalSection m_lock;
        DAZE::PEventRecord** m_wakeEvents = nullptr;
        uint32_t* m_recordMasks = nullptr;
        uint32_t m_recordCount = 0;
        uthWorkLane m_groups[kUthPriorityCount];
        CommonCore::ccBufferedVector<uthWorkLane*, 1> m_registrations[kUthScanPriorityCount];
        int32_t m_groupSixPriority = 3;
        uint32_t m_queuedPerLane[kUthLaneCount] = {};
        Hook m_beginHook = nullptr;
        Hook m_endHook = nullptr;
        std::atomic<double> m_frameStartTime{0.0};
        std::atomic<uint32_t> m_frameTaskCount{0};
    };
}
