// The key-independent operations of the intrusive red-black tree ccAVLTree.
#include "Common/CommonCore/ccAVLTree.h"

namespace CommonCore
{
    void ccAVLTreeBase::init()
    {
        m_sentinel.setSelfLinked();
        m_rootSlot.m_left = &m_sentinel;
        m_rootSlot.m_right = &m_sentinel;
        m_rootSlot.m_parentLink = &m_sentinel;
    }

    void ccAVLTreeBase::link(ccAVLTreeNode* parent, ccAVLTreeNode* node, bool asLeftChild)
    {
        if (asLeftChild || parent == &m_rootSlot)
            parent->m_left = node;
        else
            parent->m_right = node;
        node->m_left = &m_sentinel;
        node->m_right = &m_sentinel;
        node->m_parentLink = parent;
        node->setRed(true);
        lockForWrite();
        rebalanceAfterInsert(node);
    }

    void ccAVLTreeBase::replaceChild(ccAVLTreeNode* parent, ccAVLTreeNode* oldChild, ccAVLTreeNode* newChild)
    {
        if (parent->m_left == oldChild)
            parent->m_left = newChild;
        else
            parent->m_right = newChild;
    }

    void ccAVLTreeBase::rotateLeft(ccAVLTreeNode* node)
    {
        ccAVLTreeNode* pivot = node->m_right;
        node->m_right = pivot->m_left;
        if (pivot->m_left != &m_sentinel)
            pivot->m_left->setParent(node);
        pivot->setParent(node->parent());
        replaceChild(node->parent(), node, pivot);
        pivot->m_left = node;
        node->setParent(pivot);
    }

    void ccAVLTreeBase::rotateRight(ccAVLTreeNode* node)
    {
        ccAVLTreeNode* pivot = node->m_left;
        node->m_left = pivot->m_right;
        if (pivot->m_right != &m_sentinel)
            pivot->m_right->setParent(node);
        pivot->setParent(node->parent());
        replaceChild(node->parent(), node, pivot);
        pivot->m_right = node;
        node->setParent(pivot);
    }

    void ccAVLTreeBase::rebalanceAfterInsert(ccAVLTreeNode* node)
    {
        // The root slot is black, so the loop ends below the root.
        while (node->parent()->isRed())
        {
            ccAVLTreeNode* parent = node->parent();
            ccAVLTreeNode* grandparent = parent->parent();
            if (parent == grandparent->m_left)
            {
                ccAVLTreeNode* uncle = grandparent->m_right;
                if (uncle->isRed())
                {
                    parent->setRed(false);
                    uncle->setRed(false);
                    grandparent->setRed(true);
                    node = grandparent;
                    continue;
                }
                if (node == parent->m_right)
                {
                    node = parent;
                    rotateLeft(node);
                    parent = node->parent();
                }
                parent->setRed(false);
                grandparent->setRed(true);
                rotateRight(grandparent);
            }
            else
            {
                ccAVLTreeNode* uncle = grandparent->m_left;
                if (uncle->isRed())
                {
                    parent->setRed(false);
                    uncle->setRed(false);
                    grandparent->setRed(true);
                    node = grandparent;
                    continue;
                }
                if (node == parent->m_left)
                {
                    node = parent;
                    rotateRight(node);
                    parent = node->parent();
                }
                parent->setRed(false);
                grandparent->setRed(true);
                rotateLeft(grandparent);
            }
        }
        m_rootSlot.m_left->setRed(false);
    }

    void ccAVLTreeBase::remove(ccAVLTreeNode* node)
    {
        ccAVLTreeNode* replacement;       // the node that takes the place of the one spliced out
        ccAVLTreeNode* replacementParent; // its parent afterwards (the replacement may be the sentinel)
        bool splicedRed;
        if (node->m_left == &m_sentinel || node->m_right == &m_sentinel)
        {
            // One child at most: it (or the sentinel) takes the node's place.
            splicedRed = node->isRed();
            replacement = node->m_left != &m_sentinel ? node->m_left : node->m_right;
            replacementParent = node->parent();
            replaceChild(replacementParent, node, replacement);
            if (replacement != &m_sentinel)
                replacement->setParent(replacementParent);
        }
        else
        {
            // Two children: the successor leaves its place and takes over the node's links and colour.
            ccAVLTreeNode* next = node->m_right;
            while (next->m_left != &m_sentinel)
                next = next->m_left;
            splicedRed = next->isRed();
            replacement = next->m_right;
            if (next->parent() == node)
            {
                replacementParent = next;
            }
            else
            {
                replacementParent = next->parent();
                replaceChild(replacementParent, next, replacement);
                if (replacement != &m_sentinel)
                    replacement->setParent(replacementParent);
                next->m_right = node->m_right;
                next->m_right->setParent(next);
            }
            replaceChild(node->parent(), node, next);
            next->m_parentLink = node->m_parentLink; // parent and colour at once
            next->m_left = node->m_left;
            next->m_left->setParent(next);
        }
        if (!splicedRed)
            rebalanceAfterRemove(replacement, replacementParent);
        node->setSelfLinked();
    }

    void ccAVLTreeBase::rebalanceAfterRemove(ccAVLTreeNode* node, ccAVLTreeNode* parent)
    {
        while (parent != &m_rootSlot && !node->isRed())
        {
            if (node == parent->m_left)
            {
                ccAVLTreeNode* sibling = parent->m_right;
                if (sibling->isRed())
                {
                    sibling->setRed(false);
                    parent->setRed(true);
                    rotateLeft(parent);
                    sibling = parent->m_right;
                }
                if (!sibling->m_left->isRed() && !sibling->m_right->isRed())
                {
                    sibling->setRed(true);
                    node = parent;
                    parent = node->parent();
                    continue;
                }
                if (!sibling->m_right->isRed())
                {
                    sibling->m_left->setRed(false);
                    sibling->setRed(true);
                    rotateRight(sibling);
                    sibling = parent->m_right;
                }
                sibling->setRed(parent->isRed());
                parent->setRed(false);
                sibling->m_right->setRed(false);
                rotateLeft(parent);
            }
            else
            {
                ccAVLTreeNode* sibling = parent->m_left;
                if (sibling->isRed())
                {
                    sibling->setRed(false);
                    parent->setRed(true);
                    rotateRight(parent);
                    sibling = parent->m_left;
                }
                if (!sibling->m_left->isRed() && !sibling->m_right->isRed())
                {
                    sibling->setRed(true);
                    node = parent;
                    parent = node->parent();
                    continue;
                }
                if (!sibling->m_left->isRed())
                {
                    sibling->m_right->setRed(false);
                    sibling->setRed(true);
                    rotateLeft(sibling);
                    sibling = parent->m_left;
                }
                sibling->setRed(parent->isRed());
                parent->setRed(false);
                sibling->m_left->setRed(false);
                rotateRight(parent);
            }
            node = m_rootSlot.m_left;
            break;
        }
        if (node != &m_sentinel)
            node->setRed(false);
    }

    ccAVLTreeNode* ccAVLTreeBase::successor(const ccAVLTreeNode* node) const
    {
        const ccAVLTreeNode* at = node;
        if (at->m_right != &m_sentinel)
        {
            at = at->m_right;
            while (at->m_left != &m_sentinel)
                at = at->m_left;
            return const_cast<ccAVLTreeNode*>(at);
        }
        ccAVLTreeNode* parent = at->parent();
        while (parent != &m_rootSlot && at == parent->m_right)
        {
            at = parent;
            parent = parent->parent();
        }
        return parent == &m_rootSlot ? sentinel() : parent;
    }

    ccAVLTreeNode* ccAVLTreeBase::predecessor(const ccAVLTreeNode* node) const
    {
        const ccAVLTreeNode* at = node;
        if (at->m_left != &m_sentinel)
        {
            at = at->m_left;
            while (at->m_right != &m_sentinel)
                at = at->m_right;
            return const_cast<ccAVLTreeNode*>(at);
        }
        ccAVLTreeNode* parent = at->parent();
        while (parent != &m_rootSlot && at == parent->m_left)
        {
            at = parent;
            parent = parent->parent();
        }
        return parent == &m_rootSlot ? sentinel() : parent;
    }

    ccAVLTreeNode* ccAVLTreeBase::first() const
    {
        ccAVLTreeNode* at = m_rootSlot.m_left;
        if (at == &m_sentinel)
            return at;
        while (at->m_left != &m_sentinel)
            at = at->m_left;
        return at;
    }

    ccAVLTreeNode* ccAVLTreeBase::last() const
    {
        ccAVLTreeNode* at = m_rootSlot.m_left;
        if (at == &m_sentinel)
            return at;
        while (at->m_right != &m_sentinel)
            at = at->m_right;
        return at;
    }

    void ccAVLTreeBase::clear()
    {
        while (m_rootSlot.m_left != &m_sentinel)
            remove(m_rootSlot.m_left);
    }

    namespace
    {
        void relinkSentinel(ccAVLTreeNode* node, ccAVLTreeNode* from, ccAVLTreeNode* to)
        {
            if (node->m_left == from)
                node->m_left = to;
            else
                relinkSentinel(node->m_left, from, to);
            if (node->m_right == from)
                node->m_right = to;
            else
                relinkSentinel(node->m_right, from, to);
        }
    }

    void ccAVLTreeBase::takeFrom(ccAVLTreeBase& other)
    {
        init();
        if (other.isEmpty())
            return;
        ccAVLTreeNode* top = other.m_rootSlot.m_left;
        relinkSentinel(top, &other.m_sentinel, &m_sentinel);
        m_rootSlot.m_left = top;
        top->setParent(&m_rootSlot);
        other.init();
    }
}
