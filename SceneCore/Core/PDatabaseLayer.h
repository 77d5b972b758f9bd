// PDatabaseLayer: the abstract base of the layers into which a database's objects are grouped. A
// layer is a numbered node in a tree of layers; its parent is its owner object. The sub-layer ids
// read from a file are kept for the owner to resolve into child layers.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PObject.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PDatabaseLayer : public PObject
    {
    public:
        static PElement s_element;
        // The child element "SUBLAYER" that names one sub-layer by id.
        static PElement s_subLayerElement;
        static int32_t s_layerIdAttributeId;
        static int32_t s_subLayerCountAttributeId;
        static int32_t s_subLayerNameAttributeId;

        PDatabaseLayer(PDatabase* database, const char* name);
        // Leaves its parent's list and deletes its sub-layers (their owner).
        ~PDatabaseLayer() override;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // "layerID", "subLayerCount", the PObject attributes, then the "SUBLAYER" children. 9 when a
        // child is missing, of another element or names id 0.
        PResult load(PParser* parser) override;
        // "layerID", "subLayerCount" (the number of children), the PObject attributes, then one empty
        // "SUBLAYER" per child in list order.
        PResult save(PParser* writer) override;
        // Copies the PObject part, then refuses: layers are not cloned (9).
        PResult cloneInto(PObject* clone, PLinkHandler* handler) override;

        // ---- Operations of the derived layers ----
        virtual bool isMasterLayer() const = 0;
        // The file name of this layer's own file for a level file name.
        virtual PResult getLayerFileName(const char* levelFileName, char* buffer, uint32_t size) = 0;
        // The file name of a layer file for a layer id, whatever this layer is.
        virtual PResult getLayerFileNameForId(const char* levelFileName, uint32_t layerId, char* buffer, uint32_t size) = 0;
        virtual bool containsObject(const PObject* object) const = 0;

        // ---- The layer tree ----
        // Moves the layer after the parent's last child. 1 for a null argument; 5, nothing changed,
        // when the parent is the layer, one of its descendants or belongs to another database.
        static PResult appendChild(PDatabaseLayer* parent, PDatabaseLayer* layer);
        // Moves the layer after the sibling (null: at the head of the list). 1 for a null argument;
        // 5, nothing changed, when the sibling has another parent or the move is refused as above.
        static PResult insertChildAfter(PDatabaseLayer* parent, PDatabaseLayer* layer, PDatabaseLayer* sibling);
        // Takes the layer out of its parent's list; its parent becomes null.
        static void detach(PDatabaseLayer* layer);
        // Takes the layer out of the parent's list; its parent becomes null. 1 for a null argument,
        // 19 when the layer is not in that list.
        static PResult removeChild(PDatabaseLayer* parent, PDatabaseLayer* layer);
        // The object as a layer when it is of this type; null otherwise and for null.
        static PDatabaseLayer* s_cast(PObject* object);
        // Formats "layer%i" with the id into the buffer (cut to fit, always terminated). 1 for a null
        // buffer or size 0.
        static PResult makeLayerName(uint32_t id, char* buffer, uint32_t size);

        uint32_t getLayerId() const { return m_layerId; }
        void setLayerId(uint32_t id) { m_layerId = id; }
        PDatabaseLayer* getParent() const { return s_cast(getOwnerObject()); }
        PDatabaseLayer* getFirstChild() const { return m_firstChild; }
        PDatabaseLayer* getNextSibling() const { return m_nextSibling; }
        // The sub-layer ids read from a file, for the owner to resolve.
        uint32_t getStoredSubLayerCount() const { return m_storedSubLayerCount; }
        const uint32_t* getStoredSubLayerIds() const { return m_storedSubLayerIds; }
        void clearStoredSubLayerIds();

    private:
        // True when candidate is the layer or lies below it.
        static bool isSelfOrDescendant(const PDatabaseLayer* layer, const PDatabaseLayer* candidate);
        static bool canMoveUnder(const PDatabaseLayer* parent, const PDatabaseLayer* layer);
        // Takes the layer out of its parent's list (parent left as it is).
        static void unlink(PDatabaseLayer* layer);

        uint32_t m_layerId = 0;
        PDatabaseLayer* m_firstChild = nullptr;
        PDatabaseLayer* m_nextSibling = nullptr;
        uint32_t m_storedSubLayerCount = 0;
        uint32_t* m_storedSubLayerIds = nullptr;
    };
}
