// ccAVLTree: the common library's intrusive ordered tree. Despite its name it is balanced by the
// red-black rules (one colour bit per node), not by AVL heights. The nodes live inside the objects they
// order; the tree allocates nothing and never frees a node.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>
#include <type_traits>

namespace CommonCore
{
    // The links at the start of every object that can be put in a tree: left child, right child and the
    // parent link, whose bit 0 is the node's colour (1 red, 0 black). An absent child is the tree's
    // sentinel, never null. A node outside any tree has all three links pointing at itself.
    struct ccAVLTreeNode
    {
        ccAVLTreeNode* m_left;
        ccAVLTreeNode* m_right;
        ccAVLTreeNode* m_parentLink;

        constexpr ccAVLTreeNode() noexcept : m_left(this), m_right(this), m_parentLink(this) {}
        constexpr ccAVLTreeNode(ccAVLTreeNode* left, ccAVLTreeNode* right, ccAVLTreeNode* parentLink) noexcept
            : m_left(left), m_right(right), m_parentLink(parentLink)
        {
        }
        // A copied object starts outside any tree; assigning objects leaves their places in trees alone.
        constexpr ccAVLTreeNode(const ccAVLTreeNode&) noexcept : ccAVLTreeNode() {}
        ccAVLTreeNode& operator=(const ccAVLTreeNode&) noexcept { return *this; }

        // False for a self-linked node.
        bool isLinked() const { return m_left != this; }
        ccAVLTreeNode* parent() const { return reinterpret_cast<ccAVLTreeNode*>(link() & ~uintptr_t(1)); }
        bool isRed() const { return (link() & 1) != 0; }

        void setParent(ccAVLTreeNode* parent)
        {
            m_parentLink = reinterpret_cast<ccAVLTreeNode*>(reinterpret_cast<uintptr_t>(parent) | (link() & 1));
        }
        void setRed(bool red) { m_parentLink = reinterpret_cast<ccAVLTreeNode*>((link() & ~uintptr_t(1)) | uintptr_t(red)); }
        void setSelfLinked()
        {
            m_left = this;
            m_right = this;
            m_parentLink = this;
        }

    private:
        uintptr_t link() const { return reinterpret_cast<uintptr_t>(m_parentLink); }
    };

    // The tree header and every operation that does not compare keys. Layout: the sentinel node (its three
    // links point at the header itself), then the root slot, laid out like a node: its first word is the
    // root (the sentinel when the tree is empty), its other two point at the header. The root's parent link
    // points at the root slot, so walking up from any node ends there.
    // A header is constant-initialised, so a tree in static storage is ready before any static constructor.
    class CC_API ccAVLTreeBase
    {
    public:
        constexpr ccAVLTreeBase() noexcept : m_sentinel(), m_rootSlot(&m_sentinel, &m_sentinel, &m_sentinel) {}
        ccAVLTreeBase(const ccAVLTreeBase&) = delete;
        ccAVLTreeBase& operator=(const ccAVLTreeBase&) = delete;

        // Makes the header empty. Nodes still linked are not touched (they are forgotten).
        void init();

        bool isEmpty() const { return m_rootSlot.m_left == &m_sentinel; }
        ccAVLTreeNode* root() const { return m_rootSlot.m_left; }
        ccAVLTreeNode* sentinel() const { return const_cast<ccAVLTreeNode*>(&m_sentinel); }
        ccAVLTreeNode* rootSlot() const { return const_cast<ccAVLTreeNode*>(&m_rootSlot); }

        // The end of every insertion, after the caller's walk from the root: links node as the left or right
        // child of parent (the root slot when the tree is empty), red, with sentinel children; then
        // lockForWrite and rebalanceAfterInsert.
        void link(ccAVLTreeNode* parent, ccAVLTreeNode* node, bool asLeftChild);

        // Where a tree would take a write lock; it does nothing in this system, so callers guard shared trees.
        void lockForWrite() {}

        void rebalanceAfterInsert(ccAVLTreeNode* node);

        // Unlinks node and rebalances; the node is left self-linked.
        void remove(ccAVLTreeNode* node);

        // The red-black deletion fix-up from node, the node that took the place of a removed black node,
        // whose parent is given (node may be the sentinel, which is never given a parent).
        void rebalanceAfterRemove(ccAVLTreeNode* node, ccAVLTreeNode* parent);

        void rotateLeft(ccAVLTreeNode* node);
        void rotateRight(ccAVLTreeNode* node);

        // Next node in order, or the sentinel after the last one.
        ccAVLTreeNode* successor(const ccAVLTreeNode* node) const;
        // Previous node in order, or the sentinel before the first one.
        ccAVLTreeNode* predecessor(const ccAVLTreeNode* node) const;
        // Smallest and largest node, or the sentinel when the tree is empty.
        ccAVLTreeNode* first() const;
        ccAVLTreeNode* last() const;

        // Removes the root again and again until the tree is empty; every node is left self-linked and
        // nothing is freed.
        void clear();

        // Sets whichever child link of parent pointed at oldChild.
        static void replaceChild(ccAVLTreeNode* parent, ccAVLTreeNode* oldChild, ccAVLTreeNode* newChild);

        // Moves every node of other into this tree, which must be empty; other is left empty. The nodes'
        // links to the other tree's sentinel are rewritten, so this costs one pass over the nodes.
        void takeFrom(ccAVLTreeBase& other);

    protected:
        ccAVLTreeNode m_sentinel;
        ccAVLTreeNode m_rootSlot;
    };

    // The default ordering of the map and set traits.
    template <typename T>
    struct ccLess
    {
        bool operator()(const T& a, const T& b) const { return a < b; }
    };

    // An ordered tree whose traits K supply:
    //   K::Node        the object type, derived from ccAVLTreeNode (the node first);
    //   K::key(node)   the node's key;
    //   K::less(a, b)  the ordering, callable with a lookup key on either side.
    // Equal keys are allowed by insert (a new equal key goes to the right); insertUnique refuses them.
    template <typename K>
    class ccAVLTree : public ccAVLTreeBase
    {
    public:
        using Traits = K;
        using Node = typename K::Node;

        template <bool IsConst>
        class Iterator
        {
        public:
            using Value = std::conditional_t<IsConst, const Node, Node>;

            Iterator(const ccAVLTreeBase* tree, ccAVLTreeNode* node) : m_tree(tree), m_node(node) {}
            Value& operator*() const { return *static_cast<Value*>(m_node); }
            Value* operator->() const { return static_cast<Value*>(m_node); }
            Iterator& operator++()
            {
                m_node = m_tree->successor(m_node);
                return *this;
            }
            bool operator==(const Iterator& other) const { return m_node == other.m_node; }
            // The node, or null at the end.
            Value* node() const { return m_node == m_tree->sentinel() ? nullptr : static_cast<Value*>(m_node); }

        private:
            const ccAVLTreeBase* m_tree;
            ccAVLTreeNode* m_node;
        };

        using iterator = Iterator<false>;
        using const_iterator = Iterator<true>;

        constexpr ccAVLTree() noexcept = default;

        // Walks from the root, left when the new key is less than the node's key and right otherwise.
        void insert(Node* node)
        {
            ccAVLTreeNode* parent = rootSlot();
            ccAVLTreeNode* at = root();
            bool left = true;
            while (at != sentinel())
            {
                parent = at;
                left = K::less(K::key(*node), K::key(*asNode(at)));
                at = left ? at->m_left : at->m_right;
            }
            link(parent, node, left);
        }

        // Links node unless a node with an equal key is present; returns the present node (node then stays
        // out of the tree) or node.
        Node* insertUnique(Node* node)
        {
            ccAVLTreeNode* parent = rootSlot();
            ccAVLTreeNode* at = root();
            bool left = true;
            while (at != sentinel())
            {
                parent = at;
                if (K::less(K::key(*node), K::key(*asNode(at))))
                    left = true;
                else if (K::less(K::key(*asNode(at)), K::key(*node)))
                    left = false;
                else
                    return asNode(at);
                at = left ? at->m_left : at->m_right;
            }
            link(parent, node, left);
            return node;
        }

        // The node whose key equals key (the first one met from the root), or null.
        template <typename L>
        Node* find(const L& key) const
        {
            ccAVLTreeNode* at = root();
            while (at != sentinel())
            {
                if (K::less(key, K::key(*asNode(at))))
                    at = at->m_left;
                else if (K::less(K::key(*asNode(at)), key))
                    at = at->m_right;
                else
                    return asNode(at);
            }
            return nullptr;
        }

        // The first node in order whose key is not less than key, or null.
        template <typename L>
        Node* lowerBound(const L& key) const
        {
            ccAVLTreeNode* found = nullptr;
            ccAVLTreeNode* at = root();
            while (at != sentinel())
            {
                if (K::less(K::key(*asNode(at)), key))
                    at = at->m_right;
                else
                {
                    found = at;
                    at = at->m_left;
                }
            }
            return found != nullptr ? asNode(found) : nullptr;
        }

        void remove(Node* node) { ccAVLTreeBase::remove(node); }

        // Smallest node, or null; next node in order, or null after the last.
        Node* firstNode() const { return nodeOrNull(first()); }
        Node* next(const Node* node) const { return nodeOrNull(successor(node)); }

        iterator begin() { return iterator(this, first()); }
        iterator end() { return iterator(this, sentinel()); }
        const_iterator begin() const { return const_iterator(this, first()); }
        const_iterator end() const { return const_iterator(this, sentinel()); }

    private:
        static Node* asNode(ccAVLTreeNode* node) { return static_cast<Node*>(node); }
        Node* nodeOrNull(ccAVLTreeNode* node) const { return node == sentinel() ? nullptr : asNode(node); }
    };
}
