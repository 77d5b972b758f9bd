// Reading reflection archives of this or an earlier build: the type table read into stored type records, and
// the match of every stored class and field against the current registry that the versioned readers go by.
#include "Engine/World/WorldCore/wcoReflectionDeserializer.h"

#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <cstring>

namespace Korrin
{
    using CommonCore::ccEReflectedTypeKind_Class;
    using CommonCore::ccEReflectedTypeKind_Container;
    using CommonCore::ccEReflectedTypeKind_Fundamental;
    using CommonCore::ccQualifiedReflectedType;
    using CommonCore::ccReflectedClassType;
    using CommonCore::ccReflectedContainerType;
    using CommonCore::ccReflectedField;
    using CommonCore::ccReflectedFundamentalType;
    using CommonCore::ccReflectedType;
    using CommonCore::ccReflectedTypeEntry;
    using CommonCore::ccReflection;
    using Format = ReflectionArchiveFormat;

    namespace
    {
        uint32_t typeIdOf(const ccQualifiedReflectedType& type) { return type.type != nullptr ? type.type->id : 0; }

        // A container value is read slot by slot through its template arguments: it has at least one, at every
        // level of nesting.
        bool hasContainerArguments(const ccQualifiedReflectedType& type)
        {
            if (type.type != nullptr && type.type->getKind() == ccEReflectedTypeKind_Container && type.templateArguments().empty())
                return false;
            for (const ccQualifiedReflectedType& argument : type.templateArguments())
            {
                if (!hasContainerArguments(argument))
                    return false;
            }
            return true;
        }

        // Template arguments describe the same element types: same id, pointer-ness and enumeration storage,
        // and arguments that are compatible in turn. Const-ness does not matter.
        bool argumentsCompatible(const ccQualifiedReflectedType& stored, const ccQualifiedReflectedType& current)
        {
            if (typeIdOf(stored) != typeIdOf(current) || stored.isPointer != current.isPointer ||
                stored.enumSavedAsString != current.enumSavedAsString || stored.bitfieldSavedAsString != current.bitfieldSavedAsString)
                return false;
            const ccQualifiedReflectedType::TemplateArguments& storedArguments = stored.templateArguments();
            const ccQualifiedReflectedType::TemplateArguments& currentArguments = current.templateArguments();
            if (storedArguments.size() != currentArguments.size())
                return false;
            for (uint32_t i = 0; i < storedArguments.size(); ++i)
            {
                if (!argumentsCompatible(storedArguments[i], currentArguments[i]))
                    return false;
            }
            return true;
        }

        // A stored field finds its counterpart only under the same name and an identical type description.
        bool fieldsMatch(const ccReflectedField& stored, const ccReflectedField& current)
        {
            const ccQualifiedReflectedType& storedType = stored.type;
            const ccQualifiedReflectedType& currentType = current.type;
            if (stored.name.len() != current.name.len() || std::memcmp(stored.name.c_str(), current.name.c_str(), stored.name.len()) != 0)
                return false;
            if (typeIdOf(storedType) != typeIdOf(currentType) || storedType.isPointer != currentType.isPointer)
                return false;
            if (storedType.templateArguments().size() != currentType.templateArguments().size())
                return false;
            for (uint32_t i = 0; i < storedType.templateArguments().size(); ++i)
            {
                if (!argumentsCompatible(storedType.templateArguments()[i], currentType.templateArguments()[i]))
                    return false;
            }
            return storedType.enumSavedAsString == currentType.enumSavedAsString &&
                   storedType.bitfieldSavedAsString == currentType.bitfieldSavedAsString && current.isSerialized != 0;
        }

        // What the archive does not store is taken from the matching current type: element access and the
        // enumeration dictionary.
        void adoptCurrentAccess(ccQualifiedReflectedType& stored, const ccQualifiedReflectedType& current)
        {
            stored.containerAccessor = current.containerAccessor;
            stored.dictionary = current.dictionary;
            ccQualifiedReflectedType::TemplateArguments& storedArguments = stored.templateArguments();
            const ccQualifiedReflectedType::TemplateArguments& currentArguments = current.templateArguments();
            for (uint32_t i = 0; i < storedArguments.size() && i < currentArguments.size(); ++i)
                adoptCurrentAccess(storedArguments[i], currentArguments[i]);
        }

        template <typename T>
        T* newRecord(uint32_t id)
        {
            return ccReflection::s_new<T>(id, "");
        }
    }

    // ---- ReflectionDeserializer ----

    ReflectionDeserializer::ReflectionDeserializer(DAZE::PMemoryStream& input, CommonCore::ccReflectedTypeRegistry& storedRegistry)
        : m_input(input), m_storedRegistry(storedRegistry)
    {
    }

    bool ReflectionDeserializer::readTypes()
    {
        m_pendingReferences.clear();
        // Every qualified type record takes its smallest size at least, so the table's bytes bound how many
        // template arguments may be reserved in all; the records themselves are counted against the bytes
        // that remain as they are read.
        m_limits.start(m_input, Format::remaining(m_input) / Format::kMinQualifiedTypeRecordSize, 0);
        uint32_t fundamentalCount = 0;
        uint32_t classCount = 0;
        uint32_t containerCount = 0;
        if (!Format::readU32(m_input, fundamentalCount) || !Format::readU32(m_input, classCount) || !Format::readU32(m_input, containerCount))
            return false;
        // Every record takes its smallest size at least: counts that cannot fit are refused before any record.
        const uint64_t smallestTable = uint64_t(fundamentalCount) * Format::kMinFundamentalRecordSize +
                                       uint64_t(classCount) * Format::kMinClassRecordSize +
                                       uint64_t(containerCount) * Format::kMinContainerRecordSize;
        if (smallestTable > Format::remaining(m_input))
            return m_limits.fail(ReflectionReadLimits::kCountBeyondBytes);

        bool read = true;
        for (uint32_t i = 0; read && i < fundamentalCount; ++i)
            read = readFundamentalRecord();
        for (uint32_t i = 0; read && i < classCount; ++i)
            read = readClassRecord();
        for (uint32_t i = 0; read && i < containerCount; ++i)
            read = readContainerRecord();
        read = read && resolveReferences() && checkStoredTypes();
        // The slots point into records of the stored registry: none is kept past this read.
        m_pendingReferences.clearAndFree();
        return read;
    }

    bool ReflectionDeserializer::readRecordName(ccReflectedType& type)
    {
        const char* text = nullptr;
        uint32_t length = 0;
        if (!m_limits.readName(m_input, text, length))
            return false;
        type.name.copy(text, length);
        return type.name.len() == length;
    }

    bool ReflectionDeserializer::fileType(ccReflectedType* type)
    {
        if (type->id != Format::kNoTypeId && m_storedRegistry.getType(type->id) == nullptr && m_storedRegistry.registerType(type))
            return true;
        ccReflection::s_delete(type);
        return false;
    }

    bool ReflectionDeserializer::readFundamentalRecord()
    {
        uint32_t id = 0;
        if (!Format::readU32(m_input, id))
            return false;
        ccReflectedFundamentalType* type = newRecord<ccReflectedFundamentalType>(id);
        if (type == nullptr)
            return false;
        type->codec = nullptr;
        if (!readRecordName(*type))
        {
            ccReflection::s_delete(type);
            return false;
        }
        return fileType(type);
    }

    bool ReflectionDeserializer::readContainerRecord()
    {
        uint32_t id = 0;
        if (!Format::readU32(m_input, id))
            return false;
        ccReflectedContainerType* type = newRecord<ccReflectedContainerType>(id);
        if (type == nullptr)
            return false;
        if (!readRecordName(*type))
        {
            ccReflection::s_delete(type);
            return false;
        }
        return fileType(type);
    }

    bool ReflectionDeserializer::readClassRecord()
    {
        uint32_t id = 0;
        if (!Format::readU32(m_input, id))
            return false;
        ccReflectedClassType* type = newRecord<ccReflectedClassType>(id);
        if (type == nullptr)
            return false;
        uint32_t parentId = 0;
        uint32_t fieldCount = 0;
        bool read = readRecordName(*type) && Format::readU32(m_input, type->version) && Format::readU32(m_input, parentId) &&
                    Format::readU32(m_input, type->serializedFieldCount) && m_limits.readCount(m_input, Format::kMinFieldRecordSize, fieldCount) &&
                    (parentId == Format::kNoTypeId || addReference(&type->parent, nullptr, parentId)) && type->fields.reserve(fieldCount);
        for (uint32_t i = 0; read && i < fieldCount; ++i)
        {
            // The class owns the field from the start, so a failed read destroys it with the class.
            ccReflectedField* field = ccReflection::s_new<ccReflectedField>();
            read = field != nullptr && type->fields.push_back(field) != nullptr;
            if (!read)
            {
                ccReflection::s_delete(field);
                break;
            }
            field->ownerClass = type;
            field->index = int32_t(i);
            read = readField(*field);
        }
        if (!read)
        {
            ccReflection::s_delete(type);
            return false;
        }
        return fileType(type);
    }

    bool ReflectionDeserializer::readField(ccReflectedField& field)
    {
        const char* text = nullptr;
        uint32_t length = 0;
        uint32_t serialIndex = 0;
        if (!m_limits.readName(m_input, text, length))
            return false;
        field.name.copy(text, length);
        if (field.name.len() != length || !Format::readU32(m_input, serialIndex))
            return false;
        field.serializationIndex = int32_t(serialIndex);
        field.isSerialized = 1;
        field.offset = 0;
        return readQualifiedType(field.type, 0);
    }

    bool ReflectionDeserializer::readQualifiedType(ccQualifiedReflectedType& type, uint32_t depth)
    {
        if (!m_limits.checkDepth(depth))
            return false;
        uint32_t id = 0;
        bool isConst = false;
        bool isPointer = false;
        bool isPointeeConst = false;
        uint32_t argumentCount = 0;
        if (!Format::readU32(m_input, id) || !Format::readBool8(m_input, isConst) || !Format::readBool8(m_input, isPointer) ||
            !Format::readBool8(m_input, isPointeeConst) || !m_limits.readCount(m_input, Format::kMinQualifiedTypeRecordSize, argumentCount))
            return false;
        type.isConst = isConst ? 1 : 0;
        type.isPointer = isPointer ? 1 : 0;
        type.isPointeeConst = isPointeeConst ? 1 : 0;
        if (id != Format::kNoTypeId && !addReference(nullptr, &type.type, id))
            return false;
        // The arguments are sized once, before any reference into them is taken, so their slots stay put. A
        // count fits in the bytes that remain, but so does each nested one: what all of them reserve together
        // is drawn from the table's budget first.
        ccQualifiedReflectedType::TemplateArguments& arguments = type.templateArguments();
        if (!m_limits.takeElements(argumentCount) || !arguments.resize(argumentCount))
            return false;
        for (uint32_t i = 0; i < argumentCount; ++i)
        {
            if (!readQualifiedType(arguments[i], depth + 1))
                return false;
        }
        bool enumSavedAsString = false;
        bool bitfieldSavedAsString = false;
        if (!Format::readBool8(m_input, enumSavedAsString) || !Format::readBool8(m_input, bitfieldSavedAsString))
            return false;
        type.enumSavedAsString = enumSavedAsString ? 1 : 0;
        type.bitfieldSavedAsString = bitfieldSavedAsString ? 1 : 0;
        return true;
    }

    bool ReflectionDeserializer::addReference(ccReflectedClassType** parentSlot, const ccReflectedType** typeSlot, uint32_t id)
    {
        return m_pendingReferences.push_back(TypeReference{parentSlot, typeSlot, id}) != nullptr;
    }

    bool ReflectionDeserializer::resolveReferences()
    {
        for (const TypeReference& reference : m_pendingReferences)
        {
            ccReflectedType* type = m_storedRegistry.getType(reference.id);
            if (type == nullptr)
                return false;
            if (reference.parentSlot != nullptr)
            {
                // Parents are followed as classes: any other kind would be read through the wrong record.
                if (type->getKind() != ccEReflectedTypeKind_Class)
                    return false;
                *reference.parentSlot = static_cast<ccReflectedClassType*>(type);
            }
            else
            {
                *reference.typeSlot = type;
            }
        }
        return true;
    }

    bool ReflectionDeserializer::checkStoredTypes()
    {
        const CommonCore::ccVector<ccReflectedTypeEntry>& entries = m_storedRegistry.getEntries();
        // The depth of each class's parent chain, worked out once per class: 0 not yet, kVisiting while its
        // chain is walked (met again, the chain loops), else the depth plus one.
        constexpr uint32_t kVisiting = UINT32_MAX;
        CommonCore::ccVector<uint32_t> depths;
        if (!depths.resize(entries.size()))
            return false;
        for (uint32_t& depth : depths)
            depth = 0;
        CommonCore::ccVector<uint32_t> chain;
        for (const ccReflectedTypeEntry& entry : entries)
        {
            if (entry.second == nullptr || entry.second->getKind() != ccEReflectedTypeKind_Class)
                continue;
            const ccReflectedClassType* storedClass = static_cast<const ccReflectedClassType*>(entry.second);
            // Walks up the parent chain to a class whose depth is known, then numbers the classes on the way
            // back: walks never end on a loop, and stay within the readers' nesting.
            chain.clear();
            uint32_t depth = 0;
            for (const ccReflectedClassType* level = storedClass; level != nullptr; level = level->parent)
            {
                if (level->registry != &m_storedRegistry || level->registryIndex < 0 || uint32_t(level->registryIndex) >= depths.size())
                    return false;
                const uint32_t known = depths[uint32_t(level->registryIndex)];
                if (known == kVisiting)
                    return false;
                if (known != 0)
                {
                    // The class below a known one is one level deeper.
                    depth = known;
                    break;
                }
                depths[uint32_t(level->registryIndex)] = kVisiting;
                if (chain.push_back(uint32_t(level->registryIndex)) == nullptr)
                    return false;
                if (chain.size() > Format::kMaxNestingDepth + 1)
                    return m_limits.fail(ReflectionReadLimits::kTooDeep);
            }
            for (uint32_t i = chain.size(); i > 0; --i, ++depth)
            {
                if (depth > Format::kMaxNestingDepth)
                    return m_limits.fail(ReflectionReadLimits::kTooDeep);
                depths[chain[i - 1]] = depth + 1;
            }

            // Serial indices number the own fields after the parent's, in field order.
            const uint64_t first = storedClass->parent != nullptr ? storedClass->parent->serializedFieldCount : 0;
            if (first + storedClass->fields.size() != storedClass->serializedFieldCount || first + storedClass->fields.size() > uint64_t(INT32_MAX))
                return false;
            for (uint32_t i = 0; i < storedClass->fields.size(); ++i)
            {
                const ccReflectedField* field = storedClass->fields[i];
                if (field->serializationIndex != int32_t(first + i) || !hasContainerArguments(field->type))
                    return false;
            }
        }
        return true;
    }

    // ---- ReflectionMatchTable ----

    ReflectionMatchTable::ReflectionMatchTable(CommonCore::ccReflectedTypeRegistry& storedRegistry,
                                               const CommonCore::ccReflectedTypeRegistry& currentRegistry)
        : m_storedRegistry(storedRegistry), m_currentRegistry(currentRegistry)
    {
    }

    void ReflectionMatchTable::build()
    {
        m_classMatchIndex.clearAndFree();
        m_classMatches.clearAndFree();
        m_fieldMatches.clearAndFree();

        const CommonCore::ccVector<ccReflectedTypeEntry>& entries = m_storedRegistry.getEntries();
        uint32_t classCount = 0;
        uint64_t fieldCount = 0;
        for (const ccReflectedTypeEntry& entry : entries)
        {
            if (entry.second != nullptr && entry.second->getKind() == ccEReflectedTypeKind_Class)
            {
                ++classCount;
                fieldCount += static_cast<const ccReflectedClassType*>(entry.second)->fields.size();
            }
        }
        // The class matches point into the field matches: both are sized once and never grow. When that
        // memory cannot be had, nothing is matched.
        if (fieldCount > UINT32_MAX || !m_classMatchIndex.resize(entries.size()) || !m_classMatches.reserve(classCount) ||
            !m_fieldMatches.reserve(uint32_t(fieldCount)))
        {
            m_classMatchIndex.clearAndFree();
            m_classMatches.clearAndFree();
            m_fieldMatches.clearAndFree();
            return;
        }
        for (int32_t& index : m_classMatchIndex)
            index = -1;

        for (uint32_t i = 0; i < entries.size(); ++i)
        {
            ccReflectedType* storedType = entries[i].second;
            if (storedType == nullptr)
                continue;
            switch (storedType->getKind())
            {
            case ccEReflectedTypeKind_Fundamental:
            {
                const ccReflectedType* currentType = m_currentRegistry.getType(storedType->id);
                static_cast<ccReflectedFundamentalType*>(storedType)->codec =
                    currentType != nullptr && currentType->getKind() == ccEReflectedTypeKind_Fundamental
                        ? static_cast<const ccReflectedFundamentalType*>(currentType)->codec
                        : nullptr;
                break;
            }
            case ccEReflectedTypeKind_Class:
                matchClass(*static_cast<const ccReflectedClassType*>(storedType), int32_t(i));
                break;
            case ccEReflectedTypeKind_Container:
                break;
            }
        }

        for (ClassMatch& match : m_classMatches)
        {
            // The guard bounds the walk even for a registry whose parents were not checked when it was read.
            uint32_t steps = entries.size();
            for (const ccReflectedClassType* level = match.storedClass; level != nullptr && steps != 0; level = level->parent, --steps)
            {
                const ClassMatch* levelMatch = findClassMatch(level);
                if (levelMatch != nullptr && levelMatch->needsConversion)
                {
                    match.chainNeedsConversion = true;
                    break;
                }
            }
        }
    }

    void ReflectionMatchTable::matchClass(const ccReflectedClassType& storedClass, int32_t storedIndex)
    {
        const ccReflectedClassType* currentClass = m_currentRegistry.findType(storedClass.id);
        if (currentClass == nullptr)
            return;

        FieldMatch* fieldMatches = m_fieldMatches.end();
        for (uint32_t i = 0; i < storedClass.fields.size(); ++i)
            m_fieldMatches.push_back(FieldMatch{false, nullptr});

        for (uint32_t i = 0; i < storedClass.fields.size(); ++i)
        {
            ccReflectedField& storedField = *storedClass.fields[i];
            // Inherited fields are matched at their own class.
            for (const ccReflectedField* currentField : currentClass->fields)
            {
                if (fieldsMatch(storedField, *currentField))
                {
                    adoptCurrentAccess(storedField.type, currentField->type);
                    fieldMatches[i].currentField = currentField;
                    break;
                }
            }
            fieldMatches[i].resolved = true;
        }

        // Data stored by a newer build is skipped: its class has no match at all.
        if (storedClass.version > currentClass->version)
            return;
        const bool needsConversion = storedClass.version < currentClass->version && currentClass->conversionHook != nullptr;
        m_classMatchIndex[uint32_t(storedIndex)] = int32_t(m_classMatches.size());
        m_classMatches.push_back(ClassMatch{&storedClass, currentClass, fieldMatches, needsConversion, false});
    }

    const ClassMatch* ReflectionMatchTable::findClassMatch(const ccReflectedType* storedType) const
    {
        if (storedType == nullptr || storedType->registry != &m_storedRegistry || storedType->registryIndex < 0 ||
            uint32_t(storedType->registryIndex) >= m_classMatchIndex.size())
            return nullptr;
        const int32_t index = m_classMatchIndex[uint32_t(storedType->registryIndex)];
        return index >= 0 ? &m_classMatches[uint32_t(index)] : nullptr;
    }

    const ClassMatch* ReflectionMatchTable::findClassMatchByStoredId(uint32_t id) const
    {
        // A registry holds each id once, so the match of the stored type under the id is the only one.
        return findClassMatch(m_storedRegistry.getType(id));
    }
}
