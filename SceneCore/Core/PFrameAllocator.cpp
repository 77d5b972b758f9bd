// The frame allocator's ring of blocks.
#include "SceneCore/Core/PFrameAllocator.h"

#include "SceneCore/Core/PError.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstdint>

namespace DAZE
{
    static_assert(sizeof(PFrameAllocator::SBlock) <= PFrameAllocator::kBlockHeaderSize, "the block header holds its fields");

    void PFrameAllocator::init(uint32_t blockSize)
    {
        m_sentinel.frameStamp = 0;
        m_sentinel.previous = &m_sentinel;
        m_sentinel.next = &m_sentinel;
        m_sentinel.end = nullptr;
        m_sentinel.cursor = nullptr;
        m_current = &m_sentinel;
        m_frame = 0;
        m_blockSize = blockSize;
        m_total = 0;
        m_lastAllocation = nullptr;
        m_lastAllocationSize = 0;
    }

    void* PFrameAllocator::allocate(std::size_t size)
    {
        // Sizes whose rounded block would not fit the 32-bit sizes are refused before any rounding,
        // so that neither the rounding nor the block size can wrap.
        if (size > UINT32_MAX - kBlockHeaderSize - 15)
        {
            PError::setLastError("%s", PError::getErrorString(PE_OUT_OF_MEMORY));
            return nullptr;
        }
        uint32_t rounded = (uint32_t(size) + 15u) & ~15u;
        // The sentinel never serves memory, even for an empty request.
        if (m_current == &m_sentinel || uint64_t(m_current->end - m_current->cursor) < rounded)
        {
            if (!moveToUsableBlock(m_frame, rounded))
                return nullptr;
        }
        uint8_t* memory = m_current->cursor;
        m_current->cursor = memory + rounded;
        m_lastAllocation = memory;
        m_lastAllocationSize = rounded;
        return memory;
    }

    void PFrameAllocator::beginFrame()
    {
        ++m_frame;
        moveToUsableBlock(m_frame, 0);
        m_lastAllocation = nullptr;
        m_lastAllocationSize = 0;
    }

    bool PFrameAllocator::moveToUsableBlock(uint32_t frame, uint32_t size)
    {
        SBlock* candidate = m_current->next;
        if (candidate == &m_sentinel)
            candidate = candidate->next;
        while (candidate == &m_sentinel || frame - candidate->frameStamp < kReuseFrames ||
               uint64_t(candidate->end - (reinterpret_cast<uint8_t*>(candidate) + kBlockHeaderSize)) < size)
        {
            uint32_t blockBytes = size + kBlockHeaderSize > m_blockSize ? size + kBlockHeaderSize : m_blockSize;
            if (blockBytes < kBlockHeaderSize || blockBytes > UINT32_MAX - m_total)
            {
                // The total would no longer count the blocks held: refuse, leaving the ring as it is.
                PError::setLastError("%s", PError::getErrorString(PE_OUT_OF_MEMORY));
                return false;
            }
            void* memory = PMalloc(blockBytes);
            if (memory == nullptr)
            {
                PError::setLastError("%s", PError::getErrorString(PE_OUT_OF_MEMORY));
                return false;
            }
            SBlock* block = static_cast<SBlock*>(memory);
            block->frameStamp = frame - kNewBlockAge;
            block->end = static_cast<uint8_t*>(memory) + blockBytes;
            block->cursor = static_cast<uint8_t*>(memory) + kBlockHeaderSize;
            block->next = candidate;
            block->previous = candidate->previous;
            candidate->previous->next = block;
            candidate->previous = block;
            m_total += blockBytes;
            m_current = block;
            candidate = block;
        }
        candidate->frameStamp = frame;
        candidate->cursor = reinterpret_cast<uint8_t*>(candidate) + kBlockHeaderSize;
        m_current = candidate;
        return true;
    }

    void PFrameAllocator::destroy()
    {
        SBlock* block = m_sentinel.next;
        while (block != nullptr && block != &m_sentinel)
        {
            SBlock* next = block->next;
            PFree(block);
            block = next;
        }
        m_sentinel.previous = &m_sentinel;
        m_sentinel.next = &m_sentinel;
        m_current = &m_sentinel;
        m_total = 0;
        m_lastAllocation = nullptr;
        m_lastAllocationSize = 0;
    }

    uint32_t PFrameAllocator::getBlockCount() const
    {
        uint32_t count = 0;
        for (const SBlock* block = m_sentinel.next; block != &m_sentinel; block = block->next)
            ++count;
        return count;
    }
}
