// Pools of fixed-size elements: growth, purge, reset, leak reports and the locked form.
#include "SceneCore/Core/PFreeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PFreeList_test
{
using namespace DAZE;

TEST(PFreeList, GrowsByBlocksWithTheFirstBlockSize)
{
    PFreeList pool(24, 4, "Record", 2);
    std::vector<void*> elements;
    for (int i = 0; i < 2; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 1u);
    elements.push_back(pool.allocate()); // the first block held two: a regular block of four follows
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
    auto work = [&pool]
    {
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

TEST(PFreeList, FirstBlockOf50ThenBlocksOf20)
{
    PFreeList pool(16, 20, "FirstBlock", 50);
    std::vector<void*> elements;
    for (int i = 0; i < 50; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 1u);
    EXPECT_EQ(pool.getBlockElementCount(0), 50u);
    elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 2u);
    EXPECT_EQ(pool.getBlockElementCount(1), 20u);
    for (int i = 0; i < 20; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 3u);
    EXPECT_EQ(pool.getBlockElementCount(2), 20u);
    for (void* e : elements)
        pool.free(e);
}

TEST(PFreeList, PurgeGivesBackEveryFreeBlock)
{
    PFreeList pool(24, 4, "Purged", 0);
    std::vector<void*> elements;
    for (int i = 0; i < 10; ++i)
        elements.push_back(pool.allocate());
    EXPECT_EQ(pool.getBlockCount(), 3u);
    for (void* e : elements)
        pool.free(e);
    pool.purge();
    EXPECT_EQ(pool.getBlockCount(), 0u);
    EXPECT_EQ(pool.getInUseCount(), 0u);
    // The pool grows again from nothing.
    void* again = pool.allocate();
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    pool.free(again);
    pool.purge();
    pool.purge();
    EXPECT_EQ(pool.getBlockCount(), 0u);
}

TEST(PFreeList, PurgeKeepsBlocksInUseAndTheirFreeElements)
{
    PFreeList pool(16, 4, "Partly", 0);
    std::vector<void*> elements;
    for (int i = 0; i < 12; ++i)
        elements.push_back(pool.allocate());
    // Block 0 keeps one element, block 1 is emptied, block 2 keeps two.
    std::set<void*> kept = {elements[1], elements[8], elements[11]};
    for (void* e : elements)
        if (kept.count(e) == 0)
            pool.free(e);
    for (void* e : kept)
        std::memset(e, 0x77, 16);
    pool.purge();
    EXPECT_EQ(pool.getBlockCount(), 2u);
    EXPECT_EQ(pool.getInUseCount(), 3u);
    for (void* e : kept)
        EXPECT_EQ(*static_cast<unsigned char*>(e), 0x77);
    // The five free elements of the kept blocks are handed out before a new block is made.
    std::set<void*> reused;
    for (int i = 0; i < 5; ++i)
        reused.insert(pool.allocate());
    EXPECT_EQ(reused.size(), 5u);
    EXPECT_EQ(pool.getBlockCount(), 2u);
    for (void* e : reused)
        EXPECT_EQ(kept.count(e), 0u);
    EXPECT_EQ(pool.reportUnfreedElements(true), PE_FUNCTION_FAILED);
    for (void* e : reused)
        pool.free(e);
    for (void* e : kept)
        pool.free(e);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_NO_ERROR);
}

TEST(PFreeList, ResetPutsEveryElementBackInBlockAndAddressOrder)
{
    PFreeList pool(32, 3, "Reset", 0);
    std::vector<char*> elements;
    for (int i = 0; i < 6; ++i)
        elements.push_back(static_cast<char*>(pool.allocate()));
    pool.free(elements[4]);
    pool.reset();
    EXPECT_EQ(pool.getInUseCount(), 0u);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_NO_ERROR);
    // Handed out again: the first block's elements in address order, then the second block's.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pool.allocate(), elements[i]) << i;
    EXPECT_EQ(pool.getBlockCount(), 2u);
    pool.reset();
}

TEST(PFreeList, IsFreeAndRemoveFromFreeChain)
{
    PFreeList pool(16, 4, "Chain", 0);
    void* a = pool.allocate();
    void* b = pool.allocate();
    EXPECT_FALSE(pool.isFree(a));
    pool.free(a);
    EXPECT_TRUE(pool.isFree(a));
    EXPECT_EQ(pool.getInUseCount(), 1u);
    EXPECT_TRUE(pool.removeFromFreeChain(a));
    EXPECT_FALSE(pool.isFree(a));
    // Taken off the chain, the element counts as in use until it is freed.
    EXPECT_EQ(pool.getInUseCount(), 2u);
    EXPECT_FALSE(pool.removeFromFreeChain(a));
    EXPECT_FALSE(pool.removeFromFreeChain(nullptr));
    // Still two free elements of the block: neither is a nor b.
    void* c = pool.allocate();
    void* d = pool.allocate();
    EXPECT_NE(c, a);
    EXPECT_NE(d, a);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    for (void* e : {a, b, c, d})
        pool.free(e);
    EXPECT_EQ(pool.getInUseCount(), 0u);
    EXPECT_EQ(pool.reportUnfreedElements(false), PE_NO_ERROR);
}

TEST(PFreeList, StatisticsTrackCurrentAndPeak)
{
    PFreeList counted(16, 8, "Counted");
    EXPECT_TRUE(counted.hasStatistics());
    EXPECT_EQ(counted.getFirstBlockSize(), 0u);
    void* a = counted.allocate();
    void* b = counted.allocate();
    void* c = counted.allocate();
    counted.free(b);
    EXPECT_EQ(counted.getCurrentCount(), 2u);
    EXPECT_EQ(counted.getPeakCount(), 3u);
    counted.free(a);
    counted.free(c);
    EXPECT_EQ(counted.getCurrentCount(), 0u);
    EXPECT_EQ(counted.getPeakCount(), 3u);

    PFreeList plain(16, 8, "Plain", 0);
    EXPECT_FALSE(plain.hasStatistics());
    plain.free(plain.allocate());
    EXPECT_EQ(plain.getPeakCount(), 0u);
}

namespace
{
    // A pool whose block memory can be refused, and which counts what it was asked.
    class MeteredPool : public PFreeList
    {
    public:
        MeteredPool(uint32_t elementSize, uint32_t perBlock) : PFreeList(elementSize, perBlock, "Metered", 0) {}
        ~MeteredPool() override { freeAllBlocks(); }

        bool m_refuse = false;
        int m_allocations = 0;
        int m_frees = 0;
        uint64_t m_lastFreedSize = 0;
        uint64_t m_lastInformation = 0;

    protected:
        void* allocateMemory(uint64_t& information, uint64_t size, const char* typeName) override
        {
            EXPECT_STREQ(typeName, "Metered");
            if (m_refuse)
                return nullptr;
            ++m_allocations;
            information = 0xABC0 + uint64_t(m_allocations);
            return PFreeList::allocateMemory(information, size, typeName);
        }
        void freeMemory(void* block, uint64_t information, uint64_t size) override
        {
            ++m_frees;
            m_lastFreedSize = size;
            m_lastInformation = information;
            PFreeList::freeMemory(block, information, size);
        }
    };
}

TEST(PFreeList, RefusedBlockLeavesThePoolUnchanged)
{
    MeteredPool pool(16, 4);
    pool.m_refuse = true;
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_FALSE(pool.allocateBlock(10));
    EXPECT_EQ(pool.getBlockCount(), 0u);
    EXPECT_EQ(pool.getInUseCount(), 0u);
    pool.m_refuse = false;
    void* a = pool.allocate();
    ASSERT_NE(a, nullptr);
    pool.m_refuse = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(pool.allocate(), nullptr);
    EXPECT_EQ(pool.allocate(), nullptr);
    EXPECT_EQ(pool.getInUseCount(), 4u);
    EXPECT_EQ(pool.getBlockCount(), 1u);
    pool.reset();
}

TEST(PFreeList, BlocksGoBackThroughTheOverriddenFreeMemory)
{
    MeteredPool pool(16, 4);
    EXPECT_TRUE(pool.allocateBlock(6));
    EXPECT_EQ(pool.getBlockElementCount(0), 6u);
    pool.purge();
    EXPECT_EQ(pool.m_frees, 1);
    EXPECT_EQ(pool.m_lastFreedSize, 96u);
    EXPECT_EQ(pool.m_lastInformation, 0xABC1u);
    void* a = pool.allocate();
    pool.free(a);
    pool.freeAllBlocks();
    EXPECT_EQ(pool.m_frees, 2);
    EXPECT_EQ(pool.m_lastFreedSize, 64u);
    EXPECT_EQ(pool.getBlockCount(), 0u);
}

TEST(PFreeListThreadSafe, ConcurrentAllocateFreeAndPurge)
{
    PFreeListThreadSafe pool(32, 8, "SharedPurge", 0);
    auto work = [&pool]
    {
        std::vector<void*> mine;
        for (int round = 0; round < 20; ++round)
        {
            for (int i = 0; i < 40; ++i)
                mine.push_back(pool.allocate());
            for (void* e : mine)
                pool.free(e);
            mine.clear();
            pool.purge();
        }
    };
    std::thread t1(work), t2(work), t3(work);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(pool.getInUseCount(), 0u);
    EXPECT_EQ(pool.reportUnfreedElements(true), PE_NO_ERROR);
    pool.purge();
    EXPECT_EQ(pool.getBlockCount(), 0u);
}
} // namespace PFreeList_test
