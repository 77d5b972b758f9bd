// The binary reflection archive: its layout (record sizes, little-endian primitives shared by the writers
// and the readers, with every count and length checked against the bytes that remain) and its writers.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PMemoryStream;
}

namespace Korrin
{
    class ClassPrototype;
    class Prototype;
    class PrototypeNode;

    // An archive is a type table followed by a value stream (object archive) or a prototype stream
    // (prototype archive). All numbers are little-endian; records follow each other without padding.
    //
    // Type table: u32 F, u32 C, u32 K; F fundamental records {u32 id, name}; C class records {u32 id,
    // name, u32 version, u32 parent id (0: none), u32 serialized field count of the hierarchy, u32 n,
    // n field records}; K container records {u32 id, name}.
    // Field record: name, u32 serial index, qualified type record.
    // Qualified type record: u32 type id (0: none), bool8 const, bool8 pointer, bool8 pointee-const,
    // u32 m, m qualified type records, bool8 enumeration as name, bool8 flags as names.
    // A name is u32 length then that many bytes, no terminator. bool8 is 1 or 0 (any non-zero reads true).
    //
    // Value stream: fundamental: the codec's bytes; class: its serializable fields, ancestors first;
    // container: u32 slot count, then the slots; pointer to a class: u32 dynamic class id (0: null) and,
    // when not 0, the object's value as that class.
    //
    // Prototype stream: u32 declared class id (0: none), bool8 has root, then (with a root) the root node,
    // u32 data size and the data bytes. Nodes: value {u32 size, u32 offset}; class {u32 dynamic class id
    // when the type is a pointer, u32 child count, per child u32 serial index then the node}; container
    // {u32 entry count, per entry u32 id then the node}.
    struct KORRIN_API ReflectionArchiveFormat
    {
        static constexpr uint32_t kU32Size = 4;
        static constexpr uint32_t kBool8Size = 1;
        static constexpr uint8_t kTrue = 1;
        static constexpr uint8_t kFalse = 0;
        // Id written for no type, no parent, no declared class and a null pointer.
        static constexpr uint32_t kNoTypeId = 0;

        // Type table.
        static constexpr uint32_t kTypeTableHeaderSize = 3 * kU32Size;
        static constexpr uint32_t kMinNameSize = kU32Size;
        static constexpr uint32_t kMinFundamentalRecordSize = kU32Size + kMinNameSize;
        static constexpr uint32_t kMinContainerRecordSize = kU32Size + kMinNameSize;
        // id, name, version, parent id, serialized field count, own field count.
        static constexpr uint32_t kMinClassRecordSize = kU32Size + kMinNameSize + 4 * kU32Size;
        // type id, three flags, argument count, two enumeration flags.
        static constexpr uint32_t kMinQualifiedTypeRecordSize = kU32Size + 3 * kBool8Size + kU32Size + 2 * kBool8Size;
        // name, serial index, qualified type.
        static constexpr uint32_t kMinFieldRecordSize = kMinNameSize + kU32Size + kMinQualifiedTypeRecordSize;

        // Value stream.
        static constexpr uint32_t kSlotCountSize = kU32Size;
        static constexpr uint32_t kPointerIdSize = kU32Size;

        // Prototype stream.
        static constexpr uint32_t kPrototypeHeaderSize = kU32Size + kBool8Size;
        static constexpr uint32_t kValueNodeRecordSize = 2 * kU32Size;
        static constexpr uint32_t kDynamicClassIdSize = kU32Size;
        static constexpr uint32_t kChildCountSize = kU32Size;
        static constexpr uint32_t kEntryCountSize = kU32Size;
        // The serial index before each child node, the id before each entry node.
        static constexpr uint32_t kChildKeySize = kU32Size;
        static constexpr uint32_t kEntryKeySize = kU32Size;
        // The smallest node of each kind: a value node, a class node (child count) and a container node
        // (entry count); a pointer class node adds its dynamic class id.
        static constexpr uint32_t kMinNodeSize = kU32Size;

        // Readers refuse data nested deeper than this (classes, containers and pointed objects), so that
        // hostile input cannot exhaust the stack.
        static constexpr uint32_t kMaxNestingDepth = 256;
        // What one read may spend (see ReflectionReadLimits): elements made before or without bytes read for
        // them, and steps of work, each a constant plus so many per byte of the input.
        static constexpr uint64_t kElementBudgetBase = 4096;
        static constexpr uint64_t kElementsPerByte = 2;
        static constexpr uint64_t kWorkBudgetBase = 65536;
        static constexpr uint64_t kWorkPerByte = 16;

        // Bytes between the stream's position and its end.
        static uint64_t remaining(DAZE::PMemoryStream& stream);

        // Writing: false when the stream refuses the bytes.
        static bool writeU32(DAZE::PMemoryStream& stream, uint32_t value);
        static bool writeBool8(DAZE::PMemoryStream& stream, bool value);
        static bool writeName(DAZE::PMemoryStream& stream, const char* text, uint32_t length);
        static bool writeBytes(DAZE::PMemoryStream& stream, const void* data, uint64_t count);

        // Reading: every read is exact; false (nothing consumed) when fewer bytes remain than needed.
        static bool readU32(DAZE::PMemoryStream& stream, uint32_t& value);
        static bool readBool8(DAZE::PMemoryStream& stream, bool& value);
        // A name: the text points into the stream's buffer (not terminated) and stays valid while the
        // stream is unchanged. False when the length exceeds the bytes that remain.
        static bool readName(DAZE::PMemoryStream& stream, const char*& text, uint32_t& length);
        // A u32 count of records that take at least minRecordSize bytes each: false when count records
        // cannot fit in the bytes that remain after it.
        static bool readCount(DAZE::PMemoryStream& stream, uint64_t minRecordSize, uint32_t& count);
    };

    // What one read of outside input may spend, in proportion to the bytes it reads, and the report of a read
    // that goes beyond. Elements are what a reader makes before, or without, reading bytes for them: prototype
    // nodes, container slots, reserved children and template arguments. Work is the values a reader visits,
    // read or skipped, and the class levels it walks. A value that takes no bytes still costs a unit of both.
    // Breaking a bound fails the read: the first reason is kept and reported once through the error hook,
    // naming the stream's file when it has one.
    class KORRIN_API ReflectionReadLimits
    {
    public:
        // The reasons, as reported.
        static constexpr const char* kTooDeep = "data nested deeper than the readers follow";
        static constexpr const char* kCountBeyondBytes = "a count larger than the bytes that remain can hold";
        static constexpr const char* kTooManyElements = "more elements than the size of the input allows";
        static constexpr const char* kTooMuchWork = "more work than the size of the input allows";
        static constexpr const char* kValuesBeyondData = "value nodes that cover more bytes than the value data holds";

        ReflectionReadLimits() = default;

        // Budgets for reading what remains of the stream: kElementBudgetBase + kElementsPerByte per byte
        // elements, kWorkBudgetBase + kWorkPerByte per byte steps of work. Clears an earlier failure.
        void start(const DAZE::PMemoryStream& input);
        // The same with budgets of the caller's.
        void start(const DAZE::PMemoryStream& input, uint64_t elements, uint64_t work);

        // False (and the read fails) when the budget does not hold that many more.
        bool takeElements(uint64_t count);
        bool takeWork(uint64_t steps);
        // False beyond ReflectionArchiveFormat::kMaxNestingDepth.
        bool checkDepth(uint32_t depth);
        // Fails the read for the reason (one of the texts above); always false.
        bool fail(const char* reason);
        // A u32 count of records that take at least minRecordSize bytes each. False on a short read, and
        // (failing the read for kCountBeyondBytes) when count records cannot fit in the bytes that remain.
        bool readCount(DAZE::PMemoryStream& input, uint64_t minRecordSize, uint32_t& count);
        // A name (see ReflectionArchiveFormat::readName), failing the read for kCountBeyondBytes when its length
        // exceeds the bytes that remain.
        bool readName(DAZE::PMemoryStream& input, const char*& text, uint32_t& length);

        // The first reason the read failed for; null while no bound was broken.
        const char* getFailure() const { return m_failure; }
        uint64_t getElementsLeft() const { return m_elements; }
        uint64_t getWorkLeft() const { return m_work; }

    private:
        const DAZE::PMemoryStream* m_input = nullptr;
        uint64_t m_elements = 0;
        uint64_t m_work = 0;
        const char* m_failure = nullptr;
    };

    // The fewest bytes values take in a value stream, for the types of one registry: 4 for a pointer to a class
    // (its id) and for a container (its slot count), 1 for a fundamental value, the sum of the serializable
    // fields, ancestors' included, for a class, 0 for anything else. Each class is worked out once and kept, so
    // that checking a count costs about as much as reading it. A class that holds itself by value, nests deeper
    // than the readers go, or belongs to another registry adds 0 there: a lower bound is all a check needs.
    class KORRIN_API ReflectionValueSizes
    {
    public:
        explicit ReflectionValueSizes(const CommonCore::ccReflectedTypeRegistry& registry);
        ReflectionValueSizes(const ReflectionValueSizes&) = delete;
        ReflectionValueSizes& operator=(const ReflectionValueSizes&) = delete;

        uint64_t valueSize(const CommonCore::ccQualifiedReflectedType& type);
        uint64_t classSize(const CommonCore::ccReflectedClassType& classType);
        // The fewest bytes that count slots of a container of this qualified type take (slot i has template
        // argument i modulo the argument count).
        uint64_t slotsSize(const CommonCore::ccQualifiedReflectedType& containerType, uint64_t count);

    private:
        uint64_t valueSize(const CommonCore::ccQualifiedReflectedType& type, uint32_t depth);
        uint64_t classSize(const CommonCore::ccReflectedClassType& classType, uint32_t depth);

        const CommonCore::ccReflectedTypeRegistry& m_registry;
        // Per registry index: 0 not worked out yet, kInProgress while it is, else the size plus one.
        CommonCore::ccVector<uint64_t> m_classSizes;
    };

    // Collects every type that an object or a prototype uses, each once, in order of first insertion.
    class KORRIN_API ReflectionTypeCollector : public CommonCore::ccReflectionVisitor
    {
    public:
        using TypeList = CommonCore::ccVector<const CommonCore::ccReflectedType*>;

        ReflectionTypeCollector();
        ~ReflectionTypeCollector() override;

        // Adds a pointed object's dynamic class when it differs from the declared class.
        bool visitPointer(void* object, const CommonCore::ccQualifiedReflectedType& pointerType,
                          const CommonCore::ccReflectedClassType* dynamicClass) override;

        // Depth first, stopping at a type already listed: a class brings its parent and the types of all
        // its fields (serializable or not) with their template arguments.
        bool collectType(const CommonCore::ccReflectedType* type);
        bool collectQualifiedType(const CommonCore::ccQualifiedReflectedType& type);
        // The class, then the dynamic class of every pointed object.
        bool collectFromObject(const void* object, const CommonCore::ccReflectedClassType& classType);
        // The declared class, then the dynamic classes of the class nodes.
        bool collectFromPrototype(const Prototype& prototype);

        const TypeList& getFundamentalTypes() const { return m_fundamentalTypes; }
        const TypeList& getClassTypes() const { return m_classTypes; }
        const TypeList& getContainerTypes() const { return m_containerTypes; }

    private:
        bool collectFromNode(const PrototypeNode& node);

        TypeList m_fundamentalTypes;
        TypeList m_classTypes;
        TypeList m_containerTypes;
    };

    // Writes the type table of a collector's lists.
    class KORRIN_API ReflectionTypeTableWriter
    {
    public:
        ReflectionTypeTableWriter(DAZE::PMemoryStream& output, const ReflectionTypeCollector& collector);
        bool write();

    private:
        bool writeClass(const CommonCore::ccReflectedClassType& classType);
        bool writeQualifiedType(const CommonCore::ccQualifiedReflectedType& type);

        DAZE::PMemoryStream& m_output;
        const ReflectionTypeCollector& m_collector;
    };

    // The value writer: walks an object and writes its value stream.
    class KORRIN_API ReflectionSerializer : public CommonCore::ccReflectionVisitor
    {
    public:
        explicit ReflectionSerializer(DAZE::PMemoryStream& output);
        ~ReflectionSerializer() override;

        // The codec writes the value; a type without codec fails.
        bool visitFundamental(void* value, const CommonCore::ccQualifiedReflectedType& type) override;
        // The u32 slot count.
        bool beginContainer(void* container, const CommonCore::ccQualifiedReflectedType& type) override;
        // The u32 dynamic class id, 0 for null.
        bool visitPointer(void* object, const CommonCore::ccQualifiedReflectedType& pointerType,
                          const CommonCore::ccReflectedClassType* dynamicClass) override;

    private:
        DAZE::PMemoryStream& m_output;
    };

    // Writes the prototype stream of a prototype.
    class KORRIN_API PrototypeWriter
    {
    public:
        PrototypeWriter(const Prototype& prototype, DAZE::PMemoryStream& output);
        bool write();

    private:
        bool writeNode(const PrototypeNode& node);

        const Prototype& m_prototype;
        DAZE::PMemoryStream& m_output;
    };

    // Reads a value stream into a prototype: one node per serializable field, container slot and pointed
    // object. Counts are checked against the bytes that remain before any node is made for them, and every
    // node and step is drawn from the read's limits.
    class KORRIN_API PrototypeBuilder
    {
    public:
        // A read of its own: build() sets the limits for what remains of the input.
        PrototypeBuilder(Prototype& prototype, DAZE::PMemoryStream& input);
        // Part of a larger read whose limits and value sizes (of the prototype's registry) it draws on.
        PrototypeBuilder(Prototype& prototype, DAZE::PMemoryStream& input, ReflectionReadLimits& limits, ReflectionValueSizes& sizes);
        PrototypeBuilder(const PrototypeBuilder&) = delete;
        PrototypeBuilder& operator=(const PrototypeBuilder&) = delete;

        // False on the first short read, unknown class id, rejected node operation or broken bound; nothing
        // is rolled back (the caller destroys the prototype).
        bool build();

        const ReflectionReadLimits& getLimits() const { return *m_limits; }

    private:
        bool readNode(PrototypeNode& node, const CommonCore::ccQualifiedReflectedType& type, uint32_t depth);
        // fresh: the node had no children when its read began.
        bool readClass(ClassPrototype& node, const CommonCore::ccReflectedClassType& classType, bool fresh, uint32_t depth);

        Prototype& m_prototype;
        DAZE::PMemoryStream& m_input;
        ReflectionReadLimits m_ownLimits;
        ReflectionValueSizes m_ownSizes;
        ReflectionReadLimits* m_limits;
        ReflectionValueSizes* m_sizes;
        const bool m_ownRead;
    };

    // An object archive: the type table, then the value stream of the object taken as a pointer to the class.
    KORRIN_API bool writeReflectedObject(const void* object, const CommonCore::ccReflectedClassType& classType,
                                         DAZE::PMemoryStream& output);
    // A prototype archive: compacts the prototype, then writes the type table and the prototype stream.
    KORRIN_API bool writePrototypeArchive(Prototype& prototype, DAZE::PMemoryStream& output);
}
