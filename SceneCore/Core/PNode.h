// PNode: the scene object with a place in a transform hierarchy: local and world matrices, a
// bounding box, a node mask, enabled and socketed flags, nickname and user-property texts, and an
// ordered list of child nodes that the node owns.
#pragma once

#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class PTraversal;
    class PTraversalContext;

    // The editor's vector and matrix (the interop layer's plain float types).
    struct PEditorVector3
    {
        float x, y, z;
    };
    struct PEditorMatrix
    {
        float m[16];
    };

    class DAZE_API PNode : public PObject
    {
    public:
        static PElement s_element;
        static int32_t s_nodeMaskAttributeId;
        static int32_t s_nicknameAttributeId;
        static int32_t s_userPropertiesAttributeId;
        static int32_t s_isEnabledAttributeId;
        // The node-mask bit that survives loading and resetState; a node with it set does not clone its children.
        static constexpr uint32_t kKeepChildrenUnclonedBit = 0x4000000u;
        // Deepest nesting of child nodes a file may hold; a deeper file is corrupt (result 6).
        static constexpr uint32_t kMaxLoadDepth = 256;

        // As PObject: identity matrices, zero bounds, mask 0, enabled, not socketed, no parent, child or text.
        PNode(PDatabase* database, const char* name);
        // Detaches the node and deletes its whole subtree (see the source for the order).
        ~PNode() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        PResult load(PParser* parser) override;
        PResult save(PParser* writer) override;
        // The object part, then the node part: matrices' local part, bounds, texts, flags and mask,
        // and (unless the mask's bit 26 is set) clones of the children in the same order.
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;
        // Clones the node and its subtree with a clone link handler; links between cloned objects
        // go to the clones.
        PObject* clone(PDatabase* database, PResult* result) override;
        // The same with a name for the top clone (null: a unique name made from this node's).
        PNode* clone(PDatabase* database, PResult* result, const char* name);
        // Keeps only bit 26 of the node mask.
        PResult resetState() override;

        // ---- Node operations of derived classes ----
        // Stores the parent (null: none). Classes that bind to their parent override it.
        virtual PResult setParent(PNode* parent);
        // The traversal context for this node's children: the node's context unchanged here.
        virtual PTraversalContext* getChildContext(PTraversalContext* context, uint32_t flag);
        // Called once per visit of a traversal, right after its pre callback: answers the context unchanged here.
        virtual PTraversalContext* onTraversed(PTraversal* traversal, PTraversalContext* context);
        // A node was attached below ancestor (called on the new parent and each of its ancestors).
        virtual void onDescendantAdded(PNode* ancestor, PNode* node);
        // A node was detached from formerParent (called on the former parent and each of its ancestors).
        virtual void onDescendantRemoved(PNode* formerParent, PNode* node);

        // ---- Hierarchy ----
        // 5 for a node of another database (or null or this node); otherwise the node leaves its
        // parent and becomes the first child.
        PResult addChild(PNode* node);
        // 5 unless sibling is a child of this node and node belongs to this database; otherwise as
        // addChild but the node goes right after the sibling.
        PResult insertChildAfter(PNode* sibling, PNode* node);
        // Takes the node out of its parent's child list: 1 when it was in one, else 0.
        uint32_t detach();
        // With a parent: to the head (moveToFront) or the end (moveToBack) of the parent's child
        // list; 17 when the node is not in that list.
        PResult moveToFront();
        PResult moveToBack();

        PNode* getParent() const { return static_cast<PNode*>(getOwnerObject()); }
        PNode* getFirstChild() const { return m_firstChild; }
        PNode* getNextSibling() const { return m_nextSibling; }
        uint32_t getChildCount() const;

        // ---- Fields ----
        void setEnabled(bool enabled) { m_isEnabled = enabled; }
        bool isEnabled() const { return m_isEnabled; }
        PResult setSocketed(bool socketed);
        bool isSocketed() const { return m_isSocketed; }
        uint32_t getNodeMask() const { return m_nodeMask; }
        void setNodeMask(uint32_t mask) { m_nodeMask = mask; }
        // Copy into the string heap (null clears); 13 when the heap refuses (the old text stays).
        PResult setNickname(const char* nickname);
        PResult setUserProperties(const char* properties);
        const char* getNickname() const { return m_nickname; }
        const char* getUserProperties() const { return m_userProperties; }

        // Row vectors: rows 0 to 2 the axes, row 3 the translation with 1 in its last element.
        const PMatrix4& getLocalMatrix() const { return m_matrix; }
        void setLocalMatrix(const PMatrix4& matrix) { m_matrix = matrix; }
        const PMatrix4& getGlobalMatrix() const { return m_globalMatrix; }
        void setGlobalMatrix(const PMatrix4& matrix) { m_globalMatrix = matrix; }
        // Local times the parent's world matrix (the local matrix without a parent).
        void updateGlobalMatrix();
        // Brings the ancestors' world matrices up to date, root first, then this node's.
        void updateGlobalMatrixRecursive();
        // Sets the node's local matrix so that under the parent world matrix its world matrix equals
        // the wanted one (the world matrix itself is not written).
        static void setLocalMatrixFromGlobal(PNode* node, const PMatrix4& world, const PMatrix4& parentWorld);
        // Replaces the rotation of the local matrix by the one of Euler angles in radians, applied about
        // x, then y, then z; the translation is kept.
        void setLocalMatrixFromEulerAngles(const Vectormath::Aos::Vector3& radians);
        const float* getBoundsMin() const { return m_boundsMin; }
        const float* getBoundsMax() const { return m_boundsMax; }
        void setBounds(const float minimum[3], const float maximum[3]);

        // ---- Editor accessors ----
        void getBoundingBoxEditor(PEditorVector3& minimum, PEditorVector3& maximum) const;
        PEditorVector3 getLocalPositionEditor() const;
        PEditorVector3 getGlobalPositionEditor() const;
        PEditorMatrix getLocalMatrixEditor() const;
        PEditorMatrix getGlobalMatrixEditor() const;
        // Store the 16 floats only: the other matrix is not recomputed.
        void setLocalMatrixEditor(const PEditorMatrix& matrix);
        void setGlobalMatrixEditor(const PEditorMatrix& matrix);
        // Sets x, y, z of the local translation and recomputes this node's world matrix (not the children's).
        void setLocalPositionEditor(const PEditorVector3& position);
        // The inverse of the world matrix as an affine transform.
        PEditorMatrix getInverseGlobalMatrixEditor() const;
        // The affine inverse of a matrix (upper 3 by 3 by cross products over the determinant, the
        // reciprocal refined by two Newton steps; translation row minus the old one times that inverse).
        static PMatrix4 s_affineInverse(const PMatrix4& matrix);

        // Declares "NODE", "TRANSFORM", "BOUNDINGBOX" and "ROOTNODE" in a writer schema.
        template <typename Schema>
        static PResult addToSchema(Schema* schema);

        // The nested data elements of a node in a file.
        static PElement s_transformElement;
        static PElement s_boundingBoxElement;
        // The root node's element (registered with the root node class).
        static PElement* s_getRootNodeElement();

        // The reflection record and identifier of nodes, and the registration of their reflected class
        // (defined with the reflected types).
        static const void* s_reflectedClass;
        static uint32_t s_reflectedClassId;
        const void* getReflectedClass() const override;
        uint32_t getReflectedClassId() const override;
        static void s_registerReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    private:
        void unlinkFromParent(PNode* parent);
        void attachAfter(PNode* sibling, PNode* node);
        static PResult replaceText(char*& slot, const char* text);

        char* m_userProperties = nullptr;
        char* m_nickname = nullptr;
        PNode* m_firstChild = nullptr;
        PNode* m_nextSibling = nullptr;
        PMatrix4 m_matrix;
        PMatrix4 m_globalMatrix;
        alignas(16) float m_boundsMin[4] = {};
        alignas(16) float m_boundsMax[4] = {};
        uint32_t m_nodeMask = 0;
        uint8_t m_reserved = 0;
        bool m_isEnabled = true;
        bool m_isSocketed = false;
    };

    // The Euler angles in radians (about x, then y, then z) of a matrix's rotation, its axes normalised
    // first. Near the poles (sine of the second angle at 0.99999 or beyond) the second angle is
    // +-1.5707964 and the first 0.
    DAZE_API Vectormath::Aos::Vector3 eulerAnglesFromMatrix(const PMatrix4& matrix);

    template <typename Schema>
    PResult PNode::addToSchema(Schema* schema)
    {
        PResult result = schema->addElement(&s_element);
        if (result == PE_NO_ERROR)
            result = schema->addElement(&s_transformElement);
        if (result == PE_NO_ERROR)
            result = schema->addElement(&s_boundingBoxElement);
        if (result == PE_NO_ERROR)
            result = schema->addElement(s_getRootNodeElement());
        return result;
    }
}
