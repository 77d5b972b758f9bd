// General blocks and system allocations of the scene core.
#include "SceneCore/Core/PMemoryManager.h"

#include "Platform/Memory/pltVirtualMemory.h"

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace DAZE
{
    namespace
    {
        constexpr std::size_t kAlignment = 16;

        std::atomic<uint64_t> s_systemCommitted{0};
        std::atomic<uint64_t> s_systemPeak{0};
        std::atomic<uint64_t> s_systemCount{0};
        std::atomic<const char*> s_errorTag{""};
        std::atomic<uint32_t> s_errorCode{0};

        void raisePeak(uint64_t committed)
        {
            uint64_t peak = s_systemPeak.load();
            while (committed > peak && !s_systemPeak.compare_exchange_weak(peak, committed))
            {
            }
        }

        void reportSystemFailure(std::size_t size, const char* tag, uint32_t code)
        {
            s_errorTag = tag;
            s_errorCode = code;
            std::printf("MEMORY ERROR: Out of memory. Can't allocate %zd bytes (requested:%zd) (%s, error:0x%x)\n",
                        static_cast<ptrdiff_t>(size), static_cast<ptrdiff_t>(size), tag, code);
        }
    }

    void* PMalloc(std::size_t size)
    {
        void* block = nullptr;
        std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        if (posix_memalign(&block, kAlignment, rounded ? rounded : kAlignment) != 0)
            return nullptr;
        std::memset(block, 0xCD, size);
        return block;
    }

    void* PRealloc(void* block, std::size_t size)
    {
        if (size == 0)
        {
            PFree(block);
            return nullptr;
        }
        if (block == nullptr)
            return PMalloc(size);
        std::size_t rounded = (size + kAlignment - 1) & ~(kAlignment - 1);
        void* resized = nullptr;
        if (posix_memalign(&resized, kAlignment, rounded) != 0)
            return nullptr;
        std::size_t keep = malloc_usable_size(block);
        std::memcpy(resized, block, keep < size ? keep : size);
        std::free(block);
        return resized;
    }

    void PFree(void* block)
    {
        if (block != nullptr)
            std::free(block);
    }

    std::size_t PMemoryManager::getPageSize() { return Platform::pageSize(); }

    void* PMemoryManager::systemAllocate(std::size_t size, std::size_t alignment, uint32_t allocationType, uint32_t protection,
                                         void* address)
    {
        std::size_t page = Platform::pageSize();
        if (size == 0 || size % page != 0 || (alignment != 0 && alignment != page))
            return nullptr;
        uint32_t type = allocationType ? allocationType : (kMemReserve | kMemCommit);
        uint32_t prot = protection ? protection : kPageReadWrite;
        void* region = Platform::virtualAlloc(address, size, type, prot);
        if (region == nullptr)
        {
            reportSystemFailure(size, "System alloc - VirtualAlloc", Platform::lastError());
            return nullptr;
        }
        if (type & kMemCommit)
        {
            uint64_t committed = s_systemCommitted.fetch_add(size) + size;
            raisePeak(committed);
            s_systemCount.fetch_add(1);
        }
        return region;
    }

    uint64_t PMemoryManager::systemFree(void* address, std::size_t size, uint32_t freeType)
    {
        Platform::MemoryRegionInfo info;
        bool known = Platform::virtualQuery(address, info);
        bool wasCommitted = known && info.committed;
        uint32_t type = freeType ? freeType : kMemRelease;
        bool ok = Platform::virtualFree(address, type == kMemRelease ? 0 : size, type);
        if (!ok)
            return Platform::lastError();
        if (wasCommitted)
        {
            uint64_t released = type == kMemRelease ? info.regionSize : size;
            s_systemCommitted.fetch_sub(released);
            s_systemCount.fetch_sub(1);
            return released;
        }
        return 1;
    }

    uint64_t PMemoryManager::getSystemCommittedBytes() { return s_systemCommitted.load(); }
    uint64_t PMemoryManager::getSystemCommittedPeak() { return s_systemPeak.load(); }
    uint64_t PMemoryManager::getSystemBlockCount() { return s_systemCount.load(); }
    const char* PMemoryManager::getErrorTag() { return s_errorTag.load(); }
    uint32_t PMemoryManager::getErrorCode() { return s_errorCode.load(); }

    bool PMemoryManager::isValidAddress(const void* address)
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(address);
        return a >= 65536 && a <= 281474976710655ull;
    }

    bool PMemoryManager::isBlockPointer(const void* pointer)
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(pointer);
        return a != 0 && a != 10;
    }
}
