// The scene thread pool: settings, the spare completion semaphores, worker start and stop, and the
// three kinds of queue.
#include "SceneCore/Core/PThreadPool.h"

#include "SceneCore/Core/PMemoryManager.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace DAZE
{
    namespace
    {
        // Process-wide settings; core start-up sets the last three.
        std::atomic<uint32_t> s_workerCount{0};
        uint32_t s_scratchSize = PThreadPool::kInitialScratchSize;
        uint32_t s_stackSize = PThreadPool::kInitialStackSize;
        uint32_t s_queueCapacity = PThreadPool::kInitialQueueCapacity;

        // Spare completion semaphores shared by all pools; only the producing thread touches them.
        PHandle s_spareSemaphores[PThreadPool::kMaxSpareSemaphores] = {};
        uint32_t s_spareCount = 0;
        uint32_t s_poolCount = 0;

        constexpr const char kWorkerNamePrefix[] = "PThreadPool Worker Thread ";
        // The ring indices of the batch queue are 16 bits wide.
        constexpr uint32_t kMaxQueueCapacity = 65536;

        void* tokenOfIndex(uint32_t index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index)); }
        uint32_t indexOfToken(void* token) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(token)) & 1u; }

        PThreadPoolJob** allocateJobSlots(uint32_t capacity)
        {
            if (capacity == 0)
                return nullptr;
            auto* slots = static_cast<PThreadPoolJob**>(PMalloc(sizeof(PThreadPoolJob*) * capacity));
            if (slots != nullptr)
                std::memset(slots, 0, sizeof(PThreadPoolJob*) * capacity);
            return slots;
        }

        PHandle createSemaphore(int32_t initialCount, uint32_t maximumCount)
        {
            PHandle semaphore = nullptr;
            return DAZEOS::createSemaphore(&semaphore, initialCount, maximumCount) == PE_NO_ERROR ? semaphore : nullptr;
        }

        void closeSemaphore(PHandle& semaphore)
        {
            if (semaphore != nullptr)
                DAZEOS::closeHandle(semaphore);
            semaphore = nullptr;
        }

        // Kinds A and B are static objects destroyed at process exit; kind C is made once and kept.
        template <class T>
        struct SPoolSlot
        {
            T* pool = nullptr;
            ~SPoolSlot()
            {
                delete pool;
                pool = nullptr;
            }
        };

        SPoolSlot<PThreadPoolQueue> s_queuePool;
        SPoolSlot<PThreadPoolBatchQueue> s_batchPool;
        PThreadPoolRoundRobin* s_roundRobinPool = nullptr;

        template <class T>
        T* createStarted()
        {
            T* pool = new (std::nothrow) T(s_workerCount.load(), s_scratchSize, s_stackSize, s_queueCapacity);
            if (pool != nullptr && pool->start() != PE_NO_ERROR)
            {
                delete pool;
                pool = nullptr;
            }
            return pool;
        }
    }

    PThreadPoolJob::~PThreadPoolJob() = default;

    // ---- Settings ----

    void PThreadPool::setWorkerCount(uint32_t count) { s_workerCount.store(count); }

    uint32_t PThreadPool::getWorkerCount() { return s_workerCount.load(); }

    PResult PThreadPool::setParameters(uint32_t scratchSize, uint32_t stackSize, uint32_t queueCapacity)
    {
        if (queueCapacity < 2 || queueCapacity > kMaxQueueCapacity || (queueCapacity & (queueCapacity - 1)) != 0)
            return PE_INVALID_VALUE;
        s_scratchSize = scratchSize;
        s_stackSize = stackSize;
        s_queueCapacity = queueCapacity;
        return PE_NO_ERROR;
    }

    uint32_t PThreadPool::getScratchSize() { return s_scratchSize; }
    uint32_t PThreadPool::getStackSize() { return s_stackSize; }
    uint32_t PThreadPool::getQueueCapacity() { return s_queueCapacity; }

    PThreadPool* PThreadPool::s_getQueuePool()
    {
        if (s_workerCount.load() == 0)
            return nullptr;
        if (s_queuePool.pool == nullptr)
            s_queuePool.pool = createStarted<PThreadPoolQueue>();
        return s_queuePool.pool;
    }

    PThreadPool* PThreadPool::s_getBatchPool()
    {
        if (s_workerCount.load() == 0)
            return nullptr;
        if (s_batchPool.pool == nullptr)
            s_batchPool.pool = createStarted<PThreadPoolBatchQueue>();
        return s_batchPool.pool;
    }

    PThreadPool* PThreadPool::s_getRoundRobinPool()
    {
        if (s_workerCount.load() == 0)
            return nullptr;
        if (s_roundRobinPool == nullptr)
            s_roundRobinPool = createStarted<PThreadPoolRoundRobin>();
        return s_roundRobinPool;
    }

    uint32_t PThreadPool::s_getSpareSemaphoreCount() { return s_spareCount; }

    uint32_t PThreadPool::s_getPoolCount() { return s_poolCount; }

    void PThreadPool::formatWorkerName(char (&buffer)[kThreadNameSize], uint32_t index)
    {
        std::snprintf(buffer, kThreadNameSize, "%s %u", kWorkerNamePrefix, index);
    }

    PHandle PThreadPool::takeSpareSemaphore()
    {
        if (s_spareCount != 0)
        {
            PHandle semaphore = s_spareSemaphores[--s_spareCount];
            s_spareSemaphores[s_spareCount] = nullptr;
            return semaphore;
        }
        return createSemaphore(0, 1);
    }

    void PThreadPool::giveSpareSemaphore(PHandle semaphore)
    {
        if (semaphore == nullptr)
            return;
        if (s_spareCount < kMaxSpareSemaphores)
            s_spareSemaphores[s_spareCount++] = semaphore;
        else
            DAZEOS::closeHandle(semaphore);
    }

    // ---- Base ----

    PThreadPool::PThreadPool(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity)
        : m_workerCount(workerCount), m_scratchSize(scratchSize), m_capacity(capacity), m_stackSize(stackSize)
    {
        ++s_poolCount;
        if (m_workerCount != 0)
        {
            m_workers = static_cast<SWorker*>(PMalloc(sizeof(SWorker) * m_workerCount));
            if (m_workers != nullptr)
                std::memset(m_workers, 0, sizeof(SWorker) * m_workerCount);
        }
        m_jobs = allocateJobSlots(m_capacity);
    }

    PThreadPool::~PThreadPool()
    {
        PFree(m_workers);
        m_workers = nullptr;
        PFree(m_jobs);
        m_jobs = nullptr;
        PFree(m_scratchBlock);
        m_scratchBlock = nullptr;
        m_scratch = nullptr;
        // The last pool closes the spare completion semaphores.
        if (--s_poolCount == 0)
        {
            while (s_spareCount != 0)
            {
                DAZEOS::closeHandle(s_spareSemaphores[--s_spareCount]);
                s_spareSemaphores[s_spareCount] = nullptr;
            }
        }
    }

    uint32_t PThreadPool::workerEntry(void* argument)
    {
        auto* worker = static_cast<SWorker*>(argument);
        worker->pool->workerLoop(worker);
        return 0;
    }

    PResult PThreadPool::start()
    {
        if (m_startedCount != 0)
            return PE_NO_ERROR;
        if ((m_workerCount != 0 && m_workers == nullptr) || (m_capacity != 0 && m_jobs == nullptr))
            return PE_OUT_OF_MEMORY;
        const uint64_t total = uint64_t(m_workerCount) * m_scratchSize;
        if (total != 0)
        {
            m_scratchBlock = PMalloc(total + kScratchAlignment);
            if (m_scratchBlock == nullptr)
                return PE_OUT_OF_MEMORY;
            const uintptr_t address = reinterpret_cast<uintptr_t>(m_scratchBlock);
            m_scratch = reinterpret_cast<void*>((address + kScratchAlignment - 1) & ~uintptr_t(kScratchAlignment - 1));
        }
        for (uint32_t i = 0; i < m_workerCount; ++i)
        {
            SWorker& worker = m_workers[i];
            worker.pool = this;
            worker.scratch = m_scratch != nullptr ? static_cast<char*>(m_scratch) + uint64_t(i) * m_scratchSize : nullptr;
            worker.index = static_cast<uint16_t>(i);
            worker.count = static_cast<uint16_t>(m_workerCount);
            char name[kThreadNameSize];
            formatWorkerName(name, i);
            PHandle thread = nullptr;
            const PResult result = DAZEOS::createThread(&thread, m_stackSize, &workerEntry, &worker, 0, false, name, i);
            if (result != PE_NO_ERROR)
            {
                stopWorkers();
                return result;
            }
            worker.thread = thread;
            ++m_startedCount;
        }
        return PE_NO_ERROR;
    }

    void PThreadPool::stopWorkers()
    {
        if (m_startedCount == 0)
            return;
        m_stopping.store(true, std::memory_order_release);
        wakeForStop();
        for (uint32_t i = 0; i < m_startedCount; ++i)
        {
            DAZEOS::joinThread(&m_workers[i].thread, nullptr);
            DAZEOS::closeHandle(m_workers[i].thread);
            m_workers[i].thread = nullptr;
        }
        m_startedCount = 0;
    }

    // ---- Kind A: queue ----

    PThreadPoolQueue::PThreadPoolQueue(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity)
        : PThreadPool(workerCount, scratchSize, stackSize, capacity), m_mask(capacity != 0 ? capacity - 1 : 0)
    {
        m_workAvailable = createSemaphore(0, capacity);
        m_lock.getWaitEvent().initialize();
    }

    PThreadPoolQueue::~PThreadPoolQueue()
    {
        stopWorkers();
        closeSemaphore(m_workAvailable);
        m_lock.getWaitEvent().terminate();
    }

    PResult PThreadPoolQueue::push(PThreadPoolJob* job)
    {
        if (job == nullptr)
            return PE_NULL_POINTER;
        if (m_jobs == nullptr || m_workAvailable == nullptr || m_lock.getWaitEvent().getRecord() == nullptr)
            return PE_NOT_INITIALIZED;
        PHandle completion = takeSpareSemaphore();
        if (completion == nullptr)
            return PE_FUNCTION_FAILED;
        job->m_token = completion;
        bool full = false;
        {
            PCriticalSectionSemaphoreLock lock(m_lock);
            const uint32_t next = (m_write + 1) & m_mask;
            full = next == m_read;
            if (!full)
            {
                m_jobs[m_write] = job;
                m_write = next;
            }
        }
        if (full)
        {
            // A refused job is never waited on: its semaphore goes back at once.
            job->m_token = nullptr;
            giveSpareSemaphore(completion);
            return PE_RESOURCE_UNAVAILABLE;
        }
        DAZEOS::signalSemaphore(m_workAvailable);
        return PE_NO_ERROR;
    }

    void PThreadPoolQueue::workerLoop(SWorker* worker)
    {
        for (;;)
        {
            DAZEOS::waitSemaphore(m_workAvailable);
            if (isStopping())
                return;
            PThreadPoolJob* job = nullptr;
            {
                PCriticalSectionSemaphoreLock lock(m_lock);
                job = m_jobs[m_read];
                m_jobs[m_read] = nullptr;
                m_read = (m_read + 1) & m_mask;
            }
            PHandle completion = job->m_token;
            job->execute(worker->scratch, m_scratchSize);
            DAZEOS::signalSemaphore(completion);
        }
    }

    void PThreadPoolQueue::kick() {}

    void PThreadPoolQueue::wait(PThreadPoolJob* job)
    {
        if (job == nullptr || job->m_token == nullptr)
            return;
        PHandle completion = job->m_token;
        DAZEOS::waitSemaphore(completion);
        giveSpareSemaphore(completion);
        job->m_token = nullptr;
    }

    void PThreadPoolQueue::wakeForStop()
    {
        for (uint32_t i = 0; i < m_workerCount; ++i)
            DAZEOS::signalSemaphore(m_workAvailable);
    }

    // ---- Kind B: batch queue ----

    PThreadPoolBatchQueue::PThreadPoolBatchQueue(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity)
        : PThreadPool(workerCount, scratchSize, stackSize, capacity), m_mask(capacity != 0 ? capacity - 1 : 0)
    {
        DAZEOS::createEvent(&m_workReady);
        m_batchDone[0] = createSemaphore(0, capacity);
        m_batchDone[1] = createSemaphore(0, capacity);
        m_workAvailable = createSemaphore(0, capacity);
        m_lock.getWaitEvent().initialize();
    }

    PThreadPoolBatchQueue::~PThreadPoolBatchQueue()
    {
        stopWorkers();
        if (m_workReady != nullptr)
            DAZEOS::destroyEvent(m_workReady);
        m_workReady = nullptr;
        closeSemaphore(m_batchDone[0]);
        closeSemaphore(m_batchDone[1]);
        closeSemaphore(m_workAvailable);
        m_lock.getWaitEvent().terminate();
    }

    PResult PThreadPoolBatchQueue::push(PThreadPoolJob* job)
    {
        if (job == nullptr)
            return PE_NULL_POINTER;
        if (m_jobs == nullptr || m_workReady == nullptr || m_workAvailable == nullptr || m_batchDone[0] == nullptr ||
            m_batchDone[1] == nullptr || m_lock.getWaitEvent().getRecord() == nullptr)
            return PE_NOT_INITIALIZED;
        job->m_token = tokenOfIndex(m_currentBatch);
        const uint32_t next = (m_write + 1) & m_mask;
        // The slots of the batch in flight are not overwritten.
        if (next == ((uint32_t(m_end) - m_kickedCount) & m_mask))
            return PE_RESOURCE_UNAVAILABLE;
        m_jobs[m_write] = job;
        ++m_pendingCount;
        m_write = next;
        return PE_NO_ERROR;
    }

    void PThreadPoolBatchQueue::waitBatch(uint32_t batch)
    {
        if (m_batchIsDone[batch])
            return;
        for (uint32_t i = 0; i < m_kickedCount; ++i)
            DAZEOS::waitSemaphore(m_batchDone[batch]);
        m_batchIsDone[batch] = true;
    }

    void PThreadPoolBatchQueue::kick()
    {
        if (m_pendingCount == 0)
            return;
        // The end index and the completion count describe one batch in flight: a batch kicked earlier
        // and not yet waited for is finished first.
        waitBatch(m_previousBatch);
        m_previousBatch = m_currentBatch;
        m_kickedCount = m_pendingCount;
        m_batchIsDone[m_currentBatch] = false;
        m_currentBatch = 1 - m_currentBatch;
        m_pendingCount = 0;
        PCriticalSectionSemaphoreLock lock(m_lock);
        m_end = static_cast<uint16_t>((uint32_t(m_read) + m_kickedCount) & m_mask);
        for (uint32_t i = 0; i < m_kickedCount; ++i)
            DAZEOS::signalSemaphore(m_workAvailable);
        DAZEOS::setEvent(m_workReady);
    }

    void PThreadPoolBatchQueue::workerLoop(SWorker* worker)
    {
        for (;;)
        {
            DAZEOS::waitEvent(m_workReady, kPInfinite);
            if (isStopping())
                return;
            for (;;)
            {
                bool taken = false;
                if (DAZEOS::tryWaitSemaphore(m_workAvailable, &taken) != PE_NO_ERROR || !taken)
                    break;
                PThreadPoolJob* job = nullptr;
                {
                    PCriticalSectionSemaphoreLock lock(m_lock);
                    job = m_jobs[m_read];
                    m_jobs[m_read] = nullptr;
                    m_read = static_cast<uint16_t>((uint32_t(m_read) + 1) & m_mask);
                    if (m_read == m_end)
                        DAZEOS::resetEvent(m_workReady);
                }
                const uint32_t batch = indexOfToken(job->m_token);
                job->execute(worker->scratch, m_scratchSize);
                DAZEOS::signalSemaphore(m_batchDone[batch]);
            }
        }
    }

    void PThreadPoolBatchQueue::wait(PThreadPoolJob* job)
    {
        if (job == nullptr)
            return;
        waitBatch(indexOfToken(job->m_token));
    }

    void PThreadPoolBatchQueue::wakeForStop()
    {
        if (m_workReady != nullptr)
            DAZEOS::setEvent(m_workReady);
    }

    // ---- Kind C: round-robin lists ----

    PThreadPoolRoundRobin::PThreadPoolRoundRobin(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity)
        : PThreadPool(workerCount, scratchSize, stackSize, capacity)
    {
        for (uint32_t i = 0; i < 2; ++i)
        {
            m_startList[i] = createSemaphore(0, workerCount);
            m_doneList[i] = createSemaphore(0, workerCount);
        }
        m_secondList = allocateJobSlots(capacity);
    }

    PThreadPoolRoundRobin::~PThreadPoolRoundRobin()
    {
        stopWorkers();
        for (uint32_t i = 0; i < 2; ++i)
        {
            closeSemaphore(m_startList[i]);
            closeSemaphore(m_doneList[i]);
        }
        PFree(m_secondList);
        m_secondList = nullptr;
    }

    PResult PThreadPoolRoundRobin::push(PThreadPoolJob* job)
    {
        if (job == nullptr)
            return PE_NULL_POINTER;
        if (m_jobs == nullptr || m_secondList == nullptr || m_startList[0] == nullptr || m_startList[1] == nullptr ||
            m_doneList[0] == nullptr || m_doneList[1] == nullptr)
            return PE_NOT_INITIALIZED;
        job->m_token = tokenOfIndex(m_currentList);
        if (m_pendingCount >= m_capacity)
            return PE_RESOURCE_UNAVAILABLE;
        list(m_currentList)[m_pendingCount++] = job;
        return PE_NO_ERROR;
    }

    void PThreadPoolRoundRobin::waitList(uint32_t index)
    {
        if (m_listIsDone[index])
            return;
        for (uint32_t i = 0; i < m_workerCount; ++i)
            DAZEOS::waitSemaphore(m_doneList[index]);
        m_listIsDone[index] = true;
    }

    void PThreadPoolRoundRobin::kick()
    {
        if (m_pendingCount == 0)
            return;
        // The workers read the kicked count while they run a list: a list kicked earlier and not yet
        // waited for is finished first.
        waitList(m_previousList);
        m_previousList = m_currentList;
        m_kickedCount = m_pendingCount;
        m_listIsDone[m_previousList] = false;
        m_currentList = 1 - m_currentList;
        m_pendingCount = 0;
        for (uint32_t i = 0; i < m_workerCount; ++i)
            DAZEOS::signalSemaphore(m_startList[m_previousList]);
    }

    void PThreadPoolRoundRobin::workerLoop(SWorker* worker)
    {
        const uint32_t step = worker->count;
        for (;;)
        {
            for (uint32_t index = 0; index < 2; ++index)
            {
                DAZEOS::waitSemaphore(m_startList[index]);
                if (isStopping())
                    return;
                PThreadPoolJob** jobs = list(index);
                for (uint32_t j = worker->index; j < m_kickedCount; j += step)
                    jobs[j]->execute(worker->scratch, m_scratchSize);
                DAZEOS::signalSemaphore(m_doneList[index]);
            }
        }
    }

    void PThreadPoolRoundRobin::wait(PThreadPoolJob* job)
    {
        if (job == nullptr)
            return;
        waitList(indexOfToken(job->m_token));
    }

    void PThreadPoolRoundRobin::wakeForStop()
    {
        for (uint32_t index = 0; index < 2; ++index)
            for (uint32_t i = 0; i < m_workerCount; ++i)
                DAZEOS::signalSemaphore(m_startList[index]);
    }
}
