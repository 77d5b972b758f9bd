// Database layers: the layer tree, loading and saving of the layer id and the sub-layer ids.
#include "SceneCore/Core/PDatabaseLayer.h"

#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PParser.h"

#include <cstdio>

namespace DAZE
{
    int32_t PDatabaseLayer::s_layerIdAttributeId = 0;
    int32_t PDatabaseLayer::s_subLayerCountAttributeId = 0;
    int32_t PDatabaseLayer::s_subLayerNameAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_layerAttributes[] = {
            {"layerID", &PDatabaseLayer::s_layerIdAttributeId, PAT_INT32},
            {"subLayerCount", &PDatabaseLayer::s_subLayerCountAttributeId, PAT_INT32},
        };
        PAttributeDefinition s_subLayerAttributes[] = {
            {"name", &PDatabaseLayer::s_subLayerNameAttributeId, PAT_INT32},
        };
    }

    PElement PDatabaseLayer::s_element("DATABASELAYER", nullptr, &PObject::s_element, s_layerAttributes, 2, 0);
    PElement PDatabaseLayer::s_subLayerElement("SUBLAYER", nullptr, nullptr, s_subLayerAttributes, 1, 0);

    PDatabaseLayer::PDatabaseLayer(PDatabase* database, const char* name) : PObject(database, name) {}

    PDatabaseLayer::~PDatabaseLayer()
    {
        detach(this);
        // The sub-layers are owned: delete the whole subtree without recursion. A child's own
        // children are moved to the head of this list before the child goes, so every layer
        // deleted has no children left.
        while (m_firstChild != nullptr)
        {
            PDatabaseLayer* child = m_firstChild;
            m_firstChild = child->m_nextSibling;
            child->m_nextSibling = nullptr;
            child->setOwnerObject(nullptr);
            while (child->m_firstChild != nullptr)
            {
                PDatabaseLayer* grandChild = child->m_firstChild;
                child->m_firstChild = grandChild->m_nextSibling;
                grandChild->m_nextSibling = m_firstChild;
                grandChild->setOwnerObject(this);
                m_firstChild = grandChild;
            }
            delete child;
        }
        clearStoredSubLayerIds();
    }

    PElement* PDatabaseLayer::getElement() const { return &s_element; }

    bool PDatabaseLayer::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PDatabaseLayer::clearStoredSubLayerIds()
    {
        PFree(m_storedSubLayerIds);
        m_storedSubLayerIds = nullptr;
        m_storedSubLayerCount = 0;
    }

    PResult PDatabaseLayer::load(PParser* parser)
    {
        clearStoredSubLayerIds();
        m_layerId = 0;
        uint32_t count = 0;
        parser->accessUInt(s_layerIdAttributeId, m_layerId);
        parser->accessUInt(s_subLayerCountAttributeId, count);
        PResult result = PObject::load(parser);
        if (result != PE_NO_ERROR)
            return result;
        // The count comes from the file: the array grows with the children actually read, so
        // memory follows the size of the file, not the number it claims.
        uint32_t capacity = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (parser->getCurrentElement() != &s_subLayerElement)
                return PE_FUNCTION_FAILED;
            uint32_t id = 0;
            if (!parser->accessUInt(s_subLayerNameAttributeId, id) || id == 0)
                return PE_FUNCTION_FAILED;
            if (m_storedSubLayerCount == capacity)
            {
                const uint32_t grown = capacity == 0 ? (count < 8 ? count : 8) : (capacity > count / 2 ? count : capacity * 2);
                auto* ids = static_cast<uint32_t*>(PRealloc(m_storedSubLayerIds, std::size_t(grown) * sizeof(uint32_t)));
                if (ids == nullptr)
                    return PE_OUT_OF_MEMORY;
                m_storedSubLayerIds = ids;
                capacity = grown;
            }
            m_storedSubLayerIds[m_storedSubLayerCount++] = id;
            // Past the child's end to the next item.
            parser->nextElement(true);
            parser->nextElement(true);
        }
        return PE_NO_ERROR;
    }

    PResult PDatabaseLayer::save(PParser* writer)
    {
        uint32_t count = 0;
        for (PDatabaseLayer* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
            ++count;
        PResult result = writer->writeAttribute(s_layerIdAttributeId, PAT_INT32, &m_layerId);
        if (result == PE_NO_ERROR)
            result = writer->writeAttribute(s_subLayerCountAttributeId, PAT_INT32, &count);
        if (result == PE_NO_ERROR)
            result = PObject::save(writer);
        for (PDatabaseLayer* child = m_firstChild; child != nullptr && result == PE_NO_ERROR; child = child->m_nextSibling)
        {
            result = writer->beginElement(&s_subLayerElement);
            if (result == PE_NO_ERROR)
                result = writer->writeAttribute(s_subLayerNameAttributeId, PAT_INT32, &child->m_layerId);
            if (result == PE_NO_ERROR)
                result = writer->endEmptyElement();
        }
        return result;
    }

    PResult PDatabaseLayer::cloneInto(PObject* clone, PLinkHandler* handler)
    {
        PObject::cloneInto(clone, handler);
        return PE_FUNCTION_FAILED;
    }

    // ---- The layer tree ----

    PDatabaseLayer* PDatabaseLayer::s_cast(PObject* object)
    {
        return object != nullptr && object->isTypeOf(&s_element) ? static_cast<PDatabaseLayer*>(object) : nullptr;
    }

    bool PDatabaseLayer::isSelfOrDescendant(const PDatabaseLayer* layer, const PDatabaseLayer* candidate)
    {
        for (const PDatabaseLayer* walk = candidate; walk != nullptr; walk = walk->getParent())
            if (walk == layer)
                return true;
        return false;
    }

    bool PDatabaseLayer::canMoveUnder(const PDatabaseLayer* parent, const PDatabaseLayer* layer)
    {
        // Such a move would link the layer into a list while its parent stays elsewhere (or make a
        // loop): it is refused before anything is unlinked.
        return parent->getDatabase() == layer->getDatabase() && !isSelfOrDescendant(layer, parent);
    }

    void PDatabaseLayer::unlink(PDatabaseLayer* layer)
    {
        PDatabaseLayer* parent = layer->getParent();
        if (parent == nullptr)
            return;
        for (PDatabaseLayer** link = &parent->m_firstChild; *link != nullptr; link = &(*link)->m_nextSibling)
        {
            if (*link == layer)
            {
                *link = layer->m_nextSibling;
                break;
            }
        }
        layer->m_nextSibling = nullptr;
    }

    PResult PDatabaseLayer::appendChild(PDatabaseLayer* parent, PDatabaseLayer* layer)
    {
        if (parent == nullptr || layer == nullptr)
            return PE_NULL_POINTER;
        if (!canMoveUnder(parent, layer))
            return PE_INVALID_VALUE;
        unlink(layer);
        PDatabaseLayer** tail = &parent->m_firstChild;
        while (*tail != nullptr)
            tail = &(*tail)->m_nextSibling;
        *tail = layer;
        layer->m_nextSibling = nullptr;
        layer->setOwnerObject(parent);
        return PE_NO_ERROR;
    }

    PResult PDatabaseLayer::insertChildAfter(PDatabaseLayer* parent, PDatabaseLayer* layer, PDatabaseLayer* sibling)
    {
        if (parent == nullptr || layer == nullptr)
            return PE_NULL_POINTER;
        if (sibling != nullptr && sibling->getParent() != parent)
            return PE_INVALID_VALUE;
        if (!canMoveUnder(parent, layer))
            return PE_INVALID_VALUE;
        // After itself: the layer already stands there.
        if (sibling == layer)
            return PE_NO_ERROR;
        unlink(layer);
        PDatabaseLayer*& next = sibling != nullptr ? sibling->m_nextSibling : parent->m_firstChild;
        layer->m_nextSibling = next;
        next = layer;
        layer->setOwnerObject(parent);
        return PE_NO_ERROR;
    }

    void PDatabaseLayer::detach(PDatabaseLayer* layer)
    {
        if (layer == nullptr)
            return;
        unlink(layer);
        layer->setOwnerObject(nullptr);
    }

    PResult PDatabaseLayer::removeChild(PDatabaseLayer* parent, PDatabaseLayer* layer)
    {
        if (parent == nullptr || layer == nullptr)
            return PE_NULL_POINTER;
        for (PDatabaseLayer** link = &parent->m_firstChild; *link != nullptr; link = &(*link)->m_nextSibling)
        {
            if (*link == layer)
            {
                *link = layer->m_nextSibling;
                layer->m_nextSibling = nullptr;
                layer->setOwnerObject(nullptr);
                return PE_NO_ERROR;
            }
        }
        return PE_NOT_FOUND;
    }

    PResult PDatabaseLayer::makeLayerName(uint32_t id, char* buffer, uint32_t size)
    {
        if (buffer == nullptr || size == 0)
            return PE_NULL_POINTER;
        std::snprintf(buffer, size, "layer%i", static_cast<int>(id));
        return PE_NO_ERROR;
    }
}
