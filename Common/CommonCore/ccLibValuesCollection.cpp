// ccLibValuesCollection: the named and keyed collections of library values (inline items or owned
// objects filed in an index of their name or key nodes), their editing operations and field-type records.
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibValuesDetail.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace CommonCore
{
    using namespace ccLibValuesDetail;

    namespace
    {
        uint8_t* bytes(void* items) { return static_cast<uint8_t*>(items); }

        ccLibName* nameOf(void* item, ccLibNameAccessor accessor) { return static_cast<ccLibName*>(accessor(item)); }

        ccLibNameKey makeKey(const char* name, uint32_t length)
        {
            uint32_t hash = length != 0 ? ccHashedString::s_computeHash(name, length) : ccHashedString::s_computeHash(name);
            return {hash, name, length};
        }

        // The distance from an item to its name node, learnt from a sample item: every item of a class
        // (and of its derived classes) keeps the node at the same place.
        ptrdiff_t nodeOffset(void* sample, ccLibNameAccessor accessor)
        {
            return reinterpret_cast<uint8_t*>(accessor(sample)) - static_cast<uint8_t*>(sample);
        }

        void* firstObject(void** items, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (items[i] != nullptr)
                    return items[i];
            }
            return nullptr;
        }

        // Links a node whose links are reset; false for a name (or key) already present.
        template <typename Index>
        bool fileNode(Index& index, typename Index::Node* node)
        {
            node->setSelfLinked();
            return index.insertUnique(node) == node;
        }

        // ---- Filing the items of a collection in its index ----

        // After a read: an item without a name, or a second item with a name, fails.
        bool fileNamedItems(ccLibNameIndex& index, uint32_t count, void* items, uint32_t stride, const ccLibField* field)
        {
            index.init();
            for (uint32_t i = 0; i < count; ++i)
            {
                void* item = stride != 0 ? bytes(items) + uint64_t(i) * stride : static_cast<void**>(items)[i];
                if (item == nullptr)
                    continue;
                ccLibName* name = static_cast<ccLibName*>(nodeOf(item, field));
                if (!name->isValid() || !fileNode(index, name))
                    return false;
            }
            return true;
        }

        bool fileKeyedItems(ccLibKeyIndex& index, uint32_t count, void* items, uint32_t stride, const ccLibField* field)
        {
            index.init();
            for (uint32_t i = 0; i < count; ++i)
            {
                void* item = stride != 0 ? bytes(items) + uint64_t(i) * stride : static_cast<void**>(items)[i];
                if (item != nullptr && !fileNode(index, static_cast<ccLibKey*>(nodeOf(item, field))))
                    return false;
            }
            return true;
        }

        // After a copy: duplicates (and items without a name) are skipped silently.
        template <typename Index>
        void refileItems(Index& index, uint32_t count, void* items, uint32_t stride, const ccLibField* field)
        {
            index.init();
            for (uint32_t i = 0; i < count; ++i)
            {
                void* item = stride != 0 ? bytes(items) + uint64_t(i) * stride : static_cast<void**>(items)[i];
                if (item == nullptr)
                    continue;
                typename Index::Node* node = static_cast<typename Index::Node*>(nodeOf(item, field));
                if constexpr (std::is_same_v<typename Index::Node, ccLibName>)
                {
                    if (!node->isValid())
                    {
                        node->setSelfLinked();
                        continue;
                    }
                }
                fileNode(index, node);
            }
        }

        // The index header's six links and every item's three node links.
        void gatherIndex(ccAVLTreeBase& index, ccLibGatherContext* context, uint32_t count, void* items, uint32_t stride,
                         const ccLibField* field)
        {
            for (ccAVLTreeNode* node : {index.sentinel(), index.rootSlot()})
            {
                context->addPointerSlot(&node->m_left);
                context->addPointerSlot(&node->m_right);
                context->addPointerSlot(&node->m_parentLink);
            }
            for (uint32_t i = 0; i < count; ++i)
            {
                void* item = stride != 0 ? bytes(items) + uint64_t(i) * stride : static_cast<void**>(items)[i];
                if (item == nullptr)
                    continue;
                ccAVLTreeNode* node = nodeOf(item, field);
                context->addPointerSlot(&node->m_left);
                context->addPointerSlot(&node->m_right);
                context->addPointerSlot(&node->m_parentLink);
            }
        }

        // Appends an object pointer; false when the buffer cannot be allocated.
        bool appendPointer(uint32_t& count, void**& items, void* object)
        {
            void** resized = static_cast<void**>(memoryLibraryAlloc(uint64_t(count + 1) * sizeof(void*), kSourceFile, __LINE__, nullptr));
            if (resized == nullptr)
                return false;
            for (uint32_t i = 0; i < count; ++i)
                resized[i] = items[i];
            resized[count] = object;
            if (items != nullptr)
                memoryLibraryFree(items, kSourceFile, __LINE__);
            items = resized;
            ++count;
            return true;
        }

        // Drops entry index; false, with nothing changed, when the smaller buffer cannot be allocated.
        bool removePointer(uint32_t& count, void**& items, uint32_t index)
        {
            void** resized = nullptr;
            if (count > 1)
            {
                resized = static_cast<void**>(memoryLibraryAlloc(uint64_t(count - 1) * sizeof(void*), kSourceFile, __LINE__, nullptr));
                if (resized == nullptr)
                    return false;
                for (uint32_t i = 0, to = 0; i < count; ++i)
                {
                    if (i != index)
                        resized[to++] = items[i];
                }
            }
            memoryLibraryFree(items, kSourceFile, __LINE__);
            items = resized;
            --count;
            return true;
        }

        // Renames a filed node: unlinked, given a copy of the new name, linked again.
        void renameNode(ccLibNameIndex& index, ccLibName* name, const char* newName)
        {
            if (name->isLinked())
                index.remove(name);
            name->set(newName);
            fileNode(index, name);
        }
    }

    // ---- Named collections of inline items ----

    void* ccLibCollectionBase::findByName(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor) const
    {
        return findByName(name, 0, itemClass, accessor);
    }

    void* ccLibCollectionBase::findByName(const char* name, uint32_t length, const ccLibType*, ccLibNameAccessor accessor) const
    {
        if (name == nullptr || m_count == 0)
            return nullptr;
        ccLibName* node = m_index.find(makeKey(name, length));
        if (node == nullptr)
            return nullptr;
        return reinterpret_cast<uint8_t*>(node) - nodeOffset(m_items, accessor);
    }

    void* ccLibCollectionBase::addNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        if (name == nullptr || findByName(name, itemClass, accessor) != nullptr)
            return nullptr;
        uint32_t size = itemClass->getSize();
        void* resized = memoryLibraryAlloc(uint64_t(m_count + 1) * size, kSourceFile, __LINE__, itemClass->getName());
        if (resized == nullptr)
            return nullptr;
        if (m_count != 0)
            std::memcpy(resized, m_items, uint64_t(m_count) * size);
        void* item = bytes(resized) + uint64_t(m_count) * size;
        constructItem(item, itemClass);
        nameOf(item, accessor)->set(name);
        if (m_items != nullptr)
            memoryLibraryFree(m_items, kSourceFile, __LINE__);
        m_items = resized;
        ++m_count;
        // The items moved: every node is filed again.
        rebuildIndex(itemClass, accessor);
        return item;
    }

    void ccLibCollectionBase::removeAt(uint32_t index, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        if (index >= m_count)
            return;
        removeInlineItem(m_count, m_items, index, itemClass);
        rebuildIndex(itemClass, accessor);
    }

    void ccLibCollectionBase::removeNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        void* item = findByName(name, itemClass, accessor);
        if (item != nullptr)
            removeAt(uint32_t((bytes(item) - bytes(m_items)) / itemClass->getSize()), itemClass, accessor);
    }

    bool ccLibCollectionBase::renameAt(uint32_t index, const char* newName, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        if (index >= m_count || newName == nullptr || findByName(newName, itemClass, accessor) != nullptr)
            return false;
        renameNode(m_index, nameOf(bytes(m_items) + uint64_t(index) * itemClass->getSize(), accessor), newName);
        return true;
    }

    bool ccLibCollectionBase::rename(const char* oldName, const char* newName, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        void* item = findByName(oldName, itemClass, accessor);
        if (item == nullptr)
            return false;
        return renameAt(uint32_t((bytes(item) - bytes(m_items)) / itemClass->getSize()), newName, itemClass, accessor);
    }

    bool ccLibCollectionBase::insertItem(void* item, ccLibNameAccessor accessor)
    {
        ccLibName* name = nameOf(item, accessor);
        // A name already filed (this node or another with the same name) is refused before the node's links
        // are touched.
        if (!name->isValid() || m_index.find(ccLibNameIndexTraits::key(*name)) != nullptr)
            return false;
        return fileNode(m_index, name);
    }

    void ccLibCollectionBase::unlinkItem(void* item, ccLibNameAccessor accessor)
    {
        ccLibName* name = nameOf(item, accessor);
        if (name->isLinked())
            m_index.remove(name);
    }

    void ccLibCollectionBase::unlinkNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        void* item = findByName(name, itemClass, accessor);
        if (item != nullptr)
            unlinkItem(item, accessor);
    }

    void ccLibCollectionBase::rebuildIndex(const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        m_index.init();
        for (uint32_t i = 0; i < m_count; ++i)
        {
            ccLibName* name = nameOf(bytes(m_items) + uint64_t(i) * itemClass->getSize(), accessor);
            name->setSelfLinked();
            if (name->isValid())
                fileNode(m_index, name);
        }
    }

    // ---- Named collections of owned objects ----

    void* ccLibPointerCollectionBase::findByName(const char* name, ccLibNameAccessor accessor) const
    {
        return findByName(name, 0, accessor);
    }

    void* ccLibPointerCollectionBase::findByName(const char* name, uint32_t length, ccLibNameAccessor accessor) const
    {
        if (name == nullptr)
            return nullptr;
        ccLibName* node = m_index.find(makeKey(name, length));
        if (node == nullptr)
            return nullptr;
        return reinterpret_cast<uint8_t*>(node) - nodeOffset(firstObject(m_items, m_count), accessor);
    }

    void* ccLibPointerCollectionBase::addNew(const char* name, const ccLibType* objectClass, ccLibNameAccessor accessor)
    {
        if (name == nullptr || findByName(name, accessor) != nullptr)
            return nullptr;
        void* object = objectClass->createInstance(kSourceFile, __LINE__);
        if (object == nullptr)
            return nullptr;
        if (!addNamed(name, object, accessor))
        {
            objectClass->destroyInstance(object, kSourceFile, __LINE__);
            return nullptr;
        }
        return object;
    }

    bool ccLibPointerCollectionBase::addNamed(const char* name, void* object, ccLibNameAccessor accessor)
    {
        if (name == nullptr || object == nullptr || findByName(name, accessor) != nullptr)
            return false;
        if (!appendPointer(m_count, m_items, object))
            return false;
        ccLibName* node = nameOf(object, accessor);
        node->set(name);
        fileNode(m_index, node);
        return true;
    }

    void ccLibPointerCollectionBase::removeAt(uint32_t index, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        if (index >= m_count)
            return;
        // The entry goes first: when it cannot, the object stays filed and alive.
        void* object = m_items[index];
        if (!removePointer(m_count, m_items, index))
            return;
        if (object != nullptr)
        {
            ccLibName* node = nameOf(object, accessor);
            if (node->isLinked())
                m_index.remove(node);
        }
        itemClass->destroyInstance(object, kSourceFile, __LINE__);
    }

    void ccLibPointerCollectionBase::removeNamed(const char* name, const ccLibType* itemClass, ccLibNameAccessor accessor)
    {
        if (name == nullptr)
            return;
        for (uint32_t i = 0; i < m_count; ++i)
        {
            if (m_items[i] != nullptr && ccStringUtil::isEqual(nameOf(m_items[i], accessor)->m_text, name))
            {
                removeAt(i, itemClass, accessor);
                return;
            }
        }
    }

    bool ccLibPointerCollectionBase::renameAt(uint32_t index, const char* newName, ccLibNameAccessor accessor)
    {
        if (index >= m_count || m_items[index] == nullptr || newName == nullptr || findByName(newName, accessor) != nullptr)
            return false;
        renameNode(m_index, nameOf(m_items[index], accessor), newName);
        return true;
    }

    bool ccLibPointerCollectionBase::rename(const char* oldName, const char* newName, ccLibNameAccessor accessor)
    {
        void* object = findByName(oldName, accessor);
        return object != nullptr && renameObject(object, newName, accessor);
    }

    bool ccLibPointerCollectionBase::renameObject(void* object, const char* newName, ccLibNameAccessor accessor)
    {
        for (uint32_t i = 0; i < m_count; ++i)
        {
            if (object != nullptr && m_items[i] == object)
                return renameAt(i, newName, accessor);
        }
        return false;
    }

    // ---- Field-type records ----

    namespace
    {
        template <typename Value>
        void constructCollection(void* value)
        {
            Value* collection = static_cast<Value*>(value);
            collection->m_count = 0;
            collection->m_items = nullptr;
            collection->m_index.init();
        }
    }

    // Inline named and keyed collections share everything but the filing of their nodes.
#define CC_LIB_INLINE_COLLECTION_KIND(NAME, VALUE, FILE_ITEMS)                                                                    \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const              \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        collection->m_index.init();                                                                                               \
        bool present = false;                                                                                                     \
        if (!readInlineItems(reader, fieldName, field->getSubType(), collection->m_count, collection->m_items, present))          \
            return false;                                                                                                         \
        if (!FILE_ITEMS(collection->m_index, collection->m_count, collection->m_items, field->getSubType()->getSize(), field))    \
            return false;                                                                                                         \
        return !present || field->isVersionAccepted(reader);                                                                      \
    }                                                                                                                             \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const          \
    {                                                                                                                             \
        const VALUE* collection = static_cast<const VALUE*>(value);                                                               \
        return writeInlineItems(writer, fieldName, field->getSubType(), collection->m_count, collection->m_items);                \
    }                                                                                                                             \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const                            \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        gatherInlineItems(context, field->getSubType(), collection->m_count, collection->m_items);                                \
        gatherIndex(collection->m_index, context, collection->m_count, collection->m_items, field->getSubType()->getSize(), field); \
    }                                                                                                                             \
    void NAME::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const                   \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        afterLoadInlineItems(field->getSubType(), collection->m_count, collection->m_items, passObject, context);                 \
    }                                                                                                                             \
    void NAME::construct(void* value, const ccLibField*) const { constructCollection<VALUE>(value); }                             \
    void NAME::reset(void* value, const ccLibField* field) const                                                                  \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        resetInlineItems(field->getSubType(), collection->m_count, collection->m_items);                                          \
    }                                                                                                                             \
    void NAME::destroy(void* value, const ccLibField* field) const                                                                \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        destroyInlineItems(field->getSubType(), collection->m_count, collection->m_items);                                        \
        collection->m_index.init();                                                                                               \
    }                                                                                                                             \
    void NAME::copy(const void* source, void* destination, const ccLibField* field) const                                         \
    {                                                                                                                             \
        if (source == destination)                                                                                                \
            return;                                                                                                               \
        const VALUE* from = static_cast<const VALUE*>(source);                                                                    \
        VALUE* to = static_cast<VALUE*>(destination);                                                                             \
        if (copyInlineItems(field->getSubType(), from->m_count, from->m_items, to->m_count, to->m_items))                         \
            refileItems(to->m_index, to->m_count, to->m_items, field->getSubType()->getSize(), field);                            \
    }                                                                                                                             \
    bool NAME::isArray(const ccLibField*) const { return true; }                                                                  \
    uint32_t NAME::getCount(const void* value, const ccLibField*) const { return static_cast<const VALUE*>(value)->m_count; }     \
    const NAME NAME::s_instance;

#define CC_LIB_POINTER_COLLECTION_KIND(NAME, VALUE, FILE_ITEMS)                                                                   \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const              \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        collection->m_index.init();                                                                                               \
        bool present = false;                                                                                                     \
        if (!readPointerItems(reader, fieldName, field->getSubType(), collection->m_count, collection->m_items, present))         \
            return false;                                                                                                         \
        if (!FILE_ITEMS(collection->m_index, collection->m_count, collection->m_items, 0, field))                                 \
            return false;                                                                                                         \
        return !present || field->isVersionAccepted(reader);                                                                      \
    }                                                                                                                             \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const          \
    {                                                                                                                             \
        const VALUE* collection = static_cast<const VALUE*>(value);                                                               \
        return writePointerItems(writer, fieldName, field->getSubType(), collection->m_count, collection->m_items);               \
    }                                                                                                                             \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const                            \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        gatherPointerItems(context, field->getSubType(), collection->m_count, collection->m_items);                               \
        gatherIndex(collection->m_index, context, collection->m_count, collection->m_items, 0, field);                            \
    }                                                                                                                             \
    void NAME::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const                   \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        afterLoadPointerItems(field->getSubType(), collection->m_count, collection->m_items, passObject, context);                \
    }                                                                                                                             \
    void NAME::construct(void* value, const ccLibField*) const { constructCollection<VALUE>(value); }                             \
    void NAME::reset(void* value, const ccLibField* field) const                                                                  \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        resetPointerItems(field->getSubType(), collection->m_count, collection->m_items);                                         \
    }                                                                                                                             \
    void NAME::destroy(void* value, const ccLibField* field) const                                                                \
    {                                                                                                                             \
        VALUE* collection = static_cast<VALUE*>(value);                                                                           \
        destroyPointerItems(field->getSubType(), collection->m_count, collection->m_items);                                       \
        collection->m_index.init();                                                                                               \
    }                                                                                                                             \
    void NAME::copy(const void* source, void* destination, const ccLibField* field) const                                         \
    {                                                                                                                             \
        if (source == destination)                                                                                                \
            return;                                                                                                               \
        const VALUE* from = static_cast<const VALUE*>(source);                                                                    \
        VALUE* to = static_cast<VALUE*>(destination);                                                                             \
        if (copyPointerItems(field->getSubType(), from->m_count, from->m_items, to->m_count, to->m_items))                        \
            refileItems(to->m_index, to->m_count, to->m_items, 0, field);                                                         \
    }                                                                                                                             \
    bool NAME::isArray(const ccLibField*) const { return true; }                                                                  \
    uint32_t NAME::getCount(const void* value, const ccLibField*) const { return static_cast<const VALUE*>(value)->m_count; }     \
    const NAME NAME::s_instance;

    CC_LIB_INLINE_COLLECTION_KIND(ccLibFieldTypeCollection, ccLibCollectionBase, fileNamedItems)
    CC_LIB_INLINE_COLLECTION_KIND(ccLibFieldTypeKeyedCollection, ccLibKeyedCollectionBase, fileKeyedItems)
    CC_LIB_POINTER_COLLECTION_KIND(ccLibFieldTypePointerCollection, ccLibPointerCollectionBase, fileNamedItems)
    CC_LIB_POINTER_COLLECTION_KIND(ccLibFieldTypeKeyedPointerCollection, ccLibKeyedPointerCollectionBase, fileKeyedItems)

#undef CC_LIB_INLINE_COLLECTION_KIND
#undef CC_LIB_POINTER_COLLECTION_KIND
}
