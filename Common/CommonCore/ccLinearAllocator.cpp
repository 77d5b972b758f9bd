// ccLinearAllocator: a pointer bump over a reserved range whose pages are committed on demand.
#include "Common/CommonCore/ccLinearAllocator.h"

#include "Common/CommonCore/ccCommon.h"
#include "Platform/Memory/pltVirtualMemory.h"

namespace CommonCore
{
    ccLinearAllocator::ccLinearAllocator()
    {
        m_base = memorySystemAlloc(m_systemHandle, m_reservedSize, m_pageSize, Platform::kMemReserve, Platform::kPageNoAccess, nullptr);
        m_cursor = static_cast<char*>(m_base);
        m_committedEnd = static_cast<char*>(m_base);
        if (m_base == nullptr)
            m_pagesLeft = 0; // nothing reserved: every allocation fails
    }

    ccLinearAllocator::~ccLinearAllocator()
    {
        // The pool's texts are handed to this class's free (which ignores them) while it is still in place.
        ccStringPool::clear();
        if (m_base != nullptr)
            memorySystemFree(m_base, m_systemHandle, 0, Platform::kMemRelease);
    }

    void* ccLinearAllocator::alloc(uint64_t size, bool align16)
    {
        if (size == 0)
            return nullptr;
        uint64_t misalignment = reinterpret_cast<uintptr_t>(m_cursor) & 15u;
        if (align16 && misalignment != 0 && alloc(16 - misalignment, false) == nullptr)
            return nullptr;

        uint64_t available = uint64_t(m_committedEnd - m_cursor);
        if (size > available)
        {
            uint64_t pages = (size - available + m_pageSize - 1) / m_pageSize;
            if (pages > m_pagesLeft)
                return nullptr;
            uint64_t bytes = pages * m_pageSize;
            if (memorySystemAlloc(m_systemHandle, bytes, m_pageSize, Platform::kMemCommit, Platform::kPageReadWrite, m_committedEnd) ==
                nullptr)
                return nullptr;
            m_pagesLeft -= uint32_t(pages);
            m_committedEnd += bytes;
        }
        char* block = m_cursor;
        m_cursor += size;
        return block;
    }

    void* ccLinearAllocator::allocate(uint32_t size) { return alloc(size, false); }

    void ccLinearAllocator::free(void*) {}
}
