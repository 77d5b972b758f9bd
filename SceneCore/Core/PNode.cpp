// Scene-graph nodes: the child list, loading and saving a node with its subtree, cloning a subtree
// with a clone link handler, destroying a subtree, and the editor accessors.
#include "SceneCore/Core/PNode.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkHandler.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PMessageHandler.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PStringHeap2.h"
#include "SceneCore/Core/PTraversal.h"

#include <cmath>
#include <cstring>

namespace DAZE
{
    static_assert(sizeof(PMatrix4) == 16 * sizeof(float), "a node matrix is 16 contiguous floats");

    int32_t PNode::s_nodeMaskAttributeId = 0;
    int32_t PNode::s_nicknameAttributeId = 0;
    int32_t PNode::s_userPropertiesAttributeId = 0;
    int32_t PNode::s_isEnabledAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_nodeAttributes[] = {
            {"nodeMask", &PNode::s_nodeMaskAttributeId, PAT_INT32},
            {"nickname", &PNode::s_nicknameAttributeId, PAT_STRING},
            {"userProperties", &PNode::s_userPropertiesAttributeId, PAT_STRING},
            {"isEnabled", &PNode::s_isEnabledAttributeId, PAT_INT32},
        };

        // The data type table's identifier of a single 32-bit float.
        constexpr uint32_t kDataTypeFloat = 0;

        // Nesting of PNode::load on this thread (each thread reads its own files).
        thread_local uint32_t s_loadDepth = 0;

        float* floatsOf(PMatrix4& matrix) { return reinterpret_cast<float*>(&matrix); }
        const float* floatsOf(const PMatrix4& matrix) { return reinterpret_cast<const float*>(&matrix); }

        // Deletes each visited node's children after its own children were visited, so that
        // every node is deleted once its subtree is gone.
        class PNodeDeletionTraversal : public PTraversal
        {
        public:
            PTraversalContinueType postTraversalCallback(PNode* node, PTraversalContext*) override
            {
                while (node->getFirstChild() != nullptr)
                    delete node->getFirstChild();
                return PTC_CONTINUE;
            }
            PTraversalContinueType run(PNode* first) { return traverseDepthFirstRecurse(first, nullptr); }
        };

        // The link handler of a node clone: while the clone runs, links to nodes of the source
        // database wait for the clones of their targets; other links are made at once.
        class PNodeCloneLinkHandler : public PCloneLinkHandler
        {
        public:
            using PCloneLinkHandler::PCloneLinkHandler;
            bool shouldClone(const PElement* element) override
            {
                return isCloning() && element != nullptr && element->isTypeOf(&PNode::s_element);
            }
        };
    }

    PElement PNode::s_element("NODE", &PNode::s_create, &PObject::s_element, s_nodeAttributes, 4, 0);
    PElement PNode::s_transformElement("TRANSFORM", nullptr, nullptr, nullptr, 0, 0);
    PElement PNode::s_boundingBoxElement("BOUNDINGBOX", nullptr, nullptr, nullptr, 0, 0);

    PNode::PNode(PDatabase* database, const char* name)
        : PObject(database, name), m_matrix(PMatrix4::identity()), m_globalMatrix(PMatrix4::identity())
    {
    }

    PObject* PNode::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name) { return new (pool) PNode(database, name); }

    PNode::~PNode()
    {
        detach();
        if (m_firstChild != nullptr)
        {
            // Every link out of the subtree goes first, parents before children, so that no node is
            // deleted while another node of the subtree still links to it.
            PObject::releaseLinks();
            PNode* node = m_firstChild;
            while (node != nullptr)
            {
                node->releaseLinks();
                if (node->m_firstChild != nullptr)
                {
                    node = node->m_firstChild;
                    continue;
                }
                while (node != this && node->m_nextSibling == nullptr)
                    node = node->getParent();
                node = node != this ? node->m_nextSibling : nullptr;
            }

            PNodeDeletionTraversal traversal;
            onTraversed(&traversal, nullptr);
            if (traversal.run(m_firstChild) != PTC_STOP)
                while (m_firstChild != nullptr)
                    delete m_firstChild;
        }
        replaceText(m_nickname, nullptr);
        replaceText(m_userProperties, nullptr);
    }

    PElement* PNode::getElement() const { return &s_element; }

    bool PNode::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    // ---- Hierarchy ----

    PResult PNode::setParent(PNode* parent)
    {
        setOwnerObject(parent);
        return PE_NO_ERROR;
    }

    PTraversalContext* PNode::getChildContext(PTraversalContext* context, uint32_t) { return context; }

    PTraversalContext* PNode::onTraversed(PTraversal*, PTraversalContext* context) { return context; }

    void PNode::onDescendantAdded(PNode*, PNode*) {}

    void PNode::onDescendantRemoved(PNode*, PNode*) {}

    uint32_t PNode::getChildCount() const
    {
        uint32_t count = 0;
        for (PNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
            ++count;
        return count;
    }

    void PNode::attachAfter(PNode* sibling, PNode* node)
    {
        node->detach();
        PNode** link = sibling != nullptr ? &sibling->m_nextSibling : &m_firstChild;
        node->m_nextSibling = *link;
        *link = node;
        node->setParent(this);
        for (PNode* ancestor = this; ancestor != nullptr; ancestor = ancestor->getParent())
            ancestor->onDescendantAdded(this, node);
    }

    PResult PNode::addChild(PNode* node)
    {
        if (node == nullptr || node->getDatabase() != getDatabase())
            return PE_INVALID_VALUE;
        // A node cannot go below itself or one of its own descendants: the tree would become a cycle.
        for (const PNode* ancestor = this; ancestor != nullptr; ancestor = ancestor->getParent())
            if (ancestor == node)
                return PE_INVALID_VALUE;
        attachAfter(nullptr, node);
        return PE_NO_ERROR;
    }

    PResult PNode::insertChildAfter(PNode* sibling, PNode* node)
    {
        if (sibling == nullptr || node == nullptr || sibling->getParent() != this || node->getDatabase() != getDatabase() ||
            node == sibling)
            return PE_INVALID_VALUE;
        for (const PNode* ancestor = this; ancestor != nullptr; ancestor = ancestor->getParent())
            if (ancestor == node)
                return PE_INVALID_VALUE;
        attachAfter(sibling, node);
        return PE_NO_ERROR;
    }

    void PNode::unlinkFromParent(PNode* parent)
    {
        for (PNode** link = &parent->m_firstChild; *link != nullptr; link = &(*link)->m_nextSibling)
        {
            if (*link == this)
            {
                *link = m_nextSibling;
                return;
            }
        }
    }

    uint32_t PNode::detach()
    {
        PNode* parent = getParent();
        if (parent == nullptr)
            return 0;
        PNode** link = &parent->m_firstChild;
        while (*link != nullptr && *link != this)
            link = &(*link)->m_nextSibling;
        if (*link == nullptr)
            return 0;
        *link = m_nextSibling;
        setParent(nullptr);
        m_nextSibling = nullptr;
        for (PNode* ancestor = parent; ancestor != nullptr; ancestor = ancestor->getParent())
            ancestor->onDescendantRemoved(parent, this);
        return 1;
    }

    PResult PNode::moveToFront()
    {
        PNode* parent = getParent();
        if (parent == nullptr)
            return PE_NO_ERROR;
        PNode** link = &parent->m_firstChild;
        while (*link != nullptr && *link != this)
            link = &(*link)->m_nextSibling;
        if (*link == nullptr)
            return PE_INSUFFICIENT_DATA;
        *link = m_nextSibling;
        m_nextSibling = parent->m_firstChild;
        parent->m_firstChild = this;
        return PE_NO_ERROR;
    }

    PResult PNode::moveToBack()
    {
        PNode* parent = getParent();
        if (parent == nullptr)
            return PE_NO_ERROR;
        PNode** link = &parent->m_firstChild;
        while (*link != nullptr && *link != this)
            link = &(*link)->m_nextSibling;
        if (*link == nullptr)
            return PE_INSUFFICIENT_DATA;
        *link = m_nextSibling;
        while (*link != nullptr)
            link = &(*link)->m_nextSibling;
        *link = this;
        m_nextSibling = nullptr;
        return PE_NO_ERROR;
    }

    // ---- Fields ----

    PResult PNode::setSocketed(bool socketed)
    {
        m_isSocketed = socketed;
        return PE_NO_ERROR;
    }

    PResult PNode::replaceText(char*& slot, const char* text) { return PStringHeap2::s_replaceText(slot, text, "PNode", __LINE__); }

    PResult PNode::setNickname(const char* nickname) { return replaceText(m_nickname, nickname); }

    PResult PNode::setUserProperties(const char* properties) { return replaceText(m_userProperties, properties); }

    void PNode::updateGlobalMatrix()
    {
        // Row vectors: world = local x parent world, which in the column form of PMatrix4 is parent * local.
        const PNode* parent = getParent();
        m_globalMatrix = parent != nullptr ? PMatrix4(parent->m_globalMatrix * m_matrix) : m_matrix;
    }

    void PNode::updateGlobalMatrixRecursive()
    {
        // Depth-bounded by the tree itself: walk up once, then update from the root down.
        PNode* chain[kMaxLoadDepth];
        uint32_t count = 0;
        for (PNode* node = this; node != nullptr && count < kMaxLoadDepth; node = node->getParent())
            chain[count++] = node;
        while (count > 0)
            chain[--count]->updateGlobalMatrix();
    }

    void PNode::setLocalMatrixFromGlobal(PNode* node, const PMatrix4& world, const PMatrix4& parentWorld)
    {
        if (node == nullptr)
            return;
        // Row vectors: world = local x parentWorld, so local = world x inverse(parentWorld); in the
        // column form of PMatrix4 that is inverse(parentWorld) * world.
        node->m_matrix = PMatrix4(s_affineInverse(parentWorld) * world);
    }

    void PNode::setLocalMatrixFromEulerAngles(const Vectormath::Aos::Vector3& radians)
    {
        using Vectormath::Aos::Matrix3;
        using Vectormath::Aos::Vector3;
        const float cx = std::cos(radians.getX()), sx = std::sin(radians.getX());
        const float cy = std::cos(radians.getY()), sy = std::sin(radians.getY());
        const float cz = std::cos(radians.getZ()), sz = std::sin(radians.getZ());
        // Column form Rz * Ry * Rx: x is applied first.
        const Matrix3 rotation(Vector3(cy * cz, cy * sz, -sy), Vector3(sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy),
                               Vector3(cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy));
        m_matrix.setUpper3x3(rotation);
        m_matrix.setElem(0, 3, 0.0f);
        m_matrix.setElem(1, 3, 0.0f);
        m_matrix.setElem(2, 3, 0.0f);
    }

    Vectormath::Aos::Vector3 eulerAnglesFromMatrix(const PMatrix4& matrix)
    {
        using Vectormath::Aos::Vector3;
        Vector3 axes[3];
        for (int i = 0; i < 3; ++i)
        {
            axes[i] = matrix.getCol(i).getXYZ();
            axes[i].setElem(3, 0.0f);
            const float lengthSquared = lengthSqr(axes[i]);
            if (lengthSquared > 0.0f)
                axes[i] = axes[i] / std::sqrt(lengthSquared);
        }
        // Element (row r, column c) of Rz * Ry * Rx is axes[c][r].
        const float sineY = -axes[0].getZ();
        if (sineY >= 0.99999f || sineY <= -0.99999f)
        {
            const float y = sineY > 0.0f ? 1.5707964f : -1.5707964f;
            return Vector3(0.0f, y, std::atan2(-axes[1].getX(), axes[1].getY()));
        }
        return Vector3(std::atan2(axes[1].getZ(), axes[2].getZ()), std::asin(sineY), std::atan2(axes[0].getY(), axes[0].getX()));
    }

    void PNode::setBounds(const float minimum[3], const float maximum[3])
    {
        for (int i = 0; i < 3; ++i)
        {
            m_boundsMin[i] = minimum[i];
            m_boundsMax[i] = maximum[i];
        }
    }

    // ---- Editor accessors ----

    void PNode::getBoundingBoxEditor(PEditorVector3& minimum, PEditorVector3& maximum) const
    {
        minimum = {m_boundsMin[0], m_boundsMin[1], m_boundsMin[2]};
        maximum = {m_boundsMax[0], m_boundsMax[1], m_boundsMax[2]};
    }

    PEditorVector3 PNode::getLocalPositionEditor() const
    {
        const float* m = floatsOf(m_matrix);
        return {m[12], m[13], m[14]};
    }

    PEditorVector3 PNode::getGlobalPositionEditor() const
    {
        const float* m = floatsOf(m_globalMatrix);
        return {m[12], m[13], m[14]};
    }

    PEditorMatrix PNode::getLocalMatrixEditor() const
    {
        PEditorMatrix out;
        std::memcpy(out.m, floatsOf(m_matrix), sizeof(out.m));
        return out;
    }

    PEditorMatrix PNode::getGlobalMatrixEditor() const
    {
        PEditorMatrix out;
        std::memcpy(out.m, floatsOf(m_globalMatrix), sizeof(out.m));
        return out;
    }

    void PNode::setLocalMatrixEditor(const PEditorMatrix& matrix) { std::memcpy(floatsOf(m_matrix), matrix.m, sizeof(matrix.m)); }

    void PNode::setGlobalMatrixEditor(const PEditorMatrix& matrix) { std::memcpy(floatsOf(m_globalMatrix), matrix.m, sizeof(matrix.m)); }

    void PNode::setLocalPositionEditor(const PEditorVector3& position)
    {
        float* m = floatsOf(m_matrix);
        m[12] = position.x;
        m[13] = position.y;
        m[14] = position.z;
        updateGlobalMatrix();
    }

    PMatrix4 PNode::s_affineInverse(const PMatrix4& matrix)
    {
        using Vectormath::Aos::Vector3;
        using Vectormath::Aos::Vector4;
        const float* m = floatsOf(matrix);
        const Vector3 a0(m[0], m[1], m[2]);
        const Vector3 a1(m[4], m[5], m[6]);
        const Vector3 a2(m[8], m[9], m[10]);
        const Vector3 t(m[12], m[13], m[14]);
        // With the axes as rows, the inverse's columns are the cross products over the determinant.
        const Vector3 b0 = cross(a1, a2);
        const Vector3 b1 = cross(a2, a0);
        const Vector3 b2 = cross(a0, a1);
        const float determinant = dot(a0, b0);
        float reciprocal = 1.0f / determinant;
        reciprocal = reciprocal * (2.0f - determinant * reciprocal);
        reciprocal = reciprocal * (2.0f - determinant * reciprocal);
        const Vector3 c0 = b0 * reciprocal;
        const Vector3 c1 = b1 * reciprocal;
        const Vector3 c2 = b2 * reciprocal;
        return PMatrix4(Vector4(c0.getX(), c1.getX(), c2.getX(), 0.0f), Vector4(c0.getY(), c1.getY(), c2.getY(), 0.0f),
                        Vector4(c0.getZ(), c1.getZ(), c2.getZ(), 0.0f), Vector4(-dot(t, c0), -dot(t, c1), -dot(t, c2), 1.0f));
    }

    PEditorMatrix PNode::getInverseGlobalMatrixEditor() const
    {
        const PMatrix4 inverse = s_affineInverse(m_globalMatrix);
        PEditorMatrix out;
        std::memcpy(out.m, floatsOf(inverse), sizeof(out.m));
        return out;
    }

    // ---- Loading and saving ----

    PResult PNode::load(PParser* parser)
    {
        // Child nodes load through this function: a file's nesting is bounded so that its depth
        // cannot exhaust the thread's stack.
        if (s_loadDepth >= kMaxLoadDepth)
            return PE_CORRUPT_DATA;
        struct SDepthGuard
        {
            SDepthGuard() { ++s_loadDepth; }
            ~SDepthGuard() { --s_loadDepth; }
            SDepthGuard(const SDepthGuard&) = delete;
            SDepthGuard& operator=(const SDepthGuard&) = delete;
        } depthGuard;

        uint32_t mask = m_nodeMask;
        parser->getAttribute(s_nodeMaskAttributeId, &mask);
        m_nodeMask = mask & kKeepChildrenUnclonedBit;

        const char* text = nullptr;
        PResult result = PE_NO_ERROR;
        if (parser->getAttribute(s_nicknameAttributeId, &text) && text != nullptr && (result = setNickname(text)) != PE_NO_ERROR)
            return result;
        text = nullptr;
        if (parser->getAttribute(s_userPropertiesAttributeId, &text) && text != nullptr &&
            (result = setUserProperties(text)) != PE_NO_ERROR)
            return result;
        int32_t enabled = 1;
        m_isEnabled = !parser->getAttribute(s_isEnabledAttributeId, &enabled) || enabled != 0;

        result = PObject::load(parser);
        if (result != PE_NO_ERROR)
            return result;

        if (parser->getCurrentElement() != &s_transformElement)
            return PE_CORRUPT_DATA;
        result = parser->readData(kDataTypeFloat, floatsOf(m_matrix), 16);
        if (result != PE_NO_ERROR)
            return result;
        if (parser->nextElement(false) != &s_boundingBoxElement)
            return PE_CORRUPT_DATA;
        result = parser->readData(kDataTypeFloat, m_boundsMin, 3);
        if (result == PE_NO_ERROR)
            result = parser->readData(kDataTypeFloat, m_boundsMax, 3);
        if (result != PE_NO_ERROR)
            return result;
        parser->nextElement(true);
        PElement* element = parser->nextElement(true);

        PDatabase* database = getDatabase();
        while (element != nullptr && element != PElement::getEndTagElement())
        {
            if (!element->isTypeOf(&s_element))
                break;
            PObject* object = nullptr;
            result = database->loadObject(parser, &object);
            if (result != PE_NO_ERROR)
                return result;
            if (object == nullptr)
            {
                // Not built (no factory, or no name): its element is passed over whole.
                element = parser->skipElement();
                continue;
            }
            if (object->isTypeOf(&s_element) && object->getDatabase() == database)
            {
                // Each child goes to the head: the list ends up in the reverse of the file's order.
                auto* child = static_cast<PNode*>(object);
                child->detach();
                child->m_nextSibling = m_firstChild;
                m_firstChild = child;
                child->setParent(this);
            }
            else
            {
                debugPrintf("PNode::load : Expected PNode, found %s whilst loading node children\n",
                            object->getElement()->getName() != nullptr ? object->getElement()->getName() : "");
            }
            element = parser->nextElement(true);
        }
        return PE_NO_ERROR;
    }

    PResult PNode::save(PParser* writer)
    {
        PResult result = PE_NO_ERROR;
        if (m_nodeMask != 0)
            result = writer->writeAttribute(s_nodeMaskAttributeId, PAT_INT32, &m_nodeMask);
        if (result == PE_NO_ERROR && m_nickname != nullptr)
            result = writer->writeAttribute(s_nicknameAttributeId, PAT_STRING, m_nickname);
        if (result == PE_NO_ERROR && m_userProperties != nullptr)
            result = writer->writeAttribute(s_userPropertiesAttributeId, PAT_STRING, m_userProperties);
        if (result == PE_NO_ERROR && !m_isEnabled)
        {
            const int32_t disabled = 0;
            result = writer->writeAttribute(s_isEnabledAttributeId, PAT_INT32, &disabled);
        }
        if (result == PE_NO_ERROR)
            result = PObject::save(writer);

        if (result == PE_NO_ERROR)
            result = writer->beginElement(&s_transformElement);
        if (result == PE_NO_ERROR)
            result = writer->writeData(kDataTypeFloat, floatsOf(m_matrix), 16);
        if (result == PE_NO_ERROR)
            result = writer->endElement();
        if (result == PE_NO_ERROR)
            result = writer->beginElement(&s_boundingBoxElement);
        if (result == PE_NO_ERROR)
            result = writer->writeData(kDataTypeFloat, m_boundsMin, 3);
        if (result == PE_NO_ERROR)
            result = writer->writeData(kDataTypeFloat, m_boundsMax, 3);
        if (result == PE_NO_ERROR)
            result = writer->endElement();

        for (PNode* child = m_firstChild; child != nullptr && result == PE_NO_ERROR; child = child->m_nextSibling)
            result = child->saveElement(writer);
        return result;
    }

    PResult PNode::resetState()
    {
        m_nodeMask &= kKeepChildrenUnclonedBit;
        return PObject::resetState();
    }

    // ---- Cloning ----

    PResult PNode::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        PResult result = PObject::cloneInto(clone, handler);
        if (result != PE_NO_ERROR)
            return result;
        if (!clone->isTypeOf(&s_element))
            return PE_WRONG_TYPE;
        auto* node = static_cast<PNode*>(clone);
        node->m_matrix = m_matrix;
        std::memcpy(node->m_boundsMin, m_boundsMin, sizeof(m_boundsMin));
        std::memcpy(node->m_boundsMax, m_boundsMax, sizeof(m_boundsMax));
        result = node->setNickname(m_nickname);
        if (result == PE_NO_ERROR)
            result = node->setUserProperties(m_userProperties);
        if (result != PE_NO_ERROR)
            return result;
        node->m_isEnabled = m_isEnabled;
        node->m_nodeMask = m_nodeMask;
        if ((m_nodeMask & kKeepChildrenUnclonedBit) != 0)
            return PE_NO_ERROR;

        PNode* previous = nullptr;
        for (PNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            PObject* copy = handler->cloneObject(child, node->getDatabase(), nullptr);
            if (copy == nullptr)
                return PE_FUNCTION_FAILED;
            if (!copy->isTypeOf(&s_element))
                return PE_WRONG_TYPE;
            auto* childClone = static_cast<PNode*>(copy);
            result = previous == nullptr ? node->addChild(childClone) : node->insertChildAfter(previous, childClone);
            if (result != PE_NO_ERROR)
                return result;
            previous = childClone;
        }
        return PE_NO_ERROR;
    }

    PObject* PNode::clone(PDatabase* database, PResult* result) { return clone(database, result, nullptr); }

    PNode* PNode::clone(PDatabase* database, PResult* result, const char* name)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (database == nullptr)
            database = getDatabase();
        PNodeCloneLinkHandler handler(getDatabase(), database);
        handler.setCloning(true);
        PObject* copy = cloneToDatabase(database, &handler, &out, name);
        handler.setCloning(false);
        // A failed clone was deleted with its subtree; the links it left waiting go with the handler.
        if (copy == nullptr)
        {
            if (out == PE_NO_ERROR)
                out = PE_FUNCTION_FAILED;
            return nullptr;
        }
        out = handler.resolveLinks();
        if (out != PE_NO_ERROR)
        {
            delete copy;
            return nullptr;
        }
        return static_cast<PNode*>(copy);
    }
}
