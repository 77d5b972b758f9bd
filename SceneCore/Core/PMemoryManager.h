// The scene core's allocator: 16-byte aligned general blocks (PMalloc, PRealloc, PFree)
// and page-granular system allocations with their accounting.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstddef>
#include <cstdint>

namespace DAZE
{
    // A new block of at least size bytes, 16-byte aligned, every byte set to 0xCD; null on failure.
    DAZE_API void* PMalloc(std::size_t size);
    // The block resized with its contents kept (bytes gained are not filled); size 0 frees and
    // returns null; a null block allocates.
    DAZE_API void* PRealloc(void* block, std::size_t size);
    // Frees a block of PMalloc or PRealloc; null is ignored.
    DAZE_API void PFree(void* block);

    class DAZE_API PMemoryManager
    {
    public:
        // Allocation types and protections as the system's virtual memory takes them; 0 means
        // reserve and commit, respectively read-write.
        static constexpr uint32_t kMemCommit = 0x1000;
        static constexpr uint32_t kMemReserve = 0x2000;
        static constexpr uint32_t kMemDecommit = 0x4000;
        static constexpr uint32_t kMemRelease = 0x8000;
        static constexpr uint32_t kPageReadWrite = 0x04;

        // Page-granular allocation: the size must be a multiple of the page size and the alignment
        // 0 or the page size, else null without a report. A null address lets the system choose.
        static void* systemAllocate(std::size_t size, std::size_t alignment = 0, uint32_t allocationType = 0,
                                    uint32_t protection = 0, void* address = nullptr);
        // Frees a system allocation: free type 0 releases the whole region (the size is ignored),
        // any other type is used with the given size. Returns the released region size for a
        // committed region, else the system's result or error code.
        static uint64_t systemFree(void* address, std::size_t size = 0, uint32_t freeType = 0);

        static std::size_t getPageSize();
        static uint64_t getSystemCommittedBytes();
        static uint64_t getSystemCommittedPeak();
        static uint64_t getSystemBlockCount();

        // Tag and code of the last failure ("" and 0 when none).
        static const char* getErrorTag();
        static uint32_t getErrorCode();

        // True for addresses from 65536 to 2^48 - 1.
        static bool isValidAddress(const void* address);
        // True unless the pointer is null or 10 (what header arithmetic gives for a null block).
        static bool isBlockPointer(const void* pointer);
    };
}
