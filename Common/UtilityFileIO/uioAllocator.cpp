// The I/O buffer allocator: two pools with budgets, page-aligned buffers from the system allocator,
// the others from the engine's allocator; every buffer recorded so that free charges the right pool.
#include "Common/UtilityFileIO/uioAllocator.h"

#include "Common/UtilityFileIO/uioFileReader.h"
#include "Platform/Memory/pltVirtualMemory.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <new>

namespace Korrin
{
    uioAllocator* uioAllocator::s_instance = nullptr;

    void* uioAllocator::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioAllocator::operator delete(void* block) { DAZE::PFree(block); }

    uioAllocator::uioAllocator()
    {
        m_pools[0].budget = kPool0Budget;
        m_pools[1].budget = kPool1Budget;
    }

    uioAllocator::~uioAllocator()
    {
        for (const uioAllocation& allocation : m_allocations)
            release(allocation);
        m_allocations.clear();
        m_lock.getWaitEvent().terminate();
    }

    uint32_t uioAllocator::s_create()
    {
        if (s_instance != nullptr)
            return 0;
        if (!uioFileReader::s_initializeLock())
            return 1;
        auto* allocator = new uioAllocator();
        if (allocator->m_lock.getWaitEvent().initialize() != DAZE::PE_NO_ERROR)
        {
            delete allocator;
            uioFileReader::s_terminateLock();
            return 1;
        }
        s_instance = allocator;
        return 0;
    }

    void uioAllocator::s_destroy()
    {
        uioAllocator* allocator = s_instance;
        s_instance = nullptr;
        delete allocator;
        uioFileReader::s_terminateLock();
    }

    void* uioAllocator::allocate(uint64_t size, bool pageAligned, uint32_t pool)
    {
        if (pool >= kPoolCount)
            return nullptr;
        uioAllocation allocation;
        allocation.pool = pool;
        if (pageAligned)
        {
            // Whole units of the allocation granularity; an empty request still takes one.
            const uint64_t granularity = Platform::allocationGranularity();
            const uint64_t wanted = size != 0 ? size : 1;
            if (wanted > ~0ull - (granularity - 1))
                return nullptr;
            size = (wanted + granularity - 1) / granularity * granularity;
        }
        if (size > SIZE_MAX)
            return nullptr;

        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        uioSAllocatorPool& charged = m_pools[pool];
        if (size <= charged.budget && charged.used + size > charged.budget)
            return nullptr;
        if (pageAligned)
        {
            allocation.pointer = DAZE::PMemoryManager::systemAllocate(static_cast<std::size_t>(size));
            allocation.systemAllocated = 1;
            allocation.cookie = 0; // released whole
        }
        else
            allocation.pointer = DAZE::PMalloc(static_cast<std::size_t>(size));
        if (allocation.pointer == nullptr)
            return nullptr;
        allocation.size = size;
        if (m_allocations.push_back(allocation) == nullptr)
        {
            release(allocation);
            return nullptr;
        }
        charged.used += size;
        return allocation.pointer;
    }

    void* uioAllocator::allocateFromPool1(uint64_t size) { return allocate(size, false, 1); }

    void uioAllocator::free(void* pointer)
    {
        if (pointer == nullptr)
            return;
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        for (uint32_t i = 0; i < m_allocations.size(); ++i)
        {
            if (m_allocations[i].pointer != pointer)
                continue;
            // Copied out before the record's slot is reused by the last record.
            const uioAllocation allocation = m_allocations[i];
            m_pools[allocation.pool].used -= allocation.size;
            release(allocation);
            m_allocations.removeAtSwap(i);
            return;
        }
    }

    void uioAllocator::release(const uioAllocation& allocation)
    {
        if (allocation.systemAllocated != 0)
            DAZE::PMemoryManager::systemFree(allocation.pointer, static_cast<std::size_t>(allocation.size), allocation.cookie);
        else
            DAZE::PFree(allocation.pointer);
    }

    uioSAllocatorPool uioAllocator::getPool(uint32_t pool)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        return pool < kPoolCount ? m_pools[pool] : uioSAllocatorPool();
    }

    uint32_t uioAllocator::getAllocationCount()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        return m_allocations.size();
    }

    uioAllocation uioAllocator::getAllocation(uint32_t index)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
        return index < m_allocations.size() ? m_allocations[index] : uioAllocation();
    }
}
