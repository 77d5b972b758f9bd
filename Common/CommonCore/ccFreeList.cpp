// ccFreeList: block allocation, the intrusive free list and the return of wholly free blocks.
#include "Common/CommonCore/ccFreeList.h"

#include "Common/CommonCore/ccCommon.h"

#include <cstring>
#include <utility>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccFreeList";

        // The first word of a free element links the next free element.
        void* nextOf(const void* element)
        {
            void* next = nullptr;
            std::memcpy(&next, element, sizeof next);
            return next;
        }

        void setNext(void* element, void* next) { std::memcpy(element, &next, sizeof next); }

        // Rounded up to a multiple of 16; never less than 16, so the link word always fits.
        uint32_t roundedElementSize(uint32_t size)
        {
            uint64_t rounded = (uint64_t(size) + ccFreeList::kElementAlignment - 1) & ~uint64_t(ccFreeList::kElementAlignment - 1);
            if (rounded == 0)
                rounded = ccFreeList::kElementAlignment;
            return rounded > UINT32_MAX ? UINT32_MAX & ~(ccFreeList::kElementAlignment - 1) : uint32_t(rounded);
        }

        bool contains(const ccSFreeListBlock& block, uint32_t elementSize, const void* element)
        {
            const char* begin = static_cast<const char*>(block.memory);
            const char* at = static_cast<const char*>(element);
            return at >= begin && at < begin + uint64_t(block.elementCount) * elementSize;
        }
    }

    ccFreeList::ccFreeList(uint32_t elementSize, uint32_t elementsPerBlock, const char* memoryTag, uint32_t firstBlockElements)
        : m_elementSize(roundedElementSize(elementSize)), m_elementsPerBlock(elementsPerBlock), m_memoryTag(memoryTag),
          m_firstBlockElements(firstBlockElements)
    {
    }

    ccFreeList::ccFreeList(ccFreeList&& other) noexcept
        : m_elementSize(other.m_elementSize), m_elementsPerBlock(other.m_elementsPerBlock), m_memoryTag(other.m_memoryTag),
          m_firstBlockElements(other.m_firstBlockElements)
    {
        takeFrom(other);
    }

    ccFreeList& ccFreeList::operator=(ccFreeList&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            m_elementSize = other.m_elementSize;
            m_elementsPerBlock = other.m_elementsPerBlock;
            m_memoryTag = other.m_memoryTag;
            m_firstBlockElements = other.m_firstBlockElements;
            takeFrom(other);
        }
        return *this;
    }

    void ccFreeList::takeFrom(ccFreeList& other)
    {
        m_freeHead = other.m_freeHead;
        m_inUseCount = other.m_inUseCount;
        m_blocks = std::move(other.m_blocks);
        other.m_freeHead = nullptr;
        other.m_inUseCount = 0;
    }

    ccFreeList::~ccFreeList() { clear(); }

    void* ccFreeList::alloc()
    {
        if (m_freeHead == nullptr)
        {
            uint32_t count = m_blocks.empty() && m_firstBlockElements != 0 ? m_firstBlockElements : m_elementsPerBlock;
            allocateBlock(count);
            if (m_freeHead == nullptr)
                return nullptr;
        }
        void* element = m_freeHead;
        m_freeHead = nextOf(element);
        ++m_inUseCount;
        return element;
    }

    void ccFreeList::free(void* element)
    {
        setNext(element, m_freeHead);
        m_freeHead = element;
        --m_inUseCount;
    }

    bool ccFreeList::allocateBlock(uint32_t count)
    {
        // A block without elements would make its memory look like a free element.
        if (count == 0)
            return false;
        char* memory = static_cast<char*>(memoryAlloc(uint64_t(count) * m_elementSize, kSourceFile, __LINE__, m_memoryTag));
        if (memory == nullptr)
            return false;
        if (m_blocks.push_back(ccSFreeListBlock{memory, count}) == nullptr)
        {
            memoryFree(memory, kSourceFile, __LINE__);
            return false;
        }
        for (uint32_t i = 0; i + 1 < count; ++i)
            setNext(memory + uint64_t(i) * m_elementSize, memory + uint64_t(i + 1) * m_elementSize);
        setNext(memory + uint64_t(count - 1) * m_elementSize, m_freeHead);
        m_freeHead = memory;
        return true;
    }

    void ccFreeList::purgeFreeBlocks()
    {
        if (m_blocks.empty())
            return;

        struct Work
        {
            void* chainHead;
            void* chainTail;
            uint32_t freeCount;
            uint32_t elementCount;
            const char* begin;
            const char* end;
        };
        ccVector<Work> work;
        if (!work.reserve(m_blocks.size()))
            return;
        for (const ccSFreeListBlock& block : m_blocks)
        {
            const char* begin = static_cast<const char*>(block.memory);
            work.push_back(Work{nullptr, nullptr, 0, block.elementCount, begin, begin + uint64_t(block.elementCount) * m_elementSize});
        }

        // Sort the free elements into their blocks' chains. An element of no block (returned by mistake)
        // keeps its place on the free list rather than being lost.
        void* strays = nullptr;
        while (m_freeHead != nullptr)
        {
            void* element = m_freeHead;
            m_freeHead = nextOf(element);
            const char* at = static_cast<const char*>(element);
            Work* owner = nullptr;
            for (Work& record : work)
            {
                if (at >= record.begin && at < record.end)
                {
                    owner = &record;
                    break;
                }
            }
            if (owner == nullptr)
            {
                setNext(element, strays);
                strays = element;
                continue;
            }
            setNext(element, owner->chainHead);
            if (owner->chainHead == nullptr)
                owner->chainTail = element;
            owner->chainHead = element;
            ++owner->freeCount;
        }
        m_freeHead = strays;

        bool freedAny = false;
        for (uint32_t i = work.size(); i-- > 0;)
        {
            Work& record = work[i];
            if (record.freeCount == record.elementCount)
            {
                memoryFree(m_blocks[i].memory, kSourceFile, __LINE__);
                m_blocks.removeAtSwap(i);
                freedAny = true;
            }
            else if (record.chainHead != nullptr)
            {
                setNext(record.chainTail, m_freeHead);
                m_freeHead = record.chainHead;
            }
        }

        if (freedAny)
        {
            // The block list keeps exactly the remaining entries.
            if (m_blocks.empty())
            {
                m_blocks.clearAndFree();
            }
            else
            {
                ccVector<ccSFreeListBlock> fitted;
                if (fitted.reserve(m_blocks.size()))
                {
                    for (const ccSFreeListBlock& block : m_blocks)
                        fitted.push_back(block);
                    m_blocks = std::move(fitted);
                }
            }
        }
    }

    void ccFreeList::clear()
    {
        for (const ccSFreeListBlock& block : m_blocks)
            memoryFree(block.memory, kSourceFile, __LINE__);
        m_blocks.clearAndFree();
        m_freeHead = nullptr;
        m_inUseCount = 0;
    }

    uint64_t ccFreeList::elementTotal() const
    {
        uint64_t total = 0;
        for (const ccSFreeListBlock& block : m_blocks)
            total += block.elementCount;
        return total;
    }

    bool ccFreeList::isEmpty(bool deep) const
    {
        if (!deep)
            return m_inUseCount == 0;
        // Every element is free when the free list holds as many elements of the blocks as there are.
        // The walk is bounded so that a list corrupted into a cycle ends it too.
        uint64_t total = elementTotal();
        uint64_t found = 0;
        for (const void* element = m_freeHead; element != nullptr; element = nextOf(element))
        {
            bool inBlock = false;
            for (const ccSFreeListBlock& block : m_blocks)
            {
                if (contains(block, m_elementSize, element))
                {
                    inBlock = true;
                    break;
                }
            }
            if (!inBlock || ++found > total)
                return false;
        }
        return found == total;
    }

    void ccFreeList::relinkAll()
    {
        void* head = nullptr;
        for (uint32_t b = m_blocks.size(); b-- > 0;)
        {
            const ccSFreeListBlock& block = m_blocks[b];
            if (block.elementCount == 0)
                continue;
            char* memory = static_cast<char*>(block.memory);
            for (uint32_t i = 0; i + 1 < block.elementCount; ++i)
                setNext(memory + uint64_t(i) * m_elementSize, memory + uint64_t(i + 1) * m_elementSize);
            setNext(memory + uint64_t(block.elementCount - 1) * m_elementSize, head);
            head = memory;
        }
        m_freeHead = head;
        m_inUseCount = 0;
    }

    bool ccFreeList::isFree(const void* element) const
    {
        for (const void* at = m_freeHead; at != nullptr; at = nextOf(at))
        {
            if (at == element)
                return true;
        }
        return false;
    }

    bool ccFreeList::unlinkFree(void* element)
    {
        void* previous = nullptr;
        for (void* at = m_freeHead; at != nullptr; at = nextOf(at))
        {
            if (at == element)
            {
                if (previous == nullptr)
                    m_freeHead = nextOf(at);
                else
                    setNext(previous, nextOf(at));
                ++m_inUseCount;
                return true;
            }
            previous = at;
        }
        return false;
    }
}
