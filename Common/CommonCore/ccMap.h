// ccMap: an ordered map on the intrusive tree ccAVLTree with ccMapTreeTraits; each entry is one node,
// allocated through memoryAlloc, that holds the key and the value after the node links. The set traits
// ccSetTreeTraits (a node holding a key) serve trees whose owners provide the nodes themselves.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstdint>
#include <new>
#include <utility>

namespace CommonCore
{
    template <typename Key, typename Value, typename Less = ccLess<Key>>
    struct ccMapTreeTraits
    {
        struct Node : ccAVLTreeNode
        {
            template <typename... Args>
            explicit Node(const Key& entryKey, Args&&... valueArgs) : key(entryKey), value(std::forward<Args>(valueArgs)...)
            {
            }

            Key key;
            Value value;
        };

        static const Key& key(const Node& node) { return node.key; }

        template <typename A, typename B>
        static bool less(const A& a, const B& b)
        {
            return Less()(a, b);
        }
    };

    template <typename Key, typename Less = ccLess<Key>>
    struct ccSetTreeTraits
    {
        struct Node : ccAVLTreeNode
        {
            Node() = default;
            explicit Node(const Key& nodeKey) : key(nodeKey) {}

            Key key;
        };

        static const Key& key(const Node& node) { return node.key; }

        template <typename A, typename B>
        static bool less(const A& a, const B& b)
        {
            return Less()(a, b);
        }
    };

    inline constexpr const char* kMapSourceFile = "Common/CommonCore/ccMap";

    // Layout: the tree header alone (no count). Keys are unique; lookups descend by the traits' less-than.
    template <typename Key, typename Value, typename Less = ccLess<Key>>
    class ccMap
    {
    public:
        using Traits = ccMapTreeTraits<Key, Value, Less>;
        using Tree = ccAVLTree<Traits>;
        using Node = typename Traits::Node;
        using iterator = typename Tree::iterator;
        using const_iterator = typename Tree::const_iterator;

        ccMap() = default;

        ccMap(const ccMap& other) { copyFrom(other); }

        ccMap(ccMap&& other) noexcept { m_tree.takeFrom(other.m_tree); }

        ~ccMap() { clear(); }

        ccMap& operator=(const ccMap& other)
        {
            if (this != &other)
            {
                clear();
                copyFrom(other);
            }
            return *this;
        }

        ccMap& operator=(ccMap&& other) noexcept
        {
            if (this != &other)
            {
                clear();
                m_tree.takeFrom(other.m_tree);
            }
            return *this;
        }

        bool isEmpty() const { return m_tree.isEmpty(); }

        // Walks the whole tree: the map keeps no count.
        uint32_t countEntries() const
        {
            uint32_t count = 0;
            for (auto at = m_tree.begin(); at != m_tree.end(); ++at)
                ++count;
            return count;
        }

        template <typename L>
        Value* find(const L& key)
        {
            Node* node = m_tree.find(key);
            return node != nullptr ? &node->value : nullptr;
        }

        template <typename L>
        const Value* find(const L& key) const
        {
            const Node* node = m_tree.find(key);
            return node != nullptr ? &node->value : nullptr;
        }

        template <typename L>
        bool contains(const L& key) const
        {
            return m_tree.find(key) != nullptr;
        }

        // Adds key with value unless the key is present; returns the value of the key's entry (a present
        // one is left unchanged). inserted, when given, tells whether an entry was added. Null only when the
        // entry could not be allocated.
        Value* insert(const Key& key, const Value& value, bool* inserted = nullptr) { return findOrAdd(key, inserted, value); }
        Value* insert(const Key& key, Value&& value, bool* inserted = nullptr) { return findOrAdd(key, inserted, std::move(value)); }

        // The key's value; an absent key is first added with a value-initialised value (zero for numbers).
        // Null only when the entry could not be allocated.
        Value* findOrInsert(const Key& key, bool* inserted = nullptr) { return findOrAdd(key, inserted); }

        // Removes the key's entry and frees it; false when the key is absent.
        template <typename L>
        bool erase(const L& key)
        {
            Node* node = m_tree.find(key);
            if (node == nullptr)
                return false;
            m_tree.remove(node);
            destroyNode(node);
            return true;
        }

        // Removes the entry at position and returns the position of the next entry.
        iterator erase(iterator position)
        {
            Node* node = &*position;
            iterator next = position;
            ++next;
            m_tree.remove(node);
            destroyNode(node);
            return next;
        }

        // Frees every entry; the tree is left empty.
        void clear()
        {
            if (m_tree.isEmpty())
                return;
            destroySubtree(m_tree.root());
            m_tree.init();
        }

        iterator begin() { return m_tree.begin(); }
        iterator end() { return m_tree.end(); }
        const_iterator begin() const { return m_tree.begin(); }
        const_iterator end() const { return m_tree.end(); }

        // The tree itself, for walks and checks.
        const Tree& tree() const { return m_tree; }

    private:
        // The walk of an insertion that refuses equal keys; the value is built from valueArgs.
        template <typename... Args>
        Value* findOrAdd(const Key& key, bool* inserted, Args&&... valueArgs)
        {
            if (inserted != nullptr)
                *inserted = false;
            ccAVLTreeNode* parent = m_tree.rootSlot();
            ccAVLTreeNode* at = m_tree.root();
            bool left = true;
            while (at != m_tree.sentinel())
            {
                Node* node = static_cast<Node*>(at);
                parent = at;
                if (Traits::less(key, node->key))
                    left = true;
                else if (Traits::less(node->key, key))
                    left = false;
                else
                    return &node->value;
                at = left ? at->m_left : at->m_right;
            }
            void* block = memoryAlloc(sizeof(Node), kMapSourceFile, __LINE__, ccTypeName<Node>::name_());
            if (block == nullptr)
                return nullptr;
            Node* node = ::new (block) Node(key, std::forward<Args>(valueArgs)...);
            m_tree.link(parent, node, left);
            if (inserted != nullptr)
                *inserted = true;
            return &node->value;
        }

        static void destroyNode(Node* node)
        {
            node->~Node();
            memoryFree(node, kMapSourceFile, __LINE__);
        }

        // The nodes are freed without unlinking them one by one: the whole tree goes.
        void destroySubtree(ccAVLTreeNode* node)
        {
            if (node->m_left != m_tree.sentinel())
                destroySubtree(node->m_left);
            if (node->m_right != m_tree.sentinel())
                destroySubtree(node->m_right);
            destroyNode(static_cast<Node*>(node));
        }

        void copyFrom(const ccMap& other)
        {
            for (const Node& entry : other)
                findOrAdd(entry.key, nullptr, entry.value);
        }

        Tree m_tree;
    };
}
