// The scene core's part in reflection: one registration call that files the scene core's reflected types.
#pragma once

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

    // Registers the scene core's reflected types through the builder: the name-hash entry that every scene
    // object carries ("DAZE::PObjectHashEntry"), filed with the type registry. Called once by the reflection
    // manager, after the common value types and before the engine modules' classes.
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
