// ccLibValuesArray: the array forms of library values (inline items, owned pointers, links or owned
// pointers, raw pointers), their editing operations and their field-type records.
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibValuesDetail.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstring>

namespace CommonCore
{
    using namespace ccLibValuesDetail;

    namespace
    {
        uint8_t* bytes(void* items) { return static_cast<uint8_t*>(items); }
        const uint8_t* bytes(const void* items) { return static_cast<const uint8_t*>(items); }

        void* allocItems(uint64_t size, const ccLibType* itemClass, uint32_t line)
        {
            return memoryLibraryAlloc(size, kSourceFile, line, itemClass != nullptr ? itemClass->getName() : nullptr);
        }

        void freeItems(void* items, uint32_t line)
        {
            if (items != nullptr)
                memoryLibraryFree(items, kSourceFile, line);
        }

        void resizePointers(uint32_t& count, void**& items, uint32_t newCount, const ccLibType* itemClass)
        {
            if (newCount == count)
                return;
            void** resized = nullptr;
            if (newCount != 0)
            {
                resized = static_cast<void**>(allocItems(uint64_t(newCount) * sizeof(void*), itemClass, __LINE__));
                if (resized == nullptr)
                    return;
            }
            uint32_t kept = newCount < count ? newCount : count;
            for (uint32_t i = 0; i < kept; ++i)
                resized[i] = items[i];
            for (uint32_t i = newCount; i < count; ++i)
                itemClass->destroyInstance(items[i], kSourceFile, __LINE__);
            for (uint32_t i = count; i < newCount; ++i)
                resized[i] = nullptr;
            freeItems(items, __LINE__);
            items = resized;
            count = newCount;
        }

        void destroyEntry(ccLibLinkOrPtrBase& entry, const ccLibType* itemClass)
        {
            if (entry.m_isLink == 0 && entry.m_pointer != nullptr)
                itemClass->destroyInstance(entry.m_pointer, kSourceFile, __LINE__);
            entry.m_pointer = nullptr;
            entry.m_isLink = 0;
        }

        void resizeEntries(uint32_t& count, ccLibLinkOrPtrBase*& entries, uint32_t newCount, const ccLibType* itemClass)
        {
            if (newCount == count)
                return;
            ccLibLinkOrPtrBase* resized = nullptr;
            if (newCount != 0)
            {
                resized = static_cast<ccLibLinkOrPtrBase*>(allocItems(uint64_t(newCount) * sizeof(ccLibLinkOrPtrBase), itemClass, __LINE__));
                if (resized == nullptr)
                    return;
            }
            uint32_t kept = newCount < count ? newCount : count;
            for (uint32_t i = 0; i < kept; ++i)
                resized[i] = entries[i];
            for (uint32_t i = newCount; i < count; ++i)
                destroyEntry(entries[i], itemClass);
            for (uint32_t i = count; i < newCount; ++i)
                resized[i] = ccLibLinkOrPtrBase();
            freeItems(entries, __LINE__);
            entries = resized;
            count = newCount;
        }

        // Whether index + offset lies in the array, for an index that does.
        bool moveTarget(uint32_t count, uint32_t index, int32_t offset, uint32_t& target)
        {
            if (index >= count)
                return false;
            int64_t to = int64_t(index) + offset;
            if (to < 0 || to >= int64_t(count))
                return false;
            target = uint32_t(to);
            return true;
        }

        // The element name under which a link entry is written: it must name a class the reader accepts,
        // so the first non-abstract class among the item class and its descendants.
        const ccLibType* firstConcreteClass(const ccLibType* type)
        {
            if (type == nullptr)
                return nullptr;
            if (!type->isAbstract())
                return type;
            ccLibType::s_finalizeHierarchy();
            for (const ccLibType* child = type->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                const ccLibType* found = firstConcreteClass(child);
                if (found != nullptr)
                    return found;
            }
            return nullptr;
        }

        // The element of a link-or-polymorphic array, entered: count entries into the image.
        bool readEntries(ccLibXmlDeserializer* reader, ccLibType* itemClass, ccLibLinkOrPolyArrayBase* value)
        {
            uint32_t count = reader->getElementCount(nullptr);
            if (count == 0)
                return reader->leaveElement(true);
            ccLinearAllocator* image = imageOf(reader);
            void* buffer = image != nullptr ? image->alloc(uint64_t(count) * sizeof(ccLibLinkOrPtrBase), true) : nullptr;
            if (buffer == nullptr)
                return false;
            value->m_entries = static_cast<ccLibLinkOrPtrBase*>(buffer);
            value->m_count = count;
            for (uint32_t i = 0; i < count; ++i)
                value->m_entries[i] = ccLibLinkOrPtrBase();
            for (uint32_t i = 0; i < count; ++i)
            {
                if (i == 0)
                    reader->enterFirstElement();
                else if (!reader->nextElement())
                    return false;
                const ccLibType* found = findElementClass(itemClass, reader->getElementName());
                if (found == nullptr)
                    return false;
                ccLibLinkOrPtrBase& entry = value->m_entries[i];
                uint32_t length = 0;
                if (reader->getAttributeLength(kLibraryLinkAttribute, length))
                {
                    const char* link = nullptr;
                    bool present = false;
                    if (!readPooledText(reader, kLibraryLinkAttribute, link, present))
                        return false;
                    entry.m_pointer = const_cast<char*>(link);
                    entry.m_isLink = 1;
                    continue;
                }
                void* object = placeObject(reader, found);
                if (object == nullptr || !found->readInstance(object, reader))
                    return false;
                entry.m_pointer = object;
            }
            return reader->leaveElement(true) && reader->leaveElement(true);
        }
    }

    // ---- Item walks shared with the collections ----

    namespace ccLibValuesDetail
    {
        void constructItem(void* item, const ccLibType* itemClass)
        {
            if (itemClass->getConstruct() != nullptr)
                itemClass->setTypeHeader(item);
            itemClass->constructFields(item);
        }

        bool resizeInlineItems(uint32_t& count, void*& items, uint32_t newCount, const ccLibType* itemClass)
        {
            if (newCount == count)
                return true;
            uint32_t size = itemClass->getSize();
            void* resized = nullptr;
            if (newCount != 0)
            {
                resized = allocItems(uint64_t(newCount) * size, itemClass, __LINE__);
                if (resized == nullptr)
                    return false;
            }
            uint32_t kept = newCount < count ? newCount : count;
            if (kept != 0)
                std::memcpy(resized, items, uint64_t(kept) * size);
            for (uint32_t i = newCount; i < count; ++i)
                itemClass->destroyFields(bytes(items) + uint64_t(i) * size);
            for (uint32_t i = count; i < newCount; ++i)
                constructItem(bytes(resized) + uint64_t(i) * size, itemClass);
            freeItems(items, __LINE__);
            items = resized;
            count = newCount;
            return true;
        }

        void removeInlineItem(uint32_t& count, void*& items, uint32_t index, const ccLibType* itemClass)
        {
            if (index >= count)
                return;
            uint32_t size = itemClass->getSize();
            uint32_t remaining = count - 1;
            void* resized = nullptr;
            if (remaining != 0)
            {
                resized = allocItems(uint64_t(remaining) * size, itemClass, __LINE__);
                if (resized == nullptr)
                    return;
                std::memcpy(resized, items, uint64_t(index) * size);
                std::memcpy(bytes(resized) + uint64_t(index) * size, bytes(items) + uint64_t(index + 1) * size,
                            uint64_t(remaining - index) * size);
            }
            itemClass->destroyFields(bytes(items) + uint64_t(index) * size);
            freeItems(items, __LINE__);
            items = resized;
            count = remaining;
        }

        bool readInlineItems(ccLibXmlDeserializer* reader, const char* fieldName, ccLibType* itemClass, uint32_t& count, void*& items,
                             bool& present)
        {
            count = 0;
            items = nullptr;
            present = false;
            if (itemClass == nullptr)
                return false;
            if (!reader->enterElement(fieldName))
                return true;
            present = true;
            uint32_t childCount = reader->getElementCount(nullptr);
            if (childCount == 0)
                return reader->leaveElement(true);
            uint32_t size = itemClass->getSize();
            ccLinearAllocator* image = imageOf(reader);
            void* buffer = image != nullptr ? image->alloc(uint64_t(childCount) * size, true) : nullptr;
            if (buffer == nullptr)
                return false;
            items = buffer;
            count = childCount;
            for (uint32_t i = 0; i < childCount; ++i)
            {
                if (i == 0)
                    reader->enterFirstElement();
                else if (!reader->nextElement())
                    return false;
                if (!ccStringUtil::isEqualI(reader->getElementName(), itemClass->getXmlName()))
                    return false;
                void* item = bytes(buffer) + uint64_t(i) * size;
                if (itemClass->getConstruct() != nullptr)
                    itemClass->setTypeHeader(item);
                if (!itemClass->readInstance(item, reader))
                    return false;
            }
            return reader->leaveElement(true) && reader->leaveElement(true);
        }

        bool readPointerItems(ccLibXmlDeserializer* reader, const char* fieldName, ccLibType* itemClass, uint32_t& count, void**& items,
                              bool& present)
        {
            count = 0;
            items = nullptr;
            present = false;
            if (itemClass == nullptr)
                return false;
            if (!reader->enterElement(fieldName))
                return true;
            present = true;
            uint32_t childCount = reader->getElementCount(nullptr);
            if (childCount == 0)
                return reader->leaveElement(true);
            ccLinearAllocator* image = imageOf(reader);
            void* buffer = image != nullptr ? image->alloc(uint64_t(childCount) * sizeof(void*), true) : nullptr;
            if (buffer == nullptr)
                return false;
            items = static_cast<void**>(buffer);
            count = childCount;
            for (uint32_t i = 0; i < childCount; ++i)
                items[i] = nullptr;
            for (uint32_t i = 0; i < childCount; ++i)
            {
                if (i == 0)
                    reader->enterFirstElement();
                else if (!reader->nextElement())
                    return false;
                const ccLibType* found = findElementClass(itemClass, reader->getElementName());
                if (found == nullptr)
                    return false;
                void* object = placeObject(reader, found);
                if (object == nullptr || !found->readInstance(object, reader))
                    return false;
                items[i] = object;
            }
            return reader->leaveElement(true) && reader->leaveElement(true);
        }

        bool writeInlineItems(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, uint32_t count,
                              const void* items)
        {
            if (count == 0)
                return true;
            if (!writer->m_writer->beginElement(fieldName))
                return false;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (!itemClass->writeInstance(bytes(items) + uint64_t(i) * itemClass->getSize(), writer, true))
                    return false;
            }
            writer->m_writer->endElement();
            return true;
        }

        bool writePointerItems(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, uint32_t count,
                               void* const* items)
        {
            if (count == 0)
                return true;
            if (!writer->m_writer->beginElement(fieldName))
                return false;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (items[i] == nullptr)
                    continue;
                const ccLibType* type = objectClass(itemClass, items[i]);
                if (type == nullptr || !type->writeInstance(items[i], writer, true))
                    return false;
            }
            writer->m_writer->endElement();
            return true;
        }

        void gatherInlineItems(ccLibGatherContext* context, const ccLibType* itemClass, uint32_t& count, void*& items)
        {
            context->addWord32(&count);
            context->addPointerSlot(&items);
            for (uint32_t i = 0; i < count; ++i)
                itemClass->gatherInstancePointers(bytes(items) + uint64_t(i) * itemClass->getSize(), context, true);
        }

        void gatherPointerItems(ccLibGatherContext* context, const ccLibType* itemClass, uint32_t& count, void**& items)
        {
            context->addWord32(&count);
            context->addPointerSlot(&items);
            for (uint32_t i = 0; i < count; ++i)
            {
                if (items[i] == nullptr)
                    continue;
                context->addPointerSlot(&items[i]);
                const ccLibType* type = objectClass(itemClass, items[i]);
                (type != nullptr ? type : itemClass)->gatherInstancePointers(items[i], context, true);
            }
        }

        void afterLoadInlineItems(const ccLibType* itemClass, uint32_t count, void* items, void* passObject, ccLibLoadState* context)
        {
            for (uint32_t i = 0; i < count; ++i)
                itemClass->afterLoadInstance(bytes(items) + uint64_t(i) * itemClass->getSize(), passObject, context);
        }

        void afterLoadPointerItems(const ccLibType* itemClass, uint32_t count, void** items, void* passObject, ccLibLoadState* context)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (items[i] != nullptr)
                    itemClass->findMostDerived(items[i])->afterLoadInstance(items[i], passObject, context);
            }
        }

        void resetInlineItems(const ccLibType* itemClass, uint32_t count, void* items)
        {
            for (uint32_t i = 0; i < count; ++i)
                itemClass->resetFields(bytes(items) + uint64_t(i) * itemClass->getSize());
        }

        void resetPointerItems(const ccLibType* itemClass, uint32_t count, void** items)
        {
            for (uint32_t i = 0; i < count; ++i)
                itemClass->resetInstance(items[i], kSourceFile, __LINE__);
        }

        void destroyInlineItems(const ccLibType* itemClass, uint32_t& count, void*& items)
        {
            for (uint32_t i = 0; i < count; ++i)
                itemClass->destroyFields(bytes(items) + uint64_t(i) * itemClass->getSize());
            freeItems(items, __LINE__);
            items = nullptr;
            count = 0;
        }

        void destroyPointerItems(const ccLibType* itemClass, uint32_t& count, void**& items)
        {
            for (uint32_t i = 0; i < count; ++i)
                itemClass->destroyInstance(items[i], kSourceFile, __LINE__);
            freeItems(items, __LINE__);
            items = nullptr;
            count = 0;
        }

        bool copyInlineItems(const ccLibType* itemClass, uint32_t sourceCount, const void* sourceItems, uint32_t& count, void*& items)
        {
            uint32_t size = itemClass->getSize();
            void* copied = nullptr;
            if (sourceCount != 0)
            {
                copied = allocItems(uint64_t(sourceCount) * size, itemClass, __LINE__);
                if (copied == nullptr)
                    return false;
                for (uint32_t i = 0; i < sourceCount; ++i)
                {
                    void* item = bytes(copied) + uint64_t(i) * size;
                    constructItem(item, itemClass);
                    itemClass->copyInstance(bytes(sourceItems) + uint64_t(i) * size, item, false);
                }
            }
            destroyInlineItems(itemClass, count, items);
            items = copied;
            count = sourceCount;
            return true;
        }

        bool copyPointerItems(const ccLibType* itemClass, uint32_t sourceCount, void* const* sourceItems, uint32_t& count,
                              void**& items)
        {
            void** copied = nullptr;
            if (sourceCount != 0)
            {
                copied = static_cast<void**>(allocItems(uint64_t(sourceCount) * sizeof(void*), itemClass, __LINE__));
                if (copied == nullptr)
                    return false;
                for (uint32_t i = 0; i < sourceCount; ++i)
                {
                    copied[i] = cloneObject(itemClass, sourceItems[i]);
                    if (copied[i] == nullptr && sourceItems[i] != nullptr)
                    {
                        uint32_t made = i;
                        destroyPointerItems(itemClass, made, copied);
                        return false;
                    }
                }
            }
            destroyPointerItems(itemClass, count, items);
            items = copied;
            count = sourceCount;
            return true;
        }
    }

    // ---- Inline arrays ----

    void ccLibArrayBase::resize(uint32_t count, const ccLibType* itemClass) { resizeInlineItems(m_count, m_items, count, itemClass); }

    void ccLibArrayBase::removeAt(uint32_t index, const ccLibType* itemClass) { removeInlineItem(m_count, m_items, index, itemClass); }

    bool ccLibArrayBase::insertAt(uint32_t index, const ccLibType* itemClass)
    {
        if (index > m_count)
            index = m_count;
        uint32_t size = itemClass->getSize();
        void* resized = allocItems(uint64_t(m_count + 1) * size, itemClass, __LINE__);
        if (resized == nullptr)
            return false;
        if (index != 0)
            std::memcpy(resized, m_items, uint64_t(index) * size);
        constructItem(bytes(resized) + uint64_t(index) * size, itemClass);
        if (index != m_count)
            std::memcpy(bytes(resized) + uint64_t(index + 1) * size, bytes(m_items) + uint64_t(index) * size, uint64_t(m_count - index) * size);
        freeItems(m_items, __LINE__);
        m_items = resized;
        ++m_count;
        return true;
    }

    bool ccLibArrayBase::move(uint32_t index, int32_t offset, const ccLibType* itemClass)
    {
        uint32_t target = 0;
        if (!moveTarget(m_count, index, offset, target))
            return false;
        // Items are exchanged byte for byte, as they are moved everywhere else.
        uint32_t size = itemClass->getSize();
        uint8_t* a = bytes(m_items) + uint64_t(index) * size;
        uint8_t* b = bytes(m_items) + uint64_t(target) * size;
        if (a != b)
        {
            for (uint32_t i = 0; i < size; ++i)
            {
                uint8_t swap = a[i];
                a[i] = b[i];
                b[i] = swap;
            }
        }
        return true;
    }

    void* ccLibArrayBase::getItem(uint32_t index, const ccLibType* itemClass) const
    {
        return bytes(m_items) + uint64_t(index) * itemClass->getSize();
    }

    // ---- Pointer arrays ----

    void ccLibPointerArrayBase::resize(uint32_t count, const ccLibType* itemClass) { resizePointers(m_count, m_items, count, itemClass); }

    void ccLibPointerArrayBase::push_back(void* object, const ccLibType* itemClass)
    {
        uint32_t count = m_count;
        resizePointers(m_count, m_items, count + 1, itemClass);
        if (m_count == count + 1)
            m_items[count] = object;
    }

    void ccLibPointerArrayBase::compact(const ccLibType* itemClass)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_count; ++i)
        {
            if (m_items[i] != nullptr)
                m_items[kept++] = m_items[i];
        }
        for (uint32_t i = kept; i < m_count; ++i)
            m_items[i] = nullptr;
        resizePointers(m_count, m_items, kept, itemClass);
    }

    bool ccLibPointerArrayBase::insertNew(uint32_t index, const ccLibType* itemClass)
    {
        if (index > m_count)
            index = m_count;
        void* object = itemClass->createInstance(kSourceFile, __LINE__);
        if (object == nullptr)
            return false;
        void** resized = static_cast<void**>(allocItems(uint64_t(m_count + 1) * sizeof(void*), itemClass, __LINE__));
        if (resized == nullptr)
        {
            itemClass->destroyInstance(object, kSourceFile, __LINE__);
            return false;
        }
        for (uint32_t i = 0; i < index; ++i)
            resized[i] = m_items[i];
        resized[index] = object;
        for (uint32_t i = index; i < m_count; ++i)
            resized[i + 1] = m_items[i];
        freeItems(m_items, __LINE__);
        m_items = resized;
        ++m_count;
        return true;
    }

    bool ccLibPointerArrayBase::move(uint32_t index, int32_t offset)
    {
        uint32_t target = 0;
        if (!moveTarget(m_count, index, offset, target))
            return false;
        void* swap = m_items[index];
        m_items[index] = m_items[target];
        m_items[target] = swap;
        return true;
    }

    // ---- Link-or-polymorphic arrays ----

    void ccLibLinkOrPolyArrayBase::resize(uint32_t count, const ccLibType* itemClass) { resizeEntries(m_count, m_entries, count, itemClass); }

    void ccLibLinkOrPolyArrayBase::push_back(void* object, const ccLibType* itemClass)
    {
        uint32_t count = m_count;
        resizeEntries(m_count, m_entries, count + 1, itemClass);
        if (m_count == count + 1)
        {
            m_entries[count].m_pointer = object;
            m_entries[count].m_isLink = 0;
        }
    }

    void ccLibLinkOrPolyArrayBase::compact(const ccLibType* itemClass)
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < m_count; ++i)
        {
            if (m_entries[i].m_pointer != nullptr)
                m_entries[kept++] = m_entries[i];
        }
        for (uint32_t i = kept; i < m_count; ++i)
            m_entries[i] = ccLibLinkOrPtrBase();
        resizeEntries(m_count, m_entries, kept, itemClass);
    }

    // ---- Raw pointer arrays ----

    void ccLibRawPointerArrayBase::resize(uint32_t count)
    {
        if (count == m_count)
            return;
        void** resized = nullptr;
        if (count != 0)
        {
            resized = static_cast<void**>(allocItems(uint64_t(count) * sizeof(void*), nullptr, __LINE__));
            if (resized == nullptr)
                return;
        }
        for (uint32_t i = 0; i < count; ++i)
            resized[i] = i < m_count ? m_items[i] : nullptr;
        freeItems(m_items, __LINE__);
        m_items = resized;
        m_count = count;
    }

    void ccLibRawPointerArrayBase::resizeInImage(ccLinearAllocator* image, uint32_t count)
    {
        void** resized = nullptr;
        if (count != 0)
        {
            resized = static_cast<void**>(image->alloc(uint64_t(count) * sizeof(void*), true));
            if (resized == nullptr)
                return;
        }
        for (uint32_t i = 0; i < count; ++i)
            resized[i] = i < m_count ? m_items[i] : nullptr;
        freeItems(m_items, __LINE__);
        m_items = resized;
        m_count = count;
    }

    // ---- Field-type records ----

    bool ccLibFieldTypeArray::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        ccLibArrayBase* array = static_cast<ccLibArrayBase*>(value);
        bool present = false;
        if (!readInlineItems(reader, fieldName, field->getSubType(), array->m_count, array->m_items, present))
            return false;
        return !present || field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypeArray::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const
    {
        const ccLibArrayBase* array = static_cast<const ccLibArrayBase*>(value);
        return writeInlineItems(writer, fieldName, field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypeArray::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        ccLibArrayBase* array = static_cast<ccLibArrayBase*>(value);
        gatherInlineItems(context, field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypeArray::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const
    {
        ccLibArrayBase* array = static_cast<ccLibArrayBase*>(value);
        afterLoadInlineItems(field->getSubType(), array->m_count, array->m_items, passObject, context);
    }

    void ccLibFieldTypeArray::construct(void* value, const ccLibField*) const
    {
        static_cast<ccLibArrayBase*>(value)->m_count = 0;
        static_cast<ccLibArrayBase*>(value)->m_items = nullptr;
    }

    void ccLibFieldTypeArray::reset(void* value, const ccLibField* field) const
    {
        ccLibArrayBase* array = static_cast<ccLibArrayBase*>(value);
        resetInlineItems(field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypeArray::destroy(void* value, const ccLibField* field) const
    {
        ccLibArrayBase* array = static_cast<ccLibArrayBase*>(value);
        destroyInlineItems(field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypeArray::copy(const void* source, void* destination, const ccLibField* field) const
    {
        if (source == destination)
            return;
        const ccLibArrayBase* from = static_cast<const ccLibArrayBase*>(source);
        ccLibArrayBase* to = static_cast<ccLibArrayBase*>(destination);
        copyInlineItems(field->getSubType(), from->m_count, from->m_items, to->m_count, to->m_items);
    }

    bool ccLibFieldTypeArray::isArray(const ccLibField*) const { return true; }

    uint32_t ccLibFieldTypeArray::getCount(const void* value, const ccLibField*) const { return static_cast<const ccLibArrayBase*>(value)->m_count; }

    const ccLibFieldTypeArray ccLibFieldTypeArray::s_instance;

    bool ccLibFieldTypePointerArray::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        ccLibPointerArrayBase* array = static_cast<ccLibPointerArrayBase*>(value);
        bool present = false;
        if (!readPointerItems(reader, fieldName, field->getSubType(), array->m_count, array->m_items, present))
            return false;
        return !present || field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypePointerArray::write(const void* value, const char* fieldName, ccLibWriteContext* writer,
                                           const ccLibField* field) const
    {
        const ccLibPointerArrayBase* array = static_cast<const ccLibPointerArrayBase*>(value);
        return writePointerItems(writer, fieldName, field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypePointerArray::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        ccLibPointerArrayBase* array = static_cast<ccLibPointerArrayBase*>(value);
        gatherPointerItems(context, field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypePointerArray::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const
    {
        ccLibPointerArrayBase* array = static_cast<ccLibPointerArrayBase*>(value);
        afterLoadPointerItems(field->getSubType(), array->m_count, array->m_items, passObject, context);
    }

    void ccLibFieldTypePointerArray::construct(void* value, const ccLibField*) const
    {
        static_cast<ccLibPointerArrayBase*>(value)->m_count = 0;
        static_cast<ccLibPointerArrayBase*>(value)->m_items = nullptr;
    }

    void ccLibFieldTypePointerArray::reset(void* value, const ccLibField* field) const
    {
        ccLibPointerArrayBase* array = static_cast<ccLibPointerArrayBase*>(value);
        resetPointerItems(field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypePointerArray::destroy(void* value, const ccLibField* field) const
    {
        ccLibPointerArrayBase* array = static_cast<ccLibPointerArrayBase*>(value);
        destroyPointerItems(field->getSubType(), array->m_count, array->m_items);
    }

    void ccLibFieldTypePointerArray::copy(const void* source, void* destination, const ccLibField* field) const
    {
        if (source == destination)
            return;
        const ccLibPointerArrayBase* from = static_cast<const ccLibPointerArrayBase*>(source);
        ccLibPointerArrayBase* to = static_cast<ccLibPointerArrayBase*>(destination);
        copyPointerItems(field->getSubType(), from->m_count, from->m_items, to->m_count, to->m_items);
    }

    bool ccLibFieldTypePointerArray::isArray(const ccLibField*) const { return true; }

    uint32_t ccLibFieldTypePointerArray::getCount(const void* value, const ccLibField*) const
    {
        return static_cast<const ccLibPointerArrayBase*>(value)->m_count;
    }

    const ccLibFieldTypePointerArray ccLibFieldTypePointerArray::s_instance;

    bool ccLibFieldTypeLinkOrPolyArray::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader,
                                             const ccLibField* field) const
    {
        ccLibLinkOrPolyArrayBase* array = static_cast<ccLibLinkOrPolyArrayBase*>(value);
        array->m_count = 0;
        array->m_entries = nullptr;
        ccLibType* itemClass = field->getSubType();
        if (itemClass == nullptr || itemClass->getConstruct() == nullptr)
            return false;
        if (!reader->enterElement(fieldName))
            return true;
        return readEntries(reader, itemClass, array) && field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypeLinkOrPolyArray::write(const void* value, const char* fieldName, ccLibWriteContext* writer,
                                              const ccLibField* field) const
    {
        const ccLibLinkOrPolyArrayBase* array = static_cast<const ccLibLinkOrPolyArrayBase*>(value);
        if (array->m_count == 0)
            return true;
        if (!writer->m_writer->beginElement(fieldName))
            return false;
        for (uint32_t i = 0; i < array->m_count; ++i)
        {
            const ccLibLinkOrPtrBase& entry = array->m_entries[i];
            if (entry.m_pointer == nullptr)
                continue;
            if (entry.m_isLink != 0)
            {
                const ccLibType* linkClass = firstConcreteClass(field->getSubType());
                if (linkClass == nullptr || !writeLinkElement(writer, linkClass->getXmlName(), static_cast<const char*>(entry.m_pointer)))
                    return false;
                continue;
            }
            const ccLibType* type = objectClass(field->getSubType(), entry.m_pointer);
            if (type == nullptr || !type->writeInstance(entry.m_pointer, writer, true))
                return false;
        }
        writer->m_writer->endElement();
        return true;
    }

    void ccLibFieldTypeLinkOrPolyArray::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        ccLibLinkOrPolyArrayBase* array = static_cast<ccLibLinkOrPolyArrayBase*>(value);
        context->addWord32(&array->m_count);
        context->addPointerSlot(&array->m_entries);
        for (uint32_t i = 0; i < array->m_count; ++i)
        {
            ccLibLinkOrPtrBase& entry = array->m_entries[i];
            context->addWord32(&entry.m_isLink);
            if (entry.m_pointer == nullptr)
                continue;
            context->addPointerSlot(&entry.m_pointer);
            if (entry.m_isLink == 0)
                field->getSubType()->findMostDerived(entry.m_pointer)->gatherInstancePointers(entry.m_pointer, context, true);
        }
    }

    void ccLibFieldTypeLinkOrPolyArray::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const
    {
        ccLibLinkOrPolyArrayBase* array = static_cast<ccLibLinkOrPolyArrayBase*>(value);
        for (uint32_t i = 0; i < array->m_count; ++i)
        {
            ccLibLinkOrPtrBase& entry = array->m_entries[i];
            if (entry.m_isLink == 0 && entry.m_pointer != nullptr)
                field->getSubType()->findMostDerived(entry.m_pointer)->afterLoadInstance(entry.m_pointer, passObject, context);
        }
    }

    void ccLibFieldTypeLinkOrPolyArray::construct(void* value, const ccLibField*) const
    {
        static_cast<ccLibLinkOrPolyArrayBase*>(value)->m_count = 0;
        static_cast<ccLibLinkOrPolyArrayBase*>(value)->m_entries = nullptr;
    }

    void ccLibFieldTypeLinkOrPolyArray::reset(void* value, const ccLibField* field) const
    {
        ccLibLinkOrPolyArrayBase* array = static_cast<ccLibLinkOrPolyArrayBase*>(value);
        for (uint32_t i = 0; i < array->m_count; ++i)
        {
            ccLibLinkOrPtrBase& entry = array->m_entries[i];
            if (entry.m_isLink == 0 && entry.m_pointer != nullptr)
                field->getSubType()->resetInstance(entry.m_pointer, kSourceFile, __LINE__);
        }
    }

    void ccLibFieldTypeLinkOrPolyArray::destroy(void* value, const ccLibField* field) const
    {
        ccLibLinkOrPolyArrayBase* array = static_cast<ccLibLinkOrPolyArrayBase*>(value);
        for (uint32_t i = 0; i < array->m_count; ++i)
            destroyEntry(array->m_entries[i], field->getSubType());
        freeItems(array->m_entries, __LINE__);
        array->m_entries = nullptr;
        array->m_count = 0;
    }

    void ccLibFieldTypeLinkOrPolyArray::copy(const void* source, void* destination, const ccLibField* field) const
    {
        // The entries are copied before the destination's own go; when a copy cannot be made the
        // destination keeps its entries. A value copied onto itself is left as it is.
        if (source == destination)
            return;
        const ccLibLinkOrPolyArrayBase* from = static_cast<const ccLibLinkOrPolyArrayBase*>(source);
        ccLibLinkOrPolyArrayBase* to = static_cast<ccLibLinkOrPolyArrayBase*>(destination);
        const ccLibType* itemClass = field->getSubType();
        uint32_t count = from->m_count;
        ccLibLinkOrPtrBase* copied = nullptr;
        if (count != 0)
        {
            copied = static_cast<ccLibLinkOrPtrBase*>(allocItems(uint64_t(count) * sizeof(ccLibLinkOrPtrBase), itemClass, __LINE__));
            if (copied == nullptr)
                return;
            for (uint32_t i = 0; i < count; ++i)
            {
                const ccLibLinkOrPtrBase& entry = from->m_entries[i];
                copied[i].m_isLink = entry.m_isLink;
                copied[i].m_pointer = entry.m_isLink != 0 ? entry.m_pointer : cloneObject(itemClass, entry.m_pointer);
                if (entry.m_isLink == 0 && entry.m_pointer != nullptr && copied[i].m_pointer == nullptr)
                {
                    for (uint32_t made = 0; made < i; ++made)
                        destroyEntry(copied[made], itemClass);
                    freeItems(copied, __LINE__);
                    return;
                }
            }
        }
        for (uint32_t i = 0; i < to->m_count; ++i)
            destroyEntry(to->m_entries[i], itemClass);
        freeItems(to->m_entries, __LINE__);
        to->m_entries = copied;
        to->m_count = count;
    }

    bool ccLibFieldTypeLinkOrPolyArray::isArray(const ccLibField*) const { return true; }

    uint32_t ccLibFieldTypeLinkOrPolyArray::getCount(const void* value, const ccLibField*) const
    {
        return static_cast<const ccLibLinkOrPolyArrayBase*>(value)->m_count;
    }

    const ccLibFieldTypeLinkOrPolyArray ccLibFieldTypeLinkOrPolyArray::s_instance;

    bool ccLibFieldTypeRawPointerArray::read(void*, const char*, ccLibXmlDeserializer*, const ccLibField*) const { return true; }

    bool ccLibFieldTypeRawPointerArray::write(const void*, const char*, ccLibWriteContext*, const ccLibField*) const { return true; }

    void ccLibFieldTypeRawPointerArray::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const
    {
        ccLibRawPointerArrayBase* array = static_cast<ccLibRawPointerArrayBase*>(value);
        context->addWord32(&array->m_count);
        context->addPointerSlot(&array->m_items);
        for (uint32_t i = 0; i < array->m_count; ++i)
        {
            if (array->m_items[i] != nullptr)
                context->addPointerSlot(&array->m_items[i]);
        }
    }

    void ccLibFieldTypeRawPointerArray::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}

    void ccLibFieldTypeRawPointerArray::construct(void* value, const ccLibField*) const
    {
        static_cast<ccLibRawPointerArrayBase*>(value)->m_count = 0;
        static_cast<ccLibRawPointerArrayBase*>(value)->m_items = nullptr;
    }

    void ccLibFieldTypeRawPointerArray::reset(void*, const ccLibField*) const {}

    void ccLibFieldTypeRawPointerArray::destroy(void* value, const ccLibField*) const
    {
        ccLibRawPointerArrayBase* array = static_cast<ccLibRawPointerArrayBase*>(value);
        freeItems(array->m_items, __LINE__);
        array->m_items = nullptr;
        array->m_count = 0;
    }

    void ccLibFieldTypeRawPointerArray::copy(const void* source, void* destination, const ccLibField*) const
    {
        if (source == destination)
            return;
        const ccLibRawPointerArrayBase* from = static_cast<const ccLibRawPointerArrayBase*>(source);
        ccLibRawPointerArrayBase* to = static_cast<ccLibRawPointerArrayBase*>(destination);
        to->resize(from->m_count);
        // A buffer that could not be had leaves the destination as it was (and shorter or longer than the
        // source): nothing is copied.
        if (to->m_count != from->m_count)
            return;
        for (uint32_t i = 0; i < to->m_count; ++i)
            to->m_items[i] = from->m_items[i];
    }

    const ccLibFieldTypeRawPointerArray ccLibFieldTypeRawPointerArray::s_instance;
}
