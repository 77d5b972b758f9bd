// The scene thread pool: settings, the three kinds of queue with real workers, refusal when full,
// double buffering, strided lists, the spare completion semaphores and stopping the workers.
#include "SceneCore/Core/PThreadPool.h"

#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace PThreadPool_test
{
    using namespace DAZE;

    constexpr uint32_t kTestStackSize = 262144;
    constexpr uint32_t kTestScratchSize = 4096;

    // Records the scratch slice it ran with and how often it ran.
    class RecordingJob : public PThreadPoolJob
    {
    public:
        void execute(void* workerScratch, uint32_t workerScratchSize) override
        {
            scratch = workerScratch;
            scratchSize = workerScratchSize;
            runs.fetch_add(1);
            s_totalRuns.fetch_add(1);
        }
        void* scratch = nullptr;
        uint32_t scratchSize = 0;
        std::atomic<uint32_t> runs{0};
        static std::atomic<uint32_t> s_totalRuns;
    };
    std::atomic<uint32_t> RecordingJob::s_totalRuns{0};

    // Tells that it started, then holds its worker until released.
    class BlockingJob : public PThreadPoolJob
    {
    public:
        BlockingJob()
        {
            DAZEOS::createEvent(&started);
            DAZEOS::createEvent(&release);
        }
        ~BlockingJob() override
        {
            DAZEOS::destroyEvent(started);
            DAZEOS::destroyEvent(release);
        }
        void execute(void*, uint32_t) override
        {
            DAZEOS::setEvent(started);
            DAZEOS::waitEvent(release, kPInfinite);
        }
        PEventRecord* started = nullptr;
        PEventRecord* release = nullptr;
    };

    uint32_t workerOf(const PThreadPool& pool, const RecordingJob& job)
    {
        const auto offset = static_cast<const char*>(job.scratch) - static_cast<const char*>(pool.getScratch());
        return static_cast<uint32_t>(offset / pool.getScratchSliceSize());
    }

    // Twenty rounds of: a first set of jobs pushed and kicked, a second set pushed and kicked, then a
    // wait on the second set before one on the first; every job of both has run exactly once.
    void expectTwoKicksBeforeAWaitFinishBoth(PThreadPool& pool, size_t firstCount, size_t secondCount)
    {
        for (int round = 0; round < 20; ++round)
        {
            std::vector<RecordingJob> first(firstCount);
            std::vector<RecordingJob> second(secondCount);
            for (RecordingJob& job : first)
                ASSERT_EQ(pool.push(&job), PE_NO_ERROR);
            pool.kick();
            for (RecordingJob& job : second)
                ASSERT_EQ(pool.push(&job), PE_NO_ERROR);
            pool.kick();
            pool.wait(&second[0]);
            pool.wait(&first[0]);
            for (RecordingJob& job : first)
                ASSERT_EQ(job.runs.load(), 1u) << round;
            for (RecordingJob& job : second)
                ASSERT_EQ(job.runs.load(), 1u) << round;
        }
    }

    TEST(PThreadPool, GettersYieldNoPoolWhileTheWorkerCountIsZero)
    {
        ASSERT_EQ(PThreadPool::getWorkerCount(), 0u);
        EXPECT_EQ(PThreadPool::s_getQueuePool(), nullptr);
        EXPECT_EQ(PThreadPool::s_getBatchPool(), nullptr);
        EXPECT_EQ(PThreadPool::s_getRoundRobinPool(), nullptr);
    }

    TEST(PThreadPool, ParametersNeedAPowerOfTwoCapacity)
    {
        const uint32_t scratch = PThreadPool::getScratchSize();
        const uint32_t stack = PThreadPool::getStackSize();
        const uint32_t capacity = PThreadPool::getQueueCapacity();
        for (uint32_t bad : {0u, 1u, 3u, 1000u, 131072u})
            EXPECT_EQ(PThreadPool::setParameters(1, 2, bad), PE_INVALID_VALUE) << bad;
        EXPECT_EQ(PThreadPool::getScratchSize(), scratch);
        EXPECT_EQ(PThreadPool::getStackSize(), stack);
        EXPECT_EQ(PThreadPool::getQueueCapacity(), capacity);
        ASSERT_EQ(PThreadPool::setParameters(512, 65536, 64), PE_NO_ERROR);
        EXPECT_EQ(PThreadPool::getScratchSize(), 512u);
        EXPECT_EQ(PThreadPool::getStackSize(), 65536u);
        EXPECT_EQ(PThreadPool::getQueueCapacity(), 64u);
        ASSERT_EQ(PThreadPool::setParameters(scratch, stack, capacity), PE_NO_ERROR);
    }

    TEST(PThreadPool, WorkerNamesCarryTwoBlanksBeforeTheIndex)
    {
        char name[PThreadPool::kThreadNameSize];
        PThreadPool::formatWorkerName(name, 0);
        EXPECT_STREQ(name, "PThreadPool Worker Thread  0");
        PThreadPool::formatWorkerName(name, 17);
        EXPECT_STREQ(name, "PThreadPool Worker Thread  17");
    }

    TEST(PThreadPool, ThreadQueueRunsEveryJobOnceInItsWorkersScratchSlice)
    {
        PThreadPoolQueue pool(3, kTestScratchSize, kTestStackSize, 64);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        ASSERT_NE(pool.getScratch(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.getScratch()) % PThreadPool::kScratchAlignment, 0u);
        for (uint32_t w = 0; w < 3; ++w)
        {
            ASSERT_NE(pool.getWorker(w), nullptr);
            EXPECT_EQ(pool.getWorker(w)->index, w);
            EXPECT_EQ(pool.getWorker(w)->count, 3u);
            EXPECT_EQ(pool.getWorker(w)->scratch, static_cast<char*>(pool.getScratch()) + w * kTestScratchSize);
            EXPECT_EQ(pool.getWorker(w)->pool, &pool);
        }

        std::vector<std::unique_ptr<RecordingJob>> jobs(40);
        for (auto& job : jobs)
        {
            job = std::make_unique<RecordingJob>();
            ASSERT_EQ(pool.push(job.get()), PE_NO_ERROR);
            EXPECT_NE(job->getToken(), nullptr);
        }
        for (auto& job : jobs)
        {
            pool.wait(job.get());
            EXPECT_EQ(job->getToken(), nullptr);
            EXPECT_EQ(job->runs.load(), 1u);
            EXPECT_EQ(job->scratchSize, kTestScratchSize);
            EXPECT_LT(workerOf(pool, *job), 3u);
        }
        // Forty semaphores were in use at once: 32 are kept, the others closed.
        EXPECT_EQ(PThreadPool::s_getSpareSemaphoreCount(), PThreadPool::kMaxSpareSemaphores);

        // Kicking the plain queue changes nothing; jobs pushed later reuse the spare semaphores.
        pool.kick();
        RecordingJob again;
        ASSERT_EQ(pool.push(&again), PE_NO_ERROR);
        EXPECT_EQ(PThreadPool::s_getSpareSemaphoreCount(), PThreadPool::kMaxSpareSemaphores - 1);
        pool.wait(&again);
        EXPECT_EQ(again.runs.load(), 1u);
        EXPECT_EQ(PThreadPool::s_getSpareSemaphoreCount(), PThreadPool::kMaxSpareSemaphores);
    }

    TEST(PThreadPool, ThreadQueueOfCapacityFourHoldsThreeJobsAndRefusesTheFourth)
    {
        PThreadPoolQueue pool(1, kTestScratchSize, kTestStackSize, 4);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        // The only worker is held by a job, so no worker takes any of the next ones.
        BlockingJob blocker;
        ASSERT_EQ(pool.push(&blocker), PE_NO_ERROR);
        ASSERT_EQ(DAZEOS::waitEvent(blocker.started, kPInfinite), PE_NO_ERROR);

        RecordingJob jobs[4];
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(pool.push(&jobs[j]), PE_NO_ERROR) << j;
        const uint32_t spares = PThreadPool::s_getSpareSemaphoreCount();
        EXPECT_EQ(pool.push(&jobs[3]), PE_RESOURCE_UNAVAILABLE);
        // A refused job keeps no semaphore (it is never waited on): the one it was given is spare again.
        EXPECT_EQ(jobs[3].getToken(), nullptr);
        EXPECT_EQ(PThreadPool::s_getSpareSemaphoreCount(), spares == 0 ? 1u : spares);

        DAZEOS::setEvent(blocker.release);
        pool.wait(&blocker);
        for (int j = 0; j < 3; ++j)
        {
            pool.wait(&jobs[j]);
            EXPECT_EQ(jobs[j].runs.load(), 1u) << j;
        }
        pool.wait(&jobs[3]);
        EXPECT_EQ(jobs[3].runs.load(), 0u);
    }

    TEST(PThreadPool, ThreadBatchQueueRunsABatchOnlyWhenKickedWhileTheNextFills)
    {
        PThreadPoolBatchQueue pool(2, kTestScratchSize, kTestStackSize, 16);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);

        RecordingJob first[5];
        for (RecordingJob& job : first)
        {
            ASSERT_EQ(pool.push(&job), PE_NO_ERROR);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(job.getToken()), 0u);
        }
        EXPECT_EQ(pool.getPendingCount(), 5u);
        for (RecordingJob& job : first)
            EXPECT_EQ(job.runs.load(), 0u);

        pool.kick();
        EXPECT_EQ(pool.getPendingCount(), 0u);
        EXPECT_EQ(pool.getCurrentBatch(), 1u);
        RecordingJob second[3];
        for (RecordingJob& job : second)
        {
            ASSERT_EQ(pool.push(&job), PE_NO_ERROR);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(job.getToken()), 1u);
        }
        pool.wait(&first[0]);
        for (RecordingJob& job : first)
            EXPECT_EQ(job.runs.load(), 1u);
        // The second batch waits for its kick.
        for (RecordingJob& job : second)
            EXPECT_EQ(job.runs.load(), 0u);

        pool.kick();
        EXPECT_EQ(pool.getCurrentBatch(), 0u);
        pool.wait(&second[2]);
        for (RecordingJob& job : second)
        {
            EXPECT_EQ(job.runs.load(), 1u);
            EXPECT_LT(workerOf(pool, job), 2u);
        }

        // Nothing pending: kick changes nothing.
        pool.kick();
        EXPECT_EQ(pool.getCurrentBatch(), 0u);
        EXPECT_EQ(pool.getPendingCount(), 0u);
    }

    TEST(PThreadPool, ThreadBatchQueueKickedAgainBeforeAWaitFinishesTheEarlierBatchFirst)
    {
        PThreadPoolBatchQueue pool(3, kTestScratchSize, kTestStackSize, 32);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(expectTwoKicksBeforeAWaitFinishBoth(pool, 7, 4));
    }

    TEST(PThreadPool, ThreadBatchQueueOfCapacityFourRefusesTheFourthJob)
    {
        PThreadPoolBatchQueue pool(1, kTestScratchSize, kTestStackSize, 4);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        RecordingJob jobs[4];
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(pool.push(&jobs[j]), PE_NO_ERROR);
        EXPECT_EQ(pool.push(&jobs[3]), PE_RESOURCE_UNAVAILABLE);
        EXPECT_EQ(pool.getPendingCount(), 3u);
        pool.kick();
        pool.wait(&jobs[0]);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(jobs[j].runs.load(), 1u);
        EXPECT_EQ(jobs[3].runs.load(), 0u);
    }

    TEST(PThreadPool, ThreadRoundRobinWorkersRunTheirStridedShareOfEachList)
    {
        PThreadPoolRoundRobin pool(3, kTestScratchSize, kTestStackSize, 16);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        for (int round = 0; round < 4; ++round)
        {
            const uint32_t list = pool.getCurrentList();
            EXPECT_EQ(list, uint32_t(round % 2));
            RecordingJob jobs[7];
            for (RecordingJob& job : jobs)
            {
                ASSERT_EQ(pool.push(&job), PE_NO_ERROR);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(job.getToken()), list);
            }
            pool.kick();
            EXPECT_EQ(pool.getCurrentList(), 1 - list);
            pool.wait(&jobs[0]);
            const uint32_t expectedWorker[7] = {0, 1, 2, 0, 1, 2, 0};
            for (int j = 0; j < 7; ++j)
            {
                EXPECT_EQ(jobs[j].runs.load(), 1u) << j;
                EXPECT_EQ(workerOf(pool, jobs[j]), expectedWorker[j]) << j;
            }
        }
        // Nothing pending: kick changes nothing.
        const uint32_t list = pool.getCurrentList();
        pool.kick();
        EXPECT_EQ(pool.getCurrentList(), list);
    }

    TEST(PThreadPool, ThreadRoundRobinKickedAgainBeforeAWaitFinishesTheEarlierListFirst)
    {
        PThreadPoolRoundRobin pool(2, kTestScratchSize, kTestStackSize, 8);
        ASSERT_EQ(pool.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(expectTwoKicksBeforeAWaitFinishBoth(pool, 5, 3));
        // A full list refuses.
        RecordingJob full[9];
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ(pool.push(&full[j]), PE_NO_ERROR);
        EXPECT_EQ(pool.push(&full[8]), PE_RESOURCE_UNAVAILABLE);
        pool.kick();
        pool.wait(&full[0]);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(full[j].runs.load(), 1u);
    }

    TEST(PThreadPool, ThreadIdlePoolsStopTheirWorkersWhenDestroyed)
    {
        // Each destructor wakes and joins its workers; none is left waiting on a closed semaphore.
        for (int round = 0; round < 5; ++round)
        {
            PThreadPoolQueue queue(2, 0, kTestStackSize, 8);
            PThreadPoolBatchQueue batch(2, 0, kTestStackSize, 8);
            PThreadPoolRoundRobin roundRobin(2, 0, kTestStackSize, 8);
            ASSERT_EQ(queue.start(), PE_NO_ERROR);
            ASSERT_EQ(batch.start(), PE_NO_ERROR);
            ASSERT_EQ(roundRobin.start(), PE_NO_ERROR);
            EXPECT_EQ(queue.getScratch(), nullptr);
            RecordingJob job;
            ASSERT_EQ(queue.push(&job), PE_NO_ERROR);
            queue.wait(&job);
            EXPECT_EQ(job.runs.load(), 1u);
            EXPECT_EQ(job.scratch, nullptr);
        }
        // The last pool closed the spare semaphores (unless the process-wide pools are alive).
        if (PThreadPool::s_getPoolCount() == 0)
        {
            EXPECT_EQ(PThreadPool::s_getSpareSemaphoreCount(), 0u);
        }
    }

    // Kept last in the file: the pools made here live until the process ends.
    TEST(PThreadPool, ThreadProcessWidePoolsAreMadeOnceWhenWorkersAreCounted)
    {
        const uint32_t capacity = PThreadPool::getQueueCapacity();
        const uint32_t stack = PThreadPool::getStackSize();
        const uint32_t scratch = PThreadPool::getScratchSize();
        ASSERT_EQ(PThreadPool::setParameters(kTestScratchSize, kTestStackSize, 64), PE_NO_ERROR);
        PThreadPool::setWorkerCount(2);
        PThreadPool* queue = PThreadPool::s_getQueuePool();
        PThreadPool* batch = PThreadPool::s_getBatchPool();
        PThreadPool* roundRobin = PThreadPool::s_getRoundRobinPool();
        ASSERT_NE(queue, nullptr);
        ASSERT_NE(batch, nullptr);
        ASSERT_NE(roundRobin, nullptr);
        EXPECT_EQ(PThreadPool::s_getQueuePool(), queue);
        EXPECT_EQ(PThreadPool::s_getBatchPool(), batch);
        EXPECT_EQ(PThreadPool::s_getRoundRobinPool(), roundRobin);
        EXPECT_EQ(queue->getThreadCount(), 2u);
        EXPECT_EQ(queue->getCapacity(), 64u);
        EXPECT_EQ(roundRobin->getWorkerStackSize(), kTestStackSize);

        RecordingJob jobs[3];
        PThreadPool* pools[3] = {queue, batch, roundRobin};
        for (int p = 0; p < 3; ++p)
        {
            ASSERT_EQ(pools[p]->push(&jobs[p]), PE_NO_ERROR);
            pools[p]->kick();
            pools[p]->wait(&jobs[p]);
            EXPECT_EQ(jobs[p].runs.load(), 1u) << p;
        }

        PThreadPool::setWorkerCount(0);
        EXPECT_EQ(PThreadPool::s_getQueuePool(), nullptr);
        EXPECT_EQ(PThreadPool::s_getRoundRobinPool(), nullptr);
        ASSERT_EQ(PThreadPool::setParameters(scratch, stack, capacity), PE_NO_ERROR);
    }
}
