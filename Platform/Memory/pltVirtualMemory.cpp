// Virtual memory over mmap/mprotect/munmap. Reservations are tracked so that a
// release by start address alone and region queries work as the system expects.
#include "Platform/Memory/pltVirtualMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace Platform
{
    namespace
    {
        struct Region
        {
            std::size_t size = 0;
            std::vector<bool> committed;  // one flag per page
        };

        struct Registry
        {
            std::mutex lock;
            std::map<uintptr_t, Region> regions;
            std::size_t committedBytes = 0;
        };

        Registry& registry()
        {
            static Registry s_registry;
            return s_registry;
        }

        thread_local uint32_t t_lastError = kErrorSuccess;

        constexpr std::size_t kPage = 4096;
        constexpr std::size_t kGranularity = 65536;

        int toProt(uint32_t protection)
        {
            switch (protection)
            {
            case kPageNoAccess:
                return PROT_NONE;
            case kPageReadOnly:
                return PROT_READ;
            default:
                return PROT_READ | PROT_WRITE;
            }
        }

        uint32_t translateErrno(int err)
        {
            switch (err)
            {
            case ENOMEM:
                return kErrorNotEnoughMemory;
            case EINVAL:
                return kErrorInvalidParameter;
            default:
                return kErrorInvalidAddress;
            }
        }

        // Finds the region holding the address; the registry lock must be held.
        std::map<uintptr_t, Region>::iterator findRegion(Registry& r, uintptr_t address)
        {
            auto it = r.regions.upper_bound(address);
            if (it == r.regions.begin())
                return r.regions.end();
            --it;
            if (address >= it->first + it->second.size)
                return r.regions.end();
            return it;
        }

        void* reserveAligned(std::size_t size)
        {
            // Over-reserve, then trim both ends so the region starts on the granularity.
            std::size_t span = size + kGranularity;
            void* raw = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (raw == MAP_FAILED)
                return nullptr;
            uintptr_t start = reinterpret_cast<uintptr_t>(raw);
            uintptr_t aligned = (start + kGranularity - 1) & ~(uintptr_t)(kGranularity - 1);
            if (aligned > start)
                munmap(raw, aligned - start);
            uintptr_t end = start + span;
            if (end > aligned + size)
                munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
            return reinterpret_cast<void*>(aligned);
        }
    }

    std::size_t pageSize() { return kPage; }

    std::size_t allocationGranularity() { return kGranularity; }

    uint32_t lastError() { return t_lastError; }

    void* virtualAlloc(void* address, std::size_t size, uint32_t allocationType, uint32_t protection)
    {
        if (size == 0 || (allocationType & (kMemCommit | kMemReserve)) == 0)
        {
            t_lastError = kErrorInvalidParameter;
            return nullptr;
        }
        Registry& r = registry();
        std::size_t rounded = (size + kPage - 1) & ~(kPage - 1);

        if (address == nullptr || (allocationType & kMemReserve) != 0)
        {
            if (address != nullptr)
            {
                // Reservations at a chosen address are not offered by this stand-in.
                t_lastError = kErrorInvalidAddress;
                return nullptr;
            }
            void* base = reserveAligned(rounded);
            if (base == nullptr)
            {
                t_lastError = translateErrno(errno);
                return nullptr;
            }
            Region region;
            region.size = rounded;
            region.committed.assign(rounded / kPage, false);
            if (allocationType & kMemCommit)
            {
                if (mprotect(base, rounded, toProt(protection)) != 0)
                {
                    t_lastError = translateErrno(errno);
                    munmap(base, rounded);
                    return nullptr;
                }
                region.committed.assign(rounded / kPage, true);
            }
            std::lock_guard<std::mutex> guard(r.lock);
            if (allocationType & kMemCommit)
                r.committedBytes += rounded;
            r.regions.emplace(reinterpret_cast<uintptr_t>(base), std::move(region));
            t_lastError = kErrorSuccess;
            return base;
        }

        // Commit inside an existing reservation.
        uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(uintptr_t)(kPage - 1);
        uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + kPage - 1) & ~(uintptr_t)(kPage - 1);
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = findRegion(r, start);
        if (it == r.regions.end() || end > it->first + it->second.size)
        {
            t_lastError = kErrorInvalidAddress;
            return nullptr;
        }
        if (mprotect(reinterpret_cast<void*>(start), end - start, toProt(protection)) != 0)
        {
            t_lastError = translateErrno(errno);
            return nullptr;
        }
        for (uintptr_t p = start; p < end; p += kPage)
        {
            std::size_t index = (p - it->first) / kPage;
            if (!it->second.committed[index])
            {
                it->second.committed[index] = true;
                r.committedBytes += kPage;
            }
        }
        t_lastError = kErrorSuccess;
        return reinterpret_cast<void*>(start);
    }

    bool virtualFree(void* address, std::size_t size, uint32_t freeType)
    {
        Registry& r = registry();
        uintptr_t at = reinterpret_cast<uintptr_t>(address);
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = findRegion(r, at);
        if (it == r.regions.end())
        {
            t_lastError = kErrorInvalidAddress;
            return false;
        }
        if (freeType == kMemRelease)
        {
            if (size != 0 || at != it->first)
            {
                t_lastError = kErrorInvalidParameter;
                return false;
            }
            for (bool c : it->second.committed)
                if (c)
                    r.committedBytes -= kPage;
            munmap(address, it->second.size);
            r.regions.erase(it);
            t_lastError = kErrorSuccess;
            return true;
        }
        if (freeType == kMemDecommit)
        {
            uintptr_t start = at & ~(uintptr_t)(kPage - 1);
            uintptr_t end = size == 0 ? it->first + it->second.size : (at + size + kPage - 1) & ~(uintptr_t)(kPage - 1);
            if (end > it->first + it->second.size)
            {
                t_lastError = kErrorInvalidParameter;
                return false;
            }
            // Give the pages back to the system and make them inaccessible again.
            mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
            for (uintptr_t p = start; p < end; p += kPage)
            {
                std::size_t index = (p - it->first) / kPage;
                if (it->second.committed[index])
                {
                    it->second.committed[index] = false;
                    r.committedBytes -= kPage;
                }
            }
            t_lastError = kErrorSuccess;
            return true;
        }
        t_lastError = kErrorInvalidParameter;
        return false;
    }

    bool virtualQuery(const void* address, MemoryRegionInfo& info)
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = findRegion(r, reinterpret_cast<uintptr_t>(address));
        if (it == r.regions.end())
            return false;
        info.regionStart = reinterpret_cast<void*>(it->first);
        info.regionSize = it->second.size;
        info.committed = it->second.committed[(reinterpret_cast<uintptr_t>(address) - it->first) / kPage];
        return true;
    }

    std::size_t reservedRegionCount()
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        return r.regions.size();
    }

    std::size_t committedBytes()
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        return r.committedBytes;
    }
}
