#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Memory/pltVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLinearAllocator_test
{
using namespace CommonCore;

namespace
{
    class ccLinearAllocatorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
            m_regionsAtStart = ccTestHost::liveSystemRegions();
            m_committedAtStart = Platform::committedBytes();
        }
        void TearDown() override
        {
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked";
            EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart) << "a reservation was not released";
            EXPECT_EQ(Platform::committedBytes(), m_committedAtStart) << "committed pages were not released";
        }
        size_t committed() const { return Platform::committedBytes() - m_committedAtStart; }

        int64_t m_liveAtStart = 0;
        int64_t m_regionsAtStart = 0;
        size_t m_committedAtStart = 0;
    };

    char* asBytes(void* pointer) { return static_cast<char*>(pointer); }
}

TEST_F(ccLinearAllocatorTest, ConstructionReservesTheWholeRangeAndCommitsNothing)
{
    {
        ccLinearAllocator image;
        EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart + 1);
        ASSERT_NE(image.getBase(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.getBase()) % 4096, 0u);
        EXPECT_EQ(image.getPagesLeft(), 6400u);
        EXPECT_EQ(image.getUsedSize(), 0u);
        EXPECT_EQ(image.getCommittedSize(), 0u);
        EXPECT_EQ(committed(), 0u);
        Platform::MemoryRegionInfo info;
        ASSERT_TRUE(Platform::virtualQuery(image.getBase(), info));
        EXPECT_EQ(info.regionStart, image.getBase());
        EXPECT_EQ(info.regionSize, 26214400u);
        EXPECT_FALSE(info.committed);
    }
    EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart) << "destruction releases the range";
}

TEST_F(ccLinearAllocatorTest, PaddingAlignsTheSecondAllocationAndOnePageIsCommitted)
{
    ccLinearAllocator image;
    char* base = asBytes(image.getBase());
    void* first = image.alloc(1, false);
    EXPECT_EQ(first, base);
    EXPECT_EQ(committed(), 4096u) << "the first allocation commits one page";
    EXPECT_EQ(image.getPagesLeft(), 6399u);
    void* second = image.alloc(16, true);
    EXPECT_EQ(second, base + 16) << "15 bytes of padding";
    EXPECT_EQ(image.getUsedSize(), 32u);
    EXPECT_EQ(committed(), 4096u);
    std::memset(second, 0x5A, 16); // the memory is writable
    // An aligned request at an aligned cursor takes no padding.
    EXPECT_EQ(image.alloc(16, true), base + 32);
    // Without alignment the bytes are packed.
    EXPECT_EQ(image.alloc(3, false), base + 48);
    EXPECT_EQ(image.alloc(1, false), base + 51);
}

TEST_F(ccLinearAllocatorTest, PagesAreCommittedOnlyWhenTheCursorCrossesTheCommittedEnd)
{
    struct Step
    {
        uint64_t size;
        uint32_t usedAfter;
        uint32_t committedAfter;
    };
    ccLinearAllocator image;
    const Step steps[] = {
        {4000, 4000, 4096},      // one page
        {96, 4096, 4096},        // fills it exactly: no commit
        {1, 4097, 8192},         // one byte over: the second page
        {10000, 14097, 16384},   // (10000 - 4095) / 4096 rounded up = 2 more pages
        {2287, 16384, 16384},    // the rest of the committed bytes
        {4096 * 3, 28672, 28672} // whole pages
    };
    for (const Step& step : steps)
    {
        char* expected = asBytes(image.getBase()) + image.getUsedSize();
        void* block = image.alloc(step.size, false);
        EXPECT_EQ(block, expected) << step.size;
        EXPECT_EQ(image.getUsedSize(), step.usedAfter) << step.size;
        EXPECT_EQ(image.getCommittedSize(), step.committedAfter) << step.size;
        EXPECT_EQ(committed(), step.committedAfter) << step.size;
        EXPECT_EQ(image.getPagesLeft(), 6400u - step.committedAfter / 4096) << step.size;
        std::memset(block, 1, step.size);
    }
}

TEST_F(ccLinearAllocatorTest, RequestsBeyondTheReservationFailAndCommitNothing)
{
    ccLinearAllocator image;
    EXPECT_EQ(image.alloc(26214401, false), nullptr);
    EXPECT_EQ(image.getPagesLeft(), 6400u);
    EXPECT_EQ(image.getUsedSize(), 0u);
    EXPECT_EQ(committed(), 0u);

    // The whole reservation can be handed out, and not a byte more.
    void* all = image.alloc(26214400, false);
    EXPECT_EQ(all, image.getBase());
    EXPECT_EQ(image.getPagesLeft(), 0u);
    EXPECT_EQ(image.alloc(1, false), nullptr);
    EXPECT_EQ(image.getUsedSize(), 26214400u);
}

TEST_F(ccLinearAllocatorTest, AlignmentPaddingThatDoesNotFitFails)
{
    ccLinearAllocator image;
    ASSERT_NE(image.alloc(26214400 - 4, false), nullptr);
    EXPECT_EQ(image.alloc(4, true), nullptr) << "the padding alone takes the last bytes";
}

TEST_F(ccLinearAllocatorTest, ZeroBytesGiveNull)
{
    ccLinearAllocator image;
    EXPECT_EQ(image.alloc(0, true), nullptr);
    EXPECT_EQ(image.alloc(0, false), nullptr);
    EXPECT_EQ(image.allocate(0), nullptr);
    EXPECT_EQ(image.getUsedSize(), 0u);
    EXPECT_EQ(committed(), 0u);
}

TEST_F(ccLinearAllocatorTest, InternedTextsArePackedInsideTheImage)
{
    {
        ccLinearAllocator image;
        char* base = asBytes(image.getBase());
        ASSERT_NE(image.alloc(1, false), nullptr);
        const char* abc = image.intern("abc");
        const char* de = image.intern("de");
        EXPECT_EQ(abc, base + 1) << "texts are not aligned";
        EXPECT_EQ(de, base + 5);
        EXPECT_EQ(image.intern("abc"), abc);
        EXPECT_EQ(image.getUsedSize(), 8u);
        EXPECT_EQ(image.indexOf("de"), 1);
        EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart + 2) << "only the pool's entry block and block list live on the heap";
        for (const ccTestHost::Allocation& allocation : ccTestHost::allocations())
            EXPECT_NE(allocation.heap, ccTestHost::Heap::String) << "no text comes from the string allocator";
        image.free(const_cast<char*>(abc)); // ignored
        EXPECT_STREQ(abc, "abc");
    }
    // Destruction clears the pool without handing its texts to the string allocator.
    for (const ccTestHost::Free& release : ccTestHost::frees())
        EXPECT_NE(release.heap, ccTestHost::Heap::String);
}

TEST_F(ccLinearAllocatorTest, TheStringPoolCallsReachTheImage)
{
    ccLinearAllocator image;
    ccStringPool& pool = image;
    const char* text = pool.intern("through the base");
    EXPECT_EQ(text, image.getBase());
    EXPECT_EQ(image.getUsedSize(), 17u);
    EXPECT_EQ(pool.allocate(3), asBytes(image.getBase()) + 17);
}

TEST_F(ccLinearAllocatorTest, SeveralImagesLiveSideBySide)
{
    {
        ccLinearAllocator first;
        ccLinearAllocator second;
        EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart + 2);
        EXPECT_NE(first.getBase(), second.getBase());
        first.alloc(5000, true);
        second.alloc(10, true);
        EXPECT_EQ(committed(), 3u * 4096u);
    }
    EXPECT_EQ(ccTestHost::liveSystemRegions(), m_regionsAtStart);
}

TEST_F(ccLinearAllocatorTest, RefusedReservationOrCommitGivesNull)
{
    {
        ccTestHost::failNextSystemAllocations(1);
        ccLinearAllocator image;
        EXPECT_EQ(image.getBase(), nullptr);
        EXPECT_EQ(image.alloc(16, false), nullptr);
    }
    {
        ccLinearAllocator image;
        ASSERT_NE(image.getBase(), nullptr);
        ccTestHost::failNextSystemAllocations(1);
        EXPECT_EQ(image.alloc(100, false), nullptr);  // the page commit is refused
        EXPECT_EQ(committed(), 0u);
        EXPECT_NE(image.alloc(100, false), nullptr);  // the next request commits normally
    }
}
} // namespace ccLinearAllocator_test
