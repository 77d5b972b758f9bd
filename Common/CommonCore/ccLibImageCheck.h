// ccLibImageCheck: the check of a ".slb" library image's data block against the registered library types,
// and its relocation. The image's own lists are not trusted: the pointer slots and typed objects are derived
// by walking the objects from the root with their classes, and the image is refused unless its lists are
// exactly those; counts, objects, buffers and texts must lie inside the data and apart from each other.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    class ccLibType;

    class CC_API ccLibImageCheck
    {
    public:
        // The check's work (objects, fields, items) may reach this many units per byte of data, plus the base;
        // an image that needs more is refused (an item of no bytes still costs a unit).
        static constexpr uint64_t kUnitsPerDataByte = 4;
        static constexpr uint64_t kUnitsBase = 4096;

        // A data block copied into memory of its own (16-byte aligned, dataSize bytes; the root object lies at
        // rootOffset), and the image's relocation lists: slotCount u32 offsets of pointer slots, then
        // typedCount u32 offsets of typed objects, little-endian.
        struct SBlock
        {
            uint8_t* data;
            uint32_t dataSize;
            uint32_t rootOffset;
            const ccLibType* rootType;
            const uint8_t* relocation;
            uint32_t slotCount;
            uint32_t typedCount;
        };

        // Checks the block, then relocates it: every pointer slot gets the block's address added, every typed
        // object its type header, and the name and key indexes of the collections are built again from their
        // items (the links stored in a file are never followed). Null when the block is sound and relocated;
        // otherwise the reason, and the block is to be freed unused.
        static const char* s_checkAndRelocate(const SBlock& block, char* reason, uint32_t reasonSize);
    };
}
