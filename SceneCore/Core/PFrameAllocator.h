// PFrameAllocator: short-lived per-thread memory that is never freed piece by piece. Allocations
// are bumped out of blocks kept in a ring; a block is reused once four frames have passed since it
// was last taken into use. One allocator per thread, no locking.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstddef>
#include <cstdint>

namespace DAZE
{
    class DAZE_API PFrameAllocator
    {
    public:
        // Bytes in front of the usable memory of every block.
        static constexpr uint32_t kBlockHeaderSize = 64;
        // A block may be reused from this many frames after its stamp.
        static constexpr uint32_t kReuseFrames = 4;
        // New blocks are stamped this many frames back so that they count as old.
        static constexpr uint32_t kNewBlockAge = 16;

        // A block: its 64-byte header, then the usable bytes.
        struct SBlock
        {
            uint32_t frameStamp;
            SBlock* previous;
            SBlock* next;
            uint8_t* end;
            uint8_t* cursor;
        };

        PFrameAllocator() { init(0); }
        explicit PFrameAllocator(uint32_t blockSize) { init(blockSize); }
        PFrameAllocator(const PFrameAllocator&) = delete;
        PFrameAllocator& operator=(const PFrameAllocator&) = delete;
        ~PFrameAllocator() { destroy(); }

        // An empty ring (the allocator alone), frame 0, nothing held. Blocks held before are forgotten:
        // call destroy first to free them.
        void init(uint32_t blockSize);
        // size bytes rounded up to 16, 16-byte aligned, valid until the block is reused; null when
        // no block can be made for it (the request does not fit a block's 32-bit size).
        void* allocate(std::size_t size);
        // Starts the next frame.
        void beginFrame();
        // Frees every block and leaves an empty ring.
        void destroy();

        uint32_t getFrame() const { return m_frame; }
        uint32_t getBlockSize() const { return m_blockSize; }
        // Bytes of all blocks held, headers included.
        uint32_t getTotal() const { return m_total; }
        uint32_t getBlockCount() const;
        const SBlock* getCurrentBlock() const { return m_current; }
        const SBlock* getSentinel() const { return &m_sentinel; }
        void* getLastAllocation() const { return m_lastAllocation; }
        uint32_t getLastAllocationSize() const { return m_lastAllocationSize; }

    private:
        // Makes a block that can hold size bytes for the frame current; false when none can be made.
        bool moveToUsableBlock(uint32_t frame, uint32_t size);

        // The ring's sentinel: its end is null, so it never serves memory.
        SBlock m_sentinel{};
        SBlock* m_current = nullptr;
        uint32_t m_frame = 0;
        uint32_t m_blockSize = 0;
        uint32_t m_total = 0;
        void* m_lastAllocation = nullptr;
        uint32_t m_lastAllocationSize = 0;
    };
}
