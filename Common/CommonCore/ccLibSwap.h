// ccLibSwap: the byte-swap table of a library image, the runs of 32-bit and 64-bit words that a machine
// of the other byte order would have to reverse.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    // One table per image being built; it belongs to the building thread.
    class CC_API ccLibSwap
    {
    public:
        enum EList : uint32_t
        {
            EList_32 = 0,
            EList_64 = 1,
        };

        // count consecutive words from address. The second value is carried over by merge and not written.
        struct SRun
        {
            void* address;
            uintptr_t secondValue;
            uint32_t count;
        };

        struct SRunList
        {
            SRun* entries;
            uint32_t count;
            uint32_t capacity;
            uint32_t wordSize;
        };

        // The two run counts at the head of a written table.
        struct SHeader
        {
            uint32_t runs32;
            uint32_t runs64;
        };

        // Capacity of a list the first time it grows; later growths double it.
        static constexpr uint32_t kFirstCapacity = 1000;

        ccLibSwap();
        ccLibSwap(const ccLibSwap&) = delete;
        ccLibSwap& operator=(const ccLibSwap&) = delete;
        ~ccLibSwap() { destroy(); }

        // Images are only ever read on machines of the byte order that built them, so no run is
        // recorded: every table stays empty and its image size is 0.
        void add(EList list, void* address, uint32_t count);

        // 8 bytes (word distance and word count) per run.
        uint32_t getImageSize() const;

        // Inserts the run before the index (an index past the end appends); false when the list cannot grow.
        bool insert(EList list, uint32_t index, const SRun& run);
        // Adds the second run's words to the first, takes over its second value and removes it; false for an
        // index without run or for the same index twice.
        bool merge(EList list, uint32_t first, uint32_t second);

        // Fills the header with the run counts and writes, for every 32-bit run and then every 64-bit run,
        // the u32 pair (distance in words from the end of the previous run, from base for the first; word
        // count). The destination holds getImageSize() bytes. A run before the previous end gives a negative
        // distance, stored in two's complement.
        void write(SHeader& header, void* destination, const void* base) const;

        // Reverses the byte order of every word the written runs describe in the data block. A table whose
        // runs leave the block changes nothing and gives false.
        static bool apply(const SHeader& header, const void* runs, void* data, uint64_t dataSize);

        // Frees both lists.
        void destroy();

        const SRunList& getList(EList list) const { return m_lists[list]; }

    private:
        SRunList m_lists[2];
    };
}
