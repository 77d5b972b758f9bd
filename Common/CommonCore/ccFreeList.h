// ccFreeList: fixed-size elements handed out from blocks allocated in batches. Free elements are
// kept in a singly linked list threaded through their own first word.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    struct ccSFreeListBlock
    {
        void* memory;
        uint32_t elementCount;
    };

    // Not locked: a list belongs to one thread at a time (owners that share one wrap it).
    class CC_API ccFreeList
    {
    public:
        // Element sizes are rounded up to a multiple of this.
        static constexpr uint32_t kElementAlignment = 16;

        // firstBlockElements: the size of the very first block (0: elementsPerBlock as for every other block).
        // Nothing is allocated before the first alloc.
        ccFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* memoryTag, uint32_t firstBlockElements = 0);
        ccFreeList(const ccFreeList&) = delete;
        ccFreeList& operator=(const ccFreeList&) = delete;
        // The target takes everything; the source keeps its sizes and tag but no element and no block.
        ccFreeList(ccFreeList&& other) noexcept;
        ccFreeList& operator=(ccFreeList&& other) noexcept;
        virtual ~ccFreeList();

        // A free element (last freed first), or null when a needed block cannot be allocated.
        void* alloc();
        // Makes the element the free head. The element must come from this list and be in use.
        void free(void* element);
        // Adds a block of count elements, all free; false (nothing changed) when it cannot be allocated.
        bool allocateBlock(uint32_t count);
        // Gives back every block whose elements are all free; elements in use are untouched.
        void purgeFreeBlocks();
        // Frees every block and the block list.
        void clear();
        // Shallow: no element is in use. Deep: every element of every block is on the free list.
        bool isEmpty(bool deep) const;
        // Puts every element on the free list (block by block, in address order) and counts none in use.
        void relinkAll();
        bool isFree(const void* element) const;
        // Takes the element off the free list into the caller's hands (counted in use); false when it is not free.
        bool unlinkFree(void* element);

        uint32_t getElementSize() const { return m_elementSize; }
        uint32_t getElementsPerBlock() const { return m_elementsPerBlock; }
        uint32_t getInUseCount() const { return m_inUseCount; }
        uint32_t getBlockCount() const { return m_blocks.size(); }
        const ccSFreeListBlock& getBlock(uint32_t index) const { return m_blocks[index]; }

    private:
        void takeFrom(ccFreeList& other);
        // Total number of elements of all blocks.
        uint64_t elementTotal() const;

        void* m_freeHead = nullptr;
        uint32_t m_elementSize;
        uint32_t m_elementsPerBlock;
        const char* m_memoryTag;
        uint32_t m_inUseCount = 0;
        uint32_t m_firstBlockElements;
        ccVector<ccSFreeListBlock> m_blocks;
    };
}
