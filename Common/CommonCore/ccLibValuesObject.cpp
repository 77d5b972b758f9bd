// ccLibValuesObject: the field-type records of the object forms of library values: embedded objects,
// owned objects, links-or-objects, resolved objects, run-time pointers and bare indexes.
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccLibValuesDetail.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"

#include <initializer_list>

namespace CommonCore
{
    using namespace ccLibValuesDetail;

    namespace
    {
        // The element of an owned object, entered: a fixed class reads its fields from it directly, a
        // polymorphic one from its only child element. The field element is left. absent is set for a
        // polymorphic element without a child.
        bool readOwnedBody(ccLibXmlDeserializer* reader, ccLibType* itemClass, bool polymorphic, void*& object, bool& absent)
        {
            object = nullptr;
            absent = false;
            if (itemClass == nullptr)
                return false;
            if (polymorphic)
            {
                switch (readPolymorphicChild(reader, itemClass, object))
                {
                case ChildResult::Failed:
                    return false;
                case ChildResult::Absent:
                    absent = true;
                    break;
                case ChildResult::Read:
                    break;
                }
            }
            else
            {
                object = placeObject(reader, itemClass);
                if (object == nullptr || !itemClass->readInstance(object, reader))
                    return false;
            }
            return reader->leaveElement(true);
        }

        // Owned objects of the fixed and polymorphic forms.
        bool readOwned(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field, bool polymorphic)
        {
            void*& slot = static_cast<ccLibPtrBase*>(value)->m_object;
            slot = nullptr;
            if (!reader->enterElement(fieldName))
                return !field->isRequired(reader);
            void* object = nullptr;
            bool absent = false;
            if (!readOwnedBody(reader, field->getSubType(), polymorphic, object, absent))
                return false;
            if (absent)
                return !field->isRequired(reader);
            slot = object;
            return field->isVersionAccepted(reader);
        }

        // The class an owned object is walked with: the item class for the fixed forms, the class from the
        // object's header for the polymorphic ones (the item class when the header is not registered).
        const ccLibType* walkClass(const ccLibField* field, const void* object, bool polymorphic)
        {
            const ccLibType* itemClass = field->getSubType();
            if (!polymorphic)
                return itemClass;
            const ccLibType* type = objectClass(itemClass, object);
            return type != nullptr ? type : itemClass;
        }

        void gatherOwned(void* value, ccLibGatherContext* context, const ccLibField* field, bool polymorphic)
        {
            void*& slot = static_cast<ccLibPtrBase*>(value)->m_object;
            context->addPointerSlot(&slot);
            if (slot != nullptr)
                walkClass(field, slot, polymorphic)->gatherInstancePointers(slot, context, true);
        }

        void afterLoadOwned(void* object, void* passObject, ccLibLoadState* context, const ccLibField* field, bool polymorphic)
        {
            if (object != nullptr)
                walkClass(field, object, polymorphic)->afterLoadInstance(object, passObject, context);
        }

        void destroyOwned(void*& object, const ccLibField* field)
        {
            if (object != nullptr)
                field->getSubType()->destroyInstance(object, kSourceFile, __LINE__);
            object = nullptr;
        }

        // The source's object is copied before the destination's own object goes, and a value copied onto
        // itself (the same object) is left as it is. When the copy cannot be made the destination keeps
        // its object.
        void copyOwned(const void* source, void*& destination, const ccLibField* field)
        {
            if (source == destination)
                return;
            void* copy = cloneObject(field->getSubType(), source);
            if (source != nullptr && copy == nullptr)
                return;
            destroyOwned(destination, field);
            destination = copy;
        }

        // ---- Links or objects ----

        bool readLinkOrObject(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field,
                              bool polymorphic)
        {
            ccLibLinkOrPtrBase* entry = static_cast<ccLibLinkOrPtrBase*>(value);
            entry->m_pointer = nullptr;
            entry->m_isLink = 0;
            if (!reader->enterElement(fieldName))
                return !field->isRequired(reader);
            uint32_t length = 0;
            if (reader->getAttributeLength(kLibraryLinkAttribute, length))
            {
                const char* link = nullptr;
                bool found = false;
                if (!readPooledText(reader, kLibraryLinkAttribute, link, found) || !reader->leaveElement(true))
                    return false;
                entry->m_pointer = const_cast<char*>(link);
                entry->m_isLink = 1;
                return field->isVersionAccepted(reader);
            }
            void* object = nullptr;
            bool absent = false;
            if (!readOwnedBody(reader, field->getSubType(), polymorphic, object, absent))
                return false;
            if (absent)
                return !field->isRequired(reader);
            entry->m_pointer = object;
            return field->isVersionAccepted(reader);
        }

        // A link is written as the element the reader takes for a link.
        bool writeLinkOrObject(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field,
                               bool polymorphic)
        {
            const ccLibLinkOrPtrBase* entry = static_cast<const ccLibLinkOrPtrBase*>(value);
            if (entry->m_pointer == nullptr)
                return true;
            if (entry->m_isLink != 0)
                return writeLinkElement(writer, fieldName, static_cast<const char*>(entry->m_pointer));
            return writeObjectElement(writer, fieldName, field->getSubType(), entry->m_pointer, polymorphic);
        }

        void gatherLinkOrObject(void* value, ccLibGatherContext* context, const ccLibField* field, bool polymorphic)
        {
            ccLibLinkOrPtrBase* entry = static_cast<ccLibLinkOrPtrBase*>(value);
            context->addWord32(&entry->m_isLink);
            context->addPointerSlot(&entry->m_pointer);
            if (entry->m_isLink == 0 && entry->m_pointer != nullptr)
                walkClass(field, entry->m_pointer, polymorphic)->gatherInstancePointers(entry->m_pointer, context, true);
        }

        void afterLoadLinkOrObject(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field, bool polymorphic)
        {
            ccLibLinkOrPtrBase* entry = static_cast<ccLibLinkOrPtrBase*>(value);
            if (entry->m_isLink == 0)
                afterLoadOwned(entry->m_pointer, passObject, context, field, polymorphic);
        }

        void resetLinkOrObject(void* value, const ccLibField* field)
        {
            ccLibLinkOrPtrBase* entry = static_cast<ccLibLinkOrPtrBase*>(value);
            if (entry->m_isLink == 0 && entry->m_pointer != nullptr)
                field->getSubType()->resetInstance(entry->m_pointer, kSourceFile, __LINE__);
        }

        void destroyLinkOrObject(void* value, const ccLibField* field)
        {
            ccLibLinkOrPtrBase* entry = static_cast<ccLibLinkOrPtrBase*>(value);
            if (entry->m_isLink == 0)
                destroyOwned(entry->m_pointer, field);
            entry->m_pointer = nullptr;
            entry->m_isLink = 0;
        }

        // A link is copied as it is (its name lives in the image); an owned object is deep-copied before
        // the destination's own object goes. A value copied onto itself is left as it is; when the copy
        // cannot be made the destination keeps its value.
        void copyLinkOrObject(const void* source, void* destination, const ccLibField* field)
        {
            if (source == destination)
                return;
            const ccLibLinkOrPtrBase* from = static_cast<const ccLibLinkOrPtrBase*>(source);
            uint32_t isLink = from->m_isLink;
            void* pointer = isLink != 0 ? from->m_pointer : cloneObject(field->getSubType(), from->m_pointer);
            if (isLink == 0 && from->m_pointer != nullptr && pointer == nullptr)
                return;
            destroyLinkOrObject(destination, field);
            ccLibLinkOrPtrBase* to = static_cast<ccLibLinkOrPtrBase*>(destination);
            to->m_isLink = isLink;
            to->m_pointer = pointer;
        }
    }

    // ---- Embedded object ----

    bool ccLibFieldTypeObject::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        const ccLibType* itemClass = field->getSubType();
        if (itemClass == nullptr || !reader->enterElement(fieldName))
            return false;
        if (itemClass->getConstruct() != nullptr)
            itemClass->setTypeHeader(value);
        if (!itemClass->readInstance(value, reader) || !reader->leaveElement(true))
            return false;
        return field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypeObject::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const
    {
        if (!writer->m_writer->beginElement(fieldName))
            return false;
        if (!field->getSubType()->writeInstance(value, writer, false))
            return false;
        writer->m_writer->endElement();
        return true;
    }

    void ccLibFieldTypeObject::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        field->getSubType()->gatherInstancePointers(value, context, true);
    }

    void ccLibFieldTypeObject::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const
    {
        field->getSubType()->afterLoadInstance(value, passObject, context);
    }

    void ccLibFieldTypeObject::construct(void* value, const ccLibField* field) const
    {
        const ccLibType* itemClass = field->getSubType();
        if (itemClass->getConstruct() != nullptr)
            itemClass->setTypeHeader(value);
        itemClass->constructFields(value);
    }

    void ccLibFieldTypeObject::reset(void* value, const ccLibField* field) const { field->getSubType()->resetFields(value); }

    void ccLibFieldTypeObject::destroy(void* value, const ccLibField* field) const { field->getSubType()->destroyFields(value); }

    void ccLibFieldTypeObject::copy(const void* source, void* destination, const ccLibField* field) const
    {
        field->getSubType()->copyInstance(source, destination, false);
    }

    const ccLibFieldTypeObject ccLibFieldTypeObject::s_instance;

    // ---- Owned objects ----

#define CC_LIB_OWNED_KIND(NAME, POLYMORPHIC)                                                                                    \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const            \
    {                                                                                                                           \
        return readOwned(value, fieldName, reader, field, POLYMORPHIC);                                                         \
    }                                                                                                                           \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const        \
    {                                                                                                                           \
        return writeObjectElement(writer, fieldName, field->getSubType(), static_cast<const ccLibPtrBase*>(value)->m_object,   \
                                  POLYMORPHIC);                                                                                 \
    }                                                                                                                           \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const                          \
    {                                                                                                                           \
        gatherOwned(value, context, field, POLYMORPHIC);                                                                        \
    }                                                                                                                           \
    void NAME::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const                 \
    {                                                                                                                           \
        afterLoadOwned(static_cast<ccLibPtrBase*>(value)->m_object, passObject, context, field, POLYMORPHIC);                  \
    }                                                                                                                           \
    void NAME::construct(void* value, const ccLibField*) const { static_cast<ccLibPtrBase*>(value)->m_object = nullptr; }       \
    void NAME::reset(void* value, const ccLibField* field) const                                                                \
    {                                                                                                                           \
        void* object = static_cast<ccLibPtrBase*>(value)->m_object;                                                             \
        if (object != nullptr)                                                                                                  \
            field->getSubType()->resetInstance(object, kSourceFile, __LINE__);                                                  \
    }                                                                                                                           \
    void NAME::destroy(void* value, const ccLibField* field) const { destroyOwned(static_cast<ccLibPtrBase*>(value)->m_object, field); } \
    void NAME::copy(const void* source, void* destination, const ccLibField* field) const                                       \
    {                                                                                                                           \
        copyOwned(static_cast<const ccLibPtrBase*>(source)->m_object, static_cast<ccLibPtrBase*>(destination)->m_object, field); \
    }                                                                                                                           \
    const NAME NAME::s_instance;

    CC_LIB_OWNED_KIND(ccLibFieldTypePtr, false)
    CC_LIB_OWNED_KIND(ccLibFieldTypePolyPtr, true)

#undef CC_LIB_OWNED_KIND

    // ---- Links or objects ----

#define CC_LIB_LINK_KIND(NAME, POLYMORPHIC)                                                                                  \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const         \
    {                                                                                                                        \
        return readLinkOrObject(value, fieldName, reader, field, POLYMORPHIC);                                               \
    }                                                                                                                        \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField* field) const     \
    {                                                                                                                        \
        return writeLinkOrObject(value, fieldName, writer, field, POLYMORPHIC);                                              \
    }                                                                                                                        \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const                       \
    {                                                                                                                        \
        gatherLinkOrObject(value, context, field, POLYMORPHIC);                                                              \
    }                                                                                                                        \
    void NAME::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const              \
    {                                                                                                                        \
        afterLoadLinkOrObject(value, passObject, context, field, POLYMORPHIC);                                               \
    }                                                                                                                        \
    void NAME::construct(void* value, const ccLibField*) const                                                               \
    {                                                                                                                        \
        static_cast<ccLibLinkOrPtrBase*>(value)->m_pointer = nullptr;                                                        \
        static_cast<ccLibLinkOrPtrBase*>(value)->m_isLink = 0;                                                               \
    }                                                                                                                        \
    void NAME::reset(void* value, const ccLibField* field) const { resetLinkOrObject(value, field); }                        \
    void NAME::destroy(void* value, const ccLibField* field) const { destroyLinkOrObject(value, field); }                    \
    void NAME::copy(const void* source, void* destination, const ccLibField* field) const                                    \
    {                                                                                                                        \
        copyLinkOrObject(source, destination, field);                                                                        \
    }                                                                                                                        \
    const NAME NAME::s_instance;

    CC_LIB_LINK_KIND(ccLibFieldTypeLinkOrPtr, false)
    CC_LIB_LINK_KIND(ccLibFieldTypeLinkOrPolyPtr, true)

#undef CC_LIB_LINK_KIND

    // ---- Resolved or polymorphic object ----

    bool ccLibFieldTypeResolvedPtr::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader,
                                         const ccLibField* field) const
    {
        ccLibResolvedPtrBase* resolved = static_cast<ccLibResolvedPtrBase*>(value);
        resolved->m_object = nullptr;
        bool hasElement = reader->getElementCount(fieldName) != 0;
        uint32_t length = 0;
        bool hasAttribute = reader->getAttributeLength(fieldName, length);
        if (hasElement && hasAttribute)
            return false;
        if (hasAttribute)
        {
            ScratchText scratch(uint64_t(length) + 1);
            bool found = false;
            if (scratch.data() == nullptr || !reader->readText(fieldName, scratch.data(), length + 1, found) || m_resolver == nullptr)
                return false;
            resolved->m_object = m_resolver(scratch.data(), reader->getLoadState());
            return resolved->m_object != nullptr;
        }
        if (!hasElement)
        {
            if (field->isRequired(reader))
                return false;
            if (field->getSetDefault() != nullptr)
            {
                resolved->m_loadState = reader->getLoadState();
                field->getSetDefault()(value);
                resolved->m_loadState = nullptr;
            }
            return true;
        }
        if (!reader->enterElement(fieldName))
            return false;
        void* object = nullptr;
        bool absent = false;
        if (!readOwnedBody(reader, field->getSubType(), true, object, absent))
            return false;
        if (absent)
            return !field->isRequired(reader);
        resolved->m_object = object;
        return field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypeResolvedPtr::write(const void* value, const char* fieldName, ccLibWriteContext* writer,
                                          const ccLibField* field) const
    {
        return writeObjectElement(writer, fieldName, field->getSubType(), static_cast<const ccLibResolvedPtrBase*>(value)->m_object,
                                  true);
    }

    void ccLibFieldTypeResolvedPtr::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        gatherOwned(value, context, field, true);
    }

    void ccLibFieldTypeResolvedPtr::afterLoad(void* value, void* passObject, ccLibLoadState* context, const ccLibField* field) const
    {
        afterLoadOwned(static_cast<ccLibResolvedPtrBase*>(value)->m_object, passObject, context, field, true);
    }

    void ccLibFieldTypeResolvedPtr::construct(void* value, const ccLibField*) const
    {
        static_cast<ccLibResolvedPtrBase*>(value)->m_object = nullptr;
        static_cast<ccLibResolvedPtrBase*>(value)->m_loadState = nullptr;
    }

    void ccLibFieldTypeResolvedPtr::reset(void* value, const ccLibField* field) const
    {
        void* object = static_cast<ccLibResolvedPtrBase*>(value)->m_object;
        if (object != nullptr)
            field->getSubType()->resetInstance(object, kSourceFile, __LINE__);
    }

    void ccLibFieldTypeResolvedPtr::destroy(void* value, const ccLibField* field) const
    {
        destroyOwned(static_cast<ccLibResolvedPtrBase*>(value)->m_object, field);
    }

    void ccLibFieldTypeResolvedPtr::copy(const void* source, void* destination, const ccLibField* field) const
    {
        copyOwned(static_cast<const ccLibResolvedPtrBase*>(source)->m_object, static_cast<ccLibResolvedPtrBase*>(destination)->m_object,
                  field);
    }

    // ---- Run-time pointer: never read or written, owns nothing ----

    bool ccLibFieldTypeRuntimePtr::read(void*, const char*, ccLibXmlDeserializer*, const ccLibField*) const { return true; }

    bool ccLibFieldTypeRuntimePtr::write(const void*, const char*, ccLibWriteContext*, const ccLibField*) const { return true; }

    void ccLibFieldTypeRuntimePtr::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const
    {
        context->addPointerSlot(value);
    }

    void ccLibFieldTypeRuntimePtr::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}

    void ccLibFieldTypeRuntimePtr::construct(void* value, const ccLibField*) const { static_cast<ccLibRuntimePtr<void>*>(value)->m_pointer = nullptr; }

    void ccLibFieldTypeRuntimePtr::reset(void*, const ccLibField*) const {}

    void ccLibFieldTypeRuntimePtr::destroy(void*, const ccLibField*) const {}

    void ccLibFieldTypeRuntimePtr::copy(const void* source, void* destination, const ccLibField*) const
    {
        if (source == destination)
            return;
        static_cast<ccLibRuntimePtr<void>*>(destination)->m_pointer = static_cast<const ccLibRuntimePtr<void>*>(source)->m_pointer;
    }

    const ccLibFieldTypeRuntimePtr ccLibFieldTypeRuntimePtr::s_instance;

    // ---- Index: a tree header filled at run time ----

    bool ccLibFieldTypeIndex::read(void*, const char*, ccLibXmlDeserializer*, const ccLibField*) const { return true; }

    bool ccLibFieldTypeIndex::write(const void*, const char*, ccLibWriteContext*, const ccLibField*) const { return true; }

    void ccLibFieldTypeIndex::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const
    {
        ccAVLTreeBase& tree = static_cast<ccLibIndex*>(value)->m_tree;
        for (ccAVLTreeNode* node : {tree.sentinel(), tree.rootSlot()})
        {
            context->addPointerSlot(&node->m_left);
            context->addPointerSlot(&node->m_right);
            context->addPointerSlot(&node->m_parentLink);
        }
    }

    void ccLibFieldTypeIndex::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}

    void ccLibFieldTypeIndex::construct(void* value, const ccLibField*) const { static_cast<ccLibIndex*>(value)->m_tree.init(); }

    void ccLibFieldTypeIndex::reset(void*, const ccLibField*) const {}

    void ccLibFieldTypeIndex::destroy(void*, const ccLibField*) const {}

    void ccLibFieldTypeIndex::copy(const void*, void*, const ccLibField*) const {}

    const ccLibFieldTypeIndex ccLibFieldTypeIndex::s_instance;
}
