#include "SceneCore/Core/PStringHeap2.h"

#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PMemorySnapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PStringHeap2_test
{
using namespace DAZE;

namespace
{
    uint16_t blockSize(const void* payload) { return *reinterpret_cast<const uint16_t*>(static_cast<const char*>(payload) - 4); }
}

TEST(PStringHeap2, OneByteUsesEightBytesCarvedFromTheEnd)
{
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
        PStringHeap2 heap(EBlockSource_SizeClasses);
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
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
    PStringHeap2 heap(EBlockSource_SizeClasses);
    EXPECT_EQ(heap.allocate(65497, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(heap.getPageCount(), 0u);
    heap.free(nullptr);
}

TEST(PStringHeap2, PagesAreReusedBeforeNewOnesAreTaken)
{
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
    PStringHeap2 heap(EBlockSource_SizeClasses);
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
    EXPECT_EQ(heap->getBlockSource(), PMemoryManager::s_getDefaultBlockSource());
    void* p = PStringHeap2::s_allocate(5, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(blockSize(p), 8u);
    bool paged = heap->getBlockSource() == EBlockSource_SizeClasses;
    EXPECT_EQ(heap->ownsPage(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(65535))), paged);
    heap->free(p);
}

TEST(PStringHeap2DeathTest, ThreadsRacingToTheFirstAllocationShareOneGlobalHeapConcurrent)
{
    // In a child, so that the test program's own global heap is left alone.
    EXPECT_EXIT(
        {
            PMemoryManager::s_initialize();
            PStringHeap2::s_destroy();
            if (PStringHeap2::s_get() != nullptr)
                std::_Exit(2);
            constexpr int kThreads = 8;
            PStringHeap2* seen[kThreads] = {};
            void* blocks[kThreads] = {};
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i)
                threads.emplace_back([&, i] {
                    blocks[i] = PStringHeap2::s_allocate(5, __FILE__, __LINE__);
                    seen[i] = PStringHeap2::s_get();
                });
            for (std::thread& t : threads)
                t.join();
            PStringHeap2* heap = PStringHeap2::s_get();
            bool paged = heap != nullptr && heap->getBlockSource() == EBlockSource_SizeClasses;
            for (int i = 0; i < kThreads; ++i)
            {
                if (blocks[i] == nullptr || seen[i] != heap || blockSize(blocks[i]) != 8u)
                    std::_Exit(1);
                if (paged && !heap->ownsPage(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(blocks[i]) & ~uintptr_t(65535))))
                    std::_Exit(1);
            }
            heap->freeMany(blocks, kThreads);
            std::_Exit(heap == PStringHeap2::s_create() && (!paged || heap->getPageCount() == 0) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PStringHeap2, PagesAreSystemAllocationsOfTheMemoryManager)
{
    PMemoryManager::s_initialize();
    uint64_t committed = PMemoryManager::getSystemCommittedBytes();
    uint64_t regions = PMemoryManager::getSystemBlockCount();
    PStringHeap2 heap(EBlockSource_SizeClasses);
    void* a = heap.allocate(100, __FILE__, __LINE__);
    void* b = heap.allocate(PStringHeap2::kMaxAllocation, __FILE__, __LINE__);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), committed + 2 * 65536);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), regions + 2);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 4, 0u);
    heap.free(a);
    heap.free(b);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), committed);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), regions);
}

TEST(PStringHeap2, DestroyingTheHeapGivesEveryPageBack)
{
    PMemoryManager::s_initialize();
    uint64_t committed = PMemoryManager::getSystemCommittedBytes();
    {
        PStringHeap2 heap(EBlockSource_SizeClasses);
        for (int i = 0; i < 3; ++i)
            heap.allocate(40000, __FILE__, __LINE__);
        EXPECT_EQ(heap.getPageCount(), 3u);
        EXPECT_EQ(heap.getTotalBytes(), 3u * 65536);
    }
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), committed);
}

TEST(PStringHeap2, SystemHeapBlocksKeepTheHeaderWithoutPages)
{
    PStringHeap2 heap(EBlockSource_SystemHeap);
    struct Case
    {
        std::size_t size;
        uint16_t recorded;
    };
    const Case cases[] = {{0, 0}, {1, 4}, {5, 8}, {64, 64}, {65496, 65496}};
    std::vector<void*> blocks;
    for (const Case& c : cases)
    {
        void* p = heap.allocate(c.size, __FILE__, __LINE__);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4, 0u);
        EXPECT_EQ(blockSize(p), c.recorded) << c.size;
        EXPECT_EQ(reinterpret_cast<const uint16_t*>(p)[-1], 0xFFFFu) << "a used block has no next free block";
        std::memset(p, 'x', c.size);
        blocks.push_back(p);
    }
    EXPECT_EQ(heap.allocate(65497, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(heap.getPageCount(), 0u);
    heap.free(blocks[0]);
    heap.freeMany(blocks.data() + 1, static_cast<uint32_t>(blocks.size() - 1));
    heap.free(nullptr);
}

TEST(PStringHeap2, StatisticsAreZerosAndTheDumpIsEmpty)
{
    PStringHeap2 heap(EBlockSource_SizeClasses);
    void* p = heap.allocate(10, __FILE__, __LINE__);
    SStringHeapStats stats;
    stats.allocatedBytes = 7;
    stats.pageCount = 9;
    heap.getStats(stats);
    EXPECT_EQ(stats.allocatedBytes, 0u);
    EXPECT_EQ(stats.freeBytes, 0u);
    EXPECT_EQ(stats.blockCount, 0u);
    EXPECT_EQ(stats.pageCount, 0u);
    heap.free(p);

    PStringHeap2::s_create();
    PMemorySnapshot snapshot;
    snapshot.findOrInsert("String", "ccString.cpp", 12);
    EXPECT_EQ(PStringHeap2::collectStats(snapshot), PE_NO_ERROR);
    EXPECT_EQ(snapshot.getCount(), 0u);
    heap.waitIdle();
}

#if defined(__SANITIZE_ADDRESS__) && defined(BRASMOOR_SYSTEM_HEAP_BLOCKS)
namespace
{
    // The sanitizer symbolises its report by default, which takes most of a second. The child
    // of these death tests is started afresh (the "threadsafe" style) without symbolisation.
    class SUnsymbolisedDeathTests
    {
    public:
        SUnsymbolisedDeathTests() : m_style(GTEST_FLAG_GET(death_test_style))
        {
            const char* options = std::getenv("ASAN_OPTIONS");
            m_hadOptions = options != nullptr;
            m_options = options ? options : "";
            setenv("ASAN_OPTIONS", (m_options + (m_options.empty() ? "" : ":") + "symbolize=0").c_str(), 1);
            GTEST_FLAG_SET(death_test_style, "threadsafe");
        }
        ~SUnsymbolisedDeathTests()
        {
            if (m_hadOptions)
                setenv("ASAN_OPTIONS", m_options.c_str(), 1);
            else
                unsetenv("ASAN_OPTIONS");
            GTEST_FLAG_SET(death_test_style, m_style);
        }

    private:
        std::string m_style;
        std::string m_options;
        bool m_hadOptions = false;
    };
}

TEST(PStringHeap2DeathTest, SanitizerSeesAnOverflowOfAGlobalHeapString)
{
    SUnsymbolisedDeathTests unsymbolised;
    EXPECT_DEATH(
        {
            volatile char* text = static_cast<char*>(PStringHeap2::s_allocate(5, __FILE__, __LINE__));
            text[5] = 0;
        },
        "heap-buffer-overflow");
}
#endif
} // namespace PStringHeap2_test
