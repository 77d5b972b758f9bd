// The frame allocator: bumping within a block, large requests, reuse of blocks after four frames,
// refused requests that leave the ring as it was.
#include "SceneCore/Core/PFrameAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace PFrameAllocator_test
{
    using namespace DAZE;

    namespace
    {
        uint8_t* bytes(void* p) { return static_cast<uint8_t*>(p); }
        uint8_t* usableStart(const PFrameAllocator::SBlock* block)
        {
            return reinterpret_cast<uint8_t*>(const_cast<PFrameAllocator::SBlock*>(block)) + PFrameAllocator::kBlockHeaderSize;
        }
    }

    TEST(PFrameAllocator, InitIsAnEmptyRingAtFrameZero)
    {
        PFrameAllocator allocator(131072);
        EXPECT_EQ(allocator.getFrame(), 0u);
        EXPECT_EQ(allocator.getBlockSize(), 131072u);
        EXPECT_EQ(allocator.getTotal(), 0u);
        EXPECT_EQ(allocator.getBlockCount(), 0u);
        EXPECT_EQ(allocator.getCurrentBlock(), allocator.getSentinel());
        EXPECT_EQ(allocator.getSentinel()->end, nullptr);
        EXPECT_EQ(allocator.getLastAllocation(), nullptr);
    }

    TEST(PFrameAllocator, SmallAllocationsAreRoundedTo16AndFollowEachOther)
    {
        PFrameAllocator allocator(4096);
        void* first = allocator.allocate(1);
        void* second = allocator.allocate(17);
        void* third = allocator.allocate(1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(bytes(second) - bytes(first), 16);
        EXPECT_EQ(bytes(third) - bytes(second), 32);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
        // The first block starts right after its header, is stamped with the frame, and holds the block size.
        const PFrameAllocator::SBlock* block = allocator.getCurrentBlock();
        EXPECT_EQ(bytes(first), usableStart(block));
        EXPECT_EQ(block->frameStamp, 0u);
        EXPECT_EQ(block->end - reinterpret_cast<const uint8_t*>(block), 4096);
        EXPECT_EQ(allocator.getTotal(), 4096u);
        EXPECT_EQ(allocator.getLastAllocation(), third);
        EXPECT_EQ(allocator.getLastAllocationSize(), 16u);
    }

    TEST(PFrameAllocator, LargeRequestGetsABlockOfExactlyTheRoundedRequestPlusHeader)
    {
        struct Case
        {
            uint32_t request;
            uint32_t blockBytes;
        };
        const Case cases[] = {
            {200000, 200000 + 64},
            {200001, 200016 + 64},
            {131072, 131072 + 64}, // a block-size request no longer fits after the header
            {131008, 131072},      // exactly the usable bytes of a regular block
        };
        for (const Case& c : cases)
        {
            PFrameAllocator allocator(131072);
            void* memory = allocator.allocate(c.request);
            ASSERT_NE(memory, nullptr) << c.request;
            const PFrameAllocator::SBlock* block = allocator.getCurrentBlock();
            EXPECT_EQ(uint32_t(block->end - reinterpret_cast<const uint8_t*>(block)), c.blockBytes) << c.request;
            EXPECT_EQ(allocator.getTotal(), c.blockBytes) << c.request;
            std::memset(memory, 0x5A, c.request);
        }
    }

    TEST(PFrameAllocator, AFullBlockMovesOnToANewOneInTheSameFrame)
    {
        PFrameAllocator allocator(64 + 32);
        void* a = allocator.allocate(32);
        const PFrameAllocator::SBlock* firstBlock = allocator.getCurrentBlock();
        void* b = allocator.allocate(16);
        EXPECT_NE(allocator.getCurrentBlock(), firstBlock);
        EXPECT_EQ(bytes(b), usableStart(allocator.getCurrentBlock()));
        EXPECT_EQ(allocator.getBlockCount(), 2u);
        EXPECT_EQ(allocator.getTotal(), 192u);
        EXPECT_NE(a, b);
    }

    TEST(PFrameAllocator, FourthBeginFrameReusesTheFirstBlockAndThreeDoNot)
    {
        PFrameAllocator allocator(1024);
        void* first = allocator.allocate(16);
        const PFrameAllocator::SBlock* firstBlock = allocator.getCurrentBlock();
        for (uint32_t frame = 1; frame <= 3; ++frame)
        {
            allocator.beginFrame();
            EXPECT_NE(allocator.getCurrentBlock(), firstBlock) << frame;
            EXPECT_EQ(allocator.getCurrentBlock()->frameStamp, frame);
            EXPECT_EQ(allocator.getBlockCount(), 1u + frame);
        }
        allocator.beginFrame();
        EXPECT_EQ(allocator.getCurrentBlock(), firstBlock);
        EXPECT_EQ(allocator.getCurrentBlock()->frameStamp, 4u);
        EXPECT_EQ(allocator.getBlockCount(), 4u);
        EXPECT_EQ(allocator.getTotal(), 4096u);
        // Reused from its start.
        EXPECT_EQ(allocator.allocate(16), first);
        // Steady state: four blocks rotate.
        for (int i = 0; i < 12; ++i)
        {
            allocator.beginFrame();
            ASSERT_NE(allocator.allocate(100), nullptr);
        }
        EXPECT_EQ(allocator.getBlockCount(), 4u);
        EXPECT_EQ(allocator.getFrame(), 16u);
    }

    TEST(PFrameAllocator, BeginFrameForgetsTheLastAllocation)
    {
        PFrameAllocator allocator(1024);
        allocator.allocate(40);
        EXPECT_EQ(allocator.getLastAllocationSize(), 48u);
        allocator.beginFrame();
        EXPECT_EQ(allocator.getLastAllocation(), nullptr);
        EXPECT_EQ(allocator.getLastAllocationSize(), 0u);
    }

    TEST(PFrameAllocator, AnEmptyRequestWithNoBlockStillGetsMemoryNotNull)
    {
        // The sentinel's cursor and end are both null: the request must not be served from it.
        PFrameAllocator allocator(256);
        void* memory = allocator.allocate(0);
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(allocator.getBlockCount(), 1u);
        EXPECT_EQ(bytes(memory), usableStart(allocator.getCurrentBlock()));
    }

    TEST(PFrameAllocator, RefusedRequestReturnsNullAndLeavesTheRingUnchanged)
    {
        PFrameAllocator allocator(1024);
        void* before = allocator.allocate(16);
        const PFrameAllocator::SBlock* block = allocator.getCurrentBlock();
        // Sizes whose block would not fit 32 bits, and sizes whose rounding would wrap.
        const std::size_t refused[] = {std::size_t(UINT32_MAX),
                                       std::size_t(UINT32_MAX) - 63,
                                       std::size_t(UINT32_MAX) - 64 - 14,
                                       std::size_t(1) << 40,
                                       SIZE_MAX,
                                       SIZE_MAX - 15};
        for (std::size_t size : refused)
        {
            EXPECT_EQ(allocator.allocate(size), nullptr) << size;
            EXPECT_EQ(allocator.getCurrentBlock(), block);
            EXPECT_EQ(allocator.getBlockCount(), 1u);
            EXPECT_EQ(allocator.getTotal(), 1024u);
            EXPECT_EQ(allocator.getLastAllocation(), before);
        }
        EXPECT_EQ(bytes(allocator.allocate(16)), bytes(before) + 16);
    }

    TEST(PFrameAllocator, DestroyFreesEveryBlockAndLeavesAnEmptyRing)
    {
        PFrameAllocator allocator(512);
        for (int frame = 0; frame < 6; ++frame)
        {
            allocator.allocate(300);
            allocator.allocate(300);
            allocator.beginFrame();
        }
        EXPECT_GT(allocator.getBlockCount(), 4u);
        allocator.destroy();
        EXPECT_EQ(allocator.getBlockCount(), 0u);
        EXPECT_EQ(allocator.getTotal(), 0u);
        EXPECT_EQ(allocator.getCurrentBlock(), allocator.getSentinel());
        // Usable again afterwards.
        EXPECT_NE(allocator.allocate(8), nullptr);
        EXPECT_EQ(allocator.getBlockCount(), 1u);
    }

    TEST(PFrameAllocator, OldBlockTooSmallForTheRequestIsPassedOverByANewOne)
    {
        PFrameAllocator allocator(256);
        allocator.allocate(16); // block A, frame 0
        for (int i = 0; i < 4; ++i)
            allocator.beginFrame(); // frame 4 reuses A
        const PFrameAllocator::SBlock* reused = allocator.getCurrentBlock();
        allocator.allocate(150);
        // A has 42 bytes left; the next block in the ring is from frame 1 and too recent: a new one.
        void* big = allocator.allocate(1000);
        ASSERT_NE(big, nullptr);
        EXPECT_NE(allocator.getCurrentBlock(), reused);
        EXPECT_EQ(uint32_t(allocator.getCurrentBlock()->end - reinterpret_cast<const uint8_t*>(allocator.getCurrentBlock())), 1008u + 64u);
    }
}
