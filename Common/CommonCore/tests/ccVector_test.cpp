#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccVector_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::Counted;
using ccTestElements::freesFrom;
using ccTestElements::s_counts;

namespace
{
    const std::string kFile = "Common/CommonCore/ccVector";

    class ccVectorTest : public ccTestElements::ContainerTest
    {
    };

    // The three members as stored: data pointer, u32 capacity, u32 size.
    struct RawVector
    {
        void* data;
        uint32_t capacity;
        uint32_t size;
    };

    template <typename T>
    RawVector raw(const ccVector<T>& vector)
    {
        RawVector fields;
        std::memcpy(&fields, &vector, sizeof fields);
        return fields;
    }
}

namespace ccVectorTestTypes
{
    struct SFreeListBlock
    {
        void* memory;
        uint32_t count;
    };
}

TEST_F(ccVectorTest, LayoutIsDataCapacitySizeAndStartsAllZero)
{
    static_assert(sizeof(ccVector<int>) == 16);
    static_assert(sizeof(ccVector<Counted>) == 16);
    ccVector<int> vector;
    RawVector fields = raw(vector);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.size, 0u);
    EXPECT_TRUE(ccTestHost::allocations().empty());

    vector.push_back(7);
    fields = raw(vector);
    EXPECT_EQ(fields.data, vector.data());
    EXPECT_EQ(fields.capacity, 8u);
    EXPECT_EQ(fields.size, 1u);
}

TEST_F(ccVectorTest, PushBackDoublesFromEight)
{
    std::vector<uint32_t> capacities;
    {
        ccVector<int> vector;
        for (int i = 0; i < 70; ++i)
        {
            int* slot = vector.push_back(i);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(*slot, i);
            EXPECT_EQ(slot, &vector[uint32_t(i)]);
            if (capacities.empty() || capacities.back() != vector.capacity())
                capacities.push_back(vector.capacity());
        }
        EXPECT_EQ(vector.size(), 70u);
        for (uint32_t i = 0; i < vector.size(); ++i)
            EXPECT_EQ(vector[i], int(i));
        // Each growth frees the buffer it leaves.
        EXPECT_EQ(freesFrom(kFile).size(), 4u);
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{8, 16, 32, 64, 128}));

    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 5u);
    const uint64_t sizes[] = {32, 64, 128, 256, 512};
    for (size_t i = 0; i < allocations.size(); ++i)
    {
        EXPECT_EQ(allocations[i].size, sizes[i]);
        EXPECT_EQ(allocations[i].heap, ccTestHost::Heap::General);
        EXPECT_EQ(allocations[i].tag, "int");
    }
    EXPECT_EQ(freesFrom(kFile).size(), 5u);
}

TEST_F(ccVectorTest, BlocksAreTaggedWithTheElementTypesName)
{
    ccVector<ccVectorTestTypes::SFreeListBlock> blocks;
    blocks.push_back({nullptr, 3});
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].tag, "ccVector_test::ccVectorTestTypes::SFreeListBlock");
    EXPECT_EQ(allocations[0].size, 8 * sizeof(ccVectorTestTypes::SFreeListBlock));
}

TEST_F(ccVectorTest, PushBackOnAFullVectorAllocatesTwiceTheCapacity)
{
    ccVector<int> vector;
    for (int i = 0; i < 8; ++i)
        vector.push_back(i);
    ASSERT_EQ(allocationsFrom(kFile).size(), 1u);
    void* first = vector.data();
    vector.push_back(8);
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[1].size, 16 * sizeof(int));
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, first);
}

TEST_F(ccVectorTest, PushBackOfItsOwnElementSurvivesTheGrowth)
{
    ccVector<Counted> vector;
    for (int i = 0; i < 8; ++i)
        vector.push_back(Counted(i + 100));
    vector.push_back(vector[3]);
    ASSERT_EQ(vector.size(), 9u);
    EXPECT_EQ(vector[8].value, 103);
    EXPECT_EQ(vector[3].value, 103);
}

TEST_F(ccVectorTest, ReserveAllocatesExactlyAndNeverShrinks)
{
    ccVector<int> vector;
    for (int i = 0; i < 5; ++i)
        vector.push_back(i);
    ASSERT_TRUE(vector.reserve(13));
    EXPECT_EQ(vector.capacity(), 13u);
    EXPECT_EQ(vector.size(), 5u);
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[1].size, 13 * sizeof(int));
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(vector[i], int(i));

    void* data = vector.data();
    EXPECT_TRUE(vector.reserve(13));
    EXPECT_TRUE(vector.reserve(2));
    EXPECT_EQ(vector.data(), data);
    EXPECT_EQ(vector.capacity(), 13u);
    EXPECT_EQ(allocationsFrom(kFile).size(), 2u);
}

TEST_F(ccVectorTest, ResizeAllocatesExactlyAndZeroFills)
{
    struct Case
    {
        uint32_t from;
        uint32_t to;
    };
    const Case cases[] = {{0, 5}, {3, 10}, {10, 3}, {8, 9}, {9, 8}};
    for (const Case& c : cases)
    {
        ccTestHost::reset();
        ccVector<uint32_t> vector;
        for (uint32_t i = 0; i < c.from; ++i)
            vector.push_back(i + 1);
        size_t before = allocationsFrom(kFile).size();
        ASSERT_TRUE(vector.resize(c.to));
        EXPECT_EQ(vector.size(), c.to);
        EXPECT_EQ(vector.capacity(), c.to);
        auto allocations = allocationsFrom(kFile);
        ASSERT_EQ(allocations.size(), before + 1);
        EXPECT_EQ(allocations.back().size, c.to * sizeof(uint32_t));
        for (uint32_t i = 0; i < c.to; ++i)
            EXPECT_EQ(vector[i], i < c.from ? i + 1 : 0u) << c.from << " -> " << c.to << " at " << i;
    }
}

TEST_F(ccVectorTest, ResizeToTheSameSizeDoesNothing)
{
    ccVector<int> vector;
    vector.push_back(1);
    vector.push_back(2);
    void* data = vector.data();
    ASSERT_TRUE(vector.resize(2));
    EXPECT_EQ(vector.data(), data);
    EXPECT_EQ(vector.capacity(), 8u);
    EXPECT_EQ(allocationsFrom(kFile).size(), 1u);
}

TEST_F(ccVectorTest, ResizeToZeroFreesTheBuffer)
{
    ccVector<int> vector;
    vector.push_back(1);
    void* data = vector.data();
    ASSERT_TRUE(vector.resize(0));
    RawVector fields = raw(vector);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.size, 0u);
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0].block, data);
    EXPECT_EQ(allocationsFrom(kFile).size(), 1u);
}

TEST_F(ccVectorTest, ResizeConstructsAndDestroysElements)
{
    ccVector<Counted> vector;
    vector.resize(4);
    EXPECT_EQ(s_counts.constructed, 4);
    EXPECT_EQ(vector[3].value, 0);
    vector[0].value = 10;
    vector[1].value = 11;
    vector.resize(2);
    EXPECT_EQ(s_counts.live(), 2);
    EXPECT_EQ(vector[0].value, 10);
    EXPECT_EQ(vector[1].value, 11);
}

TEST_F(ccVectorTest, ClearKeepsTheBufferAndClearAndFreeReleasesIt)
{
    ccVector<Counted> vector;
    for (int i = 0; i < 3; ++i)
        vector.push_back(Counted(i));
    void* data = vector.data();
    vector.clear();
    EXPECT_EQ(vector.size(), 0u);
    EXPECT_EQ(vector.capacity(), 8u);
    EXPECT_EQ(vector.data(), data);
    EXPECT_EQ(s_counts.live(), 0);
    EXPECT_TRUE(freesFrom(kFile).empty());

    vector.push_back(Counted(5));
    vector.clearAndFree();
    RawVector fields = raw(vector);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.size, 0u);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);

    // Nothing to free a second time.
    vector.clearAndFree();
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
}

TEST_F(ccVectorTest, MovingTakesTheThreeMembersAndLeavesTheSourceEmpty)
{
    ccVector<int> source;
    for (int i = 0; i < 9; ++i)
        source.push_back(i);
    void* data = source.data();

    ccVector<int> target(std::move(source));
    EXPECT_EQ(target.data(), data);
    EXPECT_EQ(target.capacity(), 16u);
    EXPECT_EQ(target.size(), 9u);
    RawVector fields = raw(source);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.size, 0u);

    ccVector<int> other;
    other.push_back(42);
    void* otherData = other.data();
    size_t freesBefore = freesFrom(kFile).size();
    other = std::move(target);
    auto frees = freesFrom(kFile);
    ASSERT_EQ(frees.size(), freesBefore + 1);
    EXPECT_EQ(frees.back().block, otherData);
    EXPECT_EQ(other.data(), data);
    EXPECT_EQ(other.size(), 9u);
    EXPECT_EQ(target.data(), nullptr);
    EXPECT_EQ(allocationsFrom(kFile).size(), 3u);
}

TEST_F(ccVectorTest, GrowthMovesEachElementOnceAndDestructionEndsThemAll)
{
    {
        ccVector<Counted> vector;
        Counted value(1);
        for (int i = 0; i < 17; ++i)
            vector.push_back(value);
        EXPECT_EQ(s_counts.copied, 17);
        // Growths at 8 and 16 elements move the elements present.
        EXPECT_EQ(s_counts.moved, 8 + 16);
        EXPECT_EQ(s_counts.destroyed, 8 + 16);
        EXPECT_EQ(s_counts.live(), 18);
    }
    EXPECT_EQ(s_counts.live(), 0);
}

TEST_F(ccVectorTest, PlainElementsMoveAsBytes)
{
    static_assert(ccTriviallyMovable_v<int>);
    static_assert(!ccTriviallyMovable_v<Counted>);
    ccVector<ccVectorTestTypes::SFreeListBlock> blocks;
    for (uint32_t i = 0; i < 20; ++i)
        blocks.push_back({&blocks, i});
    for (uint32_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ(blocks[i].memory, &blocks);
        EXPECT_EQ(blocks[i].count, i);
    }
}

TEST_F(ccVectorTest, InsertAndRemoveKeepTheOrderByMoveAssignment)
{
    ccVector<Counted> vector;
    for (int i = 0; i < 5; ++i)
        vector.push_back(Counted(i));
    int moveAssignedBefore = s_counts.moveAssigned;

    ASSERT_NE(vector.insert(1, Counted(9)), nullptr);
    std::vector<int> values;
    for (const Counted& element : vector)
        values.push_back(element.value);
    EXPECT_EQ(values, (std::vector<int>{0, 9, 1, 2, 3, 4}));
    EXPECT_GT(s_counts.moveAssigned, moveAssignedBefore);

    vector.removeAt(0);
    values.clear();
    for (const Counted& element : vector)
        values.push_back(element.value);
    EXPECT_EQ(values, (std::vector<int>{9, 1, 2, 3, 4}));

    vector.removeAtSwap(1);
    values.clear();
    for (const Counted& element : vector)
        values.push_back(element.value);
    EXPECT_EQ(values, (std::vector<int>{9, 4, 2, 3}));

    EXPECT_EQ(vector.indexOf(Counted(2)), 2);
    EXPECT_EQ(vector.indexOf(Counted(7)), -1);
    vector.insert(4, Counted(5));
    EXPECT_EQ(vector.back().value, 5);
    vector.pop_back();
    EXPECT_EQ(vector.size(), 4u);
}

TEST_F(ccVectorTest, InsertIntoAFullVectorGrows)
{
    ccVector<int> vector;
    for (int i = 0; i < 8; ++i)
        vector.push_back(i);
    vector.insert(0, vector[7]);
    EXPECT_EQ(vector.capacity(), 16u);
    EXPECT_EQ(vector.size(), 9u);
    EXPECT_EQ(vector[0], 7);
    EXPECT_EQ(vector[1], 0);
    EXPECT_EQ(vector[8], 7);
}

TEST_F(ccVectorTest, AppendGivesAZeroElement)
{
    ccVector<double> vector;
    double* slot = vector.append();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0.0);
    EXPECT_EQ(vector.size(), 1u);
}

TEST_F(ccVectorTest, CopiesAllocateExactlyTheSourceSize)
{
    ccVector<Counted> source;
    for (int i = 0; i < 3; ++i)
        source.push_back(Counted(i));
    ccVector<Counted> copy(source);
    EXPECT_EQ(copy.capacity(), 3u);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[2].value, 2);
    EXPECT_EQ(allocationsFrom(kFile).back().size, 3 * sizeof(Counted));

    ccVector<Counted> assigned;
    assigned.push_back(Counted(8));
    assigned = source;
    ASSERT_EQ(assigned.size(), 3u);
    EXPECT_EQ(assigned.capacity(), 8u); // the buffer was large enough
    EXPECT_EQ(assigned[0].value, 0);

    ccVector<Counted> empty;
    ccVector<Counted> copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.data(), nullptr);
}

TEST_F(ccVectorTest, FailedAllocationsLeaveTheVectorUnchanged)
{
    ccVector<int> vector;
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(vector.push_back(1), nullptr);
    EXPECT_EQ(vector.data(), nullptr);
    EXPECT_EQ(vector.size(), 0u);

    for (int i = 0; i < 8; ++i)
        vector.push_back(i);
    void* data = vector.data();
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(vector.push_back(8), nullptr);
    EXPECT_EQ(vector.data(), data);
    EXPECT_EQ(vector.capacity(), 8u);
    EXPECT_EQ(vector.size(), 8u);

    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(vector.reserve(100));
    EXPECT_EQ(vector.capacity(), 8u);
    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(vector.resize(3));
    EXPECT_EQ(vector.size(), 8u);
    EXPECT_EQ(vector[7], 7);
}

TEST_F(ccVectorTest, AStaticVectorIsConstantInitialised)
{
    static constinit ccVector<int> s_vector;
    EXPECT_EQ(s_vector.data(), nullptr);
    s_vector.push_back(3);
    EXPECT_EQ(s_vector[0], 3);
    s_vector.clearAndFree();
}

namespace
{
    // A tree row that holds its children by value: the vector's element type is still incomplete
    // where the member is declared.
    struct SelfNestingRow
    {
        int id = 0;
        CommonCore::ccVector<SelfNestingRow> children;
    };
}

TEST(ccVectorSelfNesting, AClassMayHoldAVectorOfItself)
{
    int64_t live = ccTestHost::liveBlocks();
    {
        SelfNestingRow root;
        root.children.push_back(SelfNestingRow{1, {}});
        root.children[0].children.push_back(SelfNestingRow{2, {}});
        EXPECT_EQ(root.children[0].children[0].id, 2);
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), live);
}
} // namespace ccVector_test
