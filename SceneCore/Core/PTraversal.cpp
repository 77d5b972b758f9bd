// Depth-first and sibling-group walks over node trees, and the node tests shared by traversals.
#include "SceneCore/Core/PTraversal.h"

#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PNode.h"

#include <new>

namespace DAZE
{
    std::atomic<uint32_t> PTraversal::s_nextTraversalID{0};

    PTraversal::PTraversal() : m_traversalId(s_nextTraversalID.fetch_add(1, std::memory_order_relaxed)) {}

    PTraversal::~PTraversal() = default;

    PTraversalContinueType PTraversal::preTraversalCallback(PNode*, PTraversalContext*) { return PTC_CONTINUE; }

    PTraversalContinueType PTraversal::postTraversalCallback(PNode*, PTraversalContext*) { return PTC_CONTINUE; }

    PTraversalContinueType PTraversal::traverseDepthFirstRecurse(PNode* node, PTraversalContext* context)
    {
        for (; node != nullptr; node = node->getNextSibling())
        {
            const PTraversalContinueType code = preTraversalCallback(node, context);
            if (code == PTC_STOP)
                return PTC_STOP;
            node->onTraversed(this, context);
            if (code != PTC_SKIP_CHILDREN && node->getFirstChild() != nullptr)
                if (traverseDepthFirstRecurse(node->getFirstChild(), node->getChildContext(context, 0)) == PTC_STOP)
                    return PTC_STOP;
            if (postTraversalCallback(node, context) == PTC_STOP || code == PTC_STOP_AFTER_CHILDREN)
                return PTC_STOP;
        }
        return PTC_CONTINUE;
    }

    PTraversalContinueType PTraversal::traverseBreadthFirstRecurse(PNode* node, PTraversalContext* context)
    {
        struct SEntry
        {
            PNode* node;
            PTraversalContext* childContext;
            PTraversalContinueType code;
        };
        uint32_t count = 0;
        for (PNode* sibling = node; sibling != nullptr; sibling = sibling->getNextSibling())
            ++count;
        if (count == 0)
            return PTC_CONTINUE;
        // One entry per sibling; small groups stay on the stack.
        constexpr uint32_t kInlineEntries = 16;
        SEntry inlineEntries[kInlineEntries];
        SEntry* entries = inlineEntries;
        if (count > kInlineEntries)
        {
            entries = static_cast<SEntry*>(PMalloc(sizeof(SEntry) * count));
            if (entries == nullptr)
                return PTC_STOP;
        }
        struct SRelease
        {
            SEntry* entries;
            SEntry* inlineEntries;
            ~SRelease()
            {
                if (entries != inlineEntries)
                    PFree(entries);
            }
        } release{entries, inlineEntries};

        uint32_t i = 0;
        for (PNode* sibling = node; sibling != nullptr; sibling = sibling->getNextSibling(), ++i)
        {
            const PTraversalContinueType code = preTraversalCallback(sibling, context);
            sibling->onTraversed(this, context);
            PTraversalContext* childContext = nullptr;
            if (code != PTC_SKIP_CHILDREN && sibling->getFirstChild() != nullptr)
                childContext = sibling->getChildContext(context, 0);
            entries[i] = {sibling, childContext, code};
            if (code == PTC_STOP)
                return PTC_STOP;
        }
        PTraversalContinueType last = PTC_CONTINUE;
        for (i = 0; i < count; ++i)
        {
            PNode* sibling = entries[i].node;
            if (sibling->getFirstChild() != nullptr && entries[i].code != PTC_SKIP_CHILDREN)
                if (traverseBreadthFirstRecurse(sibling->getFirstChild(), entries[i].childContext) == PTC_STOP)
                    return PTC_STOP;
            last = postTraversalCallback(sibling, context);
            if (last == PTC_STOP)
                return PTC_STOP;
        }
        return last;
    }

    uint32_t PTraversal::updateGlobalMatrix(void*, PNode* node)
    {
        node->updateGlobalMatrix();
        return 1;
    }

    bool PTraversal::isPointInside(const PNode* node, const float point[3])
    {
        using Vectormath::Aos::Vector4;
        const PMatrix4 inverse = PNode::s_affineInverse(node->getGlobalMatrix());
        const Vector4 local = inverse * Vector4(point[0], point[1], point[2], 1.0f);
        const float* minimum = node->getBoundsMin();
        const float* maximum = node->getBoundsMax();
        const float coordinates[3] = {local.getX(), local.getY(), local.getZ()};
        for (int axis = 0; axis < 3; ++axis)
            if (!(coordinates[axis] >= minimum[axis] && coordinates[axis] <= maximum[axis]))
                return false;
        return true;
    }

    // ---- Camera finder ----

    bool PCameraFinder::acceptCamera(PNode* node)
    {
        // Only camera nodes match, also with accept-any: the match is used as a camera.
        if (node == nullptr || !node->isTypeOf(&PCameraNode::s_element))
            return false;
        auto* camera = static_cast<PCameraNode*>(node);
        if (!m_acceptAny && !(camera->isEnabled() && camera->isSelected()))
            return false;
        m_match = camera;
        return true;
    }

    PTraversalContinueType PCameraFinder::preTraversalCallback(PNode* node, PTraversalContext*)
    {
        return acceptCamera(node) ? PTC_STOP : PTC_CONTINUE;
    }

    PCameraNode* PCameraFinder::find(PNode* node)
    {
        m_match = nullptr;
        traverseDepthFirstRecurse(node, nullptr);
        return m_match;
    }

    // ---- Point collector ----

    PPointCollector::PPointCollector(const float point[3]) : m_point{point[0], point[1], point[2]} {}

    PPointCollector::~PPointCollector()
    {
        while (m_first != nullptr)
        {
            SEntry* entry = m_first;
            m_first = entry->next;
            PFree(entry);
        }
    }

    uint32_t PPointCollector::collectIfInside(PNode* node)
    {
        if (!isPointInside(node, m_point))
            return 1;
        auto* entry = static_cast<SEntry*>(PMalloc(sizeof(SEntry)));
        if (entry == nullptr)
        {
            m_result = PE_OUT_OF_MEMORY;
            return 1;
        }
        *entry = {nullptr, this, node};
        *m_last = entry;
        m_last = &entry->next;
        ++m_count;
        return 0;
    }

    PTraversalContinueType PPointCollector::preTraversalCallback(PNode* node, PTraversalContext*)
    {
        collectIfInside(node);
        return m_result == PE_OUT_OF_MEMORY ? PTC_STOP : PTC_CONTINUE;
    }
}
