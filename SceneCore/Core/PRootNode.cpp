// The root node of a scene.
#include "SceneCore/Core/PRootNode.h"

#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PParser.h"

namespace DAZE
{
    int32_t PRootNode::s_versionAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_rootNodeAttributes[] = {
            {"Version", &PRootNode::s_versionAttributeId, PAT_INT32},
        };
    }

    PElement PRootNode::s_element("ROOTNODE", &PRootNode::s_create, &PNode::s_element, s_rootNodeAttributes, 1, 0);

    PElement* PNode::s_getRootNodeElement() { return &PRootNode::s_element; }

    PRootNode::PRootNode(PDatabase* database, const char* name) : PNode(database, name) {}

    PRootNode::~PRootNode()
    {
        if (getParent() == nullptr && getDatabase() != nullptr)
            getDatabase()->removeRootNode(this);
    }

    PObject* PRootNode::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PRootNode(database, name);
    }

    PElement* PRootNode::getElement() const { return &s_element; }

    bool PRootNode::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PResult PRootNode::load(PParser* parser)
    {
        uint32_t version = 0;
        parser->getAttribute(s_versionAttributeId, &version);
        m_version = version;
        return PNode::load(parser);
    }

    PResult PRootNode::save(PParser* writer)
    {
        const PResult result = writer->writeAttribute(s_versionAttributeId, PAT_INT32, &m_version);
        return result != PE_NO_ERROR ? result : PNode::save(writer);
    }

    PResult PRootNode::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        const PResult result = PNode::cloneInto(clone, handler);
        if (result != PE_NO_ERROR)
            return result;
        if (!clone->isTypeOf(&s_element))
            return PE_WRONG_TYPE;
        static_cast<PRootNode*>(clone)->m_version = m_version;
        return PE_NO_ERROR;
    }
}
