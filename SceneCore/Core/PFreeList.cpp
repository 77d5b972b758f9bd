// Pooled allocators of the scene core. The first 8 bytes of a free element link it to the next
// free one, so elements are at least 8 bytes.
#include "SceneCore/Core/PFreeList.h"

#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PMessageHandler.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        void*& nextOf(void* element) { return *static_cast<void**>(element); }
        void* nextOf(const void* element) { return *static_cast<void* const*>(element); }

        uint32_t widened(uint32_t elementSize) { return elementSize < sizeof(void*) ? static_cast<uint32_t>(sizeof(void*)) : elementSize; }
    }

    PFreeList::PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize)
        : m_elementSize(widened(elementSize)), m_elementsPerBlock(elementsPerBlock == 0 ? 1 : elementsPerBlock),
          m_typeName(typeName ? typeName : ""), m_firstBlockSize(firstBlockSize)
    {
    }

    PFreeList::PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName)
        : PFreeList(elementSize, elementsPerBlock, typeName, 0)
    {
        m_hasStatistics = true;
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
        BlockRecord* table = static_cast<BlockRecord*>(PMalloc(sizeof(BlockRecord) * (uint64_t(m_blockCount) + 1)));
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

    void PFreeList::takeElement()
    {
        ++m_inUseCount;
        if (m_hasStatistics)
        {
            ++m_currentCount;
            if (m_currentCount > m_peakCount)
                m_peakCount = m_currentCount;
        }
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
        takeElement();
        return element;
    }

    void PFreeList::free(void* element)
    {
        if (element == nullptr)
            return;
        nextOf(element) = m_freeChain;
        m_freeChain = element;
        --m_inUseCount;
        if (m_hasStatistics)
            --m_currentCount;
    }

    void PFreeList::purge()
    {
        if (m_blockCount == 0)
            return;
        struct PurgeRecord
        {
            void* freeList;
            uint32_t freeCount;
            uint32_t count;
            const unsigned char* start;
            const unsigned char* end;
        };
        // The records, and the block indexes sorted by start address for the search below.
        uint64_t recordBytes = sizeof(PurgeRecord) * uint64_t(m_blockCount);
        unsigned char* memory = static_cast<unsigned char*>(PMalloc(recordBytes + sizeof(uint32_t) * uint64_t(m_blockCount)));
        if (memory == nullptr)
            return;
        PurgeRecord* records = reinterpret_cast<PurgeRecord*>(memory);
        uint32_t* order = reinterpret_cast<uint32_t*>(memory + recordBytes);
        for (uint32_t b = 0; b < m_blockCount; ++b)
        {
            const unsigned char* start = static_cast<const unsigned char*>(m_blocks[b].start);
            records[b] = {nullptr, 0, m_blocks[b].count, start, start + uint64_t(m_blocks[b].count) * m_elementSize};
            // Insertion into the sorted order.
            uint32_t i = b;
            while (i > 0 && records[order[i - 1]].start > start)
            {
                order[i] = order[i - 1];
                --i;
            }
            order[i] = b;
        }

        // Move every free element onto the list of its block. Elements of a block that could not
        // be recorded stay on the chain.
        void* unrecorded = nullptr;
        void* element = m_freeChain;
        while (element != nullptr)
        {
            void* next = nextOf(element);
            const unsigned char* address = static_cast<const unsigned char*>(element);
            uint32_t low = 0;
            uint32_t high = m_blockCount;
            while (low < high)
            {
                uint32_t middle = (low + high) / 2;
                if (records[order[middle]].start <= address)
                    low = middle + 1;
                else
                    high = middle;
            }
            PurgeRecord* record = low > 0 ? &records[order[low - 1]] : nullptr;
            if (record != nullptr && address < record->end)
            {
                nextOf(element) = record->freeList;
                record->freeList = element;
                ++record->freeCount;
            }
            else
            {
                nextOf(element) = unrecorded;
                unrecorded = element;
            }
            element = next;
        }
        m_freeChain = unrecorded;

        // From the last block to the first: a block with every element free goes back and the
        // last record of the table takes its place; the others' free elements rejoin the chain.
        uint32_t remaining = m_blockCount;
        for (uint32_t b = m_blockCount; b-- > 0;)
        {
            PurgeRecord& record = records[b];
            if (record.freeCount == record.count)
            {
                freeMemory(m_blocks[b].start, m_blocks[b].information, uint64_t(m_blocks[b].count) * m_elementSize);
                m_blocks[b] = m_blocks[remaining - 1];
                --remaining;
            }
            else if (record.freeList != nullptr)
            {
                void* last = record.freeList;
                while (nextOf(last) != nullptr)
                    last = nextOf(last);
                nextOf(last) = m_freeChain;
                m_freeChain = record.freeList;
            }
        }
        PFree(memory);
        m_blockCount = remaining;
        if (m_blockCount == 0)
        {
            PFree(m_blocks);
            m_blocks = nullptr;
        }
    }

    void PFreeList::reset()
    {
        void* head = nullptr;
        void** tail = &head;
        for (uint32_t b = 0; b < m_blockCount; ++b)
        {
            unsigned char* start = static_cast<unsigned char*>(m_blocks[b].start);
            for (uint32_t i = 0; i < m_blocks[b].count; ++i)
            {
                void* element = start + uint64_t(i) * m_elementSize;
                *tail = element;
                tail = &nextOf(element);
            }
        }
        *tail = nullptr;
        m_freeChain = head;
        m_inUseCount = 0;
        m_currentCount = 0;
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
        m_currentCount = 0;
    }

    bool PFreeList::isFree(const void* element) const
    {
        for (const void* f = m_freeChain; f != nullptr; f = nextOf(f))
            if (f == element)
                return true;
        return false;
    }

    bool PFreeList::removeFromFreeChain(void* element)
    {
        if (element == nullptr)
            return false;
        for (void** link = &m_freeChain; *link != nullptr; link = &nextOf(*link))
            if (*link == element)
            {
                *link = nextOf(element);
                takeElement();
                return true;
            }
        return false;
    }

    PResult PFreeList::reportUnfreedElements(bool countOnly) const
    {
        if (countOnly)
        {
            if (m_inUseCount == 0)
                return PE_NO_ERROR;
            debugPrintf("Freelist for type %s has %d unfreed elements\n", m_typeName, int(m_inUseCount));
            return PE_FUNCTION_FAILED;
        }
        for (uint32_t b = 0; b < m_blockCount; ++b)
        {
            const unsigned char* start = static_cast<const unsigned char*>(m_blocks[b].start);
            for (uint32_t i = 0; i < m_blocks[b].count; ++i)
            {
                const void* element = start + uint64_t(i) * m_elementSize;
                if (!isFree(element))
                {
                    debugPrintf("Freelist for type %s has unfreed element %p\n", m_typeName, element);
                    return PE_FUNCTION_FAILED;
                }
            }
        }
        return PE_NO_ERROR;
    }

    PFreeListThreadSafe::PFreeListThreadSafe(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize)
        : PFreeList(elementSize, elementsPerBlock, typeName, firstBlockSize)
    {
        m_lock.initialize();
    }

    PFreeListThreadSafe::~PFreeListThreadSafe() { m_lock.terminate(); }

    void* PFreeListThreadSafe::allocate()
    {
        m_lock.lock();
        void* element = PFreeList::allocate();
        m_lock.unlock();
        return element;
    }

    void PFreeListThreadSafe::free(void* element)
    {
        m_lock.lock();
        PFreeList::free(element);
        m_lock.unlock();
    }

    void PFreeListThreadSafe::purge()
    {
        m_lock.lock();
        PFreeList::purge();
        m_lock.unlock();
    }

    PResult PFreeListThreadSafe::reportUnfreedElements(bool countOnly) const
    {
        m_lock.lock();
        PResult result = PFreeList::reportUnfreedElements(countOnly);
        m_lock.unlock();
        return result;
    }

    uint32_t PFreeListThreadSafe::getInUseCount() const
    {
        m_lock.lock();
        uint32_t count = PFreeList::getInUseCount();
        m_lock.unlock();
        return count;
    }
}
