// Pools of fixed-size elements: PFreeList (no lock) and PFreeListThreadSafe (a critical
// section around every operation). A pool grows block by block and never moves elements.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace Platform
{
    class CriticalSection;
}

namespace DAZE
{
    class DAZE_API PFreeList
    {
    public:
        // firstBlockSize: elements of the first block, 0 for the regular elementsPerBlock.
        PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize);
        virtual ~PFreeList();
        PFreeList(const PFreeList&) = delete;
        PFreeList& operator=(const PFreeList&) = delete;

        // An element, growing the pool by one block when none is free; null when the block cannot be had.
        void* allocate();
        // Puts an element back at the head of the free chain.
        void free(void* element);
        // Adds a block of count elements to the free chain; false when its memory is refused.
        bool allocateBlock(uint32_t count);
        // quick: 9 when any element is in use, else 0. Otherwise every element of every block is
        // checked against the free chain; 9 on the first one not found.
        PResult reportUnfreedElements(bool quick) const;
        // Gives every block back and empties the pool.
        void freeAllBlocks();

        uint32_t getInUseCount() const { return m_inUseCount; }
        uint32_t getBlockCount() const { return m_blockCount; }
        uint32_t getElementSize() const { return m_elementSize; }
        const char* getTypeName() const { return m_typeName; }

    protected:
        // Block memory; the base takes it from PMalloc and leaves the information slot alone.
        virtual void* allocateMemory(uint64_t& information, uint64_t size, const char* typeName);
        virtual void freeMemory(void* block, uint64_t information, uint64_t size);

    private:
        struct BlockRecord
        {
            void* start;
            uint64_t information;
            uint32_t count;
        };

        void* m_freeChain = nullptr;
        uint32_t m_elementSize;
        uint32_t m_elementsPerBlock;
        const char* m_typeName;
        uint32_t m_blockCount = 0;
        BlockRecord* m_blocks = nullptr;
        uint32_t m_inUseCount = 0;
        uint32_t m_firstBlockSize;
    };

    class DAZE_API PFreeListThreadSafe : public PFreeList
    {
    public:
        PFreeListThreadSafe(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize);
        ~PFreeListThreadSafe() override;

        void* allocate();
        void free(void* element);
        PResult reportUnfreedElements(bool quick) const;
        uint32_t getInUseCount() const;

    private:
        Platform::CriticalSection* m_lock;
    };
}
