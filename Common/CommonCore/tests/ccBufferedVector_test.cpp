#include "Common/CommonCore/ccBufferedVector.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccBufferedVector_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::Counted;
using ccTestElements::freesFrom;
using ccTestElements::s_counts;

namespace
{
    const std::string kFile = "Common/CommonCore/ccBufferedVector";

    class ccBufferedVectorTest : public ccTestElements::ContainerTest
    {
    };

    template <typename T, uint32_t N>
    const void* inlineAddress(const ccBufferedVector<T, N>& vector)
    {
        return reinterpret_cast<const char*>(&vector) + 16;
    }

    template <typename T, uint32_t N>
    const void* storedData(const ccBufferedVector<T, N>& vector)
    {
        const void* data;
        std::memcpy(&data, &vector, sizeof data);
        return data;
    }
}

TEST_F(ccBufferedVectorTest, LayoutIsTheVectorMembersThenTheInlineStorage)
{
    static_assert(sizeof(ccBufferedVector<int, 4>) == 16 + 4 * sizeof(int));
    static_assert(sizeof(ccBufferedVector<uint64_t, 8>) == 16 + 8 * sizeof(uint64_t));
    ccBufferedVector<int, 4> vector;
    EXPECT_EQ(storedData(vector), nullptr);
    EXPECT_EQ(vector.capacity(), 0u);
    EXPECT_EQ(vector.size(), 0u);
    vector.push_back(1);
    EXPECT_EQ(storedData(vector), inlineAddress(vector));
    EXPECT_EQ(vector.capacity(), 4u);
}

TEST_F(ccBufferedVectorTest, TheFifthPushOfFourInlineMovesToAHeapBufferOfEight)
{
    ccBufferedVector<int, 4> vector;
    for (int i = 0; i < 3; ++i)
        vector.push_back(i);
    EXPECT_TRUE(vector.isInline());
    EXPECT_TRUE(allocationsFrom(kFile).empty());
    vector.push_back(3);
    EXPECT_TRUE(vector.isInline());
    EXPECT_TRUE(allocationsFrom(kFile).empty());

    vector.push_back(4);
    EXPECT_FALSE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 8u);
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 8 * sizeof(int));
    EXPECT_EQ(allocations[0].tag, "int");
    EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(vector[i], int(i));

    void* heap = vector.data();
    vector.clearAndFree();
    EXPECT_EQ(storedData(vector), nullptr);
    EXPECT_EQ(vector.capacity(), 0u);
    EXPECT_EQ(vector.size(), 0u);
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, heap);

    // The next growth reserves again, back into the inline storage.
    vector.push_back(9);
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 4u);
}

TEST_F(ccBufferedVectorTest, GrowthDoublesFromTheInlineCount)
{
    std::vector<uint32_t> capacities3;
    {
        ccBufferedVector<int, 3> vector;
        for (int i = 0; i < 25; ++i)
        {
            vector.push_back(i);
            if (capacities3.empty() || capacities3.back() != vector.capacity())
                capacities3.push_back(vector.capacity());
        }
    }
    EXPECT_EQ(capacities3, (std::vector<uint32_t>{3, 6, 12, 24, 48}));

    std::vector<uint32_t> capacities16;
    {
        ccBufferedVector<int, 16> vector;
        for (int i = 0; i < 40; ++i)
        {
            vector.push_back(i);
            if (capacities16.empty() || capacities16.back() != vector.capacity())
                capacities16.push_back(vector.capacity());
        }
        for (uint32_t i = 0; i < 40; ++i)
            EXPECT_EQ(vector[i], int(i));
    }
    EXPECT_EQ(capacities16, (std::vector<uint32_t>{16, 32, 64}));
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 4u + 2u);
    EXPECT_EQ(allocations[4].size, 32 * sizeof(int));
    EXPECT_EQ(allocations[5].size, 64 * sizeof(int));
}

TEST_F(ccBufferedVectorTest, ReserveUsesTheInlineStorageUpToNAndExactHeapBuffersAbove)
{
    ccBufferedVector<int, 4> vector;
    ASSERT_TRUE(vector.reserve(2));
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 4u);
    vector.push_back(1);
    vector.push_back(2);

    EXPECT_TRUE(vector.reserve(4));
    EXPECT_TRUE(allocationsFrom(kFile).empty());

    ASSERT_TRUE(vector.reserve(5));
    EXPECT_EQ(vector.capacity(), 5u);
    ASSERT_EQ(allocationsFrom(kFile).size(), 1u);
    EXPECT_EQ(allocationsFrom(kFile)[0].size, 5 * sizeof(int));
    EXPECT_EQ(vector[1], 2);

    ASSERT_TRUE(vector.reserve(11));
    EXPECT_EQ(vector.capacity(), 11u);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
    EXPECT_TRUE(vector.reserve(3));
    EXPECT_EQ(vector.capacity(), 11u);
    EXPECT_EQ(allocationsFrom(kFile).size(), 2u);
}

TEST_F(ccBufferedVectorTest, ResizeMovesBetweenInlineAndHeapStorage)
{
    ccBufferedVector<uint32_t, 4> vector;
    ASSERT_TRUE(vector.resize(3));
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 4u);
    EXPECT_EQ(vector[2], 0u);
    vector[0] = 7;

    ASSERT_TRUE(vector.resize(6));
    EXPECT_FALSE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 6u);
    EXPECT_EQ(vector.size(), 6u);
    EXPECT_EQ(vector[0], 7u);
    EXPECT_EQ(vector[5], 0u);
    EXPECT_EQ(allocationsFrom(kFile).back().size, 6 * sizeof(uint32_t));

    vector[1] = 8;
    ASSERT_TRUE(vector.resize(2));
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 4u);
    EXPECT_EQ(vector[0], 7u);
    EXPECT_EQ(vector[1], 8u);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);

    ASSERT_TRUE(vector.resize(0));
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.capacity(), 4u);
    EXPECT_EQ(vector.size(), 0u);
}

TEST_F(ccBufferedVectorTest, ElementLifetimesAcrossInlineAndHeapStorage)
{
    {
        ccBufferedVector<Counted, 2> vector;
        for (int i = 0; i < 5; ++i)
            vector.push_back(Counted(i));
        EXPECT_EQ(s_counts.live(), 5);
        vector.resize(1);
        EXPECT_EQ(s_counts.live(), 1);
        EXPECT_EQ(vector[0].value, 0);
        vector.resize(3);
        EXPECT_EQ(s_counts.live(), 3);
        EXPECT_EQ(vector[2].value, 0);
        vector.clearAndFree();
        EXPECT_EQ(s_counts.live(), 0);
        vector.push_back(Counted(4));
        vector.push_back(Counted(5));
        vector.push_back(Counted(6));
    }
    EXPECT_EQ(s_counts.live(), 0);
}

TEST_F(ccBufferedVectorTest, CopyAssignmentReservesTheSourceCapacityThenAppends)
{
    ccBufferedVector<Counted, 2> source;
    for (int i = 0; i < 3; ++i)
        source.push_back(Counted(i));
    ASSERT_EQ(source.capacity(), 4u);

    ccBufferedVector<Counted, 2> target;
    target.push_back(Counted(9));
    int copiesBefore = s_counts.copied;
    target = source;
    EXPECT_EQ(s_counts.copied - copiesBefore, 3);
    EXPECT_EQ(target.capacity(), 4u);
    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(target[2].value, 2);
    EXPECT_EQ(allocationsFrom(kFile).back().size, 4 * sizeof(Counted));

    ccBufferedVector<Counted, 2> small;
    small.push_back(Counted(1));
    ccBufferedVector<Counted, 2> copy(small);
    EXPECT_TRUE(copy.isInline());
    EXPECT_EQ(copy[0].value, 1);
}

TEST_F(ccBufferedVectorTest, MovingTakesAHeapBufferOrMovesInlineElements)
{
    ccBufferedVector<Counted, 2> heap;
    for (int i = 0; i < 3; ++i)
        heap.push_back(Counted(i));
    void* block = heap.data();
    ccBufferedVector<Counted, 2> taken(std::move(heap));
    EXPECT_EQ(taken.data(), block);
    EXPECT_EQ(storedData(heap), nullptr);
    EXPECT_EQ(heap.size(), 0u);

    ccBufferedVector<Counted, 2> inlineSource;
    inlineSource.push_back(Counted(5));
    ccBufferedVector<Counted, 2> moved(std::move(inlineSource));
    EXPECT_TRUE(moved.isInline());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].value, 5);
    EXPECT_EQ(storedData(inlineSource), nullptr);

    moved = std::move(taken);
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(moved.size(), 3u);
}

TEST_F(ccBufferedVectorTest, AFailedGrowthLeavesTheVectorUnchanged)
{
    ccBufferedVector<int, 2> vector;
    vector.push_back(1);
    vector.push_back(2);
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(vector.push_back(3), nullptr);
    EXPECT_TRUE(vector.isInline());
    EXPECT_EQ(vector.size(), 2u);
    EXPECT_EQ(vector.capacity(), 2u);
}

TEST_F(ccBufferedVectorTest, InsertAndRemoveWorkInBothStorages)
{
    ccBufferedVector<int, 4> vector;
    for (int i = 0; i < 4; ++i)
        vector.push_back(i);
    vector.insert(2, 9);
    EXPECT_FALSE(vector.isInline());
    std::vector<int> values(vector.begin(), vector.end());
    EXPECT_EQ(values, (std::vector<int>{0, 1, 9, 2, 3}));
    vector.removeAt(0);
    values.assign(vector.begin(), vector.end());
    EXPECT_EQ(values, (std::vector<int>{1, 9, 2, 3}));
}
} // namespace ccBufferedVector_test
