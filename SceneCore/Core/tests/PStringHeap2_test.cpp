#include "SceneCore/Core/PStringHeap2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace DAZE;

namespace
{
    uint16_t blockSize(const void* payload) { return *reinterpret_cast<const uint16_t*>(static_cast<const char*>(payload) - 4); }
}

TEST(PStringHeap2, OneByteUsesEightBytesCarvedFromTheEnd)
{
    PStringHeap2 heap;
    char* a = static_cast<char*>(heap.allocate(1, __FILE__, __LINE__));
    char* b = static_cast<char*>(heap.allocate(1, __FILE__, __LINE__));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 4, 0u);
    EXPECT_EQ(blockSize(a), 4u);
    // The first block sits at the very end of the page; the next one 8 bytes before it.
    uintptr_t page = reinterpret_cast<uintptr_t>(a) & ~uintptr_t(65535);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) + 4, page + 65536);
    EXPECT_EQ(a - b, 8);
    heap.free(a);
    heap.free(b);
}

TEST(PStringHeap2, NeighboursFreedInEitherOrderCoalesce)
{
    for (bool firstA : {true, false})
    {
        PStringHeap2 heap;
        void* keep = heap.allocate(100, __FILE__, __LINE__);  // keeps the page alive
        void* a = heap.allocate(20, __FILE__, __LINE__);
        void* b = heap.allocate(40, __FILE__, __LINE__);
        heap.free(firstA ? a : b);
        heap.free(firstA ? b : a);
        // The freed blocks rejoin the head block, so a request of their whole span fits in place.
        void* c = heap.allocate(20 + 4 + 40, __FILE__, __LINE__);
        EXPECT_EQ(c, b) << firstA;
        EXPECT_EQ(heap.getPageCount(), 1u);
        heap.free(c);
        heap.free(keep);
    }
}

TEST(PStringHeap2, MiddleBlockMergesBothWays)
{
    PStringHeap2 heap;
    void* keep = heap.allocate(8, __FILE__, __LINE__);
    void* a = heap.allocate(12, __FILE__, __LINE__);
    void* b = heap.allocate(16, __FILE__, __LINE__);
    void* c = heap.allocate(20, __FILE__, __LINE__);
    void* guard = heap.allocate(4, __FILE__, __LINE__);  // keeps c apart from the head block
    heap.free(a);
    heap.free(c);
    heap.free(b);  // joins a and c into one free block headed by c
    EXPECT_EQ(blockSize(c), 20u + 4u + 16u + 4u + 12u);
    heap.free(guard);
    heap.free(keep);
    EXPECT_EQ(heap.getPageCount(), 0u);
}

TEST(PStringHeap2, EmptyPageIsGivenBackAndANewOneTaken)
{
    PStringHeap2 heap;
    void* a = heap.allocate(10, __FILE__, __LINE__);
    void* b = heap.allocate(30, __FILE__, __LINE__);
    EXPECT_EQ(heap.getPageCount(), 1u);
    EXPECT_EQ(heap.getTotalBytes(), 65536u);
    heap.free(b);
    EXPECT_EQ(heap.getPageCount(), 1u);
    heap.free(a);
    EXPECT_EQ(heap.getPageCount(), 0u);
    void* c = heap.allocate(10, __FILE__, __LINE__);
    EXPECT_EQ(heap.getPageCount(), 1u);
    heap.free(c);
}

TEST(PStringHeap2, LargestRequestFillsANewPageExactly)
{
    PStringHeap2 heap;
    void* full = heap.allocate(PStringHeap2::kMaxAllocation, __FILE__, __LINE__);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(PStringHeap2::kMaxAllocation, 65496u);
    std::memset(full, 7, 65496);
    void* next = heap.allocate(1, __FILE__, __LINE__);
    EXPECT_EQ(heap.getPageCount(), 2u);
    heap.free(full);
    heap.free(next);
    EXPECT_EQ(heap.getPageCount(), 0u);
}

TEST(PStringHeap2, OversizedRequestIsRefused)
{
    PStringHeap2 heap;
    EXPECT_EQ(heap.allocate(65497, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(heap.getPageCount(), 0u);
    heap.free(nullptr);
}

TEST(PStringHeap2, PagesAreReusedBeforeNewOnesAreTaken)
{
    PStringHeap2 heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(heap.allocate(60, __FILE__, __LINE__));  // 64 bytes each: three pages
    EXPECT_EQ(heap.getPageCount(), 3u);
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        heap.free(blocks[i]);
    uint32_t pages = heap.getPageCount();
    // Each 60-byte hole keeps its own 4-byte header, so it serves requests of up to 56 bytes.
    std::vector<void*> again;
    for (int i = 0; i < 1400; ++i)
        again.push_back(heap.allocate(56, __FILE__, __LINE__));
    EXPECT_EQ(heap.getPageCount(), pages);
    heap.freeMany(again.data(), static_cast<uint32_t>(again.size()));
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        heap.free(blocks[i]);
    EXPECT_EQ(heap.getPageCount(), 0u);
}

TEST(PStringHeap2, ThreadsMayAllocateAndFreeAtOnce)
{
    PStringHeap2 heap;
    auto work = [&heap](int seed) {
        std::vector<char*> mine;
        for (int i = 0; i < 2000; ++i)
        {
            std::size_t size = 1 + (i * 7 + seed) % 200;
            char* p = static_cast<char*>(heap.allocate(size, __FILE__, __LINE__));
            std::memset(p, seed, size);
            mine.push_back(p);
            if (i % 3 == 0)
            {
                heap.free(mine.front());
                mine.erase(mine.begin());
            }
        }
        for (char* p : mine)
            heap.free(p);
    };
    std::thread t1(work, 1), t2(work, 2), t3(work, 3);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(heap.getPageCount(), 0u);
}

TEST(PStringHeap2, GlobalHeapIsCreatedOnce)
{
    PStringHeap2* heap = PStringHeap2::s_create();
    EXPECT_EQ(PStringHeap2::s_create(), heap);
    EXPECT_EQ(PStringHeap2::s_get(), heap);
    void* p = PStringHeap2::s_allocate(5, __FILE__, __LINE__);
    EXPECT_TRUE(heap->ownsPage(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(65535))));
    heap->free(p);
}
