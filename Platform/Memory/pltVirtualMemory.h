// Page reservation and commitment: the stand-in for the system's virtual memory
// service (reserve, commit, decommit, release, query).
#pragma once

#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{
    // Allocation kinds, as bits that may be combined.
    enum : uint32_t
    {
        kMemCommit = 0x1000,
        kMemReserve = 0x2000,
    };

    // Free kinds.
    enum : uint32_t
    {
        kMemDecommit = 0x4000,
        kMemRelease = 0x8000,
    };

    // Page protections.
    enum : uint32_t
    {
        kPageNoAccess = 0x01,
        kPageReadOnly = 0x02,
        kPageReadWrite = 0x04,
    };

    // System error codes produced by the translation of errno.
    enum : uint32_t
    {
        kErrorSuccess = 0,
        kErrorNotEnoughMemory = 8,
        kErrorInvalidParameter = 87,
        kErrorInvalidAddress = 487,
    };

    // Size of one page (4096 here).
    PLT_API std::size_t pageSize();

    // Granularity of reservations: every reserved region starts on a multiple of it (65536).
    PLT_API std::size_t allocationGranularity();

    // Reserves and/or commits a region. With a null address the system picks one aligned to
    // the allocation granularity; with an address inside a reserved region, the pages there are
    // committed. Returns null on failure and sets the last error.
    PLT_API void* virtualAlloc(void* address, std::size_t size, uint32_t allocationType, uint32_t protection);

    // Decommits pages (kMemDecommit, with a size) or releases a whole region (kMemRelease, size 0,
    // address = region start). Returns false on failure and sets the last error.
    PLT_API bool virtualFree(void* address, std::size_t size, uint32_t freeType);

    struct MemoryRegionInfo
    {
        void* regionStart = nullptr;  // start of the reservation holding the address
        std::size_t regionSize = 0;   // size of the whole reservation
        bool committed = false;       // whether the page at the address is committed
    };

    // Describes the reservation that holds the address; false when the address is in none.
    PLT_API bool virtualQuery(const void* address, MemoryRegionInfo& info);

    // Last error of a virtual memory call on this thread.
    PLT_API uint32_t lastError();

    // Bookkeeping of the stand-in, for tests: live reservations and committed bytes.
    PLT_API std::size_t reservedRegionCount();
    PLT_API std::size_t committedBytes();
}
