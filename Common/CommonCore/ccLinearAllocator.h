// ccLinearAllocator: the load image of a library. It reserves one range of address space, commits its
// pages as a cursor moves forward and frees everything at once; its string pool keeps the texts inside.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccStringPool.h"

#include <cstdint>

namespace CommonCore
{
    // Not locked: an allocator belongs to one load at a time.
    class CC_API ccLinearAllocator : public ccStringPool
    {
    public:
        static constexpr uint32_t kPageSize = 4096;
        static constexpr uint32_t kReservedPages = 6400;
        static constexpr uint32_t kReservedSize = kPageSize * kReservedPages; // 26,214,400 bytes

        // Reserves the whole range (no access) through memorySystemAlloc.
        ccLinearAllocator();
        // Clears the string pool (the texts live in the range), then releases the range.
        ~ccLinearAllocator() override;

        // size bytes at the cursor, 16-byte aligned when align16 is set; pages are committed as needed.
        // Null for size 0, when the reservation has too few pages left, or when the pages cannot be committed.
        void* alloc(uint64_t size, bool align16);

        // The string pool's memory: the same bump without alignment, so texts are packed byte by byte.
        void* allocate(uint32_t size) override;
        // Single allocations are never freed.
        void free(void* text) override;

        void* getBase() const { return m_base; }
        // Bytes handed out (alignment padding included) since the base.
        uint32_t getUsedSize() const { return uint32_t(m_cursor - static_cast<char*>(m_base)); }
        uint32_t getCommittedSize() const { return uint32_t(m_committedEnd - static_cast<char*>(m_base)); }
        uint32_t getPagesLeft() const { return m_pagesLeft; }

    private:
        uint32_t m_pageSize = kPageSize;
        uint32_t m_reservedSize = kReservedSize;
        void* m_base = nullptr;
        // The caller's context word of the system memory hooks.
        void* m_systemHandle = nullptr;
        uint32_t m_pagesLeft = kReservedPages;
        char* m_cursor = nullptr;
        char* m_committedEnd = nullptr;
    };
}
