// The task manager, its records and threads, and the operations of tasks.
#include "Common/UtilityThreading/uthTaskManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityThreading/uthThread.h"
#include "SceneCore/Core/PFrameAllocator.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PSyncCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/UtilityThreading/uthTaskManager";
        // Counter increments of one spin burst.
        constexpr uint32_t kSpinBurst = 10000;
        // Ready dependents are collected here before they are queued together.
        constexpr uint32_t kReadyBatch = 64;

        // The lanes a kind of thread scans, its own lane first and the shared lane last.
        constexpr int32_t kLaneOrder[3][4] = {
            {1, 5, 3, 7}, // external
            {2, 3, 6, 7}, // normal worker
            {4, 5, 6, 7}, // slow worker
        };

        const int32_t* lanesOf(uint32_t kind)
        {
            switch (kind)
            {
            case uthEThreadKind_External:
                return kLaneOrder[0];
            case uthEThreadKind_Worker:
                return kLaneOrder[1];
            default:
                return kLaneOrder[2];
            }
        }

        // A broken contract of the task system ends the process.
        [[noreturn]] void contractViolation(const char* function, const char* message)
        {
            bool enabled = true;
            CommonCore::errorMsg(CommonCore::ccEErrorType_Error, CommonCore::ccEErrorCategory_Engine, kSourceFile, 0, function, nullptr,
                                 message, enabled, nullptr);
            std::abort();
        }

        // Completion flags are plain bytes written by the running thread and polled by the waiter.
        bool isFlagSet(uint8_t* flag) { return std::atomic_ref<uint8_t>(*flag).load(std::memory_order_acquire) != 0; }
        void setFlag(uint8_t* flag) { std::atomic_ref<uint8_t>(*flag).store(1, std::memory_order_release); }

        bool isSignalled(DAZE::PEventRecord* event)
        {
            bool isSet = false;
            DAZE::DAZEOS::isEventSet(event, &isSet);
            return isSet;
        }

        void* allocate(std::size_t size) { return CommonCore::memoryAlloc(size, kSourceFile, __LINE__, "uthTaskManager"); }
        void release(void* block) { CommonCore::memoryFree(block, kSourceFile, __LINE__); }
    }

    std::atomic<uthTaskManager*> uthTaskManager::s_instance{nullptr};

    // ---- uthTask ----

    uthTask::uthTask(const char* name, uint32_t colour, const char* description)
        : uthTaskLink{this, this}, m_name(name), m_description(description), m_taskManager(uthTaskManager::s_getInstance()),
          m_colour(colour)
    {
        m_lock.initialize();
    }

    uthTask::~uthTask() { m_lock.terminate(); }

    void* uthTask::operator new(std::size_t size) { return CommonCore::memoryAlloc(size, kSourceFile, __LINE__, "uthTask"); }

    void uthTask::operator delete(void* block) { CommonCore::memoryFree(block, kSourceFile, __LINE__); }

    void uthTask::checkNotQueued(const char* operation) const
    {
        if (isQueued())
            contractViolation(operation, "the task is queued already");
    }

    void uthTask::submit()
    {
        if (m_taskManager == nullptr)
            contractViolation("uthTask::submit", "the task was made without a task manager");
        m_taskManager->pushTask(this);
    }

    void uthTask::appendDependents(uthTask* const* dependents, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            dependents[i]->checkNotQueued("uthTask::addDependent");
        m_lock.lock();
        if (count > 1)
            m_dependents.reserve(m_dependents.size() + count);
        for (uint32_t i = 0; i < count; ++i)
        {
            dependents[i]->m_pendingCount.fetch_add(1, std::memory_order_acq_rel);
            m_dependents.push_back(dependents[i]);
        }
        m_lock.unlock();
    }

    void uthTask::addDependent(uthTask* dependent) { appendDependents(&dependent, 1); }

    void uthTask::addDependency(uthTask* prerequisite) { prerequisite->addDependent(this); }

    void uthTask::addDependents(uthTask* const* dependents, uint32_t count) { appendDependents(dependents, count); }

    void uthTask::addPendingCount()
    {
        checkNotQueued("uthTask::addPendingCount");
        m_pendingCount.fetch_add(1, std::memory_order_acq_rel);
    }

    void uthTask::releasePendingCount()
    {
        if (m_pendingCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            submit();
    }

    uint32_t uthTask::decrementPendingCount() { return m_pendingCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }

    void uthTask::hold()
    {
        if (m_held != 0)
            return;
        checkNotQueued("uthTask::hold");
        m_held = 1;
        m_pendingCount.fetch_add(1, std::memory_order_acq_rel);
    }

    void uthTask::releaseHold()
    {
        if (m_held == 0)
            return;
        m_held = 0;
        releasePendingCount();
    }

    void uthTask::blockUntilRun(bool releaseHoldToQueue)
    {
        DAZE::PEventRecord* event = nullptr;
        if (DAZE::DAZEOS::createEvent(&event) != DAZE::PE_NO_ERROR)
            contractViolation("uthTask::submitAndWait", "no event to wait on");
        // The flag is stored after the event has been signalled: once it is set the running thread no
        // longer touches the event, so it can be destroyed here.
        uint8_t done = 0;
        m_completionEvent = event;
        m_completionFlag = &done;
        if (releaseHoldToQueue)
            releaseHold();
        else
            submit();
        // The task may be gone from here on.
        DAZE::DAZEOS::waitEvent(event, DAZE::kPInfinite);
        while (!isFlagSet(&done))
            DAZE::DAZEOS::sleep(0);
        DAZE::DAZEOS::destroyEvent(event);
    }

    void uthTask::submitAndWait() { blockUntilRun(false); }

    void uthTask::releaseHoldAndWait() { blockUntilRun(true); }

    void uthTask::runWithoutDisposal(uthWorkerThread* worker)
    {
        doWork(worker);
        releaseDependents();
    }

    void uthTask::releaseDependents()
    {
        // Read without the lock: dependencies are added before the task starts running.
        uthTask* ready[kReadyBatch];
        uint32_t readyCount = 0;
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        uint32_t count = m_dependents.size();
        for (uint32_t i = 0; i < count; ++i)
        {
            uthTask* dependent = m_dependents[i];
            if (dependent->m_pendingCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
                continue;
            if (readyCount == kReadyBatch)
            {
                manager->pushTasks(ready, readyCount);
                readyCount = 0;
            }
            ready[readyCount++] = dependent;
        }
        if (readyCount != 0)
            manager->pushTasks(ready, readyCount);
    }

    void uthTask::dispose()
    {
        if (m_recycler != nullptr)
        {
            m_recycler->recycle(this);
            return;
        }
        this->~uthTask();
        CommonCore::memoryFree(this, kSourceFile, __LINE__);
    }

    // ---- System tasks ----

    uthBarrierTask::uthBarrierTask() : uthTask("uthBarrierTask", 0xFFFFFFFFu)
    {
        setPriority(5);
        setRunInlineWhenWaited(true);
        hold();
    }

    uthBarrierTask::uthBarrierTask(const char* name) : uthTask(name, 0xFFFFFFFFu)
    {
        setPriority(5);
        setRunInlineWhenWaited(true);
        hold();
    }

    void uthBarrierTask::doWork(uthWorkerThread*) {}

    uthEmptyWaitableTask::uthEmptyWaitableTask(const char* name) : uthTask(name, 0xFFFFFFFFu)
    {
        setPriority(5);
        setRunInlineWhenWaited(true);
        hold();
    }

    void uthEmptyWaitableTask::doWork(uthWorkerThread*) {}

    uthMainThreadEmptyWaitableTask::uthMainThreadEmptyWaitableTask(const char* name) : uthEmptyWaitableTask(name) { setLane(1); }

    void uthMainThreadTask::doWork(uthWorkerThread* worker)
    {
        if (worker != nullptr && worker->getIndex() == 0)
            run(worker);
    }

    // ---- uthWorkerThread ----

    uthWorkerThread* uthWorkerThread::s_allocate(uthTaskManager* manager, uint32_t index, uint32_t kind)
    {
        uthWorkerThread* record = new (allocate(sizeof(uthWorkerThread))) uthWorkerThread();
        record->m_taskManager = manager;
        record->m_index = index;
        record->m_kind = kind;
        record->m_scratchBuffer = DAZE::PMalloc(kScratchSize, kScratchAlignment);
        record->m_scratchSize = kScratchSize;
        record->m_frameAllocator = new (DAZE::PMalloc(sizeof(DAZE::PFrameAllocator))) DAZE::PFrameAllocator(kFrameBlockSize);
        return record;
    }

    uthWorkerThread* uthWorkerThread::s_createExternal(uthTaskManager* manager, uint32_t index, const uthSExternalThreadDesc& desc)
    {
        uthWorkerThread* record = s_allocate(manager, index, uthEThreadKind_External);
        record->m_threadId.store(desc.threadId, std::memory_order_release);
        record->m_externalName = desc.name;
        record->m_threadContext = desc.threadContext;
        record->m_secondThreadContext = desc.secondThreadContext;
        record->m_auxiliary = desc.auxiliary;
        if (desc.threadContext != nullptr)
            desc.threadContext->ownerThreadId.store(desc.threadId, std::memory_order_release);
        if (desc.secondThreadContext != nullptr)
            desc.secondThreadContext->ownerThreadId.store(desc.threadId, std::memory_order_release);
        return record;
    }

    uthWorkerThread* uthWorkerThread::s_createWorker(uthTaskManager* manager, uint32_t index, const uthSWorkerThreadDesc& desc)
    {
        uthWorkerThread* record = s_allocate(manager, index, desc.slow != 0 ? uthEThreadKind_SlowWorker : uthEThreadKind_Worker);
        record->m_slow = desc.slow != 0 ? 1 : 0;
        record->m_threadContext = desc.threadContext;
        record->m_workerName.format("%sWorker%i", desc.slow != 0 ? "Slow" : "", int(index));
        return record;
    }

    void uthWorkerThread::s_destroy(uthWorkerThread* record)
    {
        if (record == nullptr)
            return;
        if (record->m_frameAllocator != nullptr)
        {
            record->m_frameAllocator->~PFrameAllocator();
            DAZE::PFree(record->m_frameAllocator);
        }
        DAZE::PFree(record->m_scratchBuffer);
        if (record->m_thread != nullptr)
            DAZE::DAZEOS::closeHandle(record->m_thread);
        record->~uthWorkerThread();
        release(record);
    }

    const char* uthWorkerThread::getName() const { return m_kind == uthEThreadKind_External ? m_externalName : m_workerName.c_str(); }

    uthTask* uthWorkerThread::take(int32_t floor) { return m_taskManager->take(this, floor); }

    void uthWorkerThread::helpUntilSignalled(DAZE::PEventRecord* event)
    {
        if (event == nullptr)
            return;
        while (!isSignalled(event))
        {
            uthTask* task = take(0);
            if (task != nullptr)
                m_taskManager->executeTask(this, task);
            else
                DAZE::DAZEOS::sleep(1);
        }
    }

    void uthWorkerThread::helpUntilFlag(uint8_t* flag)
    {
        while (!isFlagSet(flag))
        {
            uthTask* task = take(0);
            if (task != nullptr)
                m_taskManager->executeTask(this, task);
        }
    }

    void uthWorkerThread::helpFor(float milliseconds, bool spin, int32_t floor)
    {
        double start = DAZE::DAZEOS::getTime();
        do
        {
            uthTask* task = take(floor);
            if (task != nullptr)
                m_taskManager->executeTask(this, task);
            else if (spin)
                uthTaskManager::s_spin();
            else
                break;
        } while (!(float((DAZE::DAZEOS::getTime() - start) * 1000.0) > milliseconds));
    }

    void uthWorkerThread::spinUntilFlag(uint8_t* flag)
    {
        while (!isFlagSet(flag))
            uthTaskManager::s_spin();
    }

    void uthWorkerThread::runDependentsInline(uthTask* task)
    {
        if (task->getPendingCount() != 1)
            return;
        // Each dependent that waits for nothing else is run here. The list is read by index each
        // time: running a dependent does not change it.
        for (uint32_t i = 0; i < task->m_dependents.size(); ++i)
        {
            uthTask* dependent = task->m_dependents[i];
            if (dependent->getPendingCount() == 1)
                m_taskManager->executeTask(this, dependent);
        }
    }

    uthTask* uthWorkerThread::waitForTask()
    {
        uthTaskManager::ScopedLock lock(m_taskManager);
        for (;;)
        {
            uthTask* task = m_taskManager->popTask(this, lock, 0);
            if (task != nullptr)
                return task;
            // Looked at before sleeping too: a stop signalled while this thread ran its last task
            // was consumed by the reset below and would never wake it.
            if (isStopRequested())
                return nullptr;
            lock.waitForWake(m_index);
            if (isStopRequested())
                return nullptr;
        }
    }

    DAZE::PResult uthWorkerThread::start()
    {
        const char* baseName = m_slow != 0 ? kSlowWorkerThreadName : kWorkerThreadName;
        std::size_t size = std::strlen(baseName) + 4;
        char name[64];
        std::snprintf(name, size < sizeof(name) ? size : sizeof(name), "%s %i", baseName, int(m_index));
        // Running from before the thread exists, so that a stop never misses a thread that has not
        // reached its body yet.
        m_running.store(1, std::memory_order_release);
        DAZE::PHandle thread = uthCreateThread(kStackSize, &s_threadBody, this, 1, name);
        if (thread == nullptr)
        {
            m_running.store(0, std::memory_order_release);
            return DAZE::PE_FUNCTION_FAILED;
        }
        m_thread = thread;
        return DAZE::PE_NO_ERROR;
    }

    uint32_t uthWorkerThread::s_threadBody(void* record)
    {
        static_cast<uthWorkerThread*>(record)->run();
        return 0;
    }

    void uthWorkerThread::run()
    {
        uint32_t threadId = DAZE::DAZEOS::getCurrentThreadID();
        m_threadId.store(threadId, std::memory_order_release);
        if (m_threadContext != nullptr)
            m_threadContext->ownerThreadId.store(threadId, std::memory_order_release);
        m_running.store(1, std::memory_order_release);
        for (;;)
        {
            uthTask* task = waitForTask();
            if (task == nullptr)
                break;
            m_taskManager->executeTask(this, task);
        }
        m_running.store(0, std::memory_order_release);
    }

    // ---- uthTaskManager::ScopedLock ----

    uthTaskManager::ScopedLock::ScopedLock(uthTaskManager* manager) : m_manager(manager) { m_manager->m_lock.lock(); }

    uthTaskManager::ScopedLock::~ScopedLock()
    {
        m_manager->wake(m_wakeMask);
        m_manager->m_lock.unlock();
    }

    void uthTaskManager::ScopedLock::waitForWake(uint32_t recordIndex)
    {
        DAZE::PEventRecord* event = m_manager->getWakeEvent(recordIndex);
        DAZE::DAZEOS::resetEvent(event);
        m_manager->m_lock.unlock();
        DAZE::DAZEOS::waitEvent(event, DAZE::kPInfinite);
        m_manager->m_lock.lock();
    }

    // ---- uthTaskManager ----

    uthTaskManager::uthTaskManager()
    {
        m_lock.initialize();
        m_registrations[3].push_back(&m_groups[6]);
    }

    uthTaskManager::~uthTaskManager() { m_lock.terminate(); }

    namespace
    {
        std::atomic<uint32_t> s_parallelJobCount{1};
    }

    void uthTaskManager::s_setParallelJobCount(uint32_t count) { s_parallelJobCount = count == 0 ? 1 : count; }

    uint32_t uthTaskManager::s_getParallelJobCount() { return s_parallelJobCount; }

    uthTaskManager* uthTaskManager::s_create()
    {
        uthTaskManager* manager = s_getInstance();
        if (manager != nullptr)
            return manager;
        manager = new (allocate(sizeof(uthTaskManager))) uthTaskManager();
        s_instance.store(manager, std::memory_order_release);
        // Render-core objects waiting for their pending work help the task system meanwhile.
        DAZE::PSyncCounter::s_setHelpFunction(&uthTaskManager::s_helpForMilliseconds);
        return manager;
    }

    void uthTaskManager::s_helpForMilliseconds(float milliseconds)
    {
        uthTaskManager* manager = s_getInstance();
        if (manager != nullptr)
            manager->helpFor(milliseconds, true, 0);
    }

    void uthTaskManager::s_destroy()
    {
        uthTaskManager* manager = s_getInstance();
        if (manager != nullptr)
        {
            DAZE::PSyncCounter::s_setHelpFunction(nullptr);
            manager->stopWorkers();
            for (uint32_t i = 0; i < manager->m_recordCount; ++i)
            {
                if (manager->m_wakeEvents[i] != nullptr)
                    DAZE::DAZEOS::destroyEvent(manager->m_wakeEvents[i]);
            }
            release(manager->m_wakeEvents);
            release(manager->m_recordMasks);
            manager->~uthTaskManager();
            release(manager);
        }
        s_instance.store(nullptr, std::memory_order_release);
    }

    DAZE::PResult uthTaskManager::initialize(const uthSTaskManagerConfig& config)
    {
        if (m_recordCount != 0 || m_externals != nullptr || m_workers != nullptr)
            return DAZE::PE_SET_ONCE;
        uint32_t externalCount = config.externalCount;
        uint32_t workerCount = config.workerCount;
        m_recordCount = externalCount + workerCount;
        if (m_recordCount != 0)
        {
            m_wakeEvents = static_cast<DAZE::PEventRecord**>(allocate(sizeof(DAZE::PEventRecord*) * m_recordCount));
            m_recordMasks = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * m_recordCount));
            for (uint32_t i = 0; i < m_recordCount; ++i)
            {
                m_wakeEvents[i] = nullptr;
                m_recordMasks[i] = 0;
            }
        }
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        for (uint32_t i = 0; i < m_recordCount; ++i)
        {
            if (DAZE::DAZEOS::createEvent(&m_wakeEvents[i]) != DAZE::PE_NO_ERROR)
            {
                m_wakeEvents[i] = nullptr;
                result = DAZE::PE_FUNCTION_FAILED;
                break;
            }
        }

        if (externalCount != 0)
            m_externals = static_cast<uthWorkerThread**>(allocate(sizeof(uthWorkerThread*) * externalCount));
        for (uint32_t i = 0; i < externalCount; ++i)
        {
            m_externals[i] = uthWorkerThread::s_createExternal(this, i, config.externals[i]);
            m_recordMasks[i] = uthEThreadKind_External;
        }
        m_externalCount = externalCount;

        if (workerCount != 0)
            m_workers = static_cast<uthWorkerThread**>(allocate(sizeof(uthWorkerThread*) * workerCount));
        for (uint32_t j = 0; j < workerCount; ++j)
        {
            if (config.workers[j].slow != 0)
                m_hasSlowWorker = 1;
            m_workers[j] = uthWorkerThread::s_createWorker(this, externalCount + j, config.workers[j]);
            m_recordMasks[externalCount + j] = m_workers[j]->m_kind;
        }
        m_workerCount = workerCount;

        // The limit is in place before any worker can look at it.
        int64_t limit = config.activeRecordLimit;
        if (limit > int64_t(externalCount) + workerCount)
            limit = int64_t(externalCount) + workerCount;
        if (limit < int64_t(externalCount) + 1)
            limit = int64_t(externalCount) + 1;
        m_activeLimit = uint32_t(limit);

        for (uint32_t j = 0; j < workerCount; ++j)
        {
            if (m_workers[j]->start() != DAZE::PE_NO_ERROR && result == DAZE::PE_NO_ERROR)
                result = DAZE::PE_FUNCTION_FAILED;
        }
        return result;
    }

    void uthTaskManager::stopWorkers()
    {
        for (uint32_t j = 0; j < m_workerCount; ++j)
            m_workers[j]->m_stopRequested.store(1, std::memory_order_release);
        if (m_wakeEvents != nullptr)
        {
            ScopedLock lock(this);
            lock.wakeAll();
        }
        // Each thread is waited for to its end, so that its record is no longer touched.
        for (uint32_t j = 0; j < m_workerCount; ++j)
        {
            uthWorkerThread* worker = m_workers[j];
            if (worker->m_thread != nullptr)
            {
                DAZE::DAZEOS::joinThread(&worker->m_thread, nullptr);
                DAZE::DAZEOS::closeHandle(worker->m_thread);
                worker->m_thread = nullptr;
            }
        }
        freeRecords();
    }

    void uthTaskManager::freeRecords()
    {
        for (uint32_t j = 0; j < m_workerCount; ++j)
            uthWorkerThread::s_destroy(m_workers[j]);
        release(m_workers);
        m_workers = nullptr;
        m_workerCount = 0;
        for (uint32_t i = 0; i < m_externalCount; ++i)
            uthWorkerThread::s_destroy(m_externals[i]);
        release(m_externals);
        m_externals = nullptr;
        m_externalCount = 0;
    }

    void uthTaskManager::pushTaskLocked(uthTask* task)
    {
        if (task->m_lane < 0 || task->m_lane >= int32_t(kUthLaneCount) || task->m_priority < 0 ||
            task->m_priority >= int32_t(kUthPriorityCount))
            contractViolation("uthTaskManager::pushTask", "lane or priority out of range");
        if (task->m_lane == 4 && m_hasSlowWorker == 0)
            task->m_lane = 6;
        uthTaskList& list = m_groups[task->m_priority].lists[task->m_lane];
        uthTaskLink* tail = list.sentinel.previous;
        task->next = &list.sentinel;
        task->previous = tail;
        tail->next = task;
        list.sentinel.previous = task;
        ++list.count;
        ++m_queuedPerLane[task->m_lane];
        task->m_queued.store(1, std::memory_order_release);
    }

    void uthTaskManager::pushTask(uthTask* task)
    {
        if (task->isQueued())
            return;
        ScopedLock lock(this);
        // Looked at again under the lock: two threads queuing the same task must not both link it.
        if (task->isQueued())
            return;
        pushTaskLocked(task);
        lock.setWakeMask(uint32_t(task->m_lane));
    }

    void uthTaskManager::pushTasks(uthTask* const* tasks, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            pushTask(tasks[i]);
    }

    void uthTaskManager::wake(uint32_t mask)
    {
        if (mask == 0 || m_wakeEvents == nullptr)
            return;
        for (uint32_t i = 0; i < m_recordCount; ++i)
        {
            DAZE::PEventRecord* event = m_wakeEvents[i];
            if (event == nullptr)
                continue;
            if (mask >= kUthWakeAll)
            {
                DAZE::DAZEOS::setEvent(event);
                continue;
            }
            if ((m_recordMasks[i] & mask) == 0)
                continue;
            bool wasSignalled = true;
            DAZE::DAZEOS::setEvent(event, &wasSignalled);
            // Registered application threads never sleep on their wake event: signalling theirs
            // wakes nobody, so the search goes on to the workers.
            if (!wasSignalled && m_recordMasks[i] != uthEThreadKind_External)
                break;
        }
    }

    uthTask* uthTaskManager::popTask(uthWorkerThread* record, ScopedLock&, int32_t floor)
    {
        if (record->m_index >= m_activeLimit)
            return nullptr;
        if (floor > 5)
            return nullptr;
        if (floor < 0)
            floor = 0;
        const int32_t* lanes = lanesOf(record->m_kind);
        for (int32_t priority = 5; priority >= floor; --priority)
        {
            for (uint32_t l = 0; l < 4; ++l)
            {
                int32_t lane = lanes[l];
                uthTaskList* found = nullptr;
                const CommonCore::ccBufferedVector<uthWorkLane*, 1>& registered = m_registrations[priority];
                for (uint32_t g = 0; g < registered.size() && found == nullptr; ++g)
                {
                    if (!registered[g]->lists[lane].empty())
                        found = &registered[g]->lists[lane];
                }
                if (found == nullptr && !m_groups[priority].lists[lane].empty())
                    found = &m_groups[priority].lists[lane];
                if (found == nullptr)
                    continue;
                uthTask* task = found->head();
                if (task == nullptr)
                    continue;
                found->sentinel.next = task->next;
                task->next->previous = &found->sentinel;
                --found->count;
                --m_queuedPerLane[lane];
                task->next = task;
                task->previous = task;
                return task;
            }
        }
        return nullptr;
    }

    uthTask* uthTaskManager::take(uthWorkerThread* record, int32_t floor)
    {
        ScopedLock lock(this);
        return popTask(record, lock, floor);
    }

    void uthTaskManager::resetFrameStatistics(double frameStartSeconds)
    {
        m_frameStartTime.store(frameStartSeconds, std::memory_order_release);
        m_frameTaskCount.store(0, std::memory_order_release);
    }

    void uthTaskManager::executeTask(uthWorkerThread* record, uthTask* task)
    {
        m_frameTaskCount.fetch_add(1, std::memory_order_relaxed);
        task->doWork(record);
        task->releaseDependents();
        DAZE::PEventRecord* event = task->m_completionEvent;
        uint8_t* flag = task->m_completionFlag;
        task->dispose();
        if (event != nullptr)
            DAZE::DAZEOS::setEvent(event);
        if (flag != nullptr)
            setFlag(flag);
    }

    void uthTaskManager::waitForHeldTask(uthTask* task, bool help)
    {
        uthWorkerThread* record = getCurrentWorker();
        if (record == nullptr || !task->isHeld())
            return;
        if (task->getRunInlineWhenWaited() && task->getPendingCount() == 1)
        {
            executeTask(record, task);
            return;
        }
        if (m_beginHook != nullptr)
            m_beginHook();
        uint8_t done = 0;
        task->m_completionFlag = &done;
        task->releaseHold();
        while (!isFlagSet(&done))
        {
            uthTask* next = help ? record->take(0) : nullptr;
            if (next != nullptr)
                executeTask(record, next);
            else
                s_spin();
        }
        if (m_endHook != nullptr)
            m_endHook();
    }

    void uthTaskManager::waitAndHelp(uthTask* task) { waitForHeldTask(task, true); }

    void uthTaskManager::waitSpinning(uthTask* task) { waitForHeldTask(task, false); }

    void uthTaskManager::helpFor(float milliseconds, bool spin, int32_t floor)
    {
        uthWorkerThread* record = getCurrentWorker();
        if (record == nullptr)
            return;
        if (m_beginHook != nullptr)
            m_beginHook();
        record->helpFor(milliseconds, spin, floor);
        if (m_endHook != nullptr)
            m_endHook();
    }

    void uthTaskManager::helpUntilSignalled(DAZE::PEventRecord* event)
    {
        uthWorkerThread* record = getCurrentWorker();
        if (record == nullptr)
            return;
        if (m_beginHook != nullptr)
            m_beginHook();
        record->helpUntilSignalled(event);
        if (m_endHook != nullptr)
            m_endHook();
    }

    void uthTaskManager::flushBarrier(uthTask* task)
    {
        uthWorkerThread* record = getCurrentWorker();
        if (record == nullptr)
            return;
        // The barrier is freed without running: it must not be queued nor still wait for a
        // prerequisite, which would later count down freed memory.
        if (task->isQueued() || task->getPendingCount() > 1)
            contractViolation("uthTaskManager::flushBarrier", "the barrier is queued or still waits for a prerequisite");
        // Each dependent that waits for nothing else runs here. Those that wait for other tasks too
        // lose their wait for the barrier, so that they still run once those tasks are done (left
        // as they were, they would never run nor be freed).
        for (uint32_t i = 0; i < task->m_dependents.size(); ++i)
        {
            uthTask* dependent = task->m_dependents[i];
            if (dependent->getPendingCount() == 1)
                executeTask(record, dependent);
            else
                dependent->releasePendingCount();
        }
        task->dispose();
    }

    void uthTaskManager::discardTask(uthTask* task)
    {
        if (task != nullptr)
            task->dispose();
    }

    void uthTaskManager::setGroupPriority(int32_t group, int32_t scanPriority)
    {
        if (group != 6 || scanPriority < 0 || scanPriority >= int32_t(kUthScanPriorityCount))
            return;
        ScopedLock lock(this);
        if (m_groupSixPriority == scanPriority)
            return;
        CommonCore::ccBufferedVector<uthWorkLane*, 1>& from = m_registrations[m_groupSixPriority];
        int32_t at = from.indexOf(&m_groups[6]);
        if (at >= 0)
            from.removeAtSwap(uint32_t(at));
        m_groupSixPriority = scanPriority;
        m_registrations[scanPriority].push_back(&m_groups[6]);
    }

    void uthTaskManager::setHooks(Hook beginHook, Hook endHook)
    {
        m_beginHook = beginHook;
        m_endHook = endHook;
    }

    void uthTaskManager::beginFrame()
    {
        for (uint32_t i = 0; i < m_externalCount; ++i)
            m_externals[i]->m_frameAllocator->beginFrame();
        for (uint32_t j = 0; j < m_workerCount; ++j)
            m_workers[j]->m_frameAllocator->beginFrame();
    }

    void uthTaskManager::setMaxActiveWorkers(uint32_t count)
    {
        uint32_t limit = count < m_externalCount + m_workerCount ? count : m_externalCount + m_workerCount;
        if (limit < m_externalCount + 1)
            limit = m_externalCount + 1;
        ScopedLock lock(this);
        m_activeLimit = limit;
    }

    uthWorkerThread* uthTaskManager::findWorker(uint32_t threadId, bool externalOnly) const
    {
        for (uint32_t i = 0; i < m_externalCount; ++i)
        {
            if (m_externals[i]->getThreadId() == threadId)
                return m_externals[i];
        }
        if (externalOnly)
            return nullptr;
        for (uint32_t j = 0; j < m_workerCount; ++j)
        {
            if (m_workers[j]->getThreadId() == threadId)
                return m_workers[j];
        }
        return nullptr;
    }

    uthWorkerThread* uthTaskManager::getCurrentWorker() const { return findWorker(DAZE::DAZEOS::getCurrentThreadID(), false); }

    uthWorkerThread* uthTaskManager::getCurrentExternalWorker() const { return findWorker(DAZE::DAZEOS::getCurrentThreadID(), true); }

    bool uthTaskManager::isWorkerThread(uint32_t threadId) const { return findWorker(threadId, false) != nullptr; }

    uthWorkerThread* uthTaskManager::getRecord(uint32_t index) const
    {
        if (index < m_externalCount)
            return m_externals[index];
        if (index - m_externalCount < m_workerCount)
            return m_workers[index - m_externalCount];
        return nullptr;
    }

    void uthTaskManager::collectQueuedTasks(CommonCore::ccVector<uthTask*>& tasks)
    {
        ScopedLock lock(this);
        for (int32_t group = int32_t(kUthPriorityCount) - 1; group >= 0; --group)
        {
            for (uint32_t lane = 0; lane < kUthLaneCount; ++lane)
            {
                const uthTaskList& list = m_groups[group].lists[lane];
                for (uthTaskLink* link = list.sentinel.next; link != &list.sentinel; link = link->next)
                    tasks.push_back(static_cast<uthTask*>(link));
            }
        }
    }

    uint32_t uthTaskManager::getQueuedTaskCount(uint32_t lane) const { return lane < kUthLaneCount ? m_queuedPerLane[lane] : 0; }

    DAZE::PEventRecord* uthTaskManager::getWakeEvent(uint32_t index) const
    {
        return m_wakeEvents != nullptr && index < m_recordCount ? m_wakeEvents[index] : nullptr;
    }

    void uthTaskManager::s_spin()
    {
        volatile uint32_t counter = 0;
        for (uint32_t i = 0; i < kSpinBurst; ++i)
            counter = counter + 1;
    }
}
