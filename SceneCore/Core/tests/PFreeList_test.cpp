#include "SceneCore/Core/PFreeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace DAZE;

TEST(PFreeList, GrowsByBlocksWithTheFirstBlockSize)
{
    PFreeList pool(24, 4, "Record", 2);
    std::vector<void*> elements;
    for (int i = 0; i < 2; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 1u);
    elements.push_back(pool.allocate());  // the first block held two: a regular block of four follows
    EXPECT_EQ(pool.getBlockCount(), 2u);
    for (int i = 0; i < 3; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 2u);
    EXPECT_EQ(pool.getInUseCount(), 6u);
    std::set<void*> distinct(elements.begin(), elements.end());
    EXPECT_EQ(distinct.size(), 6u);
    for (void* e : elements)
        std::memset(e, 0x5A, 24);
    for (void* e : elements)
        pool.free(e);
    EXPECT_EQ(pool.getInUseCount(), 0u);
}

TEST(PFreeList, NewBlockHandsOutElementsInAddressOrderAndReusesTheLastFreed)
{
    PFreeList pool(16, 8, "Ordered", 0);
    char* a = static_cast<char*>(pool.allocate());
    char* b = static_cast<char*>(pool.allocate());
    EXPECT_EQ(b - a, 16);
    pool.free(a);
    EXPECT_EQ(pool.allocate(), a);
    pool.free(a);
    pool.free(b);
}

TEST(PFreeList, ReportsUnfreedElements)
{
    PFreeList pool(8, 4, "Leaky", 0);
    EXPECT_EQ(pool.reportUnfreedElements(true), PE_NO_ERROR);
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_EQ(pool.reportUnfreedElements(true), PE_FUNCTION_FAILED);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_FUNCTION_FAILED);
    pool.free(a);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_FUNCTION_FAILED);
    pool.free(b);
    EXPECT_EQ(pool.reportUnfreedElements(true), PE_NO_ERROR);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_NO_ERROR);
}

TEST(PFreeList, SmallElementsStillHoldTheChainLink)
{
    PFreeList pool(1, 3, "Tiny", 0);
    EXPECT_EQ(pool.getElementSize(), 8u);
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_NE(a, b);
    pool.free(a);
    pool.free(b);
}

TEST(PFreeListThreadSafe, ThreadsShareOnePool)
{
    PFreeListThreadSafe pool(32, 16, "Shared", 0);
    auto work = [&pool] {
        std::vector<void*> mine;
        for (int i = 0; i < 2000; ++i)
        {
            mine.push_back(pool.allocate());
            if (i % 3 == 0)
            {
                pool.free(mine.back());
                mine.pop_back();
            }
        }
        for (void* e : mine)
            pool.free(e);
    };
    std::thread t1(work), t2(work), t3(work);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(pool.getInUseCount(), 0u);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_NO_ERROR);
}
