// PTraversal: a walk over a tree of scene-graph nodes that calls a pair of virtual callbacks on
// each node, depth first or sibling group by sibling group; with the node tests that traversals and
// their users share (world-matrix update, camera matching and point-in-bounds collection).
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PCameraNode;
    class PNode;
    // Opaque to the walk: passed to the callbacks and to the nodes, which compute their children's context.
    class PTraversalContext;

    // What a callback tells the walk.
    enum PTraversalContinueType : uint32_t
    {
        PTC_STOP = 0,                // stop the whole walk
        PTC_CONTINUE = 1,            // go on
        PTC_SKIP_CHILDREN = 2,       // go on, but not into this node's children
        PTC_STOP_AFTER_CHILDREN = 3, // depth first only: finish this node's children and post callback, then stop
    };

    class DAZE_API PTraversal
    {
    public:
        // The identifier the next traversal takes; every constructor reads and increments it.
        static std::atomic<uint32_t> s_nextTraversalID;

        PTraversal();
        virtual ~PTraversal();
        PTraversal(const PTraversal&) = delete;
        PTraversal& operator=(const PTraversal&) = delete;

        // Called on a node before its children; 1 in the base.
        virtual PTraversalContinueType preTraversalCallback(PNode* node, PTraversalContext* context);
        // Called on a node after its children; 1 in the base.
        virtual PTraversalContinueType postTraversalCallback(PNode* node, PTraversalContext* context);

        uint32_t getTraversalId() const { return m_traversalId; }
        // A word for the traversal's owner (the phase of a multi-phase walk); 0 at construction.
        uint32_t getPhase() const { return m_phase; }
        void setPhase(uint32_t phase) { m_phase = phase; }

        // Recomputes the node's world matrix from its local matrix: the local matrix without a
        // parent, else local times the parent's world matrix. Returns 1.
        static uint32_t updateGlobalMatrix(void* ignored, PNode* node);
        // True when the point, taken into the node's local space by the inverse of its world matrix,
        // lies within the node's local bounding box (both ends included).
        static bool isPointInside(const PNode* node, const float point[3]);

    protected:
        // Walks node and its following siblings depth first. 0 when the walk was stopped, else 1.
        PTraversalContinueType traverseDepthFirstRecurse(PNode* node, PTraversalContext* context);
        // Walks node and its following siblings sibling group by sibling group: every sibling's pre
        // callback before any child. 0 when the walk was stopped, else the last post callback's code.
        PTraversalContinueType traverseBreadthFirstRecurse(PNode* node, PTraversalContext* context);

    private:
        uint32_t m_traversalId;
        uint32_t m_phase = 0;
    };

    // Finds the first camera node of a walk that is enabled and selected (with accept-any: the
    // first camera node).
    class DAZE_API PCameraFinder : public PTraversal
    {
    public:
        explicit PCameraFinder(bool acceptAny = false) : m_acceptAny(acceptAny) {}

        // True, storing the node as the match, for a camera node that is enabled and selected, or
        // for any camera node when accept-any is set; false otherwise.
        bool acceptCamera(PNode* node);
        // Stops the walk at the first accepted node.
        PTraversalContinueType preTraversalCallback(PNode* node, PTraversalContext* context) override;
        // Walks a node, its children and its following siblings depth first; the first match or null.
        PCameraNode* find(PNode* node);

        PCameraNode* getMatch() const { return m_match; }
        bool getAcceptAny() const { return m_acceptAny; }
        void setAcceptAny(bool acceptAny) { m_acceptAny = acceptAny; }

    private:
        PCameraNode* m_match = nullptr;
        bool m_acceptAny;
    };

    // Collects every node of a walk that holds a point (in its local bounding box).
    class DAZE_API PPointCollector : public PTraversal
    {
    public:
        // One found node; the entries are linked newest last.
        struct SEntry
        {
            SEntry* next;
            PPointCollector* list;
            PNode* node;
        };

        explicit PPointCollector(const float point[3]);
        // Frees the entries.
        ~PPointCollector() override;

        // Appends the node when it holds the point and returns 0; 1 for a node outside. When no
        // entry can be had the result code becomes 13 and the answer is 1.
        uint32_t collectIfInside(PNode* node);
        // Runs collectIfInside on each node and goes on into its children; stops the walk once no
        // entry could be had (result code 13).
        PTraversalContinueType preTraversalCallback(PNode* node, PTraversalContext* context) override;
        // Walks a node, its children and its following siblings depth first.
        PTraversalContinueType walk(PNode* node, PTraversalContext* context) { return traverseDepthFirstRecurse(node, context); }

        SEntry* getFirst() const { return m_first; }
        uint32_t getCount() const { return m_count; }
        PResult getResult() const { return m_result; }

    private:
        float m_point[3];
        SEntry* m_first = nullptr;
        SEntry** m_last = &m_first;
        uint32_t m_count = 0;
        PResult m_result = PE_NO_ERROR;
    };
}
