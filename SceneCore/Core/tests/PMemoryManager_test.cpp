#include "SceneCore/Core/PMemoryManager.h"

#include "Platform/Memory/pltVirtualMemory.h"
#include "SceneCore/Core/PMemorySnapshot.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>
#include <set>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PMemoryManager_test
{
using namespace DAZE;

namespace
{
    struct SHeaderView
    {
        uint64_t gross;
        uint8_t tag;
        uint16_t distance;
    };

    SHeaderView header(const void* block)
    {
        const unsigned char* h = static_cast<const unsigned char*>(block) - 10;
        SHeaderView v{0, h[7], uint16_t(h[8] | (h[9] << 8))};
        for (int i = 0; i < 7; ++i)
            v.gross |= uint64_t(h[i]) << (8 * i);
        return v;
    }

    uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

    // Start of the chunk region of a size-class block, found as the allocator finds it.
    uintptr_t regionOf(const void* block)
    {
        SHeaderView h = header(block);
        uintptr_t slot = address(block) - h.distance;
        return ((slot >> 16) - h.tag) << 16;
    }

    // The gross size a block of the process-wide manager records: a size-class block asks size +
    // alignment + 9 above the default alignment, a system-heap block exactly its gap and payload.
    uint64_t processGross(std::size_t size, std::size_t alignment)
    {
        PMemoryManager::s_initialize();
        if (PMemoryManager::s_get()->getBlockSource() == EBlockSource_SystemHeap)
            return size + (alignment > 16 ? alignment : (10 + alignment - 1) / alignment * alignment);
        return alignment == 16 ? size + 16 : size + alignment + 9;
    }

    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    constexpr int kExit = PMemoryManager::kOutOfMemoryExitCode;

    // In the child of a death test the report's standard-output line joins the error output, where
    // the test reads it (and it stays out of the test program's own output).
    void joinOutputs() { dup2(2, 1); }
}

// The statement must end the process with the out-of-memory report matching the pattern.
#define EXPECT_OUT_OF_MEMORY(statement, pattern) \
    EXPECT_EXIT(                                  \
        {                                         \
            joinOutputs();                        \
            statement;                            \
        },                                        \
        ::testing::ExitedWithCode(kExit), pattern)

namespace
{

    // Everything a manager counts; after matching frees it must read as before.
    struct SFigures
    {
        uint64_t committed, peakIgnored, gross, live, blocks, wasted, freeSlots, headerCount, headerBytes;
        bool operator==(const SFigures& o) const
        {
            return committed == o.committed && gross == o.gross && live == o.live && blocks == o.blocks && wasted == o.wasted &&
                   freeSlots == o.freeSlots && headerCount == o.headerCount && headerBytes == o.headerBytes;
        }
    };

    SFigures figures(const PMemoryManager& m)
    {
        SFigures f{m.getCommittedTotal(), 0, m.getGrossBytes(), m.getLiveBlockCount(), m.getBlockCount(), m.getWastedBytes(),
                   m.getFreeSlotBytes(), 0, 0};
        m.getHeaderOverhead(f.headerCount, f.headerBytes);
        return f;
    }
}

// ---- Size classes ----

TEST(PMemoryManager, SizeClassTableRows)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    EXPECT_EQ(m.getSizeClassCount(), 60u);
    EXPECT_FLOAT_EQ(m.getGrowthFactor(), 0.125f);
    struct Row
    {
        uint32_t index;
        uint64_t maximum, previous, chunk;
    };
    const Row rows[] = {{0, 16, 0, 262144},         {8, 144, 128, 262144},       {9, 176, 144, 262144},
                        {22, 1040, 912, 262144},    {33, 4000, 3552, 262144},    {43, 13104, 11648, 262144},
                        {44, 14752, 13104, 327680}, {50, 29952, 26624, 655360}, {59, 86592, 76960, 1769472}};
    for (const Row& row : rows)
    {
        SSizeClassStats s = m.getSizeClassStats(row.index);
        EXPECT_EQ(s.maximum, row.maximum) << row.index;
        EXPECT_EQ(s.slotSize, row.maximum) << row.index;
        EXPECT_EQ(s.previousMaximum, row.previous) << row.index;
        EXPECT_EQ(s.chunkSize, row.chunk) << row.index;
        EXPECT_EQ(m.findSizeClass(row.maximum), row.index);
        EXPECT_EQ(m.findSizeClass(row.previous + 1), row.index);
    }
    EXPECT_EQ(m.findSizeClass(86593), 60u) << "past the last class: a big block";
    EXPECT_EQ(m.getSizeClassStats(60).maximum, 0u);
}

TEST(PMemoryManager, ZeroBytesTakeClassZeroBehindA16ByteHeader)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    void* p = m.allocate(0, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(address(p) % 16, 0u);
    SHeaderView h = header(p);
    EXPECT_EQ(h.gross, 16u);
    EXPECT_EQ(h.tag, 0u);
    EXPECT_EQ(h.distance, 16u);
    // The first slot of a fresh chunk is the start of its 64 KiB-aligned region.
    EXPECT_EQ(address(p) - 16, regionOf(p));
    EXPECT_EQ(regionOf(p) % 65536, 0u);

    SSizeClassStats s = m.getSizeClassStats(0);
    EXPECT_EQ(s.chunkCount, 1u);
    EXPECT_EQ(s.peakChunkCount, 1u);
    EXPECT_EQ(s.liveBlockCount, 1u);
    EXPECT_EQ(s.grossBytes, 16u);
    EXPECT_EQ(s.usedSlotBytes, 16u);
    EXPECT_EQ(s.slackBytes, 0u);
    EXPECT_EQ(s.headerOverheadBytes, 16u);
    // 16252 slots of 16 bytes; 2048 bitmap bytes and the 56-byte trailer leave 2112 bytes unused.
    EXPECT_EQ(s.freeSlotBytes, 16251u * 16);
    EXPECT_EQ(s.chunkOverheadBytes, 2112u);
    EXPECT_EQ(s.fitHistogram[2], 1u) << "a 16-byte block fills its slot: fit 1.0";
    EXPECT_EQ(m.getCommittedTotal(), 262144u);
    m.free(p);
    EXPECT_EQ(m.getSizeClassStats(0).chunkCount, 0u);
    EXPECT_EQ(m.getSizeClassStats(0).peakChunkCount, 1u);
}

TEST(PMemoryManager, LastClassEndsAtGross86592AndOneMoreIsABigBlock)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    void* last = m.allocate(86592 - 16, 16);
    EXPECT_EQ(header(last).gross, 86592u);
    EXPECT_EQ(m.getSizeClassStats(59).liveBlockCount, 1u);
    EXPECT_EQ(m.getBigBlockStats().liveBlockCount, 0u);

    void* big = m.allocate(86592 - 15, 16);
    SHeaderView h = header(big);
    EXPECT_EQ(h.gross, 86593u);
    EXPECT_EQ(h.tag, 0u);
    EXPECT_EQ(h.distance, 16u);
    EXPECT_EQ((address(big) - 16) % 65536, 0u);
    SBigBlockStats b = m.getBigBlockStats();
    EXPECT_EQ(b.committedBytes, 90112u);
    EXPECT_EQ(b.peakCommittedBytes, 90112u);
    EXPECT_EQ(b.grossBytes, 86593u);
    EXPECT_EQ(b.liveBlockCount, 1u);
    EXPECT_EQ(b.slackBytes, 90112u - 86593u);
    EXPECT_EQ(b.headerOverheadBytes, 16u);
    EXPECT_EQ(b.headerOverheadCount, 1u);
    EXPECT_EQ(m.getCommittedTotal(), 1769472u + 90112u);
    EXPECT_EQ(m.getBlockCount(), 2u) << "one chunk and one big block";

    m.free(big);
    m.free(last);
    b = m.getBigBlockStats();
    EXPECT_EQ(b.committedBytes, 0u);
    EXPECT_EQ(b.peakCommittedBytes, 90112u);
    EXPECT_EQ(b.grossBytes, 0u);
    EXPECT_EQ(b.slackBytes, 0u);
    EXPECT_EQ(b.headerOverheadCount, 0u);
    EXPECT_EQ(m.getCommittedTotal(), 0u);
    EXPECT_EQ(m.getPeakCommittedTotal(), 1769472u + 90112u);
}

TEST(PMemoryManager, AlignmentsPlaceTheUserPointerAndRecordTheGap)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    struct Case
    {
        std::size_t size, alignment;
        uint64_t gross;
    };
    const Case cases[] = {
        {100, 16, 116},          {100, 1, 110},        {100, 8, 117},       {100, 32, 141},
        {100, 4096, 4205},       {100, 32768, 32877},  {100000, 16, 100016}, {100000, 64, 100073},
        {100000, 32768, 132777}, {0, 2, 11},
    };
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(m.allocate(c.size, c.alignment));
        ASSERT_NE(p, nullptr) << c.size << "/" << c.alignment;
        SHeaderView h = header(p);
        EXPECT_EQ(address(p) % c.alignment, 0u) << c.alignment;
        EXPECT_EQ(h.gross, c.gross) << c.size << "/" << c.alignment;
        EXPECT_GE(h.distance, 10u);
        EXPECT_LE(h.distance + c.size, h.gross) << "the payload stays inside the gross size";
        std::memset(p, 0x11, c.size);
        m.free(p);
    }
    EXPECT_EQ(m.getLiveBlockCount(), 0u);
    EXPECT_EQ(m.getCommittedTotal(), 0u);
}

TEST(PMemoryManager, AlignmentsTheHeaderCannotExpressAreRefused)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    for (std::size_t alignment : {std::size_t(3), std::size_t(24), std::size_t(65536), std::size_t(1) << 40})
        EXPECT_EQ(m.allocate(64, alignment), nullptr) << alignment;
    EXPECT_EQ(m.getLiveBlockCount(), 0u);
    EXPECT_EQ(PMalloc(64, 65536), nullptr);
}

TEST(PMemoryManager, SlotsPast64KiBCarryTheirChunkTag)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    std::size_t regionsBefore = Platform::reservedRegionCount();
    std::vector<void*> blocks;
    for (int i = 0; i < 9000; ++i)
        blocks.push_back(m.allocate(0, 16));
    // 4096 slots of 16 bytes fill the first 64 KiB of the chunk; slot 4096 has tag 1, slot 8192 tag 2.
    EXPECT_EQ(header(blocks[4095]).tag, 0u);
    EXPECT_EQ(header(blocks[4096]).tag, 1u);
    EXPECT_EQ(header(blocks[8192]).tag, 2u);
    EXPECT_EQ(address(blocks[8192]) - 16, regionOf(blocks[0]) + 8192 * 16);
    EXPECT_EQ(regionOf(blocks[8192]), regionOf(blocks[0]));
    EXPECT_EQ(Platform::reservedRegionCount(), regionsBefore + 1);
    for (void* p : blocks)
        m.free(p);
    EXPECT_EQ(Platform::reservedRegionCount(), regionsBefore) << "the empty chunk went back to the system";
    EXPECT_EQ(m.getSizeClassStats(0).chunkCount, 0u);
}

TEST(PMemoryManager, TheLowestClearSlotIsTakenAfterFreesInTheMiddle)
{
    // Class 0: 16-byte slots, 16252 of them in one chunk, a bitmap of 512 words.
    PMemoryManager m(EBlockSource_SizeClasses);
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i)
        blocks.push_back(m.allocate(0, 16));
    const uintptr_t region = regionOf(blocks[0]);
    auto slotOf = [&](const void* p) { return (address(p) - 16 - region) / 16; };
    ASSERT_EQ(slotOf(blocks[2999]), 2999u);

    // Freed out of order, in several words and at word edges: they come back lowest first, then
    // the slots never used.
    const uint32_t freed[] = {2000, 37, 1500, 32, 63, 64, 31, 2999};
    for (uint32_t slot : freed)
        m.free(blocks[slot]);
    const uint32_t expected[] = {31, 32, 37, 63, 64, 1500, 2000, 2999, 3000, 3001};
    for (uint32_t slot : expected)
    {
        void* p = m.allocate(0, 16);
        EXPECT_EQ(slotOf(p), slot);
        if (slot < 3000)
            blocks[slot] = p;
        else
            blocks.push_back(p);
    }

    // A model of the free slots: every allocation takes the lowest one. Slot 0 stays live so that
    // the chunk is never released.
    std::set<uint32_t> free;
    uint32_t fresh = uint32_t(blocks.size());
    std::vector<void*> live(blocks.begin(), blocks.end());
    uint32_t seed = 12345;
    for (int step = 0; step < 6000; ++step)
    {
        seed = seed * 1103515245u + 12345u;
        uint32_t choice = (seed >> 8) % 100;
        if (choice < 45 && live.size() > 1)
        {
            uint32_t slot = 1 + (seed >> 4) % uint32_t(live.size() - 1);
            if (live[slot] == nullptr)
                continue;
            m.free(live[slot]);
            live[slot] = nullptr;
            free.insert(slot);
        }
        else
        {
            uint32_t want = free.empty() ? fresh : *free.begin();
            void* p = m.allocate(0, 16);
            ASSERT_EQ(slotOf(p), want) << "step " << step;
            if (free.empty())
            {
                live.push_back(p);
                ++fresh;
            }
            else
            {
                free.erase(free.begin());
                live[want] = p;
            }
        }
    }
    EXPECT_EQ(m.getSizeClassStats(0).chunkCount, 1u);
    for (void* p : live)
        m.free(p);
    EXPECT_EQ(m.getSizeClassStats(0).chunkCount, 0u);

    // A new chunk starts its search at its first slot again.
    void* first = m.allocate(0, 16);
    EXPECT_EQ(address(first) - 16, regionOf(first));
    m.free(first);
}

TEST(PMemoryManager, FullestChunkServesFirstAndAnEmptyChunkIsReleased)
{
    // The last class holds 20 slots per chunk, so chunks fill quickly.
    PMemoryManager m(EBlockSource_SizeClasses);
    const std::size_t size = 86592 - 16;
    std::vector<void*> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(m.allocate(size, 16));
    uintptr_t chunkA = regionOf(blocks[0]);
    uintptr_t chunkB = regionOf(blocks[20]);
    ASSERT_NE(chunkA, chunkB);
    EXPECT_EQ(m.getSizeClassStats(59).chunkCount, 2u);
    EXPECT_EQ(m.getSizeClassStats(59).freeSlotBytes, 0u);

    // A gets 5 free slots, B 2: B is fuller and serves the next requests.
    for (int i = 0; i < 5; ++i)
        m.free(blocks[i]);
    for (int i = 20; i < 22; ++i)
        m.free(blocks[i]);
    void* next = m.allocate(size, 16);
    EXPECT_EQ(regionOf(next), chunkB);
    EXPECT_EQ(next, blocks[20]) << "the first clear bit of B";
    blocks[20] = next;
    next = m.allocate(size, 16);
    EXPECT_EQ(next, blocks[21]);
    blocks[21] = next;
    // B is full again: A serves.
    next = m.allocate(size, 16);
    EXPECT_EQ(regionOf(next), chunkA);
    blocks[0] = next;

    std::size_t regions = Platform::reservedRegionCount();
    for (int i = 0; i < 20; ++i)
        if (i == 0 || i >= 5)
            m.free(blocks[i]);
    EXPECT_EQ(m.getSizeClassStats(59).chunkCount, 1u);
    EXPECT_EQ(Platform::reservedRegionCount(), regions - 1);
    for (int i = 20; i < 40; ++i)
        m.free(blocks[i]);
    EXPECT_EQ(m.getSizeClassStats(59).chunkCount, 0u);
    EXPECT_EQ(m.getSizeClassStats(59).peakChunkCount, 2u);
}

TEST(PMemoryManager, SmallAllocationsDoNotCallTheSystemOnceAChunkExists)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    void* keep = m.allocate(40, 16);
    uint64_t calls = Platform::virtualAllocCallCount();
    std::vector<void*> blocks;
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(m.allocate(40, 16));
    for (void* p : blocks)
        m.free(p);
    EXPECT_EQ(Platform::virtualAllocCallCount(), calls);
    m.free(keep);
}

TEST(PMemoryManager, FitHistogramSortsBlocksWithinTheirClass)
{
    // Class 9 serves gross 145..176: fit = (gross - 144) / 32.
    PMemoryManager m(EBlockSource_SizeClasses);
    struct Case
    {
        std::size_t size;
        int bucket;
    };
    const Case cases[] = {{129, 0}, {136, 1}, {144, 3}, {152, 2}, {160, 2}};
    std::vector<void*> blocks;
    uint64_t expected[4] = {0, 0, 0, 0};
    for (const Case& c : cases)
    {
        blocks.push_back(m.allocate(c.size, 16));
        ++expected[c.bucket];
    }
    SSizeClassStats s = m.getSizeClassStats(9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.fitHistogram[i], expected[i]) << i;
    EXPECT_EQ(s.slackBytes, 5 * 176u - (145 + 152 + 160 + 168 + 176));
    for (void* p : blocks)
        m.free(p);
    s = m.getSizeClassStats(9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.fitHistogram[i], 0u);
}

TEST(PMemoryManager, CountersReturnExactlyAfterMatchingFrees)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    SFigures start = figures(m);
    std::vector<void*> blocks;
    for (std::size_t size : {0u, 1u, 17u, 300u, 5000u, 20000u, 86576u, 86577u, 300000u})
        for (std::size_t alignment : {16u, 64u})
            blocks.push_back(m.allocate(size, alignment));
    EXPECT_EQ(m.getLiveBlockCount(), blocks.size());
    uint64_t count = 0, bytes = 0;
    m.getHeaderOverhead(count, bytes);
    EXPECT_EQ(count, blocks.size());
    for (void* p : blocks)
        m.free(p);
    EXPECT_TRUE(figures(m) == start);
    EXPECT_EQ(m.getWastedBytes(), 0u);
}

TEST(PMemoryManager, FreeingABlockTwiceLeavesTheCountersAlone)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    void* keep = m.allocate(24, 16);
    void* p = m.allocate(24, 16);
    m.free(p);
    SFigures after = figures(m);
    m.free(p);
    EXPECT_TRUE(figures(m) == after);
    m.free(keep);
}

TEST(PMemoryManager, ReallocateCopiesTheUsableBytes)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    EXPECT_EQ(header(m.reallocate(nullptr, 8, 16)).gross, 24u) << "a null block allocates";
    unsigned char* p = static_cast<unsigned char*>(m.allocate(40, 16));
    for (int i = 0; i < 40; ++i)
        p[i] = static_cast<unsigned char>(i);
    unsigned char* q = static_cast<unsigned char*>(m.reallocate(p, 100000, 64));
    EXPECT_EQ(address(q) % 64, 0u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(q[i], i);
    unsigned char* r = static_cast<unsigned char*>(m.reallocate(q, 10, 16));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(r[i], i);
    m.free(r);
    EXPECT_EQ(m.getLiveBlockCount(), 1u);
}

TEST(PMemoryManager, ThreadsAllocateAndFreeAtOnce)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    auto work = [&m](unsigned seed) {
        std::vector<unsigned char*> mine;
        for (unsigned i = 0; i < 1000; ++i)
        {
            std::size_t size = (i * 131 + seed * 17) % 2000;
            unsigned char* p = static_cast<unsigned char*>(m.allocate(size, 16));
            std::memset(p, int(seed), size);
            mine.push_back(p);
            if (i % 2 == 1)
            {
                unsigned char* old = mine[mine.size() / 2];
                mine.erase(mine.begin() + long(mine.size() / 2));
                m.free(old);
            }
        }
        for (unsigned char* p : mine)
            m.free(p);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t <= 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(m.getLiveBlockCount(), 0u);
    EXPECT_EQ(m.getCommittedTotal(), 0u);
    EXPECT_FALSE(m.isLocked());
}

// ---- The system heap source (the sanitizer build's default) ----

TEST(PMemoryManager, SystemHeapBlocksKeepTheHeaderAndAlignment)
{
    PMemoryManager m(EBlockSource_SystemHeap);
    struct Case
    {
        std::size_t size, alignment;
        uint64_t gross;
        uint16_t distance;
    };
    // At the default alignment the header reads as a size-class block's does.
    const Case cases[] = {{100, 16, 116, 16}, {0, 16, 16, 16}, {100, 1, 110, 10}, {100, 8, 116, 16}, {100, 64, 164, 64},
                          {200000, 16, 200016, 16}};
    for (const Case& c : cases)
    {
        unsigned char* p = static_cast<unsigned char*>(m.allocate(c.size, c.alignment));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(address(p) % c.alignment, 0u);
        SHeaderView h = header(p);
        EXPECT_EQ(h.gross, c.gross) << c.size << "/" << c.alignment;
        EXPECT_EQ(h.distance, c.distance) << c.size << "/" << c.alignment;
        EXPECT_EQ(h.tag, 0u);
        std::memset(p, 0x22, c.size);
        m.free(p);
    }
    EXPECT_EQ(m.getLiveBlockCount(), 0u);
    EXPECT_EQ(m.getGrossBytes(), 0u);
    EXPECT_EQ(m.getSizeClassStats(0).chunkCount, 0u);
}

TEST(PMemoryManager, TheBuildChoosesTheBlockSourceOfTheProcessWideManager)
{
    PMemoryManager::s_initialize();
#if defined(BRASMOOR_SYSTEM_HEAP_BLOCKS)
    EXPECT_EQ(PMemoryManager::s_getDefaultBlockSource(), EBlockSource_SystemHeap);
#else
    EXPECT_EQ(PMemoryManager::s_getDefaultBlockSource(), EBlockSource_SizeClasses);
#endif
    EXPECT_EQ(PMemoryManager::s_get()->getBlockSource(), PMemoryManager::s_getDefaultBlockSource());
    void* p = PMalloc(100);
    EXPECT_EQ(header(p).gross, 116u);
    EXPECT_EQ(header(p).distance, 16u);
    PFree(p);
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

// Each case starts the test program afresh under the sanitizer: up to a second in all.
TEST(PMemoryManagerDeathTest, SanitizerSeesAnOverflowOfAPMallocBlock)
{
    SUnsymbolisedDeathTests unsymbolised;
    EXPECT_DEATH(
        {
            volatile unsigned char* p = static_cast<unsigned char*>(PMalloc(24));
            p[24] = 1;
        },
        "heap-buffer-overflow");
    EXPECT_DEATH(
        {
            volatile unsigned char* p = static_cast<unsigned char*>(PRealloc(PMalloc(8), 40));
            p[40] = 1;
        },
        "heap-buffer-overflow");
}
#endif

// ---- PMalloc, PRealloc, PFree ----

TEST(PMalloc, BlocksAreAlignedAndFilledWithCD)
{
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u, 86576u, 100000u})
    {
        unsigned char* p = static_cast<unsigned char*>(PMalloc(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(address(p) % 16, 0u) << size;
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0xCD) << "size " << size << " byte " << i;
        PFree(p);
    }
}

TEST(PMalloc, AlignmentsBelow16AreRaisedTo16)
{
    struct Case
    {
        std::size_t alignment, used;
    };
    // The test looks at the low 32 bits only: 2^32 + 4 counts as 4.
    const Case cases[] = {{0, 16}, {4, 16}, {8, 16}, {16, 16}, {64, 64}, {(std::size_t(1) << 32) + 4, 16}};
    for (const Case& c : cases)
    {
        void* p = PMalloc(100, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(address(p) % c.used, 0u);
        EXPECT_EQ(header(p).gross, processGross(100, c.used)) << c.alignment;
        PFree(p);
    }
    EXPECT_EQ(processGross(100, 16), 116u);
}

TEST(PRealloc, KeepsContentsAndDoesNotFillTheGain)
{
    char* p = static_cast<char*>(PMalloc(10));
    std::memcpy(p, "abcdefghi", 10);
    p = static_cast<char*>(PRealloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(address(p) % 16, 0u);
    EXPECT_STREQ(p, "abcdefghi");
    p = static_cast<char*>(PRealloc(p, 4));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    // The three-argument form uses the alignment as given.
    p = static_cast<char*>(PRealloc(p, 64, 256));
    EXPECT_EQ(address(p) % 256, 0u);
    EXPECT_EQ(header(p).gross, processGross(64, 256));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    PFree(p);
}

TEST(PRealloc, NullAllocatesAndZeroFrees)
{
    PMemoryManager::s_initialize();
    uint64_t live = PMemoryManager::s_get()->getLiveBlockCount();
    void* p = PRealloc(nullptr, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header(p).gross, 48u);
    EXPECT_EQ(PMemoryManager::s_get()->getLiveBlockCount(), live + 1);
    EXPECT_EQ(PRealloc(p, 0), nullptr);
    EXPECT_EQ(PMemoryManager::s_get()->getLiveBlockCount(), live);
    EXPECT_EQ(PRealloc(nullptr, 0), nullptr);
    PFree(nullptr);
}

// ---- Running out of memory ----

// Sizes within 15 of the largest size used to wrap when rounded and then be filled far past a
// 16-byte block. They are out of memory: reported and fatal. Each case is a child process (about
// 0.15 s under the sanitizer), so these tests take up to a second.
namespace
{
    constexpr const char* kWrapReport =
        "Fatal application error. Out of memory.\n\nError code: 8\nError tag: Big memory alloc - VirtualAlloc\n";
    const std::size_t kWrappingSizes[] = {kMax, kMax - 3, kMax - 15, kMax - 16};
}

TEST(PMemoryManagerDeathTest, PMallocOfASizeThatWouldWrapIsOutOfMemory)
{
    for (std::size_t size : kWrappingSizes)
        EXPECT_OUT_OF_MEMORY(PMalloc(size), kWrapReport) << size;
    EXPECT_OUT_OF_MEMORY(PMalloc(kMax - 40, 64), kWrapReport);
}

TEST(PMemoryManagerDeathTest, PReallocToASizeThatWouldWrapIsOutOfMemory)
{
    for (std::size_t size : kWrappingSizes)
        EXPECT_OUT_OF_MEMORY(PRealloc(PMalloc(8), size), kWrapReport) << size;
    EXPECT_OUT_OF_MEMORY(PRealloc(PMalloc(8), kMax - 70, 64), kWrapReport);
}

TEST(PMemoryManagerDeathTest, SizeClassAllocatorRefusesSizesPastTheHeader)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    EXPECT_OUT_OF_MEMORY(m.allocate(kMax - 15, 16), kWrapReport);
    EXPECT_OUT_OF_MEMORY(m.reallocate(m.allocate(8, 16), kMax - 9, 1), kWrapReport);
    // 2^56 does not fit the header's 56-bit gross size.
    EXPECT_OUT_OF_MEMORY(m.allocate(std::size_t(1) << 56, 16), kWrapReport);
}

TEST(PMemoryManagerDeathTest, ABigBlockTheSystemRefusesIsReported)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    // Both reports are read: the message box's text and the line on the standard output.
    EXPECT_OUT_OF_MEMORY(
        {
            Platform::setVirtualAllocFailures(1, 8);
            m.allocate(86577, 16);
        },
        "\\[Memory Error\\] Fatal application error. Out of memory.\n\nError code: 8\nError tag: Big memory alloc - VirtualAlloc\n"
        "Allocate 90112 bytes\nAllocator 0 \\(peak 0\\)\nExternal 0 \\(peak 0\\)\nMax Physical [0-9]+\n"
        "MEMORY ERROR: Out of memory. Can't allocate 90112 bytes \\(requested:86577\\) \\(Big memory alloc - VirtualAlloc, error:0x8\\)");
    // A size past the address space is refused by the system itself.
    EXPECT_OUT_OF_MEMORY(m.allocate(std::size_t(1) << 50, 16), "Allocate 1125899906846720 bytes\nAllocator 0 \\(peak 0\\)");
}

TEST(PMemoryManagerDeathTest, ANewChunkTheSystemRefusesIsReportedWithTheClassTag)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    void* held = m.allocate(1000, 16); // a chunk of class 22 exists: 262144 committed
    (void)held;
    EXPECT_OUT_OF_MEMORY(
        {
            Platform::setVirtualAllocFailures(1, 8);
            m.allocate(0, 16);
        },
        "Error code: 8\nError tag: Node alloc - VirtualAlloc\nAllocate 16 bytes\nAllocator 262144 \\(peak 262144\\)");
}

namespace
{
    void outOfMemoryHook() { std::fputs("out-of-memory hook called\n", stderr); }
}

TEST(PMemoryManagerDeathTest, TheHookRunsBeforeTheMessageBox)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    EXPECT_OUT_OF_MEMORY(
        {
            PMemoryManager::s_setOutOfMemoryHooks(&outOfMemoryHook, nullptr);
            m.allocate(kMax, 16);
        },
        "out-of-memory hook called\n\\[Memory Error\\]");
}

TEST(PMemoryManagerDeathTest, ARefusedSystemAllocationIsReported)
{
    int local = 0;
    EXPECT_OUT_OF_MEMORY(PMemoryManager::systemAllocate(4096, 0, PMemoryManager::kMemCommit, 0, &local),
                         "Error code: 487\nError tag: System alloc - VirtualAlloc\nAllocate 4096 bytes");
}

TEST(PMemoryManager, OutOfMemoryHooksAreKept)
{
    POutOfMemoryHook before = PMemoryManager::s_getOutOfMemoryHook();
    PMemoryManager::s_setOutOfMemoryHooks(&outOfMemoryHook, nullptr);
    EXPECT_EQ(PMemoryManager::s_getOutOfMemoryHook(), &outOfMemoryHook);
    PMemoryManager::s_setOutOfMemoryHooks(before, nullptr);
}

// ---- System allocations ----

TEST(PMemoryManager, SystemAllocateChecksSizeAndAlignment)
{
    std::size_t page = PMemoryManager::getPageSize();
    EXPECT_EQ(page, 4096u);
    uint64_t before = PMemoryManager::getSystemCommittedBytes();
    uint64_t blocks = PMemoryManager::getSystemBlockCount();
    EXPECT_EQ(PMemoryManager::systemAllocate(page + 1), nullptr);
    EXPECT_EQ(PMemoryManager::systemAllocate(0), nullptr);
    EXPECT_EQ(PMemoryManager::systemAllocate(page, 64), nullptr);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);

    void* region = PMemoryManager::systemAllocate(4 * page, page);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(address(region) % 65536, 0u);
    std::memset(region, 1, 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 4 * page);
    EXPECT_GE(PMemoryManager::getSystemCommittedPeak(), before + 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks + 1);

    EXPECT_EQ(PMemoryManager::systemFree(region, 12345, 0), 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks);
}

// Releasing a region used to take the whole reservation off the committed-bytes counter although
// only its committed pages had been added: reserve 8, commit 2, release left it 24576 below.
TEST(PMemoryManager, ReleaseTakesOffOnlyTheCommittedPages)
{
    const std::size_t page = 4096;
    struct Case
    {
        const char* name;
        std::size_t firstPage, pages;
    };
    const Case cases[] = {{"first two pages", 0, 2}, {"two pages inside", 4, 2}, {"no page", 0, 0}};
    for (const Case& c : cases)
    {
        uint64_t before = PMemoryManager::getSystemCommittedBytes();
        uint64_t blocks = PMemoryManager::getSystemBlockCount();
        char* reserved = static_cast<char*>(PMemoryManager::systemAllocate(8 * page, 0, PMemoryManager::kMemReserve));
        ASSERT_NE(reserved, nullptr);
        EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
        if (c.pages != 0)
        {
            void* committed = PMemoryManager::systemAllocate(c.pages * page, 0, PMemoryManager::kMemCommit, 0, reserved + c.firstPage * page);
            EXPECT_EQ(committed, reserved + c.firstPage * page);
        }
        EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + c.pages * page) << c.name;
        EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks + (c.pages ? 1 : 0)) << c.name;
        uint64_t result = PMemoryManager::systemFree(reserved);
        EXPECT_EQ(result, c.pages ? c.pages * page : 1u) << c.name;
        EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before) << c.name;
        EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks) << c.name;
    }
}

// A linear allocator reserves a range, commits it page by page, and releases it whole.
TEST(PMemoryManager, CommitsInPiecesDecommitAndReleaseReturnTheCounters)
{
    const std::size_t page = 4096;
    uint64_t before = PMemoryManager::getSystemCommittedBytes();
    uint64_t peakBefore = PMemoryManager::getSystemCommittedPeak();
    uint64_t blocks = PMemoryManager::getSystemBlockCount();
    char* base = static_cast<char*>(PMemoryManager::systemAllocate(64 * page, page, PMemoryManager::kMemReserve, 0x01));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(PMemoryManager::systemAllocate(page, page, PMemoryManager::kMemCommit, 0, base), nullptr);
    ASSERT_NE(PMemoryManager::systemAllocate(2 * page, page, PMemoryManager::kMemCommit, 0, base + page), nullptr);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 3 * page);
    // Committing committed pages again adds nothing.
    ASSERT_NE(PMemoryManager::systemAllocate(2 * page, page, PMemoryManager::kMemCommit, 0, base + 2 * page), nullptr);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks + 1) << "one region holds committed pages";
    EXPECT_GE(PMemoryManager::getSystemCommittedPeak(), before + 4 * page);

    EXPECT_EQ(PMemoryManager::systemFree(base + page, page, PMemoryManager::kMemDecommit), page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 3 * page);
    EXPECT_EQ(PMemoryManager::systemFree(base, 0, PMemoryManager::kMemRelease), 3 * page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks);
    EXPECT_GE(PMemoryManager::getSystemCommittedPeak(), peakBefore);
}

TEST(PMemoryManager, SystemFreeOfAnUnknownRegionGivesTheErrorCode)
{
    int local = 0;
    uint64_t before = PMemoryManager::getSystemCommittedBytes();
    EXPECT_EQ(PMemoryManager::systemFree(&local), uint64_t(Platform::kErrorInvalidAddress));
    void* region = PMemoryManager::systemAllocate(4096);
    // A release with a size is refused by the system, as a release names the whole region.
    EXPECT_EQ(PMemoryManager::systemFree(region, 4096, PMemoryManager::kMemRelease), uint64_t(Platform::kErrorInvalidParameter));
    EXPECT_EQ(PMemoryManager::systemFree(region), 4096u);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
}

// ---- Life, status, checks ----

TEST(PMemoryManager, InitialisationMakesOneManagerAndTheStringHeap)
{
    EXPECT_EQ(PMemoryManager::s_initialize(), PE_NO_ERROR);
    PMemoryManager* manager = PMemoryManager::s_get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(PMemoryManager::s_initialize(), PE_NO_ERROR);
    EXPECT_EQ(PMemoryManager::s_get(), manager);
    EXPECT_NE(PStringHeap2::s_get(), nullptr);
    EXPECT_STREQ(PMemoryManager::getErrorTag(), "");
    EXPECT_EQ(PMemoryManager::getErrorCode(), 0u);
}

TEST(PMemoryManagerDeathTest, TerminationClearsTheManagerAndTheNextAllocationMakesANewOne)
{
    // Run in a child process of its own: the process-wide manager goes away.
    EXPECT_EXIT(
        {
            void* before = PMalloc(64);
            PMemoryManager::s_terminate();
            int code = 0;
            if (PMemoryManager::s_get() != nullptr || PStringHeap2::s_get() != nullptr)
                code = 1;
            PFree(before); // ignored
            PMemoryManager::s_terminate(); // nothing left to do
            void* after = PMalloc(64);
            if (PMemoryManager::s_get() == nullptr || PStringHeap2::s_get() == nullptr || after == nullptr)
                code = 2;
            else if (PMemoryManager::s_get()->getLiveBlockCount() != 1)
                code = 3;
            std::fflush(stdout);
            _exit(code);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PMemoryManager, MemoryStatusStartsFromTheLowestAvailableSeed)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    SMemoryStatus status = m.getMemoryStatus();
    EXPECT_EQ(status.lowestAvailablePhysical, 2096103424u);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_EQ(status.secondExternal, 0u);
    EXPECT_EQ(status.externalBytes, 0u);
    m.setExternalBytes(12345);
    m.updateMemoryStatus();
    status = m.getMemoryStatus();
    EXPECT_EQ(status.externalBytes, 12345u);
    EXPECT_LT(status.availablePhysical, status.totalPhysical) << "the working set is not available";
    EXPECT_LE(status.lowestAvailablePhysical, 2096103424u);
    EXPECT_LE(status.lowestAvailablePhysical, status.availablePhysical);
}

TEST(PMemoryManager, IsLockedOnlyWhileAnotherThreadHoldsALock)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    EXPECT_FALSE(m.isLocked());
    bool seen = true;
    std::thread other([&] { seen = m.isLocked(); });
    other.join();
    EXPECT_FALSE(seen);
}

TEST(PMemoryManager, ASnapshotOfTheAllocatorIsEmpty)
{
    PMemoryManager m(EBlockSource_SizeClasses);
    PMemorySnapshot snapshot;
    snapshot.findOrInsert("Texture", "a.cpp", 1);
    EXPECT_EQ(m.collectStats(snapshot), PE_NO_ERROR);
    EXPECT_EQ(snapshot.getCount(), 0u);
}

TEST(PMemoryManager, ValidAddressRange)
{
    EXPECT_FALSE(PMemoryManager::isValidAddress(nullptr));
    EXPECT_FALSE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(65535)));
    EXPECT_TRUE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(65536)));
    EXPECT_TRUE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(281474976710655ull)));
    EXPECT_FALSE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(281474976710656ull)));
    EXPECT_FALSE(PMemoryManager::isBlockPointer(nullptr));
    EXPECT_FALSE(PMemoryManager::isBlockPointer(reinterpret_cast<void*>(10)));
    EXPECT_TRUE(PMemoryManager::isBlockPointer(reinterpret_cast<void*>(16)));
}
} // namespace PMemoryManager_test
