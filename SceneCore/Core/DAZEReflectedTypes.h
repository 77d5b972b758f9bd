// The scene core's part in reflection: one registration call that files the scene core's reflected types.
#pragma once

#include "Common/CommonCore/ccReflection.h"
#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccReflectedTypeBuilder;
    class ccValueCodec;
}

namespace DAZE
{
    class PMemoryStream;
    struct PObjectHashEntry;

    // The reflected type id of "DAZE::PObjectHashEntry".
    constexpr uint32_t kObjectHashEntryTypeId = 0x15F9F17Au;
    // The reflected class ids of scene objects ("PObject") and nodes ("PNode").
    constexpr uint32_t kObjectClassId = 562301475u;
    constexpr uint32_t kNodeClassId = 253329172u;

    // The static record of a reflected scene class: its class id, the record of its base class, and its
    // place in the core's list of reflected classes (each record goes to the front when it is made). Its
    // operation asks a scene object for the record of its own class.
    class DAZE_API PReflectedClassRecord final : public CommonCore::ccReflectedClassInfo
    {
    public:
        PReflectedClassRecord(uint32_t classId, const PReflectedClassRecord* base);
        const CommonCore::ccReflectedClassInfo* resolve(const void* instance) const override;

        const PReflectedClassRecord* getBase() const { return m_base; }
        const PReflectedClassRecord* getNext() const { return m_next; }
        // The first record of the list (the last one made).
        static const PReflectedClassRecord* s_getFirst();

    private:
        const PReflectedClassRecord* m_next;
        const PReflectedClassRecord* m_base;
    };

    // The records of scene objects and nodes.
    DAZE_API const PReflectedClassRecord& getObjectClassRecord();
    DAZE_API const PReflectedClassRecord& getNodeClassRecord();

    // Registers the scene core's reflected types through the builder: the name-hash entry that every scene
    // object carries ("DAZE::PObjectHashEntry"), filed with the type registry, then the classes of scene
    // objects and of nodes with their fields. Called once by the reflection manager, after the common value
    // types (the fields' types) and before the engine modules' classes.
    DAZE_API void registerDAZEReflectedTypes(CommonCore::ccReflectedTypeBuilder& builder);

    // The value codec of the name-hash entry: its name as a u32 length (machine byte order, no terminator)
    // followed by the name's bytes.
    DAZE_API const CommonCore::ccValueCodec& getObjectHashEntryCodec();

    // Writes the entry's name. False when the stream refuses a write.
    DAZE_API bool writeObjectHashEntryName(const PObjectHashEntry& entry, PMemoryStream* output);
    // Reads a name: length 0 leaves the name unset; otherwise a buffer of length + 1 bytes from the scene
    // string heap holds the terminated name. False when the length or the bytes cannot be read in full
    // (checked against the bytes left before the buffer is taken) or the heap cannot give the buffer.
    DAZE_API bool readObjectHashEntryName(PObjectHashEntry& entry, PMemoryStream* input);
}
