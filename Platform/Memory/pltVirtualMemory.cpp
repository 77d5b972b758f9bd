// Virtual memory over mmap/mprotect/munmap. Reservations are tracked so that a
// release by start address alone and region queries work as the system expects.
#include "Platform/Memory/pltVirtualMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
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
            std::vector<bool> committed; // one flag per page
            std::size_t committedPages = 0;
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
        std::atomic<uint64_t> s_allocCalls{0};
        std::atomic<uint32_t> s_failuresLeft{0};
        std::atomic<uint32_t> s_failureCode{kErrorNotEnoughMemory};

        constexpr std::size_t kPage = 4096;
        constexpr std::size_t kGranularity = 65536;
        constexpr uintptr_t kMaximumApplicationAddress = (uintptr_t(1) << 47) - 1;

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

        // Marks pages [start, end) of a region committed or not, keeping both counts exact.
        void markPages(Registry& r, std::map<uintptr_t, Region>::iterator it, uintptr_t start, uintptr_t end, bool committed)
        {
            for (uintptr_t p = start; p < end; p += kPage)
            {
                std::size_t index = (p - it->first) / kPage;
                if (it->second.committed[index] == committed)
                    continue;
                it->second.committed[index] = committed;
                if (committed)
                {
                    ++it->second.committedPages;
                    r.committedBytes += kPage;
                }
                else
                {
                    --it->second.committedPages;
                    r.committedBytes -= kPage;
                }
            }
        }

        void* reserveAligned(std::size_t size)
        {
            // Over-reserve, then trim both ends so the region starts on the granularity.
            if (size > kMaximumApplicationAddress)
            {
                errno = ENOMEM;
                return nullptr;
            }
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

        bool takeInjectedFailure()
        {
            uint32_t left = s_failuresLeft.load();
            while (left > 0)
                if (s_failuresLeft.compare_exchange_weak(left, left - 1))
                    return true;
            return false;
        }

        uint64_t parseHex(const char*& p, const char* end)
        {
            uint64_t value = 0;
            for (; p < end; ++p)
            {
                char c = *p;
                uint32_t digit;
                if (c >= '0' && c <= '9')
                    digit = uint32_t(c - '0');
                else if (c >= 'a' && c <= 'f')
                    digit = uint32_t(c - 'a' + 10);
                else
                    break;
                value = (value << 4) | digit;
            }
            return value;
        }

        // Reads the second number of a /proc text file; 0 when it cannot be read.
        uint64_t readSecondNumber(const char* path)
        {
            int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return 0;
            char text[256];
            ssize_t got = read(fd, text, sizeof(text) - 1);
            close(fd);
            if (got <= 0)
                return 0;
            text[got] = 0;
            const char* p = text;
            while (*p && *p != ' ')
                ++p;
            while (*p == ' ')
                ++p;
            uint64_t value = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                value = value * 10 + uint64_t(*p - '0');
            return value;
        }
    }

    std::size_t pageSize() { return kPage; }

    std::size_t allocationGranularity() { return kGranularity; }

    uintptr_t maximumApplicationAddress() { return kMaximumApplicationAddress; }

    uint32_t lastError() { return t_lastError; }

    void* virtualAlloc(void* address, std::size_t size, uint32_t allocationType, uint32_t protection)
    {
        s_allocCalls.fetch_add(1);
        if (size == 0 || (allocationType & (kMemCommit | kMemReserve)) == 0)
        {
            t_lastError = kErrorInvalidParameter;
            return nullptr;
        }
        if (size > kMaximumApplicationAddress)
        {
            // No region this large fits in the address space; rounding it would wrap.
            t_lastError = kErrorNotEnoughMemory;
            return nullptr;
        }
        if (takeInjectedFailure())
        {
            t_lastError = s_failureCode.load();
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
                region.committedPages = rounded / kPage;
            }
            std::lock_guard<std::mutex> guard(r.lock);
            if (allocationType & kMemCommit)
                r.committedBytes += rounded;
            r.regions.emplace(reinterpret_cast<uintptr_t>(base), std::move(region));
            t_lastError = kErrorSuccess;
            return base;
        }

        // Commit inside an existing reservation: every page from the address to address + size.
        uintptr_t at = reinterpret_cast<uintptr_t>(address);
        uintptr_t start = at & ~(uintptr_t)(kPage - 1);
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = findRegion(r, start);
        if (it == r.regions.end() || size > it->first + it->second.size - at)
        {
            t_lastError = kErrorInvalidAddress;
            return nullptr;
        }
        uintptr_t end = (at + size + kPage - 1) & ~(uintptr_t)(kPage - 1);
        if (mprotect(reinterpret_cast<void*>(start), end - start, toProt(protection)) != 0)
        {
            t_lastError = translateErrno(errno);
            return nullptr;
        }
        markPages(r, it, start, end, true);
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
            r.committedBytes -= it->second.committedPages * kPage;
            munmap(address, it->second.size);
            r.regions.erase(it);
            t_lastError = kErrorSuccess;
            return true;
        }
        if (freeType == kMemDecommit)
        {
            uintptr_t regionEnd = it->first + it->second.size;
            if (size > regionEnd - at)
            {
                t_lastError = kErrorInvalidParameter;
                return false;
            }
            uintptr_t start = at & ~(uintptr_t)(kPage - 1);
            uintptr_t end = size == 0 ? regionEnd : (at + size + kPage - 1) & ~(uintptr_t)(kPage - 1);
            // Give the pages back to the system and make them inaccessible again.
            mmap(reinterpret_cast<void*>(start), end - start, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
            markPages(r, it, start, end, false);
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
        info.committedBytes = it->second.committedPages * kPage;
        return true;
    }

    bool walkAddressSpace(AddressSpaceVisitor visitor, void* context)
    {
        // The kernel's map of this process lists the mappings in ascending order; the gaps between
        // them are free. Read in pieces into a buffer on the stack: no allocator is involved.
        int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char buffer[4096];
        std::size_t filled = 0;
        uintptr_t cursor = 0;
        bool going = true;
        bool atEnd = false;
        bool skipping = false; // inside the rest of a line longer than the buffer
        auto visit = [&](uintptr_t base, uint64_t size, uint32_t state) {
            if (going && size != 0)
            {
                AddressSpaceRegion region;
                region.base = base;
                region.size = size;
                region.state = state;
                going = visitor(region, context);
            }
        };
        while (going && !atEnd)
        {
            ssize_t got = read(fd, buffer + filled, sizeof(buffer) - filled);
            if (got <= 0)
                atEnd = true;
            else
                filled += std::size_t(got);
            std::size_t used = 0;
            for (;;)
            {
                const char* line = buffer + used;
                const char* newline = static_cast<const char*>(std::memchr(line, '\n', filled - used));
                bool cut = false;
                if (newline == nullptr)
                {
                    if (used == filled)
                        break;
                    if (!atEnd && !(used == 0 && filled == sizeof(buffer)))
                        break; // the rest of the line comes with the next read
                    // A last line without its end, or a line longer than the buffer (only a long
                    // path does that): its addresses are here, the rest of it is skipped.
                    newline = buffer + filled;
                    cut = !atEnd;
                }
                const char* p = line;
                uint64_t start = parseHex(p, newline);
                if (p < newline && *p == '-')
                    ++p;
                uint64_t end = parseHex(p, newline);
                while (p < newline && *p == ' ')
                    ++p;
                bool noAccess = newline - p >= 3 && p[0] == '-' && p[1] == '-' && p[2] == '-';
                used = std::size_t(newline - buffer) + (newline < buffer + filled ? 1 : 0);
                if (skipping)
                {
                    skipping = cut;
                    continue;
                }
                skipping = cut;
                if (start > kMaximumApplicationAddress || end <= start || start < cursor)
                    continue;
                if (start > cursor)
                    visit(cursor, start - cursor, kMemStateFree);
                uint64_t top = end > kMaximumApplicationAddress + 1 ? kMaximumApplicationAddress + 1 : end;
                visit(uintptr_t(start), top - start, noAccess ? kMemStateReserve : kMemStateCommit);
                cursor = uintptr_t(top);
                if (!going)
                    break;
            }
            std::memmove(buffer, buffer + used, filled - used);
            filled -= used;
        }
        close(fd);
        if (going && cursor <= kMaximumApplicationAddress)
            visit(cursor, uint64_t(kMaximumApplicationAddress) + 1 - cursor, kMemStateFree);
        return true;
    }

    bool globalMemoryStatus(MemoryStatus& status)
    {
        long pages = sysconf(_SC_PHYS_PAGES);
        long available = sysconf(_SC_AVPHYS_PAGES);
        long page = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || page <= 0)
            return false;
        status.totalPhysical = uint64_t(pages) * uint64_t(page);
        status.availablePhysical = available > 0 ? uint64_t(available) * uint64_t(page) : 0;
        return true;
    }

    uint64_t processWorkingSet()
    {
        long page = sysconf(_SC_PAGESIZE);
        return readSecondNumber("/proc/self/statm") * uint64_t(page > 0 ? page : 0);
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

    uint64_t virtualAllocCallCount() { return s_allocCalls.load(); }

    void setVirtualAllocFailures(uint32_t count, uint32_t errorCode)
    {
        s_failureCode.store(errorCode);
        s_failuresLeft.store(count);
    }
}
