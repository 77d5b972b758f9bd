// PThreadPool: the scene core's small pool of worker threads for render-side jobs cut into many equal
// pieces, in three kinds: a plain job queue, a double-buffered batch queue whose batches are released at
// once, and double-buffered lists that every worker walks in strides. Each kind exists at most once in
// the process, created on first request while the process-wide worker count is not 0.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    // One job. The caller owns it and keeps it alive until wait returned.
    class DAZE_API PThreadPoolJob
    {
    public:
        PThreadPoolJob() = default;
        PThreadPoolJob(const PThreadPoolJob&) = delete;
        PThreadPoolJob& operator=(const PThreadPoolJob&) = delete;
        virtual ~PThreadPoolJob();

        // Runs on a worker with the worker's scratch slice.
        virtual void execute(void* scratch, uint32_t scratchSize) = 0;

        // The completion token: the completion semaphore (queue) or the batch or list index.
        void* getToken() const { return m_token; }

    private:
        friend class PThreadPoolQueue;
        friend class PThreadPoolBatchQueue;
        friend class PThreadPoolRoundRobin;
        void* m_token = nullptr;
    };

    class DAZE_API PThreadPool
    {
    public:
        struct SWorker
        {
            PThreadPool* pool;
            void* scratch;
            PHandle thread;
            uint16_t index;
            uint16_t count;
        };

        static constexpr uint32_t kMaxSpareSemaphores = 32;
        static constexpr uint32_t kScratchAlignment = 128;
        static constexpr uint32_t kThreadNameSize = 48;
        // The settings before core start-up.
        static constexpr uint32_t kInitialScratchSize = 262144;
        static constexpr uint32_t kInitialStackSize = 10240;
        static constexpr uint32_t kInitialQueueCapacity = 1024;

        // The process-wide worker count (0 at first: no pool exists while it is 0).
        static void setWorkerCount(uint32_t count);
        static uint32_t getWorkerCount();
        // Scratch bytes per worker, worker stack size and queue capacity for pools created later.
        // 5 (nothing changed) when the capacity is not a power of two of at least 2.
        static PResult setParameters(uint32_t scratchSize, uint32_t stackSize, uint32_t queueCapacity);
        static uint32_t getScratchSize();
        static uint32_t getStackSize();
        static uint32_t getQueueCapacity();

        // The pool of each kind: null while the worker count is 0 or when the pool cannot be started;
        // otherwise the existing one or a new one, started.
        static PThreadPool* s_getQueuePool();
        static PThreadPool* s_getBatchPool();
        static PThreadPool* s_getRoundRobinPool();

        // Spare completion semaphores kept for reuse, and pools alive.
        static uint32_t s_getSpareSemaphoreCount();
        static uint32_t s_getPoolCount();

        // "PThreadPool Worker Thread " followed by a blank and the index.
        static void formatWorkerName(char (&buffer)[kThreadNameSize], uint32_t index);

        PThreadPool(const PThreadPool&) = delete;
        PThreadPool& operator=(const PThreadPool&) = delete;
        virtual ~PThreadPool();

        // Queues a job; 14 when the queue is full.
        virtual PResult push(PThreadPoolJob* job) = 0;
        // The loop of one worker; returns only when the pool is being destroyed.
        virtual void workerLoop(SWorker* worker) = 0;
        // Releases the jobs pushed so far (the batch and list kinds).
        virtual void kick() = 0;
        // Returns when the job has run.
        virtual void wait(PThreadPoolJob* job) = 0;

        // Allocates the scratch block (13 when it cannot, and no worker starts) and starts the workers
        // with the pool's stack size and above-normal priority; a thread that cannot start stops the
        // ones already started and gives 9.
        PResult start();

        uint32_t getThreadCount() const { return m_workerCount; }
        const SWorker* getWorker(uint32_t index) const
        {
            return index < m_workerCount && m_workers != nullptr ? &m_workers[index] : nullptr;
        }
        void* getScratch() const { return m_scratch; }
        uint32_t getScratchSliceSize() const { return m_scratchSize; }
        uint32_t getCapacity() const { return m_capacity; }
        uint32_t getWorkerStackSize() const { return m_stackSize; }

    protected:
        PThreadPool(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity);

        // Stops and joins the workers; each kind's destructor calls it before its objects go.
        void stopWorkers();
        // Wakes every worker so that it sees the stop request.
        virtual void wakeForStop() = 0;
        bool isStopping() const { return m_stopping.load(std::memory_order_acquire); }

        // The spare completion semaphores (initial count 0, maximum 1), used by the producing thread.
        static PHandle takeSpareSemaphore();
        static void giveSpareSemaphore(PHandle semaphore);

        SWorker* m_workers = nullptr;
        uint32_t m_workerCount = 0;
        void* m_scratch = nullptr;
        uint32_t m_scratchSize = 0;
        PThreadPoolJob** m_jobs = nullptr;
        uint32_t m_capacity = 0;
        uint32_t m_stackSize = 0;

    private:
        static uint32_t workerEntry(void* argument);

        void* m_scratchBlock = nullptr;
        uint32_t m_startedCount = 0;
        std::atomic<bool> m_stopping{false};
    };

    // Kind A: a ring of jobs taken by any worker; each job signals its own completion semaphore.
    class DAZE_API PThreadPoolQueue final : public PThreadPool
    {
    public:
        // capacity: a power of two; the ring holds capacity - 1 jobs.
        PThreadPoolQueue(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity);
        ~PThreadPoolQueue() override;

        PResult push(PThreadPoolJob* job) override;
        void workerLoop(SWorker* worker) override;
        void kick() override;
        void wait(PThreadPoolJob* job) override;

    protected:
        void wakeForStop() override;

    private:
        PHandle m_workAvailable = nullptr;
        PCriticalSectionSemaphore m_lock;
        uint32_t m_mask = 0;
        uint32_t m_write = 0;
        uint32_t m_read = 0;
    };

    // Kind B: jobs are pushed into the current batch and released together by kick; wait waits for the
    // whole batch of a job.
    class DAZE_API PThreadPoolBatchQueue final : public PThreadPool
    {
    public:
        PThreadPoolBatchQueue(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity);
        ~PThreadPoolBatchQueue() override;

        PResult push(PThreadPoolJob* job) override;
        void workerLoop(SWorker* worker) override;
        void kick() override;
        void wait(PThreadPoolJob* job) override;

        uint32_t getPendingCount() const { return m_pendingCount; }
        uint32_t getCurrentBatch() const { return m_currentBatch; }

    protected:
        void wakeForStop() override;

    private:
        void waitBatch(uint32_t batch);

        PEventRecord* m_workReady = nullptr;
        PHandle m_batchDone[2] = {nullptr, nullptr};
        PHandle m_workAvailable = nullptr;
        PCriticalSectionSemaphore m_lock;
        uint32_t m_mask = 0;
        uint32_t m_write = 0;
        uint32_t m_currentBatch = 0;
        uint32_t m_previousBatch = 0;
        uint32_t m_pendingCount = 0;
        uint32_t m_kickedCount = 0;
        uint16_t m_read = 0;
        uint16_t m_end = 0;
        bool m_batchIsDone[2] = {true, true};
    };

    // Kind C: two lists; after kick every worker i of n runs entries i, i + n, i + 2n ... of the list.
    class DAZE_API PThreadPoolRoundRobin final : public PThreadPool
    {
    public:
        PThreadPoolRoundRobin(uint32_t workerCount, uint32_t scratchSize, uint32_t stackSize, uint32_t capacity);
        ~PThreadPoolRoundRobin() override;

        PResult push(PThreadPoolJob* job) override;
        void workerLoop(SWorker* worker) override;
        void kick() override;
        void wait(PThreadPoolJob* job) override;

        uint32_t getPendingCount() const { return m_pendingCount; }
        uint32_t getCurrentList() const { return m_currentList; }

    protected:
        void wakeForStop() override;

    private:
        void waitList(uint32_t list);
        PThreadPoolJob** list(uint32_t index) const { return index == 0 ? m_jobs : m_secondList; }

        PHandle m_startList[2] = {nullptr, nullptr};
        PHandle m_doneList[2] = {nullptr, nullptr};
        uint32_t m_currentList = 0;
        uint32_t m_previousList = 0;
        PThreadPoolJob** m_secondList = nullptr;
        uint32_t m_pendingCount = 0;
        uint32_t m_kickedCount = 0;
        bool m_listIsDone[2] = {true, true};
    };
}
