// The reflection records, the registry, the resolution of qualified types and the reflection walk.
#include "Common/CommonCore/ccReflection.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        // The class of the object, asked from the object when the declared class is polymorphic; looked up
        // in the declared class's own registry.
        ccReflectedClassType* dynamicClassOf(const ccReflectedClassType* declared, const void* object,
                                             const ccReflectedTypeRegistry* fallbackRegistry)
        {
            if (declared == nullptr)
                return nullptr;
            if (declared->classInfo == nullptr)
                return const_cast<ccReflectedClassType*>(declared);
            const ccReflectedClassInfo* info = declared->classInfo->resolve(object);
            if (info == nullptr || info->id == 0)
                return nullptr;
            const ccReflectedTypeRegistry* registry = declared->registry != nullptr ? declared->registry : fallbackRegistry;
            return registry != nullptr ? registry->findType(info->id) : nullptr;
        }

        bool namesEqual(const char* a, const char* b) { return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0; }

        struct SElementWalk
        {
            ccReflectionVisitor* visitor;
        };

        bool walkElement(void* context, const void* slot, const ccQualifiedReflectedType& slotType)
        {
            return static_cast<SElementWalk*>(context)->visitor->visitValue(const_cast<void*>(slot), slotType);
        }
    }

    // ---- Qualified types ----

    ccQualifiedReflectedType::ccQualifiedReflectedType()
        : type(nullptr), isConst(0), isPointer(0), isPointeeConst(0), containerAccessor(nullptr), m_templateArguments{},
          enumSavedAsString(0), bitfieldSavedAsString(0), dictionary(nullptr)
    {
        ::new (static_cast<void*>(m_templateArguments)) TemplateArguments();
    }

    ccQualifiedReflectedType::ccQualifiedReflectedType(const ccQualifiedReflectedType& other)
        : type(other.type), isConst(other.isConst), isPointer(other.isPointer), isPointeeConst(other.isPointeeConst),
          containerAccessor(other.containerAccessor), m_templateArguments{}, enumSavedAsString(other.enumSavedAsString),
          bitfieldSavedAsString(other.bitfieldSavedAsString), dictionary(other.dictionary)
    {
        ::new (static_cast<void*>(m_templateArguments)) TemplateArguments(other.templateArguments());
    }

    ccQualifiedReflectedType::ccQualifiedReflectedType(ccQualifiedReflectedType&& other) noexcept
        : type(other.type), isConst(other.isConst), isPointer(other.isPointer), isPointeeConst(other.isPointeeConst),
          containerAccessor(other.containerAccessor), m_templateArguments{}, enumSavedAsString(other.enumSavedAsString),
          bitfieldSavedAsString(other.bitfieldSavedAsString), dictionary(other.dictionary)
    {
        ::new (static_cast<void*>(m_templateArguments)) TemplateArguments(std::move(other.templateArguments()));
    }

    ccQualifiedReflectedType& ccQualifiedReflectedType::operator=(const ccQualifiedReflectedType& other)
    {
        if (this != &other)
        {
            // Copied first: the source may be one of this type's own template arguments.
            ccQualifiedReflectedType copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    ccQualifiedReflectedType& ccQualifiedReflectedType::operator=(ccQualifiedReflectedType&& other) noexcept
    {
        if (this != &other)
        {
            type = other.type;
            isConst = other.isConst;
            isPointer = other.isPointer;
            isPointeeConst = other.isPointeeConst;
            containerAccessor = other.containerAccessor;
            enumSavedAsString = other.enumSavedAsString;
            bitfieldSavedAsString = other.bitfieldSavedAsString;
            dictionary = other.dictionary;
            // Taken before this type's own arguments are released: the source may live among them.
            TemplateArguments taken(std::move(other.templateArguments()));
            templateArguments() = std::move(taken);
        }
        return *this;
    }

    ccQualifiedReflectedType::~ccQualifiedReflectedType() { templateArguments().~TemplateArguments(); }

    ccQualifiedReflectedType ccQualifiedReflectedType::getDereferencedType(const ccReflectedClassType* dynamicClass) const
    {
        ccQualifiedReflectedType dereferenced;
        dereferenced.type = dynamicClass;
        dereferenced.isConst = isPointeeConst;
        dereferenced.containerAccessor = containerAccessor;
        dereferenced.enumSavedAsString = enumSavedAsString;
        dereferenced.bitfieldSavedAsString = bitfieldSavedAsString;
        dereferenced.dictionary = dictionary;
        return dereferenced;
    }

    void ccQualifiedReflectedType::reset()
    {
        type = nullptr;
        isConst = 0;
        isPointer = 0;
        isPointeeConst = 0;
        containerAccessor = nullptr;
        enumSavedAsString = 0;
        bitfieldSavedAsString = 0;
        dictionary = nullptr;
        templateArguments().clearAndFree();
    }

    // ---- Type records ----

    ccReflectedType::ccReflectedType(uint32_t typeId, const char* typeName)
        : id(typeId), name(typeName), registry(nullptr), registryIndex(-1)
    {
    }

    ccReflectedType::~ccReflectedType() = default;

    ccReflectedFundamentalType::ccReflectedFundamentalType(uint32_t typeId, const char* typeName)
        : ccReflectedType(typeId, typeName), codec(nullptr)
    {
    }

    ccReflectedContainerType::ccReflectedContainerType(uint32_t typeId, const char* typeName) : ccReflectedType(typeId, typeName) {}

    ccReflectedField::ccReflectedField()
        : name(), type(), offset(0), isSerialized(1), ownerClass(nullptr), index(-1), serializationIndex(-1)
    {
    }

    ccReflectedField::~ccReflectedField() = default;

    ccReflectedClassType::ccReflectedClassType(uint32_t typeId, const char* typeName)
        : ccReflectedType(typeId, typeName), version(1), conversionHook(nullptr), fields(), parent(nullptr), classInfo(nullptr),
          factory(nullptr), serializedFieldCount(0)
    {
    }

    ccReflectedClassType::~ccReflectedClassType()
    {
        for (ccReflectedField* field : fields)
            ccReflection::s_delete(field);
        fields.clearAndFree();
    }

    ccReflectedField* ccReflectedClassType::findField(const char* fieldName, bool searchParents) const
    {
        for (const ccReflectedClassType* classType = this; classType != nullptr; classType = searchParents ? classType->parent : nullptr)
        {
            for (ccReflectedField* field : classType->fields)
            {
                if (namesEqual(field->name.c_str(), fieldName))
                    return field;
            }
        }
        return nullptr;
    }

    ccReflectedField* ccReflectedClassType::findFieldByOffset(uint32_t fieldOffset) const
    {
        for (const ccReflectedClassType* classType = this; classType != nullptr; classType = classType->parent)
        {
            for (ccReflectedField* field : classType->fields)
            {
                if (field->offset == fieldOffset)
                    return field;
            }
        }
        return nullptr;
    }

    ccReflectedField* ccReflectedClassType::findFieldBySerialIndex(int32_t serialIndex) const
    {
        if (serialIndex < 0)
            return nullptr;
        // The class holding the index is the last one, going up, whose parent numbers fewer fields.
        const ccReflectedClassType* holder = this;
        while (holder->parent != nullptr && holder->parent->serializedFieldCount > uint32_t(serialIndex))
            holder = holder->parent;
        // Serial indices number the serializable fields in field order after the parent's (registration and
        // the archive readers make them so, each index once): when the fields before it are all serializable,
        // the field sits at its number less the parent's count and is found at once.
        const uint32_t first = holder->parent != nullptr ? holder->parent->serializedFieldCount : 0;
        if (uint32_t(serialIndex) >= first && uint32_t(serialIndex) - first < holder->fields.size() &&
            holder->fields[uint32_t(serialIndex) - first]->serializationIndex == serialIndex)
            return holder->fields[uint32_t(serialIndex) - first];
        for (ccReflectedField* field : holder->fields)
        {
            if (field->serializationIndex == serialIndex)
                return field;
        }
        return nullptr;
    }

    bool ccReflectedClassType::isBaseOf(const ccReflectedClassType* other) const
    {
        for (const ccReflectedClassType* classType = other; classType != nullptr; classType = classType->parent)
        {
            if (classType == this)
                return true;
        }
        return false;
    }

    bool ccReflectedClassType::isKindOf(uint32_t typeId) const
    {
        for (const ccReflectedClassType* classType = this; classType != nullptr; classType = classType->parent)
        {
            if (classType->id == typeId)
                return true;
        }
        return false;
    }

    // ---- Registry ----

    ccReflectedTypeRegistry::ccReflectedTypeRegistry() = default;

    ccReflectedTypeRegistry::~ccReflectedTypeRegistry()
    {
        for (ccReflectedTypeEntry& entry : m_entries)
        {
            ccReflection::s_delete(entry.second);
            entry.second = nullptr;
        }
        m_entries.clearAndFree();
    }

    namespace
    {
        // Fibonacci hashing of the id onto a table of 2^bits slots.
        uint32_t indexSlot(uint32_t typeId, uint32_t slotCount) { return (typeId * 0x9E3779B1u) & (slotCount - 1); }
    }

    int32_t ccReflectedTypeRegistry::findEntry(uint32_t typeId) const
    {
        const uint32_t slotCount = m_index.size();
        if (slotCount == 0)
            return -1;
        for (uint32_t slot = indexSlot(typeId, slotCount);; slot = (slot + 1) & (slotCount - 1))
        {
            const uint32_t held = m_index[slot];
            if (held == 0)
                return -1;
            if (m_entries[held - 1].first == typeId)
                return int32_t(held - 1);
        }
    }

    bool ccReflectedTypeRegistry::reserveIndex()
    {
        const uint64_t needed = (uint64_t(m_entries.size()) + 1) * 2;
        if (m_index.size() >= needed)
            return true;
        uint64_t slotCount = 16;
        while (slotCount < needed)
            slotCount *= 2;
        if (slotCount > UINT32_MAX)
            return false;
        ccVector<uint32_t> grown;
        if (!grown.resize(uint32_t(slotCount)))
            return false;
        for (uint32_t& slot : grown)
            slot = 0;
        // Ids are filed once, so every entry has a slot of its own.
        for (uint32_t i = 0; i < m_entries.size(); ++i)
        {
            uint32_t slot = indexSlot(m_entries[i].first, uint32_t(slotCount));
            while (grown[slot] != 0)
                slot = (slot + 1) & uint32_t(slotCount - 1);
            grown[slot] = i + 1;
        }
        m_index = std::move(grown);
        return true;
    }

    bool ccReflectedTypeRegistry::registerType(ccReflectedType* type)
    {
        if (type == nullptr || type->id == 0 || getType(type->id) != nullptr)
            return false;
        // The index is made ready first: a type is filed in both or in neither.
        if (!reserveIndex())
            return false;
        int32_t index = int32_t(m_entries.size());
        if (m_entries.push_back(ccReflectedTypeEntry(type->id, type)) == nullptr)
            return false;
        const uint32_t slotCount = m_index.size();
        uint32_t slot = indexSlot(type->id, slotCount);
        while (m_index[slot] != 0)
            slot = (slot + 1) & (slotCount - 1);
        m_index[slot] = uint32_t(index) + 1;
        type->registry = this;
        type->registryIndex = index;
        return true;
    }

    ccReflectedType* ccReflectedTypeRegistry::getType(uint32_t typeId) const
    {
        const int32_t index = findEntry(typeId);
        return index >= 0 ? m_entries[uint32_t(index)].second : nullptr;
    }

    ccReflectedClassType* ccReflectedTypeRegistry::findType(uint32_t typeId) const
    {
        ccReflectedType* type = getType(typeId);
        return type != nullptr && type->getKind() == ccEReflectedTypeKind_Class ? static_cast<ccReflectedClassType*>(type) : nullptr;
    }

    ccReflectedClassType* ccReflectedTypeRegistry::resolveDynamicClass(const ccReflectedClassType* classType, const void* object) const
    {
        return dynamicClassOf(classType, object, this);
    }

    // ---- Resolution ----

    bool ccReflection::s_resolveQualifiedType(ccQualifiedReflectedType& out, const ccQualifiedTypeDescription& description,
                                              const ccReflectedTypeRegistry& registry)
    {
        const ccReflectedType* type = registry.getType(description.typeId);
        if (type == nullptr)
            return false;
        if (description.isPointer != 0 && type->getKind() != ccEReflectedTypeKind_Class)
            return false;
        if (type->getKind() == ccEReflectedTypeKind_Container &&
            (description.containerAccessor == nullptr || description.containerAccessor->templateArgumentCount() == 0))
            return false;

        out.type = type;
        out.isConst = description.isConst;
        out.isPointer = description.isPointer;
        out.isPointeeConst = description.isPointeeConst;
        out.containerAccessor = description.containerAccessor;
        out.enumSavedAsString = description.enumSavedAsString;
        out.bitfieldSavedAsString = description.bitfieldSavedAsString;
        out.dictionary = description.dictionary;

        ccQualifiedReflectedType::TemplateArguments& arguments = out.templateArguments();
        if (description.containerAccessor == nullptr)
        {
            arguments.clearAndFree();
            return true;
        }
        uint32_t count = description.containerAccessor->templateArgumentCount();
        if (!arguments.resize(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            arguments[i].reset();
            if (!s_resolveQualifiedType(arguments[i], description.containerAccessor->templateArgument(i), registry))
                return false;
        }
        return true;
    }

    // ---- Walk ----

    ccReflectionVisitor::ccReflectionVisitor(bool serializedOnly) : m_serializedOnly(serializedOnly ? 1 : 0) {}

    ccReflectionVisitor::~ccReflectionVisitor() = default;

    bool ccReflectionVisitor::visitFundamental(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::endFundamental(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::beginClass(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::endClass(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::beginContainer(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::endContainer(void*, const ccQualifiedReflectedType&) { return true; }
    bool ccReflectionVisitor::beginField(void*, const ccReflectedField&, void*, const ccReflectedClassType&) { return true; }
    bool ccReflectionVisitor::endField(void*, const ccReflectedField&, void*, const ccReflectedClassType&) { return true; }
    bool ccReflectionVisitor::visitPointer(void*, const ccQualifiedReflectedType&, const ccReflectedClassType*) { return true; }

    bool ccReflectionVisitor::visit(void* object, const ccReflectedClassType& classType)
    {
        ccQualifiedReflectedType pointerType;
        pointerType.type = &classType;
        pointerType.isPointer = 1;
        void* pointer = object;
        return visitValue(&pointer, pointerType);
    }

    bool ccReflectionVisitor::visitValue(void* value, const ccQualifiedReflectedType& type)
    {
        if (type.type == nullptr)
            return true;
        ccEReflectedTypeKind kind = type.type->getKind();

        if (type.isPointer != 0)
        {
            if (kind != ccEReflectedTypeKind_Class)
                return true;
            void* object = *static_cast<void* const*>(value);
            if (object == nullptr)
                return visitPointer(nullptr, type, nullptr);
            const ccReflectedClassType* dynamicClass = dynamicClassOf(static_cast<const ccReflectedClassType*>(type.type), object, nullptr);
            if (dynamicClass == nullptr)
                return false;
            if (!visitPointer(object, type, dynamicClass))
                return false;
            return visitValue(object, type.getDereferencedType(dynamicClass));
        }

        switch (kind)
        {
        case ccEReflectedTypeKind_Fundamental:
            return visitFundamental(value, type) && endFundamental(value, type);
        case ccEReflectedTypeKind_Class:
            return beginClass(value, type) && visitFields(value, *static_cast<const ccReflectedClassType*>(type.type)) &&
                   endClass(value, type);
        case ccEReflectedTypeKind_Container:
        {
            if (!beginContainer(value, type))
                return false;
            if (type.containerAccessor != nullptr)
            {
                SElementWalk walk{this};
                const void* container = value;
                if (!type.containerAccessor->forEachElement(container, type, &walkElement, &walk))
                    return false;
            }
            return endContainer(value, type);
        }
        }
        return true;
    }

    bool ccReflectionVisitor::visitFields(void* object, const ccReflectedClassType& classType)
    {
        if (classType.parent != nullptr && !visitFields(object, *classType.parent))
            return false;
        for (ccReflectedField* field : classType.fields)
        {
            if (field->isSerialized == 0 && m_serializedOnly != 0)
                continue;
            void* fieldAddress = field->getFieldAddress(object);
            if (!beginField(fieldAddress, *field, object, classType) || !visitValue(fieldAddress, field->type) ||
                !endField(fieldAddress, *field, object, classType))
                return false;
        }
        return true;
    }
}
