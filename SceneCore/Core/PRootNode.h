// PRootNode: the top node of a scene in a database; it carries the scene's format version and is
// listed among its database's root nodes.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PNode.h"

namespace DAZE
{
    class DAZE_API PRootNode : public PNode
    {
    public:
        static PElement s_element;
        static int32_t s_versionAttributeId;

        // Version 1.
        PRootNode(PDatabase* database, const char* name);
        // A root node without a parent takes itself out of its database's root nodes.
        ~PRootNode() override;
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
        // "Version" (0 when absent), then the node.
        PResult load(PParser* parser) override;
        // "Version", then the node.
        PResult save(PParser* writer) override;
        // The object and node parts, then the version.
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;

        uint32_t getVersion() const { return m_version; }
        void setVersion(uint32_t version) { m_version = version; }

    private:
        uint32_t m_version = 1;
    };
}
