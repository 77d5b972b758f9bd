// The I/O buffer allocator: budgets of its two pools, page-aligned buffers in whole units of the
// allocation granularity, records removed by moving the last one, and counters that return exactly.
#include "Common/UtilityFileIO/uioAllocator.h"

#include "Common/UtilityFileIO/uioFileReader.h"
#include "Platform/Memory/pltVirtualMemory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace uioAllocator_test
{
    using namespace Korrin;

    namespace
    {
        class Allocator : public ::testing::Test
        {
        protected:
            void SetUp() override { ASSERT_EQ(uioAllocator::s_create(), 0u); }
            void TearDown() override { uioAllocator::s_destroy(); }
            static uioAllocator& allocator() { return *uioAllocator::s_instance; }
        };

        constexpr uint64_t kMB = 1024 * 1024;
    }

    TEST_F(Allocator, CreateMakesOneInstanceWithTheTwoBudgets)
    {
        uioAllocator* first = uioAllocator::s_instance;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(uioAllocator::s_create(), 0u);
        EXPECT_EQ(uioAllocator::s_instance, first);
        EXPECT_EQ(allocator().getPool(0).budget, 268435456u);
        EXPECT_EQ(allocator().getPool(1).budget, 33554432u);
        EXPECT_EQ(allocator().getPool(0).used, 0u);
        EXPECT_EQ(allocator().getPool(1).used, 0u);
        EXPECT_EQ(allocator().allocate(16, false, 2), nullptr);
    }

    TEST_F(Allocator, OverBudgetWaitsButALargerThanBudgetRequestIsGranted)
    {
        // System pages: nothing is touched, so the large sizes cost no time.
        void* inUse = allocator().allocate(100 * kMB, true, 0);
        ASSERT_NE(inUse, nullptr);
        EXPECT_EQ(allocator().allocate(200 * kMB, true, 0), nullptr);
        EXPECT_EQ(allocator().getPool(0).used, 100 * kMB);
        void* huge = allocator().allocate(300 * kMB, true, 0);
        ASSERT_NE(huge, nullptr);
        EXPECT_EQ(allocator().getPool(0).used, 400 * kMB);
        // Over budget now: anything that fits the budget waits.
        EXPECT_EQ(allocator().allocate(1, false, 0), nullptr);
        allocator().free(huge);
        allocator().free(inUse);
        EXPECT_EQ(allocator().getPool(0).used, 0u);
        EXPECT_EQ(allocator().getAllocationCount(), 0u);
    }

    TEST_F(Allocator, PoolOneHasItsOwnBudget)
    {
        void* block = allocator().allocateFromPool1(32 * kMB - 10);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator().allocateFromPool1(11), nullptr);
        void* fits = allocator().allocateFromPool1(10);
        ASSERT_NE(fits, nullptr);
        EXPECT_EQ(allocator().getPool(1).used, 32 * kMB);
        EXPECT_EQ(allocator().getPool(0).used, 0u);
        // Pool 0 is untouched by pool 1's use.
        void* other = allocator().allocate(64, false, 0);
        EXPECT_NE(other, nullptr);
        allocator().free(block);
        allocator().free(fits);
        allocator().free(other);
        EXPECT_EQ(allocator().getPool(1).used, 0u);
        EXPECT_EQ(allocator().getPool(0).used, 0u);
    }

    TEST_F(Allocator, PageAlignedBuffersTakeWholeGranulesAndRecordsMoveTheLastIntoTheGap)
    {
        const uint64_t granularity = Platform::allocationGranularity();
        ASSERT_EQ(granularity, 65536u);
        void* page = allocator().allocate(10, true, 0);
        void* empty = allocator().allocate(0, true, 0);
        void* plain = allocator().allocate(10, false, 0);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(empty, nullptr);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % 4096, 0u);
        EXPECT_EQ(allocator().getPool(0).used, 2 * granularity + 10);
        ASSERT_EQ(allocator().getAllocationCount(), 3u);
        uioAllocation first = allocator().getAllocation(0);
        EXPECT_EQ(first.pointer, page);
        EXPECT_EQ(first.size, granularity);
        EXPECT_EQ(first.systemAllocated, 1u);
        EXPECT_EQ(first.pool, 0u);
        EXPECT_EQ(allocator().getAllocation(2).systemAllocated, 0u);
        EXPECT_EQ(allocator().getAllocation(2).size, 10u);

        allocator().free(page);
        ASSERT_EQ(allocator().getAllocationCount(), 2u);
        EXPECT_EQ(allocator().getAllocation(0).pointer, plain);
        EXPECT_EQ(allocator().getAllocation(1).pointer, empty);
        int notHeld = 0;
        allocator().free(&notHeld);
        allocator().free(nullptr);
        EXPECT_EQ(allocator().getAllocationCount(), 2u);
        allocator().free(plain);
        allocator().free(empty);
        EXPECT_EQ(allocator().getPool(0).used, 0u);
    }

    TEST_F(Allocator, ConcurrentAllocateAndFreeKeepExactCounters)
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [t]
                {
                    for (int i = 0; i < 200; ++i)
                    {
                        void* block = uioAllocator::s_instance->allocate(64 + t * 8 + i, (i % 16) == 0, static_cast<uint32_t>(i % 2));
                        ASSERT_NE(block, nullptr);
                        uioAllocator::s_instance->free(block);
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(allocator().getPool(0).used, 0u);
        EXPECT_EQ(allocator().getPool(1).used, 0u);
        EXPECT_EQ(allocator().getAllocationCount(), 0u);
    }

    TEST(uioAllocatorModule, DestroyGivesBackHeldBuffersAndTheReaderLock)
    {
        ASSERT_EQ(uioAllocator::s_create(), 0u);
        EXPECT_NE(uioAllocator::s_instance->allocate(128, false, 0), nullptr);
        EXPECT_EQ(uioFileReader::s_getRequestCount(), 0u);
        uioAllocator::s_destroy();
        EXPECT_EQ(uioAllocator::s_instance, nullptr);
        uioAllocator::s_destroy();
    }
}
