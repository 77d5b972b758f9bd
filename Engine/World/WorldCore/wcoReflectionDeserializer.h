// Reading reflection archives of this or an earlier build: the type table read into stored type records, and
// the match of every stored class and field against the current registry that the versioned readers go by.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"

#include <cstdint>

namespace DAZE
{
    class PMemoryStream;
}

namespace Korrin
{
    class Prototype;

    // Reads an archive's type table into a registry of stored types: fundamental records (no codec until
    // matched), class records with their fields, and container records. Every read is exact, and every count
    // and length is checked against the bytes that remain before anything is made for it.
    class KORRIN_API ReflectionDeserializer
    {
    public:
        // A place that receives a stored type once the whole table is read: a class's parent or a qualified
        // type's type (exactly one of the two slots is set).
        struct TypeReference
        {
            CommonCore::ccReflectedClassType** parentSlot;
            const CommonCore::ccReflectedType** typeSlot;
            uint32_t id;
        };

        // The stored registry belongs to the caller, who destroys the stored types with it (also after a
        // failed read, which leaves it partly filled).
        ReflectionDeserializer(DAZE::PMemoryStream& input, CommonCore::ccReflectedTypeRegistry& storedRegistry);
        ReflectionDeserializer(const ReflectionDeserializer&) = delete;
        ReflectionDeserializer& operator=(const ReflectionDeserializer&) = delete;

        // Reads the type table. False on a short read, a type id of 0, an id filed twice, a reference to an id
        // that the table does not hold, a parent that is not a class, a parent chain that loops or nests
        // deeper than the readers go, serial indices that do not number the class's fields after its parent's
        // (as every writer numbers them), or a container type without template arguments. Template arguments
        // are reserved before they are read, so together they may not outnumber the records the table's
        // bytes can hold; that and every other bound broken is reported (see ReflectionReadLimits).
        bool readTypes();

        const ReflectionReadLimits& getLimits() const { return m_limits; }

    private:
        bool readFundamentalRecord();
        bool readContainerRecord();
        bool readClassRecord();
        bool readField(CommonCore::ccReflectedField& field);
        bool readQualifiedType(CommonCore::ccQualifiedReflectedType& type, uint32_t depth);
        bool readRecordName(CommonCore::ccReflectedType& type);
        // Files the record; a refused record is destroyed.
        bool fileType(CommonCore::ccReflectedType* type);
        bool addReference(CommonCore::ccReflectedClassType** parentSlot, const CommonCore::ccReflectedType** typeSlot, uint32_t id);
        bool resolveReferences();
        bool checkStoredTypes();

        DAZE::PMemoryStream& m_input;
        CommonCore::ccReflectedTypeRegistry& m_storedRegistry;
        CommonCore::ccVector<TypeReference> m_pendingReferences;
        ReflectionReadLimits m_limits;
    };

    // The match of one stored field: resolved once the field has been looked at; the current field is null when
    // the stored field has no current counterpart (its data is skipped).
    struct KORRIN_API FieldMatch
    {
        bool resolved;
        const CommonCore::ccReflectedField* currentField;
    };

    // The match of one stored class with the current class of the same id.
    struct KORRIN_API ClassMatch
    {
        const CommonCore::ccReflectedClassType* storedClass;
        const CommonCore::ccReflectedClassType* currentClass;
        // One per stored own field, in stored field order.
        const FieldMatch* fieldMatches;
        // The stored version is older and the current class has a conversion function.
        bool needsConversion;
        // The class or one of its stored ancestors needs conversion.
        bool chainNeedsConversion;
    };

    // The match of every stored class against the current registry. Both registries must outlive the table,
    // and the table every reader that uses it.
    class KORRIN_API ReflectionMatchTable
    {
    public:
        ReflectionMatchTable(CommonCore::ccReflectedTypeRegistry& storedRegistry, const CommonCore::ccReflectedTypeRegistry& currentRegistry);
        ReflectionMatchTable(const ReflectionMatchTable&) = delete;
        ReflectionMatchTable& operator=(const ReflectionMatchTable&) = delete;

        // Gives every stored fundamental type the codec of the current fundamental type of the same id, and
        // matches every stored class (see matchClass). Cannot fail: what does not match stays unmatched.
        void build();

        // Null when the stored type has no class match.
        const ClassMatch* findClassMatch(const CommonCore::ccReflectedType* storedType) const;
        // The first class match whose stored class has the id; null when none.
        const ClassMatch* findClassMatchByStoredId(uint32_t id) const;

        // Converts a prototype of the stored layout into an empty prototype (no root) of the current layout of
        // the same declared class id, calling the conversion functions of classes stored at an older version.
        bool convertPrototype(Prototype& current, const Prototype& stored) const;

        CommonCore::ccReflectedTypeRegistry& getStoredRegistry() const { return m_storedRegistry; }
        const CommonCore::ccReflectedTypeRegistry& getCurrentRegistry() const { return m_currentRegistry; }

    private:
        void matchClass(const CommonCore::ccReflectedClassType& storedClass, int32_t storedIndex);

        CommonCore::ccReflectedTypeRegistry& m_storedRegistry;
        const CommonCore::ccReflectedTypeRegistry& m_currentRegistry;
        // One per stored registry index: the index of the type's class match, or -1.
        CommonCore::ccVector<int32_t> m_classMatchIndex;
        CommonCore::ccVector<ClassMatch> m_classMatches;
        // Reserved at once for every stored field of every stored class, so the ranges never move.
        CommonCore::ccVector<FieldMatch> m_fieldMatches;
    };
}
