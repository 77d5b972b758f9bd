#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccMap.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccAVLTree_test
{
using namespace CommonCore;

namespace ccAVLTreeTest
{
    struct SItem : ccAVLTreeNode
    {
        uint32_t key = 0;
        uint32_t id = 0;
    };

    struct SItemTraits
    {
        using Node = SItem;
        static uint32_t key(const SItem& item) { return item.key; }
        static bool less(uint32_t a, uint32_t b) { return a < b; }
    };

    using Tree = ccAVLTree<SItemTraits>;

    uintptr_t word(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

    bool isSelfLinked(const ccAVLTreeNode& node) { return node.m_left == &node && node.m_right == &node && node.m_parentLink == &node; }

    // Checks every red-black and link invariant of a tree: the header layout, a black root whose parent
    // link is the root slot, no null link, parent links matching child links, no red node with a red
    // child, the same number of black nodes on every path to the sentinel, and keys in order (walked both
    // ways with successor and predecessor). count receives the number of nodes.
    class Checker
    {
    public:
        explicit Checker(const ccAVLTreeBase& tree) : m_tree(tree) {}

        template <typename K>
        ::testing::AssertionResult check(size_t& count)
        {
            const ccAVLTreeNode* header = m_tree.sentinel();
            const ccAVLTreeNode* slot = m_tree.rootSlot();
            if (word(header) != word(&m_tree))
                return fail("the sentinel is not at the start of the header");
            if (header->m_left != header || header->m_right != header || header->m_parentLink != header)
                return fail("the sentinel's links do not all point at the header");
            if (word(slot) != word(&m_tree) + sizeof(ccAVLTreeNode))
                return fail("the root slot does not follow the sentinel");
            if (slot->m_right != header || slot->m_parentLink != header)
                return fail("the root slot's second and third words do not point at the header");
            if (slot->m_left != m_tree.root())
                return fail("the root slot's first word is not the root");
            count = 0;
            m_inOrder.clear();
            const ccAVLTreeNode* root = m_tree.root();
            if (root == header)
                return m_tree.first() == header ? ::testing::AssertionSuccess() : fail("an empty tree has a first node");
            if (root->isRed())
                return fail("the root is red");
            if (root->m_parentLink != slot)
                return fail("the root's parent link is not the root slot");
            int blackHeight = 0;
            if (!walk(root, 0, blackHeight))
                return m_failure;
            count = m_inOrder.size();

            std::vector<const ccAVLTreeNode*> forward;
            for (const ccAVLTreeNode* at = m_tree.first(); at != header; at = m_tree.successor(at))
            {
                forward.push_back(at);
                if (forward.size() > count)
                    return fail("the successor walk does not end");
            }
            if (forward != m_inOrder)
                return fail("the successor walk differs from the in-order walk");
            std::vector<const ccAVLTreeNode*> backward;
            for (const ccAVLTreeNode* at = m_tree.last(); at != header; at = m_tree.predecessor(at))
            {
                backward.push_back(at);
                if (backward.size() > count)
                    return fail("the predecessor walk does not end");
            }
            std::reverse(backward.begin(), backward.end());
            if (backward != m_inOrder)
                return fail("the predecessor walk differs from the in-order walk");
            for (size_t i = 1; i < m_inOrder.size(); ++i)
            {
                using Node = typename K::Node;
                if (K::less(K::key(*static_cast<const Node*>(m_inOrder[i])), K::key(*static_cast<const Node*>(m_inOrder[i - 1]))))
                    return fail("keys out of order at position " + std::to_string(i));
            }
            return ::testing::AssertionSuccess();
        }

    private:
        ::testing::AssertionResult fail(const std::string& what)
        {
            m_failure = ::testing::AssertionFailure() << what;
            return m_failure;
        }

        bool walk(const ccAVLTreeNode* node, int depth, int& blackHeight)
        {
            const ccAVLTreeNode* sentinel = m_tree.sentinel();
            if (depth + 1 > m_height)
                m_height = depth + 1;
            if (depth > 128)
                return fail("the tree is deeper than any balanced tree can be"), false;
            if (node->m_left == nullptr || node->m_right == nullptr)
                return fail("a null child link"), false;
            if (node->m_left == node || node->m_right == node)
                return fail("a linked node points at itself"), false;
            int heights[2] = {0, 0};
            const ccAVLTreeNode* children[2] = {node->m_left, node->m_right};
            for (int side = 0; side < 2; ++side)
            {
                const ccAVLTreeNode* child = children[side];
                if (side == 1)
                    m_inOrder.push_back(node);
                if (child == sentinel)
                    continue;
                if (child->parent() != node)
                    return fail("a child's parent link does not point at its parent"), false;
                if (node->isRed() && child->isRed())
                    return fail("a red node has a red child"), false;
                if (!walk(child, depth + 1, heights[side]))
                    return false;
            }
            if (heights[0] != heights[1])
                return fail("two paths differ in their number of black nodes"), false;
            blackHeight = heights[0] + (node->isRed() ? 0 : 1);
            return true;
        }

    public:
        // Nodes on the longest path from the root, after check.
        int m_height = 0;

    private:
        const ccAVLTreeBase& m_tree;
        std::vector<const ccAVLTreeNode*> m_inOrder;
        ::testing::AssertionResult m_failure = ::testing::AssertionSuccess();
    };

    template <typename K = SItemTraits>
    ::testing::AssertionResult isValid(const ccAVLTreeBase& tree, size_t expectedCount)
    {
        size_t count = 0;
        Checker checker(tree);
        ::testing::AssertionResult result = checker.check<K>(count);
        if (!result)
            return result;
        if (count != expectedCount)
            return ::testing::AssertionFailure() << count << " nodes, expected " << expectedCount;
        // The longest path of a red-black tree of n nodes has at most 2 log2(n + 1) nodes.
        if (double(checker.m_height) > 2 * std::log2(double(count) + 1))
            return ::testing::AssertionFailure() << "a path of " << checker.m_height << " nodes in a tree of " << count;
        return ::testing::AssertionSuccess();
    }

    std::vector<uint32_t> keysOf(const Tree& tree)
    {
        std::vector<uint32_t> keys;
        for (const SItem& item : tree)
            keys.push_back(item.key);
        return keys;
    }

    int blackHeightOf(const Tree& tree)
    {
        int height = 0;
        for (const ccAVLTreeNode* at = tree.root(); at != tree.sentinel(); at = at->m_left)
            height += at->isRed() ? 0 : 1;
        return height;
    }
}

using namespace ccAVLTreeTest;

TEST(ccAVLTree, AnEmptyHeaderIsSixWordsPointingAtItself)
{
    static_assert(sizeof(ccAVLTreeNode) == 3 * sizeof(void*));
    static_assert(sizeof(ccAVLTreeBase) == 6 * sizeof(void*));
    static_assert(sizeof(Tree) == 6 * sizeof(void*));
    Tree tree;
    uintptr_t words[6];
    std::memcpy(words, static_cast<const void*>(&tree), sizeof words);
    for (uintptr_t w : words)
        EXPECT_EQ(w, word(&tree));
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_TRUE(isValid(tree, 0));
}

TEST(ccAVLTree, InitEmptiesTheHeader)
{
    Tree tree;
    SItem item;
    tree.insert(&item);
    tree.init();
    uintptr_t words[6];
    std::memcpy(words, static_cast<const void*>(&tree), sizeof words);
    for (uintptr_t w : words)
        EXPECT_EQ(w, word(&tree));
}

TEST(ccAVLTree, AStaticTreeIsReadyBeforeAnyStaticConstructor)
{
    static constinit Tree s_tree;
    EXPECT_TRUE(s_tree.isEmpty());
    EXPECT_TRUE(isValid(s_tree, 0));
}

TEST(ccAVLTree, AnUnlinkedNodePointsAtItself)
{
    SItem item;
    EXPECT_TRUE(isSelfLinked(item));
    EXPECT_FALSE(item.isLinked());
    Tree tree;
    tree.insert(&item);
    EXPECT_TRUE(item.isLinked());
    // A copy of a linked object is not in the tree.
    SItem copy(item);
    EXPECT_TRUE(isSelfLinked(copy));
    tree.remove(&item);
}

TEST(ccAVLTree, TheParentLinkCarriesTheColourInBitZero)
{
    Tree tree;
    SItem first, second;
    first.key = 10;
    second.key = 20;
    tree.insert(&first);
    // The root is black; its parent link is the root slot itself.
    EXPECT_EQ(word(first.m_parentLink), word(tree.rootSlot()));
    EXPECT_EQ(tree.root(), &first);
    tree.insert(&second);
    // A new node is linked red: the parent's address with bit 0 set.
    EXPECT_EQ(word(second.m_parentLink), word(&first) | 1u);
    EXPECT_TRUE(second.isRed());
    EXPECT_EQ(second.parent(), &first);
    EXPECT_EQ(first.m_right, &second);
    EXPECT_EQ(first.m_left, tree.sentinel());
    EXPECT_EQ(second.m_left, tree.sentinel());
    EXPECT_EQ(second.m_right, tree.sentinel());
    EXPECT_TRUE(isValid(tree, 2));
    tree.clear();
}

TEST(ccAVLTree, ThousandIncreasingKeysStayBalanced)
{
    std::vector<SItem> items(1000);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = i;
        tree.insert(&items[i]);
        ASSERT_TRUE(isValid(tree, i + 1)) << "after inserting key " << i;
    }
    // A tree of black height h holds at least 2^h - 1 nodes: 1000 nodes allow at most 9.
    EXPECT_LE(blackHeightOf(tree), 9);
    std::vector<uint32_t> keys = keysOf(tree);
    ASSERT_EQ(keys.size(), 1000u);
    for (uint32_t i = 0; i < 1000; ++i)
        EXPECT_EQ(keys[i], i);
    tree.clear();
}

TEST(ccAVLTree, ThousandDecreasingKeysStayBalanced)
{
    std::vector<SItem> items(1000);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = 1000 - i;
        tree.insert(&items[i]);
        ASSERT_TRUE(isValid(tree, i + 1)) << "after inserting key " << items[i].key;
    }
    tree.clear();
}

TEST(ccAVLTree, RandomInsertsAndRemovesKeepEveryInvariant)
{
    std::mt19937 random(1234);
    std::vector<SItem> items(400);
    for (uint32_t i = 0; i < items.size(); ++i)
        items[i].id = i;
    Tree tree;
    std::multimap<uint32_t, uint32_t> model; // key -> id
    for (int step = 0; step < 6000; ++step)
    {
        SItem& item = items[random() % items.size()];
        if (item.isLinked())
        {
            tree.remove(&item);
            EXPECT_TRUE(isSelfLinked(item));
            auto range = model.equal_range(item.key);
            for (auto at = range.first; at != range.second; ++at)
            {
                if (at->second == item.id)
                {
                    model.erase(at);
                    break;
                }
            }
        }
        else
        {
            // Few distinct keys, so equal keys are common.
            item.key = uint32_t(random() % 150);
            tree.insert(&item);
            model.emplace(item.key, item.id);
        }
        ASSERT_TRUE(isValid(tree, model.size())) << "at step " << step;
    }
    std::vector<uint32_t> expected;
    for (const auto& entry : model)
        expected.push_back(entry.first);
    EXPECT_EQ(keysOf(tree), expected);
    tree.clear();
    for (const SItem& item : items)
        EXPECT_TRUE(isSelfLinked(item));
}

TEST(ccAVLTree, RemovingEveryNodeInRandomOrderEndsEmpty)
{
    std::mt19937 random(99);
    std::vector<SItem> items(300);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = uint32_t(random() % 1000);
        tree.insert(&items[i]);
    }
    std::vector<SItem*> order;
    for (SItem& item : items)
        order.push_back(&item);
    std::shuffle(order.begin(), order.end(), random);
    size_t left = order.size();
    for (SItem* item : order)
    {
        tree.remove(item);
        --left;
        ASSERT_TRUE(isValid(tree, left));
        ASSERT_TRUE(isSelfLinked(*item));
    }
    EXPECT_TRUE(tree.isEmpty());
}

TEST(ccAVLTree, ARemovedNodeIsSelfLinkedAndASecondRemovalLeavesAValidTree)
{
    std::vector<SItem> items(20);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = i * 3;
        tree.insert(&items[i]);
    }
    // A node with two children, then a leaf.
    SItem* inner = static_cast<SItem*>(tree.root());
    ASSERT_NE(inner->m_left, tree.sentinel());
    ASSERT_NE(inner->m_right, tree.sentinel());
    tree.remove(inner);
    EXPECT_TRUE(isSelfLinked(*inner));
    EXPECT_TRUE(isValid(tree, 19));
    tree.remove(&items[19]);
    EXPECT_TRUE(isSelfLinked(items[19]));
    EXPECT_TRUE(isValid(tree, 18));
    // The removed nodes can be linked again.
    tree.insert(inner);
    tree.insert(&items[19]);
    EXPECT_TRUE(isValid(tree, 20));
    tree.clear();
}

TEST(ccAVLTree, RemovingTheOnlyNodeRestoresTheEmptyHeader)
{
    Tree tree;
    SItem item;
    tree.insert(&item);
    tree.remove(&item);
    EXPECT_TRUE(isSelfLinked(item));
    uintptr_t words[6];
    std::memcpy(words, static_cast<const void*>(&tree), sizeof words);
    for (uintptr_t w : words)
        EXPECT_EQ(w, word(&tree));
}

TEST(ccAVLTree, ClearLeavesEveryObjectSelfLinkedAndReadyForAnotherTree)
{
    std::vector<SItem> items(50);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = (i * 37) % 50;
        tree.insert(&items[i]);
    }
    tree.clear();
    EXPECT_TRUE(tree.isEmpty());
    EXPECT_TRUE(isValid(tree, 0));
    for (const SItem& item : items)
        EXPECT_TRUE(isSelfLinked(item));

    Tree other;
    for (SItem& item : items)
        other.insert(&item);
    EXPECT_TRUE(isValid(other, 50));
    other.clear();
}

TEST(ccAVLTree, EqualKeysGoToTheRightAndInsertUniqueRefusesThem)
{
    SItem items[4];
    const uint32_t keys[] = {5, 5, 3, 5};
    Tree tree;
    for (uint32_t i = 0; i < 4; ++i)
    {
        items[i].key = keys[i];
        items[i].id = i;
        tree.insert(&items[i]);
    }
    // Equal keys keep their insertion order in the walk.
    std::vector<uint32_t> ids;
    for (const SItem& item : tree)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 0, 1, 3}));

    SItem extra;
    extra.key = 3;
    SItem* present = tree.insertUnique(&extra);
    EXPECT_EQ(present, &items[2]);
    EXPECT_TRUE(isSelfLinked(extra));
    extra.key = 4;
    EXPECT_EQ(tree.insertUnique(&extra), &extra);
    EXPECT_TRUE(isValid(tree, 5));
    tree.clear();
}

TEST(ccAVLTree, FindAndLowerBoundDescendFromTheRoot)
{
    std::vector<SItem> items(10);
    Tree tree;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = i * 10;
        tree.insert(&items[i]);
    }
    EXPECT_EQ(tree.find(30u), &items[3]);
    EXPECT_EQ(tree.find(35u), nullptr);
    EXPECT_EQ(tree.lowerBound(35u), &items[4]);
    EXPECT_EQ(tree.lowerBound(0u), &items[0]);
    EXPECT_EQ(tree.lowerBound(91u), nullptr);
    EXPECT_EQ(tree.firstNode(), &items[0]);
    EXPECT_EQ(tree.next(&items[8]), &items[9]);
    EXPECT_EQ(tree.next(&items[9]), nullptr);
    // After the last node the successor is the sentinel, before the first the predecessor is too.
    EXPECT_EQ(tree.successor(&items[9]), tree.sentinel());
    EXPECT_EQ(tree.predecessor(&items[0]), tree.sentinel());
    tree.clear();
    EXPECT_EQ(tree.find(30u), nullptr);
    EXPECT_EQ(tree.firstNode(), nullptr);
}

TEST(ccAVLTree, RotationsMoveLinksAndKeepColoursWithTheirNodes)
{
    Tree tree;
    SItem a, b, c;
    a.key = 1;
    b.key = 2;
    c.key = 3;
    // Link a black root a with a red right child b by hand, then give b a red right child c.
    tree.link(tree.rootSlot(), &a, true);
    tree.link(&a, &b, false);
    ASSERT_EQ(tree.root(), &a);
    ASSERT_TRUE(b.isRed());
    tree.rotateLeft(&a);
    EXPECT_EQ(tree.root(), &b);
    EXPECT_EQ(b.parent(), tree.rootSlot());
    EXPECT_TRUE(b.isRed());
    EXPECT_FALSE(a.isRed());
    EXPECT_EQ(b.m_left, &a);
    EXPECT_EQ(a.parent(), &b);
    EXPECT_EQ(a.m_right, tree.sentinel());
    // The sentinel was not given a parent.
    EXPECT_EQ(tree.sentinel()->m_parentLink, tree.sentinel());
    tree.rotateRight(&b);
    EXPECT_EQ(tree.root(), &a);
    EXPECT_EQ(a.m_right, &b);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(b.isRed());
    EXPECT_EQ(tree.sentinel()->m_parentLink, tree.sentinel());
    tree.insert(&c);
    EXPECT_TRUE(isValid(tree, 3));
    tree.clear();
}

TEST(ccAVLTree, ReplaceChildSetsWhicheverLinkPointedAtTheOldChild)
{
    ccAVLTreeNode parent, left, right, other;
    parent.m_left = &left;
    parent.m_right = &right;
    ccAVLTreeBase::replaceChild(&parent, &right, &other);
    EXPECT_EQ(parent.m_left, &left);
    EXPECT_EQ(parent.m_right, &other);
    ccAVLTreeBase::replaceChild(&parent, &left, &right);
    EXPECT_EQ(parent.m_left, &right);
}

TEST(ccAVLTree, TakeFromMovesEveryNodeToTheOtherHeader)
{
    std::vector<SItem> items(64);
    Tree source;
    for (uint32_t i = 0; i < items.size(); ++i)
    {
        items[i].key = (i * 13) % 64;
        source.insert(&items[i]);
    }
    Tree target;
    target.takeFrom(source);
    EXPECT_TRUE(source.isEmpty());
    EXPECT_TRUE(isValid(source, 0));
    EXPECT_TRUE(isValid(target, 64));
    SItem more;
    more.key = 100;
    target.insert(&more);
    EXPECT_TRUE(isValid(target, 65));
    target.clear();
}

namespace ccAVLTreeTest
{
    // Name keys ordered by length first, then byte by byte, found by a (text, length) lookup key.
    struct SName
    {
        const char* text;
        uint32_t length;
    };

    struct SNamed : ccAVLTreeNode
    {
        SName name;
    };

    struct SNameTraits
    {
        using Node = SNamed;
        static const SName& key(const SNamed& node) { return node.name; }
        static bool less(const SName& a, const SName& b)
        {
            if (a.length != b.length)
                return a.length < b.length;
            return std::memcmp(a.text, b.text, a.length) < 0;
        }
    };
}

TEST(ccAVLTree, TraitsSupplyTheirOwnOrdering)
{
    const char* texts[] = {"ccc", "a", "bb", "ab", "b"};
    SNamed nodes[5];
    ccAVLTree<SNameTraits> tree;
    for (int i = 0; i < 5; ++i)
    {
        nodes[i].name = {texts[i], uint32_t(std::strlen(texts[i]))};
        EXPECT_EQ(tree.insertUnique(&nodes[i]), &nodes[i]);
    }
    std::vector<std::string> order;
    for (const SNamed& node : tree)
        order.push_back(node.name.text);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "ab", "bb", "ccc"}));
    EXPECT_EQ(tree.find(SName{"bb", 2}), &nodes[2]);
    EXPECT_EQ(tree.find(SName{"bb", 1}), &nodes[4]);
    EXPECT_EQ(tree.find(SName{"cc", 2}), nullptr);
    EXPECT_TRUE(isValid<SNameTraits>(tree, 5));
    tree.clear();
}

TEST(ccAVLTree, SetTraitsHoldAKey)
{
    using Set = ccAVLTree<ccSetTreeTraits<const void*>>;
    using Node = Set::Node;
    int objects[6];
    Node nodes[6];
    Set set;
    for (int i = 0; i < 6; ++i)
    {
        nodes[i].key = &objects[5 - i];
        set.insert(&nodes[i]);
    }
    EXPECT_TRUE(isValid<ccSetTreeTraits<const void*>>(set, 6));
    EXPECT_EQ(set.find(static_cast<const void*>(&objects[2])), &nodes[3]);
    EXPECT_EQ(set.firstNode()->key, &objects[0]);
    set.clear();
}
} // namespace ccAVLTree_test
