// Page reservation and commitment: the stand-in for the system's virtual memory
// service (reserve, commit, decommit, release, query), the memory status and a walk
// over the process's address space.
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

    // State of a stretch of the address space, as the walk reports it.
    enum : uint32_t
    {
        kMemStateCommit = 0x1000,
        kMemStateReserve = 0x2000,
        kMemStateFree = 0x10000,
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

    // Highest address a reservation can reach (the top of the 47-bit user address space).
    PLT_API uintptr_t maximumApplicationAddress();

    // Reserves and/or commits a region. With a null address the system picks one aligned to
    // the allocation granularity; with an address inside a reserved region, the pages there are
    // committed. Returns null on failure and sets the last error. A size that cannot be rounded
    // up to whole pages fails with kErrorNotEnoughMemory.
    PLT_API void* virtualAlloc(void* address, std::size_t size, uint32_t allocationType, uint32_t protection);

    // Decommits pages (kMemDecommit, with a size) or releases a whole region (kMemRelease, size 0,
    // address = region start). Returns false on failure and sets the last error.
    PLT_API bool virtualFree(void* address, std::size_t size, uint32_t freeType);

    struct MemoryRegionInfo
    {
        void* regionStart = nullptr;    // start of the reservation holding the address
        std::size_t regionSize = 0;     // size of the whole reservation
        bool committed = false;         // whether the page at the address is committed
        std::size_t committedBytes = 0; // committed pages of the whole reservation, in bytes
    };

    // Describes the reservation that holds the address; false when the address is in none.
    PLT_API bool virtualQuery(const void* address, MemoryRegionInfo& info);

    // One stretch of the address space: free (no mapping), reserved (mapped without access) or
    // committed (mapped with access).
    struct AddressSpaceRegion
    {
        uintptr_t base = 0;
        uint64_t size = 0;
        uint32_t state = kMemStateFree;
    };

    // Called for each stretch in ascending address order; returning false ends the walk.
    using AddressSpaceVisitor = bool (*)(const AddressSpaceRegion& region, void* context);

    // Walks the address space from 0 to the maximum application address. Takes no memory from
    // any allocator, so it may run while memory is exhausted. False when the process's map cannot
    // be read.
    PLT_API bool walkAddressSpace(AddressSpaceVisitor visitor, void* context);

    struct MemoryStatus
    {
        uint64_t totalPhysical = 0;     // bytes of physical memory of the machine
        uint64_t availablePhysical = 0; // bytes of it that are free now
    };

    // The machine's memory status; false when it cannot be read.
    PLT_API bool globalMemoryStatus(MemoryStatus& status);

    // Bytes of this process's working set (its resident pages).
    PLT_API uint64_t processWorkingSet();

    // Last error of a virtual memory call on this thread.
    PLT_API uint32_t lastError();

    // Bookkeeping of the stand-in, for tests: live reservations, committed bytes and the number of
    // virtualAlloc calls so far.
    PLT_API std::size_t reservedRegionCount();
    PLT_API std::size_t committedBytes();
    PLT_API uint64_t virtualAllocCallCount();

    // Makes the next count calls of virtualAlloc (from any thread) fail with the given error code,
    // as a system out of memory would. 0 ends a pending series.
    PLT_API void setVirtualAllocFailures(uint32_t count, uint32_t errorCode);
}
