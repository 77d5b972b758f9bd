#include "Common/CommonCore/ccQueue.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccQueue_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::Counted;
using ccTestElements::freesFrom;
using ccTestElements::s_counts;

namespace
{
    const std::string kFile = "Common/CommonCore/ccQueue";

    class ccQueueTest : public ccTestElements::ContainerTest
    {
    };

    template <typename T>
    std::vector<int> values(const ccQueue<T>& queue)
    {
        std::vector<int> out;
        for (uint32_t i = 0; i < queue.size(); ++i)
            out.push_back(int(queue[i]));
        return out;
    }

    // The four members as stored: data, u32 capacity, u32 head, u32 count.
    struct RawQueue
    {
        void* data;
        uint32_t capacity;
        uint32_t head;
        uint32_t count;
    };

    template <typename T>
    RawQueue raw(const ccQueue<T>& queue)
    {
        RawQueue fields;
        std::memcpy(&fields, &queue, sizeof fields);
        return fields;
    }
}

TEST_F(ccQueueTest, LayoutIsDataCapacityHeadCount)
{
    static_assert(sizeof(ccQueue<int>) == 24);
    ccQueue<int> queue;
    RawQueue fields = raw(queue);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.head, 0u);
    EXPECT_EQ(fields.count, 0u);
    queue.push_back(1);
    queue.push_back(2);
    queue.pop_front();
    fields = raw(queue);
    EXPECT_EQ(fields.capacity, 8u);
    EXPECT_EQ(fields.head, 1u);
    EXPECT_EQ(fields.count, 1u);
}

TEST_F(ccQueueTest, ElementsWrapAroundTheRing)
{
    ccQueue<int> queue;
    for (int i = 0; i < 6; ++i)
        queue.push_back(i);
    for (int i = 0; i < 5; ++i)
        queue.pop_front();
    for (int i = 6; i < 12; ++i)
        queue.push_back(i);
    EXPECT_EQ(queue.capacity(), 8u);
    EXPECT_EQ(queue.head(), 5u);
    EXPECT_EQ(values(queue), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
    // Element i lies at slot (head + i) mod capacity.
    const int* data = &queue[0] - queue.head();
    EXPECT_EQ(data[(5 + 6) % 8], 11);
    EXPECT_EQ(allocationsFrom(kFile).size(), 1u);
}

TEST_F(ccQueueTest, GrowthCopiesInQueueOrderAndRestartsTheHead)
{
    ccQueue<int> queue;
    for (int i = 0; i < 8; ++i)
        queue.push_back(i);
    queue.pop_front();
    queue.pop_front();
    queue.push_back(8);
    queue.push_back(9);
    ASSERT_EQ(queue.head(), 2u);
    queue.push_back(10);
    EXPECT_EQ(queue.capacity(), 16u);
    EXPECT_EQ(queue.head(), 0u);
    EXPECT_EQ(values(queue), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[0].size, 8 * sizeof(int));
    EXPECT_EQ(allocations[1].size, 16 * sizeof(int));
    EXPECT_EQ(allocations[1].tag, "int");
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
}

TEST_F(ccQueueTest, PushFrontMovesTheHeadBack)
{
    ccQueue<int> queue;
    queue.push_front(1);
    EXPECT_EQ(queue.capacity(), 8u);
    EXPECT_EQ(queue.head(), 7u);
    queue.push_front(0);
    queue.push_back(2);
    EXPECT_EQ(queue.head(), 6u);
    EXPECT_EQ(values(queue), (std::vector<int>{0, 1, 2}));
    for (int i = 3; i < 8; ++i)
        queue.push_back(i);
    queue.push_front(-1);
    EXPECT_EQ(queue.capacity(), 16u);
    EXPECT_EQ(queue.head(), 15u);
    EXPECT_EQ(values(queue), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ccQueueTest, RemoveAtShiftsTheShorterSide)
{
    ccQueue<int> queue;
    for (int i = 0; i < 7; ++i)
        queue.push_back(i);
    // One element before position 1, five after: the front moves.
    queue.removeAt(1);
    EXPECT_EQ(queue.head(), 1u);
    EXPECT_EQ(values(queue), (std::vector<int>{0, 2, 3, 4, 5, 6}));
    // Four before position 4, one after: the back moves.
    queue.removeAt(4);
    EXPECT_EQ(queue.head(), 1u);
    EXPECT_EQ(values(queue), (std::vector<int>{0, 2, 3, 4, 6}));
    queue.removeAt(0);
    queue.removeAt(3);
    EXPECT_EQ(values(queue), (std::vector<int>{2, 3, 4}));
}

TEST_F(ccQueueTest, MatchesADequeUnderRandomOperations)
{
    std::mt19937 random(7);
    ccQueue<Counted> queue;
    std::deque<int> model;
    for (int step = 0; step < 4000; ++step)
    {
        switch (random() % 6)
        {
        case 0:
        case 1:
            queue.push_back(Counted(step));
            model.push_back(step);
            break;
        case 2:
            queue.push_front(Counted(step));
            model.push_front(step);
            break;
        case 3:
            if (!model.empty())
            {
                Counted front;
                ASSERT_TRUE(queue.pop(front));
                EXPECT_EQ(front.value, model.front());
                model.pop_front();
            }
            break;
        case 4:
            if (!model.empty())
            {
                queue.pop_back();
                model.pop_back();
            }
            break;
        default:
            if (!model.empty())
            {
                uint32_t at = uint32_t(random() % model.size());
                queue.removeAt(at);
                model.erase(model.begin() + at);
            }
            break;
        }
        ASSERT_EQ(queue.size(), model.size());
    }
    for (uint32_t i = 0; i < queue.size(); ++i)
        ASSERT_EQ(queue[i].value, model[i]);
    EXPECT_EQ(s_counts.live(), int(model.size()));
}

TEST_F(ccQueueTest, FindFromBackGivesTheLastMatch)
{
    ccQueue<int> queue;
    for (int value : {4, 5, 4, 6})
        queue.push_back(value);
    EXPECT_EQ(queue.findFromBack(4), 2);
    EXPECT_EQ(queue.findFromBack(6), 3);
    EXPECT_EQ(queue.findFromBack(7), -1);
}

TEST_F(ccQueueTest, ClearKeepsTheStorageAndClearAndFreeReleasesIt)
{
    ccQueue<Counted> queue;
    queue.push_back(Counted(1));
    queue.push_back(Counted(2));
    queue.pop_front();
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.capacity(), 8u);
    EXPECT_EQ(s_counts.live(), 0);
    EXPECT_TRUE(freesFrom(kFile).empty());
    queue.push_back(Counted(3));
    queue.clearAndFree();
    RawQueue fields = raw(queue);
    EXPECT_EQ(fields.data, nullptr);
    EXPECT_EQ(fields.capacity, 0u);
    EXPECT_EQ(fields.count, 0u);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
}

TEST_F(ccQueueTest, PushOfItsOwnElementSurvivesTheGrowth)
{
    ccQueue<Counted> queue;
    for (int i = 0; i < 8; ++i)
        queue.push_back(Counted(i));
    queue.push_back(queue[2]);
    queue.push_front(queue[5]);
    EXPECT_EQ(queue[0].value, 5);
    EXPECT_EQ(queue[9].value, 2);
}

TEST_F(ccQueueTest, CopiesAndMoves)
{
    ccQueue<int> queue;
    for (int i = 0; i < 3; ++i)
        queue.push_front(i);
    ccQueue<int> copy(queue);
    EXPECT_EQ(values(copy), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(copy.capacity(), 3u);
    ccQueue<int> moved(std::move(queue));
    EXPECT_EQ(values(moved), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(raw(queue).data, nullptr);
    copy = moved;
    EXPECT_EQ(values(copy), (std::vector<int>{2, 1, 0}));
}
} // namespace ccQueue_test
