#include "Common/CommonCore/ccMap.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccMap_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::Counted;
using ccTestElements::freesFrom;
using ccTestElements::s_counts;

namespace
{
    const std::string kFile = "Common/CommonCore/ccMap";

    class ccMapTest : public ccTestElements::ContainerTest
    {
    };

    // The red-black rules, parent links and key order of the map's tree.
    template <typename Map>
    ::testing::AssertionResult isValidTree(const Map& map)
    {
        const ccAVLTreeBase& tree = map.tree();
        const ccAVLTreeNode* sentinel = tree.sentinel();
        struct Walk
        {
            const ccAVLTreeNode* sentinel;
            std::string failure;
            int blackHeight(const ccAVLTreeNode* node)
            {
                if (node == sentinel)
                    return 1;
                for (const ccAVLTreeNode* child : {node->m_left, node->m_right})
                {
                    if (child != sentinel && child->parent() != node)
                        failure = "parent link";
                    if (child != sentinel && node->isRed() && child->isRed())
                        failure = "red-red";
                }
                int left = blackHeight(node->m_left);
                int right = blackHeight(node->m_right);
                if (left != right)
                    failure = "black heights";
                return left + (node->isRed() ? 0 : 1);
            }
        } walk{sentinel, {}};
        if (tree.root() != sentinel && (tree.root()->isRed() || tree.root()->parent() != tree.rootSlot()))
            return ::testing::AssertionFailure() << "root";
        walk.blackHeight(tree.root());
        if (!walk.failure.empty())
            return ::testing::AssertionFailure() << walk.failure;
        const typename Map::Node* previous = nullptr;
        for (const auto& entry : map)
        {
            if (previous != nullptr && !(previous->key < entry.key))
                return ::testing::AssertionFailure() << "order";
            previous = &entry;
        }
        return ::testing::AssertionSuccess();
    }

    struct SDescending
    {
        bool operator()(int a, int b) const { return a > b; }
    };
}

TEST_F(ccMapTest, IsATreeHeaderAlone)
{
    static_assert(sizeof(ccMap<int, int>) == sizeof(ccAVLTreeBase));
    ccMap<int, int> map;
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(map.find(3), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty());
}

TEST_F(ccMapTest, EachEntryIsOneNodeFromMemoryAlloc)
{
    using Map = ccMap<uint32_t, uint64_t>;
    {
        Map map;
        bool inserted = false;
        uint64_t* value = map.insert(7, 70, &inserted);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(inserted);
        EXPECT_EQ(*value, 70u);
        auto allocations = allocationsFrom(kFile);
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, sizeof(Map::Node));
        EXPECT_EQ(allocations[0].tag, ccTypeName<Map::Node>::name_());
        EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General);
        // The node holds the key and the value after its three links.
        EXPECT_EQ(static_cast<void*>(&map.begin()->key), static_cast<char*>(allocations[0].block) + sizeof(ccAVLTreeNode));
        EXPECT_GT(static_cast<void*>(&map.begin()->value), static_cast<void*>(&map.begin()->key));

        // A second insert of the key finds the present entry and changes nothing.
        value = map.insert(7, 71, &inserted);
        EXPECT_FALSE(inserted);
        EXPECT_EQ(*value, 70u);
        EXPECT_EQ(allocationsFrom(kFile).size(), 1u);
    }
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
}

TEST_F(ccMapTest, FindOrInsertAddsAZeroValue)
{
    ccMap<int, double> map;
    double* value = map.findOrInsert(4);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 0.0);
    *value = 2.5;
    EXPECT_EQ(*map.findOrInsert(4), 2.5);
    EXPECT_EQ(map.countEntries(), 1u);
}

TEST_F(ccMapTest, WalksInKeyOrder)
{
    ccMap<int, int> map;
    for (int key : {5, 1, 9, 3, 7})
        map.insert(key, key * 10);
    std::vector<int> keys;
    for (const auto& entry : map)
    {
        keys.push_back(entry.key);
        EXPECT_EQ(entry.value, entry.key * 10);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 7, 9}));

    ccMap<int, int, SDescending> descending;
    for (int key : {5, 1, 9})
        descending.insert(key, 0);
    keys.clear();
    for (const auto& entry : descending)
        keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<int>{9, 5, 1}));
}

TEST_F(ccMapTest, MatchesAStandardMapUnderRandomOperations)
{
    std::mt19937 random(42);
    ccMap<uint32_t, Counted> map;
    std::map<uint32_t, int> model;
    for (int step = 0; step < 5000; ++step)
    {
        uint32_t key = uint32_t(random() % 300);
        switch (random() % 3)
        {
        case 0:
        case 1:
        {
            bool inserted = false;
            Counted* value = map.insert(key, Counted(step), &inserted);
            ASSERT_NE(value, nullptr);
            bool expected = model.emplace(key, step).second;
            EXPECT_EQ(inserted, expected);
            EXPECT_EQ(value->value, model[key]);
            break;
        }
        default:
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
            break;
        }
        if (step % 50 == 0)
        {
            ASSERT_TRUE(isValidTree(map)) << "at step " << step;
        }
    }
    ASSERT_TRUE(isValidTree(map));
    EXPECT_EQ(map.countEntries(), model.size());
    EXPECT_EQ(s_counts.live(), int(model.size()));
    auto expected = model.begin();
    for (const auto& entry : map)
    {
        ASSERT_NE(expected, model.end());
        EXPECT_EQ(entry.key, expected->first);
        EXPECT_EQ(entry.value.value, expected->second);
        ++expected;
    }
    EXPECT_EQ(ccTestHost::liveBlocks() - m_liveAtStart, int64_t(model.size()));
}

TEST_F(ccMapTest, EraseFreesTheEntry)
{
    ccMap<int, Counted> map;
    for (int key = 0; key < 10; ++key)
        map.insert(key, Counted(key));
    EXPECT_TRUE(map.erase(4));
    EXPECT_FALSE(map.erase(4));
    EXPECT_EQ(map.find(4), nullptr);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
    EXPECT_EQ(s_counts.live(), 9);

    // Erasing while walking.
    for (auto at = map.begin(); at != map.end();)
    {
        if (at->key % 2 == 0)
            at = map.erase(at);
        else
            ++at;
    }
    std::vector<int> keys;
    for (const auto& entry : map)
        keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_TRUE(isValidTree(map));
}

TEST_F(ccMapTest, ClearFreesEveryEntry)
{
    ccMap<int, Counted> map;
    for (int key = 0; key < 100; ++key)
        map.insert(key, Counted(key));
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(freesFrom(kFile).size(), 100u);
    EXPECT_EQ(s_counts.live(), 0);
    map.insert(1, Counted(1));
    EXPECT_EQ(map.countEntries(), 1u);
}

TEST_F(ccMapTest, CopiesAndMoves)
{
    ccMap<std::string, int> source;
    source.insert("beta", 2);
    source.insert("alpha", 1);
    source.insert("gamma", 3);

    ccMap<std::string, int> copy(source);
    EXPECT_EQ(copy.countEntries(), 3u);
    EXPECT_EQ(*copy.find(std::string("beta")), 2);
    EXPECT_NE(copy.find(std::string("beta")), source.find(std::string("beta")));

    const int* gamma = source.find(std::string("gamma"));
    size_t allocationsBefore = allocationsFrom(kFile).size();
    ccMap<std::string, int> moved(std::move(source));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(moved.find(std::string("gamma")), gamma);
    EXPECT_EQ(allocationsFrom(kFile).size(), allocationsBefore);
    EXPECT_TRUE(isValidTree(moved));
    moved.insert("delta", 4);
    EXPECT_TRUE(isValidTree(moved));

    copy = std::move(moved);
    EXPECT_EQ(copy.countEntries(), 4u);
    EXPECT_TRUE(moved.isEmpty());
    ccMap<std::string, int> assigned;
    assigned = copy;
    EXPECT_EQ(assigned.countEntries(), 4u);
}

TEST_F(ccMapTest, AFailedAllocationAddsNothing)
{
    ccMap<int, int> map;
    map.insert(1, 1);
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(map.insert(2, 2), nullptr);
    EXPECT_EQ(map.find(2), nullptr);
    EXPECT_EQ(map.countEntries(), 1u);
    EXPECT_TRUE(isValidTree(map));
}
} // namespace ccMap_test
