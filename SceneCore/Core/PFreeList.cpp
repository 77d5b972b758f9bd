// Pooled allocators of the scene core. The first 8 bytes of a free element link it to the next
// free one, so elements are at least 8 bytes.
#include "SceneCore/Core/PFreeList.h"

#include "Platform/Thread/pltCriticalSection.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>
#include <new>

namespace DAZE
{
    namespace
    {
        void*& nextOf(void* element) { return *static_cast<void**>(element); }
    }

    PFreeList::PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize)
        : m_elementSize(elementSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : elementSize),
          m_elementsPerBlock(elementsPerBlock == 0 ? 1 : elementsPerBlock), m_typeName(typeName ? typeName : ""),
          m_firstBlockSize(firstBlockSize)
    {
    }

    PFreeList::~PFreeList() { freeAllBlocks(); }

    void* PFreeList::allocateMemory(uint64_t&, uint64_t size, const char*) { return PMalloc(size); }

    void PFreeList::freeMemory(void* block, uint64_t, uint64_t) { PFree(block); }

    bool PFreeList::allocateBlock(uint32_t count)
    {
        if (count == 0)
            return false;
        uint64_t information = 0;
        unsigned char* block = static_cast<unsigned char*>(allocateMemory(information, uint64_t(count) * m_elementSize, m_typeName));
        if (block == nullptr)
            return false;

        // Chain the new elements in address order in front of the old free chain.
        for (uint32_t i = 0; i + 1 < count; ++i)
            nextOf(block + uint64_t(i) * m_elementSize) = block + uint64_t(i + 1) * m_elementSize;
        nextOf(block + uint64_t(count - 1) * m_elementSize) = m_freeChain;
        m_freeChain = block;

        // Record the block; when the table cannot grow the block stays in use but unrecorded.
        BlockRecord* table = static_cast<BlockRecord*>(PMalloc(sizeof(BlockRecord) * (m_blockCount + 1)));
        if (table != nullptr)
        {
            if (m_blockCount != 0)
                std::memcpy(table, m_blocks, sizeof(BlockRecord) * m_blockCount);
            table[m_blockCount] = {block, information, count};
            PFree(m_blocks);
            m_blocks = table;
            ++m_blockCount;
        }
        return true;
    }

    void* PFreeList::allocate()
    {
        if (m_freeChain == nullptr)
        {
            uint32_t count = (m_blockCount == 0 && m_firstBlockSize != 0) ? m_firstBlockSize : m_elementsPerBlock;
            allocateBlock(count);
            if (m_freeChain == nullptr)
                return nullptr;
        }
        void* element = m_freeChain;
        m_freeChain = nextOf(element);
        ++m_inUseCount;
        return element;
    }

    void PFreeList::free(void* element)
    {
        if (element == nullptr)
            return;
        nextOf(element) = m_freeChain;
        m_freeChain = element;
        --m_inUseCount;
    }

    PResult PFreeList::reportUnfreedElements(bool quick) const
    {
        // The core's debug print discards these reports; callers test the result.
        if (quick)
            return m_inUseCount != 0 ? PE_FUNCTION_FAILED : PE_NO_ERROR;
        for (uint32_t b = 0; b < m_blockCount; ++b)
        {
            const unsigned char* start = static_cast<const unsigned char*>(m_blocks[b].start);
            for (uint32_t i = 0; i < m_blocks[b].count; ++i)
            {
                const void* element = start + uint64_t(i) * m_elementSize;
                bool found = false;
                for (void* f = m_freeChain; f != nullptr && !found; f = nextOf(f))
                    found = f == element;
                if (!found)
                    return PE_FUNCTION_FAILED;
            }
        }
        return PE_NO_ERROR;
    }

    void PFreeList::freeAllBlocks()
    {
        for (uint32_t b = 0; b < m_blockCount; ++b)
            freeMemory(m_blocks[b].start, m_blocks[b].information, uint64_t(m_blocks[b].count) * m_elementSize);
        PFree(m_blocks);
        m_blocks = nullptr;
        m_blockCount = 0;
        m_freeChain = nullptr;
        m_inUseCount = 0;
    }

    PFreeListThreadSafe::PFreeListThreadSafe(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize)
        : PFreeList(elementSize, elementsPerBlock, typeName, firstBlockSize), m_lock(new Platform::CriticalSection)
    {
    }

    PFreeListThreadSafe::~PFreeListThreadSafe()
    {
        delete m_lock;
        m_lock = nullptr;
    }

    void* PFreeListThreadSafe::allocate()
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        return PFreeList::allocate();
    }

    void PFreeListThreadSafe::free(void* element)
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        PFreeList::free(element);
    }

    PResult PFreeListThreadSafe::reportUnfreedElements(bool quick) const
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        return PFreeList::reportUnfreedElements(quick);
    }

    uint32_t PFreeListThreadSafe::getInUseCount() const
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        return PFreeList::getInUseCount();
    }
}
