// ccLibValues: the text forms of library values (strings, file names, tags, names) and key nodes, their
// setters and field-type records, and the helpers the other value forms share.
#include "Common/CommonCore/ccLibValues.h"

#include "Common/CommonCore/ccCRC.h"
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValuesDetail.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccStringPool.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstring>

namespace CommonCore
{
    using namespace ccLibValuesDetail;

    // ---- Shared helpers ----

    namespace ccLibValuesDetail
    {
        char* copyText(const char* text)
        {
            if (text == nullptr)
                return nullptr;
            size_t size = std::strlen(text) + 1;
            char* copy = static_cast<char*>(memoryLibraryAlloc(size, kSourceFile, __LINE__, nullptr));
            if (copy != nullptr)
                std::memcpy(copy, text, size);
            return copy;
        }

        void freeText(char*& text)
        {
            if (text != nullptr)
                memoryLibraryFree(text, kSourceFile, __LINE__);
            text = nullptr;
        }

        uint32_t computeTextCRC(const char* text) { return text != nullptr ? computeCRC32(text, std::strlen(text)) : 0; }

        ScratchText::ScratchText(uint64_t size) : m_text(m_local), m_block(nullptr)
        {
            if (size > sizeof(m_local))
            {
                m_block = static_cast<char*>(memoryAlloc(size, kSourceFile, __LINE__, nullptr));
                m_text = m_block;
            }
        }

        ScratchText::~ScratchText()
        {
            if (m_block != nullptr)
                memoryFree(m_block, kSourceFile, __LINE__);
        }

        ccLinearAllocator* imageOf(ccLibXmlDeserializer* reader)
        {
            ccLibLoadState* state = reader->getLoadState();
            return state != nullptr ? state->m_image : nullptr;
        }

        bool readPooledText(ccLibXmlDeserializer* reader, const char* name, const char*& pooled, bool& found)
        {
            pooled = nullptr;
            uint32_t length = 0;
            found = reader->getAttributeLength(name, length);
            if (!found)
                return false;
            ccLinearAllocator* image = imageOf(reader);
            ScratchText scratch(uint64_t(length) + 1);
            if (image == nullptr || scratch.data() == nullptr || !reader->readText(name, scratch.data(), length + 1, found))
                return false;
            pooled = image->intern(scratch.data());
            return pooled != nullptr;
        }

        void* placeObject(ccLibXmlDeserializer* reader, const ccLibType* objectClass)
        {
            ccLinearAllocator* image = imageOf(reader);
            if (image == nullptr)
                return nullptr;
            void* object = image->alloc(objectClass->getSize(), true);
            if (object != nullptr && objectClass->getConstruct() != nullptr)
                objectClass->setTypeHeader(object);
            return object;
        }

        const ccLibType* objectClass(const ccLibType* itemClass, const void* object)
        {
            if (itemClass->getConstruct() == nullptr)
                return itemClass;
            return ccLibType::s_findByInstance(object);
        }

        const ccLibType* findElementClass(ccLibType* itemClass, const char* elementName)
        {
            if (itemClass == nullptr)
                return nullptr;
            const ccLibType* found = itemClass->findDerivedByXmlName(elementName);
            return found != nullptr && !found->isAbstract() ? found : nullptr;
        }

        ChildResult readPolymorphicChild(ccLibXmlDeserializer* reader, ccLibType* itemClass, void*& object)
        {
            object = nullptr;
            uint32_t count = reader->getElementCount(nullptr);
            if (count == 0)
                return ChildResult::Absent;
            if (count > 1)
                return ChildResult::Failed;
            reader->enterFirstElement();
            const ccLibType* found = findElementClass(itemClass, reader->getElementName());
            if (found == nullptr)
                return ChildResult::Failed;
            void* placed = placeObject(reader, found);
            if (placed == nullptr || !found->readInstance(placed, reader) || !reader->leaveElement(true))
                return ChildResult::Failed;
            object = placed;
            return ChildResult::Read;
        }

        bool writeObjectElement(ccLibWriteContext* writer, const char* fieldName, const ccLibType* itemClass, const void* object,
                                bool polymorphic)
        {
            if (object == nullptr)
                return true;
            if (!writer->m_writer->beginElement(fieldName))
                return false;
            if (polymorphic)
            {
                const ccLibType* type = objectClass(itemClass, object);
                if (type == nullptr || !type->writeInstance(object, writer, true))
                    return false;
            }
            else if (!itemClass->writeInstance(object, writer, false))
                return false;
            writer->m_writer->endElement();
            return true;
        }

        bool writeLinkElement(ccLibWriteContext* writer, const char* elementName, const char* linkName)
        {
            if (!writer->m_writer->beginElement(elementName))
                return false;
            writer->m_writer->writeText(kLibraryLinkAttribute, linkName != nullptr ? linkName : "");
            writer->m_writer->endElement();
            return true;
        }

        void* cloneObject(const ccLibType* itemClass, const void* source)
        {
            if (source == nullptr)
                return nullptr;
            const ccLibType* type = itemClass->findMostDerived(source);
            void* copy = type->createInstance(kSourceFile, __LINE__);
            if (copy != nullptr)
                type->copyInstance(source, copy, false);
            return copy;
        }

        ccAVLTreeNode* nodeOf(void* item, const ccLibField* field)
        {
            const ccLibNameAccessor* accessor = field->getNameAccessor();
            if (accessor != nullptr && *accessor != nullptr)
                return (*accessor)(item);
            if (field->getKeyField() != nullptr)
                return static_cast<ccAVLTreeNode*>(field->getKeyField()->getValueAddress(item));
            return static_cast<ccAVLTreeNode*>(item);
        }
    }

    // ---- Setters ----

    // Every setter takes its copy of the new text before it frees the old one: the new text may be the
    // old one (a value set to its own text), which must still be readable while it is copied.

    void ccLibName::set(const char* text)
    {
        char* copy = copyText(text);
        freeText(m_text);
        m_text = copy;
        m_hash = copy != nullptr ? ccHashedString::s_computeHash(copy) : 0;
    }

    void ccLibTypes::s_setString(ccLibString* value, const char* text)
    {
        char* copy = copyText(text);
        freeText(value->m_text);
        value->m_text = copy;
    }

    void ccLibTypes::s_setPooledString(ccLibString* value, ccStringPool* pool, const char* text)
    {
        char* pooled = const_cast<char*>(pool->intern(text));
        // The old text may be the pooled one itself (the pool then answered it): nothing to free.
        if (value->m_text != pooled)
            freeText(value->m_text);
        value->m_text = pooled;
    }

    bool ccLibTypes::s_setFileName(ccLibFileName* value, const char* text)
    {
        char* copy = copyText(text);
        freeText(value->m_text);
        value->m_text = copy;
        return ccFileName::s_enforceFormatting(value->m_text);
    }

    bool ccLibTypes::s_setPooledFileName(ccLibFileName* value, ccStringPool* pool, const char* text)
    {
        char* pooled = nullptr;
        bool formatted = true;
        if (text != nullptr)
        {
            // The formatting is applied before interning: a pooled text may be shared with other values and
            // its place in the pool depends on its bytes, so it is never changed in place.
            size_t size = std::strlen(text) + 1;
            ScratchText scratch(size);
            if (scratch.data() == nullptr)
                return false;
            std::memcpy(scratch.data(), text, size);
            formatted = ccFileName::s_enforceFormatting(scratch.data());
            pooled = const_cast<char*>(pool->intern(scratch.data()));
        }
        if (value->m_text != pooled)
            freeText(value->m_text);
        value->m_text = pooled;
        return formatted;
    }

    void ccLibTypes::s_setTag(ccLibTag* value, const char* text)
    {
        char* copy = copyText(text);
        freeText(value->m_text);
        value->m_text = copy;
        value->m_crc = computeTextCRC(value->m_text);
    }

    void ccLibTypes::s_updateTagCRC(ccLibTag* value) { value->m_crc = computeTextCRC(value->m_text); }

    void ccLibTypes::s_moveString(ccLibString* destination, ccLibString* source, bool freeDestination)
    {
        if (destination == source)
            return;
        if (freeDestination)
            freeText(destination->m_text);
        destination->m_text = source->m_text;
        source->m_text = nullptr;
    }

    // ---- Text kinds ----

    namespace
    {
        enum class TextForm
        {
            String,
            FileName,
            Tag,
            Name,
        };

        char*& textSlot(void* value, TextForm form)
        {
            switch (form)
            {
            case TextForm::Tag:
                return static_cast<ccLibTag*>(value)->m_text;
            case TextForm::Name:
                return static_cast<ccLibName*>(value)->m_text;
            case TextForm::FileName:
                return static_cast<ccLibFileName*>(value)->m_text;
            case TextForm::String:
                break;
            }
            return static_cast<ccLibString*>(value)->m_text;
        }

        const char* textOf(const void* value, TextForm form) { return textSlot(const_cast<void*>(value), form); }

        // What every text form derives from its text: the CRC of a tag, the hash of a name.
        void updateDerived(void* value, TextForm form)
        {
            if (form == TextForm::Tag)
            {
                ccLibTag* tag = static_cast<ccLibTag*>(value);
                tag->m_crc = computeTextCRC(tag->m_text);
            }
            else if (form == TextForm::Name)
            {
                ccLibName* name = static_cast<ccLibName*>(value);
                name->setSelfLinked();
                name->m_hash = name->m_text != nullptr ? ccHashedString::s_computeHash(name->m_text) : 0;
            }
        }

        // Interns text in the image; file names are lower-cased first (false when the text holds a separator).
        bool internText(ccLinearAllocator* image, const char* text, TextForm form, const char*& pooled)
        {
            pooled = nullptr;
            if (form != TextForm::FileName)
            {
                pooled = image->intern(text);
                return pooled != nullptr;
            }
            size_t size = std::strlen(text) + 1;
            ScratchText scratch(size);
            if (scratch.data() == nullptr)
                return false;
            std::memcpy(scratch.data(), text, size);
            if (!ccFileName::s_enforceFormatting(scratch.data()))
                return false;
            pooled = image->intern(scratch.data());
            return pooled != nullptr;
        }

        bool readTextValue(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field, TextForm form)
        {
            ccLinearAllocator* image = imageOf(reader);
            if (image == nullptr)
                return false;
            const char* pooled = nullptr;
            uint32_t length = 0;
            bool haveText = false;
            if (reader->getAttributeLength(fieldName, length))
            {
                if (!field->isVersionAccepted(reader))
                    return false;
                ScratchText scratch(uint64_t(length) + 1);
                bool found = false;
                if (scratch.data() != nullptr && reader->readText(fieldName, scratch.data(), length + 1, found))
                {
                    if (!internText(image, scratch.data(), form, pooled))
                        return false;
                    haveText = true;
                }
            }
            if (!haveText)
            {
                if (field->isRequired(reader) || field->getSetDefault() == nullptr)
                    return false;
                const char* defaultText = field->getSetDefault()(value);
                if (defaultText == nullptr || !internText(image, defaultText, form, pooled))
                    return false;
            }
            textSlot(value, form) = const_cast<char*>(pooled);
            updateDerived(value, form);
            return true;
        }

        bool writeTextValue(const void* value, const char* fieldName, ccLibWriteContext* writer, TextForm form)
        {
            const char* text = textOf(value, form);
            return writer->m_writer->writeText(fieldName, text != nullptr ? text : "");
        }

        void constructTextValue(void* value, const ccLibField* field, TextForm form)
        {
            if (form == TextForm::Name)
            {
                ccLibName* name = static_cast<ccLibName*>(value);
                name->setSelfLinked();
                name->m_hash = 0;
                name->m_text = nullptr;
                return;
            }
            ccLibSetDefaultFunc setDefault = field->getSetDefault();
            textSlot(value, form) = setDefault != nullptr ? copyText(setDefault(value)) : nullptr;
            updateDerived(value, form);
        }

        // The copy is taken before the destination's text goes (both may hold the same text); a value
        // copied onto itself is left as it is.
        void copyTextValue(const void* source, void* destination, TextForm form)
        {
            if (source == destination)
                return;
            char* copy = copyText(textOf(source, form));
            freeText(textSlot(destination, form));
            textSlot(destination, form) = copy;
            updateDerived(destination, form);
        }
    }

#define CC_LIB_TEXT_KIND(NAME, FORM)                                                                                              \
    bool NAME::read(void* value, const char* fieldName, ccLibXmlDeserializer* reader, const ccLibField* field) const              \
    {                                                                                                                             \
        return readTextValue(value, fieldName, reader, field, FORM);                                                              \
    }                                                                                                                             \
    bool NAME::write(const void* value, const char* fieldName, ccLibWriteContext* writer, const ccLibField*) const                \
    {                                                                                                                             \
        return writeTextValue(value, fieldName, writer, FORM);                                                                    \
    }                                                                                                                             \
    void NAME::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField*) const                                  \
    {                                                                                                                             \
        context->addPointerSlot(&textSlot(value, FORM));                                                                          \
    }                                                                                                                             \
    void NAME::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}                                               \
    void NAME::construct(void* value, const ccLibField* field) const { constructTextValue(value, field, FORM); }                  \
    void NAME::reset(void* value, const ccLibField* field) const                                                                  \
    {                                                                                                                             \
        freeText(textSlot(value, FORM));                                                                                          \
        constructTextValue(value, field, FORM);                                                                                   \
    }                                                                                                                             \
    void NAME::destroy(void* value, const ccLibField*) const { freeText(textSlot(value, FORM)); }                                 \
    void NAME::copy(const void* source, void* destination, const ccLibField*) const { copyTextValue(source, destination, FORM); } \
    const NAME NAME::s_instance;

    CC_LIB_TEXT_KIND(ccLibFieldTypeString, TextForm::String)
    CC_LIB_TEXT_KIND(ccLibFieldTypeFileName, TextForm::FileName)
    CC_LIB_TEXT_KIND(ccLibFieldTypeTag, TextForm::Tag)
    CC_LIB_TEXT_KIND(ccLibFieldTypeName, TextForm::Name)

#undef CC_LIB_TEXT_KIND

    // ---- Key nodes: the key class's fields live on the owner's element; its first word is the key ----

    bool ccLibFieldTypeKey::read(void* value, const char*, ccLibXmlDeserializer* reader, const ccLibField* field) const
    {
        ccLibType* keyClass = field->getSubType();
        if (keyClass == nullptr)
            return false;
        uint64_t size = keyClass->getSize() > sizeof(uint32_t) ? keyClass->getSize() : sizeof(uint32_t);
        void* scratch = memoryAlloc(size, kSourceFile, __LINE__, keyClass->getName());
        if (scratch == nullptr)
            return false;
        std::memset(scratch, 0, size);
        bool read = keyClass->readInstance(scratch, reader);
        ccLibKey* key = static_cast<ccLibKey*>(value);
        key->setSelfLinked();
        std::memcpy(&key->m_key, scratch, sizeof(key->m_key));
        memoryFree(scratch, kSourceFile, __LINE__);
        return read && field->isVersionAccepted(reader);
    }

    bool ccLibFieldTypeKey::write(const void* value, const char*, ccLibWriteContext* writer, const ccLibField* field) const
    {
        const ccLibType* keyClass = field->getSubType();
        return keyClass != nullptr && keyClass->writeInstance(&static_cast<const ccLibKey*>(value)->m_key, writer, false);
    }

    void ccLibFieldTypeKey::gatherPointers(void* value, ccLibGatherContext* context, const ccLibField* field) const
    {
        if (field->getSubType() != nullptr)
            field->getSubType()->gatherInstancePointers(&static_cast<ccLibKey*>(value)->m_key, context, false);
    }

    void ccLibFieldTypeKey::afterLoad(void*, void*, ccLibLoadState*, const ccLibField*) const {}

    void ccLibFieldTypeKey::construct(void* value, const ccLibField*) const { static_cast<ccLibKey*>(value)->setSelfLinked(); }

    void ccLibFieldTypeKey::reset(void*, const ccLibField*) const {}

    void ccLibFieldTypeKey::destroy(void*, const ccLibField*) const {}

    // The key goes with a copied item (its place in an index does not); a key copied onto itself keeps its
    // place.
    void ccLibFieldTypeKey::copy(const void* source, void* destination, const ccLibField*) const
    {
        if (source == destination)
            return;
        ccLibKey* key = static_cast<ccLibKey*>(destination);
        key->setSelfLinked();
        key->m_key = static_cast<const ccLibKey*>(source)->m_key;
    }

    const ccLibFieldTypeKey ccLibFieldTypeKey::s_instance;

    bool ccLibFieldTypes::s_createsExactSubType(const ccLibFieldType* fieldType)
    {
        return fieldType == &ccLibFieldTypeObject::s_instance || fieldType == &ccLibFieldTypePtr::s_instance ||
               fieldType == &ccLibFieldTypeLinkOrPtr::s_instance || fieldType == &ccLibFieldTypeArray::s_instance ||
               fieldType == &ccLibFieldTypeCollection::s_instance || fieldType == &ccLibFieldTypeKeyedCollection::s_instance;
    }

    bool ccLibNameIndexTraits::less(const ccLibNameKey& a, const ccLibNameKey& b)
    {
        return ccHashedString::s_compare(a.m_hash, a.m_text, a.m_length, b.m_hash, b.m_text, b.m_length) < 0;
    }
}
