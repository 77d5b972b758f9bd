// ccLibTypes: registration of library types and fields, the name and type-id registries, the class
// hierarchy, and the field walks that create, read, write, copy and destroy library objects.
#include "Common/CommonCore/ccLibTypes.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibAnnotations.h"
#include "Common/CommonCore/ccLibGatherContext.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccLibTypes";

        struct NameTraits
        {
            using Node = ccLibTypeNameNode;
            static uint32_t key(const Node& node) { return node.m_nameHash; }
            static bool less(uint32_t a, uint32_t b) { return a < b; }
        };

        struct IdTraits
        {
            using Node = ccLibTypeIdNode;
            static uint64_t key(const Node& node) { return node.m_typeId; }
            static bool less(uint64_t a, uint64_t b) { return a < b; }
        };

        // A registry forgets its nodes at process exit; the records themselves are static and stay.
        template <typename K>
        struct Registry : ccAVLTree<K>
        {
            constexpr Registry() noexcept = default;
            ~Registry() { this->clear(); }
        };

        Registry<NameTraits>& nameRegistry()
        {
            static Registry<NameTraits> s_registry;
            return s_registry;
        }

        Registry<IdTraits>& idRegistry()
        {
            static Registry<IdTraits> s_registry;
            return s_registry;
        }

        bool s_hierarchyFinalized = false;

        // Fields and hook records constructed before their type: a type's constructor starts the
        // object's lifetime, and the compiler may drop stores made to it before that, so they wait here
        // and the type collects them when it registers.
        ccLibField* s_pendingFields = nullptr;
        ccLibTypeHookRecord* s_pendingHookRecords = nullptr;

        ccLibType* asType(ccLibTypeNameNode* node) { return node != nullptr ? static_cast<ccLibType*>(node) : nullptr; }
        ccLibType* asType(ccLibTypeIdNode* node) { return node != nullptr ? static_cast<ccLibType*>(node) : nullptr; }

        void reportWarning(uint32_t line, const char* function, const char* message)
        {
            static bool s_enabled = true;
            errorMsg(ccEErrorType_Warning, ccEErrorCategory_Common, kSourceFile, line, function, nullptr, message, s_enabled, nullptr);
        }

        const ccLibFieldAttributesList* listAttributes(const ccLibFieldAttributes* attributes)
        {
            if (attributes == nullptr || attributes->m_present == 0 || attributes->m_kind != ccELibFieldAttributesKind_List)
                return nullptr;
            return static_cast<const ccLibFieldAttributesList*>(attributes);
        }
    }

    // ---- Field types: the queries every kind shares unless it answers them itself ----

    bool ccLibFieldType::isFlagSet(const ccLibField*) const { return false; }

    bool ccLibFieldType::isArray(const ccLibField*) const { return false; }

    uint32_t ccLibFieldType::getCount(const void*, const ccLibField*) const { return 0; }

    const ccTokenDictionaryBase<unsigned int>* ccLibFieldType::getTokenDictionary(const ccLibField*) const { return nullptr; }

    // ---- Types: registration and lookups ----

    ccLibType::ccLibType(const char* name, const char* xmlName, uint32_t size, ccLibConstructFunc construct, ccLibType* parent,
                         uint8_t abstract, const ccLibVersionRange& versionRange, const char* fileExtension,
                         ccLibBinaryLoadHook binaryLoadHook, ccLibTypeHookRecord* hookRecord, ccLibAfterLoadHook afterLoadHook)
        : ccLibTypeNameNode(), ccLibTypeIdNode(), m_xmlName(xmlName), m_size(size), m_construct(construct),
          m_binaryLoadHook(binaryLoadHook), m_afterLoadHook(afterLoadHook), m_parent(parent), m_firstChild(nullptr),
          m_nextSibling(nullptr), m_abstract(abstract), m_registered(0), m_versionRange(versionRange), m_fileExtension(fileExtension),
          m_loadedData(nullptr)
    {
        m_name = name;
        m_nameHash = ccHashedString::s_computeHash(name);
        m_typeId = 0;
        m_fields = nullptr;
        m_hookRecord = hookRecord;
        // A record attached earlier is kept unless one is given; the latest attached one wins.
        for (ccLibTypeHookRecord** link = &s_pendingHookRecords; *link != nullptr;)
        {
            ccLibTypeHookRecord* record = *link;
            if (record->m_type != this)
            {
                link = &record->m_nextPending;
                continue;
            }
            *link = record->m_nextPending;
            record->m_nextPending = nullptr;
            if (m_hookRecord == nullptr)
                m_hookRecord = record;
        }
        // The waiting list is newest first; the fields are linked oldest first, so that of two fields at
        // one offset the first constructed stays linked, as when the type registers first.
        ccLibField* waiting = nullptr;
        for (ccLibField** link = &s_pendingFields; *link != nullptr;)
        {
            ccLibField* field = *link;
            if (field->m_owner != this)
            {
                link = &field->m_next;
                continue;
            }
            *link = field->m_next;
            field->m_next = waiting;
            waiting = field;
        }
        while (waiting != nullptr)
        {
            ccLibField* field = waiting;
            waiting = field->m_next;
            field->m_next = nullptr;
            insertField(field);
        }
        m_registered = 1;

        ccLibTypeNameNode* present = nameRegistry().insertUnique(this);
        if (present != static_cast<ccLibTypeNameNode*>(this))
        {
            reportWarning(__LINE__, "ccLibType::ccLibType",
                          formatErrorMessage("Library type \"%s\" has the name hash 0x%08x of the registered type \"%s\": it is not "
                                             "registered and cannot be found by name",
                                             name != nullptr ? name : "", m_nameHash,
                                             present->m_name != nullptr ? present->m_name : ""));
        }

        if (construct == nullptr)
            return;
        // The type id is the first machine word of a constructed instance. A class too large for the
        // stack area is built in a block of its own size instead.
        alignas(16) uint8_t scratch[kScratchSize];
        void* buffer = scratch;
        void* block = nullptr;
        if (size > kScratchSize)
        {
            block = memoryLibraryAlloc(size, kSourceFile, __LINE__, name);
            if (block == nullptr)
            {
                reportWarning(__LINE__, "ccLibType::ccLibType",
                              formatErrorMessage("Library type \"%s\" (%u bytes) could not be built to learn its type id: it has "
                                                 "no type id",
                                                 name != nullptr ? name : "", size));
                return;
            }
            buffer = block;
        }
        construct(buffer);
        std::memcpy(&m_typeId, buffer, sizeof(m_typeId));
        if (block != nullptr)
            memoryLibraryFree(block, kSourceFile, __LINE__);
        idRegistry().insertUnique(this);
    }

    ccLibType* ccLibType::s_findByName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        // The hash ignores bits 5 to 7 of every byte, so a hash match alone does not identify the name.
        ccLibType* type = s_findByHash(ccHashedString::s_computeHash(name));
        if (type == nullptr || !ccStringUtil::isEqualI(type->m_name, name))
            return nullptr;
        return type;
    }

    void ccLibType::s_attachHookRecord(ccLibType* type, ccLibTypeHookRecord* record)
    {
        if (type->m_registered != 0)
        {
            type->m_hookRecord = record;
            return;
        }
        record->m_nextPending = s_pendingHookRecords;
        s_pendingHookRecords = record;
    }

    ccLibType* ccLibType::s_findByHash(uint32_t hash) { return asType(nameRegistry().find(hash)); }

    ccLibType* ccLibType::s_findByInstance(const void* object)
    {
        if (object == nullptr)
            return nullptr;
        uint64_t typeId;
        std::memcpy(&typeId, object, sizeof(typeId));
        return asType(idRegistry().find(typeId));
    }

    void ccLibType::s_finalizeHierarchy()
    {
        if (s_hierarchyFinalized)
            return;
        s_hierarchyFinalized = true;
        Registry<NameTraits>& registry = nameRegistry();
        for (ccLibTypeNameNode* node = registry.firstNode(); node != nullptr; node = registry.next(node))
        {
            ccLibType* type = asType(node);
            if (type->m_parent != nullptr)
                type->m_parent->addChild(type);
        }
    }

    ccLibType* ccLibType::findDerivedByXmlName(const char* xmlName)
    {
        s_finalizeHierarchy();
        if (ccStringUtil::isEqualI(m_xmlName, xmlName))
            return this;
        for (ccLibType* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            ccLibType* found = child->findDerivedByXmlName(xmlName);
            if (found != nullptr)
                return found;
        }
        return nullptr;
    }

    bool ccLibType::isKindOf(const ccLibType* other) const
    {
        s_finalizeHierarchy();
        for (const ccLibType* type = this; type != nullptr; type = type->m_parent)
        {
            if (type == other)
                return true;
        }
        return false;
    }

    // ---- Instances ----

    void ccLibType::setTypeHeader(void* object) const { std::memcpy(object, &m_typeId, sizeof(m_typeId)); }

    const ccLibType* ccLibType::findMostDerived(const void* object) const
    {
        const ccLibType* type = this;
        while (type->m_construct != nullptr)
        {
            const ccLibType* found = s_findByInstance(object);
            if (found == nullptr || found == type)
                break;
            type = found;
        }
        return type;
    }

    void* ccLibType::createInstance(const char* sourceFile, uint32_t line) const
    {
        if (m_abstract != 0)
            return nullptr;
        void* object = memoryLibraryAlloc(m_size, sourceFile, line, nullptr);
        if (object == nullptr)
            return nullptr;
        if (m_construct != nullptr)
            setTypeHeader(object);
        constructFields(object);
        return object;
    }

    void ccLibType::destroyInstance(void* object, const char* sourceFile, uint32_t line) const
    {
        if (object == nullptr)
            return;
        findMostDerived(object)->destroyFields(object);
        memoryLibraryFree(object, sourceFile, line);
    }

    void ccLibType::resetInstance(void* object, const char*, uint32_t) const
    {
        if (object == nullptr)
            return;
        findMostDerived(object)->resetFields(object);
    }

    void ccLibType::copyInstance(const void* source, void* destination, bool filtered) const
    {
        // Several field kinds replace the destination's value: an object copied onto itself keeps its own.
        if (source == destination)
            return;
        if (m_parent != nullptr)
            m_parent->copyInstance(source, destination, false);
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (filtered && (field->m_flags & ccLibField::kFlagNoFilteredCopy) != 0)
                continue;
            field->copy(field->getValueAddress(source), field->getValueAddress(destination));
        }
    }

    void ccLibType::constructFields(void* object) const
    {
        if (m_parent != nullptr)
            m_parent->constructFields(object);
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
            field->construct(field->getValueAddress(object));
    }

    void ccLibType::resetFields(void* object) const
    {
        if (m_parent != nullptr)
            m_parent->resetFields(object);
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
            field->reset(field->getValueAddress(object));
    }

    void ccLibType::destroyFields(void* object) const
    {
        for (const ccLibType* type = this; type != nullptr; type = type->m_parent)
        {
            for (const ccLibField* field = type->m_fields; field != nullptr; field = field->m_next)
                field->destroy(field->getValueAddress(object));
        }
    }

    // ---- Reading, writing, gathering ----

    bool ccLibType::readInstance(void* object, ccLibXmlDeserializer* reader) const
    {
        if (!isVersionAccepted(reader->getVersion()))
            return false;
        if (m_parent != nullptr && !m_parent->readInstance(object, reader))
            return false;
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (!field->read(field->getValueAddress(object), reader))
                return false;
        }
        return true;
    }

    bool ccLibType::writeInstance(const void* object, ccLibWriteContext* writer, bool ownElement) const
    {
        if (ownElement && !writer->m_writer->beginElement(m_xmlName))
            return false;
        if (m_parent != nullptr && !m_parent->writeInstance(object, writer, false))
            return false;
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (!field->write(field->getValueAddress(object), writer))
                return false;
        }
        if (ownElement)
            writer->m_writer->endElement();
        return true;
    }

    void ccLibType::gatherInstancePointers(void* object, ccLibGatherContext* context, bool recordType) const
    {
        if (recordType && m_construct != nullptr)
            context->recordObject(object, this);
        if (m_parent != nullptr)
            m_parent->gatherInstancePointers(object, context, false);
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
            field->gatherPointers(field->getValueAddress(object), context);
    }

    void ccLibType::afterLoadInstance(void* object, void* passObject, ccLibLoadState* context) const
    {
        if (m_parent != nullptr)
            m_parent->afterLoadInstance(object, passObject, context);
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
            field->afterLoad(field->getValueAddress(object), passObject, context);
    }

    // ---- Editing and checking ----

    ccLibField* ccLibType::insertField(ccLibField* field)
    {
        ccLibField** link = &m_fields;
        while (*link != nullptr && (*link)->m_offset < field->m_offset)
            link = &(*link)->m_next;
        if (*link != nullptr && (*link)->m_offset == field->m_offset)
            return *link;
        field->m_next = *link;
        *link = field;
        return nullptr;
    }

    void ccLibType::addChild(ccLibType* child)
    {
        child->m_nextSibling = m_firstChild;
        m_firstChild = child;
    }

    uint32_t ccLibType::getAttributedFieldCount() const
    {
        uint32_t count = 0;
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (field->m_attributes != nullptr)
                ++count;
        }
        return count;
    }

    ccLibField* ccLibType::getAttributedField(uint32_t index) const
    {
        for (ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (field->m_attributes != nullptr && index-- == 0)
                return field;
        }
        return nullptr;
    }

    ccLibField* ccLibType::findAttributedField(const char* name) const
    {
        for (const ccLibType* type = this; type != nullptr; type = type->m_parent)
        {
            for (ccLibField* field = type->m_fields; field != nullptr; field = field->m_next)
            {
                if (field->m_attributes != nullptr && ccStringUtil::isEqual(field->m_name, name))
                    return field;
            }
        }
        return nullptr;
    }

    bool ccLibType::canInstantiateEmbedded() const
    {
        for (const ccLibType* type = this; type != nullptr; type = type->m_parent)
        {
            for (const ccLibField* field = type->m_fields; field != nullptr; field = field->m_next)
            {
                if (!field->isEmbeddedSubTypeInstantiable())
                    return false;
            }
        }
        return true;
    }

    bool ccLibType::checkAllowedLinkTypes() const
    {
        bool accepted = true;
        for (const ccLibField* field = m_fields; field != nullptr; field = field->m_next)
        {
            if (!field->checkAllowedLinkTypes())
                accepted = false;
        }
        return accepted;
    }

    bool ccLibType::s_checkAllTypes()
    {
        s_finalizeHierarchy();
        bool accepted = true;
        Registry<NameTraits>& registry = nameRegistry();
        for (ccLibTypeNameNode* node = registry.firstNode(); node != nullptr; node = registry.next(node))
        {
            if (!asType(node)->checkAllowedLinkTypes())
                accepted = false;
        }
        return accepted;
    }

    // ---- Fields ----

    ccLibField::ccLibField(ccLibType* owner, const char* name, const ccLibFieldType* fieldType, ccLibType* subType,
                           ccLibField* keyField, uint32_t offset, uint8_t required, const ccLibVersionRange& versionRange,
                           ccLibSetDefaultFunc setDefault, ccLibIsDefaultFunc isDefault, const ccLibNameAccessor* nameAccessor,
                           const ccLibFieldAttributes* attributes, uint32_t flags)
        : m_next(nullptr), m_owner(owner), m_subType(subType), m_keyField(keyField), m_nameAccessor(nameAccessor), m_name(name),
          m_versionRange(versionRange), m_fieldType(fieldType), m_required(required), m_setDefault(setDefault),
          m_isDefault(isDefault), m_offset(offset), m_attributes(attributes), m_flags(flags)
    {
        if (owner == nullptr)
            return;
        if (owner->m_registered != 0)
        {
            owner->insertField(this);
            return;
        }
        m_next = s_pendingFields;
        s_pendingFields = this;
    }

    bool ccLibField::read(void* value, ccLibXmlDeserializer* reader) const
    {
        if (isVersionAccepted(reader))
            return m_fieldType->read(value, m_name, reader, this);
        // Out of range: the field may be missing, so it is read as if it were optional. The choice is told
        // to this reader alone, never written into the field record, which readers on other threads share;
        // a nested read of another out-of-range field puts the outer choice back when it ends.
        const ccLibField* outer = reader->getOptionalField();
        reader->setOptionalField(this);
        bool result = m_fieldType->read(value, m_name, reader, this);
        reader->setOptionalField(outer);
        return result;
    }

    bool ccLibField::isRequired(const ccLibXmlDeserializer* reader) const
    {
        return m_required != 0 && (reader == nullptr || reader->getOptionalField() != this);
    }

    bool ccLibField::write(const void* value, ccLibWriteContext* writer) const
    {
        if (!isVersionAccepted(writer->m_version))
            return true;
        if (m_required == 0 && m_isDefault != nullptr && m_isDefault(value))
            return true;
        return m_fieldType->write(value, m_name, writer, this);
    }

    void ccLibField::gatherPointers(void* value, ccLibGatherContext* context) const { m_fieldType->gatherPointers(value, context, this); }

    void ccLibField::afterLoad(void* value, void* passObject, ccLibLoadState* context) const
    {
        m_fieldType->afterLoad(value, passObject, context, this);
    }

    void ccLibField::construct(void* value) const { m_fieldType->construct(value, this); }

    void ccLibField::reset(void* value) const { m_fieldType->reset(value, this); }

    void ccLibField::destroy(void* value) const { m_fieldType->destroy(value, this); }

    void ccLibField::copy(const void* source, void* destination) const { m_fieldType->copy(source, destination, this); }

    const char* ccLibField::getElementName(const void* object, uint32_t index) const
    {
        if (m_fieldType->isArray(this))
        {
            const ccLibFieldAttributesList* list = listAttributes(m_attributes);
            if (list != nullptr && list->m_elementName != nullptr)
                return list->m_elementName(object, this, index);
        }
        return m_name;
    }

    bool ccLibField::isVersionAccepted(const ccLibXmlDeserializer* reader) const { return m_versionRange.isAccepted(reader->getVersion()); }

    bool ccLibField::isEmbeddedSubTypeInstantiable() const
    {
        if (!ccLibFieldTypes::s_createsExactSubType(m_fieldType))
            return true;
        return m_subType == nullptr || !m_subType->isAbstract();
    }

    bool ccLibField::isAllowedLinkType(const char* typeName) const
    {
        const ccLibType* type = ccLibType::s_findByName(typeName);
        return type != nullptr && type->isKindOf(m_subType);
    }

    bool ccLibField::checkAllowedLinkTypes() const
    {
        if (m_fieldType != &ccLibFieldTypePointerArray::s_instance)
            return true;
        const ccLibFieldAttributesList* list = listAttributes(m_attributes);
        if (list == nullptr)
            return true;
        ccLibType::s_finalizeHierarchy();
        bool accepted = true;
        for (uint32_t i = 0; i < list->m_allowedCount; ++i)
        {
            if (!isAllowedLinkType(list->m_allowedNames[i]))
                accepted = false;
        }
        return accepted;
    }
}
