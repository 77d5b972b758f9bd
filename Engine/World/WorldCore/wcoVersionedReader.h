// The readers of a reflection archive's data through the match of its type table: the prototype reader and the
// object reader, which skip what no longer matches and convert classes stored at an older version.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/DAZEMemoryStream.h"

#include <cstdint>

namespace Korrin
{
    class ClassPrototype;
    struct ClassMatch;
    class Prototype;
    class PrototypeNode;
    class ReflectionMatchTable;

    // Reads the prototype stream that follows the type table.
    class KORRIN_API PrototypeReader
    {
    public:
        PrototypeReader(const ReflectionMatchTable& matchTable, DAZE::PMemoryStream& input);
        PrototypeReader(const PrototypeReader&) = delete;
        PrototypeReader& operator=(const PrototypeReader&) = delete;

        // A new prototype of the current layout, owned by the caller; null when the stream cannot be read,
        // names a class the table does not hold, holds a value outside its data, or the declared class has no
        // match.
        Prototype* read();

    private:
        bool readNode(PrototypeNode& node, uint32_t depth);

        const ReflectionMatchTable& m_matchTable;
        DAZE::PMemoryStream& m_input;
        // The end of the furthest value read, checked against the data size that follows the nodes.
        uint64_t m_valueEnd = 0;
    };

    // Reads the value stream that follows the type table into live objects.
    class KORRIN_API ReflectionObjectReader
    {
    public:
        // The factory context goes to the class factories, the read context to every codec read.
        ReflectionObjectReader(const ReflectionMatchTable& matchTable, const CommonCore::ccFactoryContext& factoryContext, void* readContext,
                               DAZE::PMemoryStream& input);
        ReflectionObjectReader(const ReflectionObjectReader&) = delete;
        ReflectionObjectReader& operator=(const ReflectionObjectReader&) = delete;

        // Reads the stored object as a pointer to the current class: a new object of the stored dynamic class
        // (or null) lands in the out pointer. False when the current class has no stored match or the data
        // cannot be read; objects created before a failure stay attached to what was read.
        bool readObject(void*& object, const CommonCore::ccReflectedClassType& currentClass);

    private:
        bool readValue(void* destination, const CommonCore::ccQualifiedReflectedType& storedType, uint32_t depth);
        bool readPointer(void*& pointer, const CommonCore::ccQualifiedReflectedType& storedType, uint32_t depth);
        bool readContainer(void* container, const CommonCore::ccQualifiedReflectedType& storedType, uint32_t depth);
        bool readClassValue(void* object, const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        bool readFields(void* object, const CommonCore::ccReflectedClassType& storedClass, const CommonCore::ccReflectedClassType& targetClass,
                        uint32_t depth);
        bool readThroughPrototypes(void* object, const ClassMatch& match);

        bool skipValue(const CommonCore::ccQualifiedReflectedType& storedType, uint32_t depth);
        bool skipClass(const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        bool skipOwnFields(const CommonCore::ccReflectedClassType& storedClass, uint32_t depth);
        // u32 slot count, refused when the slots cannot fit in what remains or exceed the read's slot budget.
        bool readSlotCount(const CommonCore::ccQualifiedReflectedType& containerType, uint32_t& count);

        const ReflectionMatchTable& m_matchTable;
        CommonCore::ccFactoryContext m_factoryContext;
        void* m_readContext;
        DAZE::PMemoryStream& m_input;
        // Skipped fundamental values are copied here, one at a time.
        DAZE::PMemoryStream m_scratch;
        // Container slots this read may still visit: slots of empty classes take no bytes.
        uint64_t m_slotBudget = 0;
    };
}
