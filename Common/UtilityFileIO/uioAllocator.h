// uioAllocator: the I/O buffer allocator. Read buffers of the whole-file reader come from it; it keeps
// two memory budgets so that the memory held by reads in flight stays bounded.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    // One buffer handed out.
    struct uioAllocation
    {
        void* pointer = nullptr;
        uint64_t size = 0;   // what the pool was charged (page-aligned sizes are raised)
        uint32_t cookie = 0; // system allocations: the free type handed back to systemFree
        uint32_t pool = 0;
        uint8_t systemAllocated = 0;
    };

    // Bytes in use and the budget of one pool.
    struct uioSAllocatorPool
    {
        uint64_t used = 0;
        uint64_t budget = 0;
    };

    class CC_API uioAllocator
    {
    public:
        static constexpr uint32_t kPoolCount = 2;
        static constexpr uint64_t kPool0Budget = 268435456ull; // 256 MB
        static constexpr uint64_t kPool1Budget = 33554432ull;  // 32 MB

        // The one instance; null while the file layer is stopped.
        static uioAllocator* s_instance;

        // Module start of the front end: initialises the whole-file reader's global lock, then creates
        // the allocator when that succeeded. 0 on success (also when it exists already), else 1.
        static uint32_t s_create();
        // Module stop: destroys the allocator, then the reader's global lock. Buffers still held are
        // given back.
        static void s_destroy();

        // Null when the pool is over budget with this request while the request alone fits the budget
        // (the caller tries again later); a request larger than the whole budget is granted. Page-aligned
        // requests take whole units of the system's allocation granularity from the system allocator.
        void* allocate(uint64_t size, bool pageAligned, uint32_t pool);
        // The same rule on pool 1, from the engine's allocator.
        void* allocateFromPool1(uint64_t size);
        // Gives a buffer back; pointers it does not hold are ignored.
        void free(void* pointer);

        uioSAllocatorPool getPool(uint32_t pool);
        uint32_t getAllocationCount();
        // A copy of a record (for inspection); an empty record for an index out of range.
        uioAllocation getAllocation(uint32_t index);

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        uioAllocator();
        ~uioAllocator();
        uioAllocator(const uioAllocator&) = delete;
        uioAllocator& operator=(const uioAllocator&) = delete;

        void release(const uioAllocation& allocation);

        DAZE::PCriticalSectionSemaphore m_lock;
        uioSAllocatorPool m_pools[kPoolCount];
        CommonCore::ccVector<uioAllocation> m_allocations;
    };
}
