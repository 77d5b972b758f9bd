#include "Common/CommonCore/ccFreeList.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccFreeList_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccFreeList";

    class ccFreeListTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    std::vector<void*> allocMany(ccFreeList& list, int count)
    {
        std::vector<void*> elements;
        for (int i = 0; i < count; ++i)
            elements.push_back(list.alloc());
        return elements;
    }

    bool inBlock(const ccSFreeListBlock& block, uint32_t elementSize, const void* element)
    {
        const char* begin = static_cast<const char*>(block.memory);
        return element >= begin && static_cast<const char*>(element) < begin + block.elementCount * elementSize;
    }
}

TEST_F(ccFreeListTest, ElementSizesRoundUpToSixteen)
{
    struct Case
    {
        uint32_t requested, stored;
    };
    for (const Case& c : {Case{1, 16}, Case{10, 16}, Case{16, 16}, Case{17, 32}, Case{33, 48}, Case{100, 112}, Case{0, 16}})
    {
        ccFreeList list(c.requested, 4, "Tag");
        EXPECT_EQ(list.getElementSize(), c.stored) << c.requested;
    }
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "nothing is allocated before the first alloc";
}

TEST_F(ccFreeListTest, BlocksOfThirtyTwoElementsOfSixteenBytes)
{
    ccFreeList list(10, 32, "ParticleTag", 0);
    void* first = list.alloc();
    ASSERT_NE(first, nullptr);
    std::vector<ccTestHost::Allocation> blocks = allocationsFrom(kFile);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 512u);
    EXPECT_EQ(blocks[0].tag, "ParticleTag");
    EXPECT_EQ(blocks[0].heap, ccTestHost::Heap::General);
    EXPECT_EQ(first, blocks[0].block) << "the block's first element is handed out first";

    std::vector<void*> elements = allocMany(list, 31);
    EXPECT_EQ(allocationsFrom(kFile).size(), 1u) << "32 allocations fit the first block";
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(elements[i], static_cast<char*>(first) + 16 * (i + 1)) << "elements come in address order";
    EXPECT_EQ(list.getInUseCount(), 32u);

    void* thirtyThird = list.alloc();
    blocks = allocationsFrom(kFile);
    ASSERT_EQ(blocks.size(), 2u) << "the 33rd adds a second block";
    EXPECT_EQ(blocks[1].size, 512u);
    EXPECT_EQ(thirtyThird, blocks[1].block);
    EXPECT_EQ(list.getBlockCount(), 2u);
    EXPECT_EQ(list.getInUseCount(), 33u);
}

TEST_F(ccFreeListTest, TheFirstBlockMayHaveItsOwnSize)
{
    ccFreeList list(24, 32, "Nodes", 100);
    allocMany(list, 101);
    std::vector<ccTestHost::Allocation> blocks = allocationsFrom(kFile);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size, 100u * 32u);
    EXPECT_EQ(blocks[1].size, 32u * 32u);
    EXPECT_EQ(list.getBlock(0).elementCount, 100u);
    EXPECT_EQ(list.getBlock(1).elementCount, 32u);
    allocMany(list, 31 + 1);
    blocks = allocationsFrom(kFile);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].size, 32u * 32u) << "every later block has elements-per-block elements";
}

TEST_F(ccFreeListTest, FreeThenAllocReturnsTheSameElement)
{
    ccFreeList list(8, 4, "Tag");
    std::vector<void*> elements = allocMany(list, 3);
    list.free(elements[1]);
    EXPECT_EQ(list.getInUseCount(), 2u);
    EXPECT_TRUE(list.isFree(elements[1]));
    EXPECT_EQ(list.alloc(), elements[1]);
    list.free(elements[0]);
    list.free(elements[2]);
    EXPECT_EQ(list.alloc(), elements[2]) << "last in, first out";
    EXPECT_EQ(list.alloc(), elements[0]);
    EXPECT_EQ(list.getInUseCount(), 3u);
}

TEST_F(ccFreeListTest, PurgeReturnsOnlyTheWhollyFreeBlock)
{
    ccFreeList list(16, 4, "Tag");
    std::vector<void*> elements = allocMany(list, 8);
    ASSERT_EQ(list.getBlockCount(), 2u);
    const ccSFreeListBlock firstBlock = list.getBlock(0);
    const ccSFreeListBlock secondBlock = list.getBlock(1);
    for (int i = 0; i < 4; ++i)
        list.free(elements[i]); // the whole first block
    list.free(elements[5]);     // one element of the second
    ccTestHost::reset();

    list.purgeFreeBlocks();
    std::vector<ccTestHost::Free> frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, firstBlock.memory);
    ASSERT_EQ(list.getBlockCount(), 1u);
    EXPECT_EQ(list.getBlock(0).memory, secondBlock.memory);
    EXPECT_EQ(list.getInUseCount(), 3u) << "the in-use count does not change";
    // The block list was reallocated to exactly one entry.
    std::vector<ccTestHost::Allocation> lists;
    for (const ccTestHost::Allocation& allocation : allocationsFrom("Common/CommonCore/ccVector"))
    {
        if (allocation.tag == "CommonCore::ccSFreeListBlock")
            lists.push_back(allocation);
    }
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].size, sizeof(ccSFreeListBlock));

    // The kept block's free element is still handed out, then a new block comes.
    EXPECT_EQ(list.alloc(), elements[5]);
    void* fresh = list.alloc();
    EXPECT_FALSE(inBlock(secondBlock, 16, fresh));
    EXPECT_EQ(list.getBlockCount(), 2u);
    list.free(fresh);
    list.free(elements[4]);
    list.free(elements[5]);
    list.free(elements[6]);
    list.free(elements[7]);
    EXPECT_TRUE(list.isEmpty(true));
}

TEST_F(ccFreeListTest, PurgeMovesTheLastBlockIntoAFreedSlotAndKeepsPartlyUsedChains)
{
    ccFreeList list(16, 2, "Tag");
    std::vector<void*> elements = allocMany(list, 6); // blocks A, B, C
    const void* a = list.getBlock(0).memory;
    const void* c = list.getBlock(2).memory;
    list.free(elements[0]);
    list.free(elements[1]); // A wholly free
    list.free(elements[4]); // C partly free
    list.purgeFreeBlocks();
    ASSERT_EQ(list.getBlockCount(), 2u);
    EXPECT_NE(list.getBlock(0).memory, a);
    EXPECT_EQ(list.getBlock(0).memory, c) << "the last entry takes the freed slot";
    EXPECT_TRUE(list.isFree(elements[4]));
    EXPECT_FALSE(list.isFree(elements[5]));
    EXPECT_EQ(list.alloc(), elements[4]);
    for (void* element : {elements[2], elements[3], elements[4], elements[5]})
        list.free(element);
}

TEST_F(ccFreeListTest, PurgeOfAnAllFreeListFreesTheBlockList)
{
    ccFreeList list(16, 3, "Tag");
    std::vector<void*> elements = allocMany(list, 5);
    for (void* element : elements)
        list.free(element);
    list.purgeFreeBlocks();
    EXPECT_EQ(list.getBlockCount(), 0u);
    EXPECT_EQ(list.getInUseCount(), 0u);
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "blocks and block list are gone";
    // The list starts over; purging an empty list does nothing.
    list.purgeFreeBlocks();
    void* element = list.alloc();
    EXPECT_NE(element, nullptr);
    list.free(element);
}

TEST_F(ccFreeListTest, PurgeWithNothingFreeChangesNothing)
{
    ccFreeList list(16, 2, "Tag");
    std::vector<void*> elements = allocMany(list, 4);
    ccTestHost::reset();
    list.purgeFreeBlocks();
    EXPECT_TRUE(freesFrom(kFile).empty());
    EXPECT_EQ(list.getBlockCount(), 2u);
    list.free(elements[0]);
    list.free(elements[3]);
    list.purgeFreeBlocks();
    EXPECT_EQ(list.getBlockCount(), 2u);
    std::set<void*> handedOut{list.alloc(), list.alloc()};
    EXPECT_EQ(handedOut, (std::set<void*>{elements[0], elements[3]}));
}

TEST_F(ccFreeListTest, ARefusedBlockGivesNullAndChangesNothing)
{
    ccFreeList list(16, 4, "Tag");
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(list.alloc(), nullptr);
    EXPECT_EQ(list.getBlockCount(), 0u);
    EXPECT_EQ(list.getInUseCount(), 0u);
    EXPECT_FALSE(list.allocateBlock(0)) << "a block needs elements";
    EXPECT_EQ(list.getBlockCount(), 0u);
    void* element = list.alloc();
    ASSERT_NE(element, nullptr);
    list.free(element);
}

TEST_F(ccFreeListTest, AllocateBlockPutsTheNewElementsInFrontOfTheFreeList)
{
    ccFreeList list(16, 4, "Tag");
    void* old = list.alloc();
    list.free(old);
    ASSERT_TRUE(list.allocateBlock(2));
    void* added = list.getBlock(1).memory;
    EXPECT_EQ(list.alloc(), added);
    EXPECT_EQ(list.alloc(), static_cast<char*>(added) + 16);
    EXPECT_EQ(list.alloc(), old) << "the last new element links the old head";
    EXPECT_EQ(allocationsFrom(kFile).back().size, 32u);
    list.clear();
}

TEST_F(ccFreeListTest, ShallowAndDeepEmptiness)
{
    ccFreeList list(16, 4, "Tag");
    EXPECT_TRUE(list.isEmpty(false));
    EXPECT_TRUE(list.isEmpty(true)) << "no block, nothing in use";
    std::vector<void*> elements = allocMany(list, 2);
    EXPECT_FALSE(list.isEmpty(false));
    EXPECT_FALSE(list.isEmpty(true));
    list.free(elements[0]);
    list.free(elements[1]);
    EXPECT_TRUE(list.isEmpty(false));
    EXPECT_TRUE(list.isEmpty(true));
    // An element taken off the list behind the count's back is seen only by the deep check.
    ASSERT_TRUE(list.unlinkFree(elements[0]));
    EXPECT_FALSE(list.isEmpty(true));
    list.free(elements[0]);
    EXPECT_TRUE(list.isEmpty(true));
}

TEST_F(ccFreeListTest, RelinkAllFreesEveryElementInBlockAndAddressOrder)
{
    ccFreeList list(16, 3, "Tag");
    std::vector<void*> elements = allocMany(list, 5);
    list.free(elements[4]);
    list.relinkAll();
    EXPECT_EQ(list.getInUseCount(), 0u);
    EXPECT_TRUE(list.isEmpty(true));
    const char* first = static_cast<const char*>(list.getBlock(0).memory);
    const char* second = static_cast<const char*>(list.getBlock(1).memory);
    std::vector<void*> expected{(void*)first,  (void*)(first + 16),  (void*)(first + 32),
                                (void*)second, (void*)(second + 16), (void*)(second + 32)};
    EXPECT_EQ(allocMany(list, 6), expected);
    EXPECT_EQ(list.getBlockCount(), 2u);
    list.relinkAll();
}

TEST_F(ccFreeListTest, UnlinkFreeTakesAnyFreeElement)
{
    ccFreeList list(16, 4, "Tag");
    std::vector<void*> elements = allocMany(list, 4);
    for (void* element : elements)
        list.free(element); // free list: 3, 2, 1, 0
    EXPECT_TRUE(list.unlinkFree(elements[2])) << "from the middle";
    EXPECT_TRUE(list.unlinkFree(elements[3])) << "the head";
    EXPECT_TRUE(list.unlinkFree(elements[0])) << "the tail";
    EXPECT_FALSE(list.unlinkFree(elements[0])) << "no longer free";
    EXPECT_FALSE(list.isFree(elements[2]));
    EXPECT_EQ(list.getInUseCount(), 3u) << "unlinked elements are in the caller's hands";
    EXPECT_EQ(list.alloc(), elements[1]);
    for (void* element : elements)
        list.free(element);
    EXPECT_TRUE(list.isEmpty(true));
    int local = 0;
    EXPECT_FALSE(list.isFree(&local));
}

TEST_F(ccFreeListTest, ClearFreesEveryBlockAndStartsOver)
{
    ccFreeList list(16, 2, "Tag");
    allocMany(list, 5);
    list.clear();
    EXPECT_EQ(list.getBlockCount(), 0u);
    EXPECT_EQ(list.getInUseCount(), 0u);
    EXPECT_EQ(freesFrom(kFile).size(), 3u);
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart);
    EXPECT_NE(list.alloc(), nullptr);
}

TEST_F(ccFreeListTest, MovingHandsOverEveryBlock)
{
    ccFreeList source(16, 4, "Moved", 2);
    std::vector<void*> elements = allocMany(source, 3);
    source.free(elements[1]);

    ccFreeList target(std::move(source));
    EXPECT_EQ(source.getBlockCount(), 0u);
    EXPECT_EQ(source.getInUseCount(), 0u);
    EXPECT_TRUE(source.isEmpty(true));
    EXPECT_EQ(target.getBlockCount(), 2u);
    EXPECT_EQ(target.getInUseCount(), 2u);
    EXPECT_EQ(target.alloc(), elements[1]) << "the free head moved too";

    ccFreeList other(48, 8, "Other");
    void* stale = other.alloc();
    (void)stale;
    ccTestHost::reset();
    other = std::move(target);
    EXPECT_EQ(freesFrom(kFile).size(), 1u) << "assignment clears the target first";
    EXPECT_EQ(other.getElementSize(), 16u);
    EXPECT_EQ(other.getElementsPerBlock(), 4u);
    EXPECT_EQ(other.getInUseCount(), 3u);
    EXPECT_EQ(target.getBlockCount(), 0u);
    allocMany(other, 3); // the three free elements of the moved blocks
    EXPECT_TRUE(allocationsFrom(kFile).empty());
    other.alloc();
    ASSERT_EQ(allocationsFrom(kFile).size(), 1u);
    EXPECT_EQ(allocationsFrom(kFile)[0].tag, "Moved") << "the tag moves with the blocks";
    EXPECT_EQ(allocationsFrom(kFile)[0].size, 4u * 16u);

    // The emptied source is usable again.
    void* again = source.alloc();
    EXPECT_NE(again, nullptr);
    ASSERT_EQ(allocationsFrom(kFile).size(), 2u);
    EXPECT_EQ(allocationsFrom(kFile).back().size, 2u * 16u) << "the source kept its sizes: a first block of 2 again";
    source.free(again);
}
} // namespace ccFreeList_test
