// Pools of fixed-size elements: PFreeList (no lock) and PFreeListThreadSafe (a critical section
// around allocate, free, purge and the leak report). A pool grows block by block, never moves
// elements, can release blocks whose elements are all free and reports elements not given back.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PFreeList
    {
    public:
        // firstBlockSize: elements of the first block, 0 for the regular elementsPerBlock. Elements
        // smaller than the 8-byte chain link are widened to 8 bytes.
        PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize);
        // A pool that also keeps usage statistics (current and peak count of elements in use).
        PFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName);
        // Gives every block back through the base freeMemory: a class that overrides the block
        // memory calls freeAllBlocks in its own destructor.
        virtual ~PFreeList();
        PFreeList(const PFreeList&) = delete;
        PFreeList& operator=(const PFreeList&) = delete;

        // An element, growing the pool by one block when none is free; null when the block cannot be had.
        void* allocate();
        // Puts an element back at the head of the free chain (null is ignored). An element that did
        // not come from this pool, or is freed twice, corrupts the chain: the pool does not check.
        void free(void* element);
        // Adds a block of count elements in front of the free chain; false when its memory is refused.
        bool allocateBlock(uint32_t count);
        // Gives back every block whose elements are all free.
        void purge();
        // Puts every element of every recorded block on the free chain again (block by block in
        // table order, each in address order); nothing is in use afterwards.
        void reset();
        // Gives every block back and empties the pool.
        void freeAllBlocks();
        // Whether the element is on the free chain.
        bool isFree(const void* element) const;
        // Takes the element off the free chain (it counts as in use): false when it is not on it.
        bool removeFromFreeChain(void* element);
        // countOnly: 9 when any element is in use, else 0. Otherwise every element of every block is
        // checked against the free chain; 9 at the first one not found. Reports go to the debug trace.
        PResult reportUnfreedElements(bool countOnly) const;

        uint32_t getInUseCount() const { return m_inUseCount; }
        uint32_t getBlockCount() const { return m_blockCount; }
        uint32_t getElementSize() const { return m_elementSize; }
        uint32_t getElementsPerBlock() const { return m_elementsPerBlock; }
        uint32_t getFirstBlockSize() const { return m_firstBlockSize; }
        const char* getTypeName() const { return m_typeName; }
        bool hasStatistics() const { return m_hasStatistics; }
        uint32_t getCurrentCount() const { return m_currentCount; }
        uint32_t getPeakCount() const { return m_peakCount; }
        // Elements of the block at index (0 for an index past the table).
        uint32_t getBlockElementCount(uint32_t index) const { return index < m_blockCount ? m_blocks[index].count : 0; }

    protected:
        // Block memory: the base takes it from PMalloc and leaves the information slot alone.
        virtual void* allocateMemory(uint64_t& information, uint64_t size, const char* typeName);
        virtual void freeMemory(void* block, uint64_t information, uint64_t size);

    private:
        struct BlockRecord
        {
            void* start;
            uint64_t information;
            uint32_t count;
        };

        void takeElement();

        void* m_freeChain = nullptr;
        uint32_t m_elementSize;
        uint32_t m_elementsPerBlock;
        const char* m_typeName;
        uint32_t m_blockCount = 0;
        BlockRecord* m_blocks = nullptr;
        uint32_t m_inUseCount = 0;
        uint32_t m_firstBlockSize;
        bool m_hasStatistics = false;
        uint32_t m_currentCount = 0;
        uint32_t m_peakCount = 0;
    };

    class DAZE_API PFreeListThreadSafe : public PFreeList
    {
    public:
        PFreeListThreadSafe(uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName, uint32_t firstBlockSize);
        // Destroys the critical section, then the pool.
        ~PFreeListThreadSafe() override;

        void* allocate();
        void free(void* element);
        void purge();
        PResult reportUnfreedElements(bool countOnly) const;
        uint32_t getInUseCount() const;

    private:
        mutable PCriticalSection m_lock;
    };
}
