// The readers of a reflection archive's data through the match of its type table: the prototype reader and the
// object reader, which skip what no longer matches and convert classes stored at an older version.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldCore/wcoPrototype.h"
#include "Engine/World/WorldCore/wcoReflectionArchive.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <cstdint>

namespace Korrin
{
    struct ClassMatch;
    class ReflectionMatchTable;

    // Reads the prototype stream that follows the type table, within the limits of a read of what remains of
    // the stream (see ReflectionReadLimits): entry ids of a container come in ascending order and the slots up
    // to each are paid for, since instantiating the container makes them all; the value nodes together cover no
    // more bytes than the value data holds, since converting the prototype copies each.
    class KORRIN_API PrototypeReader
    {
    public:
        PrototypeReader(const ReflectionMatchTable& matchTable, DAZE::PMemoryStream& input);
        PrototypeReader(const PrototypeReader&) = delete;
        PrototypeReader& operator=(const PrototypeReader&) = delete;

        // A new prototype of the current layout, owned by the caller; null when the stream cannot be read,
        // names a class the table does not hold, holds a value outside its data, breaks a bound, or the
        // declared class has no match.
        Prototype* read();

        const ReflectionReadLimits& getLimits() const { return m_limits; }

    private:
        bool readNode(PrototypeNode& node, uint32_t depth);

        const ReflectionMatchTable& m_matchTable;
        DAZE::PMemoryStream& m_input;
        ReflectionReadLimits m_limits;
        // The end of the furthest value read, checked against the data size that follows the nodes.
        uint64_t m_valueEnd = 0;
        // The sizes of all value nodes read, checked against the same.
        uint64_t m_valueBytes = 0;
        // The serial indices of the children of the class nodes being read, innermost last.
        CommonCore::ccVector<uint32_t> m_serialIndices;
    };

    // Reads the value stream that follows the type table into live objects, within the limits of a read of
    // what remains of the stream (see ReflectionReadLimits).
    class KORRIN_API ReflectionObjectReader
    {
    public:
        using ReplacedObjects = CommonCore::ccVector<PrototypeInstantiationContext::ReplacedObject>;

        // The factory context goes to the class factories, the read context to every codec read.
        ReflectionObjectReader(const ReflectionMatchTable& matchTable, const CommonCore::ccFactoryContext& factoryContext, void* readContext,
                               DAZE::PMemoryStream& input);
        ReflectionObjectReader(const ReflectionObjectReader&) = delete;
        ReflectionObjectReader& operator=(const ReflectionObjectReader&) = delete;

        // Reads the stored object as a pointer to the current class: a new object of the stored dynamic class
        // (or null) lands in the out pointer. False when the current class has no stored match, the data
        // cannot be read or a bound is broken; objects created before a failure stay attached to what was
        // read.
        bool readObject(void*& object, const CommonCore::ccReflectedClassType& currentClass);

        // The objects that reading took out of the objects it filled, on success and failure alike: those a
        // pointer field held before it was read, those held within the elements of a container emptied to be
        // read, and those a class read through prototypes replaced. The caller owns and destroys them (and
        // may clear the list); they stay listed until then.
        ReplacedObjects& getReplacedObjects() { return m_instantiation.replacedObjects; }
        const ReflectionReadLimits& getLimits() const { return m_limits; }

    private:
        // The current type (null where the destination belongs to the caller) is that of the memory filled:
        // what it held is handed back before it is overwritten.
        bool readValue(void* destination, const CommonCore::ccQualifiedReflectedType& storedType,
                       const CommonCore::ccQualifiedReflectedType* currentType, uint32_t depth);
        bool readPointer(void*& pointer, const CommonCore::ccQualifiedReflectedType& storedType,
                         const CommonCore::ccQualifiedReflectedType* currentType, uint32_t depth);
        bool readContainer(void* container, const CommonCore::ccQualifiedReflectedType& storedType,
                           const CommonCore::ccQualifiedReflectedType* currentType, uint32_t depth);
        bool readClassValue(void* object, const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        bool readFields(void* object, const CommonCore::ccReflectedClassType& storedClass, const CommonCore::ccReflectedClassType& targetClass,
                        uint32_t depth);
        bool readThroughPrototypes(void* object, const ClassMatch& match);

        bool skipValue(const CommonCore::ccQualifiedReflectedType& storedType, uint32_t depth);
        bool skipClass(const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        bool skipOwnFields(const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        // u32 slot count, refused when the slots cannot fit in what remains or exceed the read's elements.
        bool readSlotCount(const CommonCore::ccQualifiedReflectedType& containerType, uint32_t& count);

        const ReflectionMatchTable& m_matchTable;
        // The factory context for class factories, and the list of replaced objects.
        PrototypeInstantiationContext m_instantiation;
        void* m_readContext;
        DAZE::PMemoryStream& m_input;
        // Skipped fundamental values are copied here, one at a time.
        DAZE::PMemoryStream m_scratch;
        ReflectionReadLimits m_limits;
        // Of the stored registry; shared with the prototype builders of classes read through prototypes.
        ReflectionValueSizes m_sizes;
    };
}
