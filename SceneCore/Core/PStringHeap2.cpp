// Page layout: next (8), freeBytes (8), largestFree (8), systemToken (4, padded to 8), then the
// block area. A block is u16 payload size and u16 offset of the next free block (0xFFFF: none),
// followed by its payload. The free list is in address order; its head is always the block at
// the start of the block area, whose size may drop to 0. A heap on the system heap gives each
// block its own allocation behind the same header and keeps no pages.
#include "SceneCore/Core/PStringHeap2.h"

#include "Platform/Thread/pltCriticalSection.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PMemorySnapshot.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace DAZE
{
    namespace
    {
        constexpr uint16_t kNoBlock = 0xFFFF;

        struct BlockHeader
        {
            uint16_t size;
            uint16_t nextFree;
        };
        static_assert(sizeof(BlockHeader) == 4);

        alignas(PStringHeap2) unsigned char s_storage[sizeof(PStringHeap2)];
        // Published with release once constructed, so a reader that sees it sees a whole heap; the
        // life lock only serialises creation and destruction.
        std::atomic<PStringHeap2*> s_heap{nullptr};
        std::mutex s_heapLifeLock;
    }

    struct PStringHeap2::Page
    {
        Page* next;
        uint64_t freeBytes;
        uint64_t largestFree;
        uint32_t systemToken;
        uint32_t padding;

        unsigned char* area() { return reinterpret_cast<unsigned char*>(this) + kPageHeaderSize; }
        BlockHeader* blockAt(uint32_t offset) { return reinterpret_cast<BlockHeader*>(area() + offset); }
        uint32_t offsetOf(const void* p) { return static_cast<uint32_t>(static_cast<const unsigned char*>(p) - area()); }

        void recomputeLargest()
        {
            uint64_t largest = 0;
            for (uint32_t at = 0; at != kNoBlock; at = blockAt(at)->nextFree)
                if (blockAt(at)->size > largest)
                    largest = blockAt(at)->size;
            largestFree = largest;
        }
    };

    PStringHeap2::PStringHeap2(EBlockSource source) : m_source(source), m_lock(new Platform::CriticalSection) {}

    PStringHeap2::~PStringHeap2() { releaseAllPages(); }

    bool PStringHeap2::addPage()
    {
        void* memory = PMemoryManager::systemAllocate(kPageSize);
        if (memory == nullptr)
            return false;
        Page* page = static_cast<Page*>(memory);
        static_assert(sizeof(Page) == kPageHeaderSize);
        page->next = m_pages;
        page->freeBytes = kEmptyPageFreeBytes;
        page->largestFree = kEmptyPageFreeBytes;
        page->systemToken = 0;
        page->padding = 0;
        BlockHeader* head = page->blockAt(0);
        head->size = kEmptyPageFreeBytes;
        head->nextFree = kNoBlock;
        m_pages = page;
        m_currentPage = page;
        return true;
    }

    void PStringHeap2::releaseAllPages()
    {
        Page* page = m_pages;
        while (page != nullptr)
        {
            Page* next = page->next;
            PMemoryManager::systemFree(page, 0, 0);
            page = next;
        }
        m_pages = nullptr;
        m_currentPage = nullptr;
    }

    void* PStringHeap2::allocateFrom(Page* page, uint32_t need)
    {
        if (need > page->largestFree)
            return nullptr;
        for (uint32_t at = 0; at != kNoBlock; at = page->blockAt(at)->nextFree)
        {
            BlockHeader* freeBlock = page->blockAt(at);
            if (freeBlock->size < need)
                continue;
            // Carve from the end of the free block; the free block stays in the list.
            bool wasLargest = freeBlock->size == page->largestFree;
            freeBlock->size = static_cast<uint16_t>(freeBlock->size - need);
            BlockHeader* used = page->blockAt(at + kBlockHeaderSize + freeBlock->size);
            used->size = static_cast<uint16_t>(need - kBlockHeaderSize);
            used->nextFree = kNoBlock;
            page->freeBytes -= need;
            if (wasLargest)
                page->recomputeLargest();
            return reinterpret_cast<unsigned char*>(used) + kBlockHeaderSize;
        }
        return nullptr;
    }

    void* PStringHeap2::allocate(std::size_t size, const char*, uint32_t)
    {
        if (size > kMaxAllocation)
            return nullptr;
        uint32_t need = static_cast<uint32_t>((size + 3) & ~std::size_t(3)) + kBlockHeaderSize;
        if (m_source == EBlockSource_SystemHeap)
        {
            // Exactly header and payload: a write past the requested size is outside the block.
            unsigned char* memory = static_cast<unsigned char*>(std::malloc(kBlockHeaderSize + size));
            if (memory == nullptr)
                return nullptr;
            BlockHeader* header = reinterpret_cast<BlockHeader*>(memory);
            header->size = static_cast<uint16_t>(need - kBlockHeaderSize);
            header->nextFree = kNoBlock;
            return memory + kBlockHeaderSize;
        }
        Platform::CriticalSectionGuard guard(*m_lock);
        if (m_currentPage != nullptr)
            if (void* block = allocateFrom(m_currentPage, need))
                return block;
        for (Page* page = m_pages; page != nullptr; page = page->next)
        {
            if (page == m_currentPage)
                continue;
            if (void* block = allocateFrom(page, need))
            {
                m_currentPage = page;
                return block;
            }
        }
        if (!addPage())
            return nullptr;
        return allocateFrom(m_currentPage, need);
    }

    void PStringHeap2::freeLocked(void* block)
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(block);
        Page* page = reinterpret_cast<Page*>(address & ~uintptr_t(kPageSize - 1));
        BlockHeader* header = reinterpret_cast<BlockHeader*>(address - kBlockHeaderSize);
        uint32_t offset = page->offsetOf(header);

        // Insert after the last free block that lies before it.
        uint32_t previous = 0;
        for (uint32_t at = page->blockAt(0)->nextFree; at != kNoBlock && at < offset; at = page->blockAt(at)->nextFree)
            previous = at;
        BlockHeader* before = page->blockAt(previous);
        header->nextFree = before->nextFree;
        before->nextFree = static_cast<uint16_t>(offset);
        page->freeBytes += header->size;
        if (header->size > page->largestFree)
            page->largestFree = header->size;

        // Merge with the next free block when it starts right after this payload.
        if (header->nextFree != kNoBlock && header->nextFree == offset + kBlockHeaderSize + header->size)
        {
            BlockHeader* next = page->blockAt(header->nextFree);
            header->size = static_cast<uint16_t>(header->size + kBlockHeaderSize + next->size);
            header->nextFree = next->nextFree;
            page->freeBytes += kBlockHeaderSize;
            if (header->size > page->largestFree)
                page->largestFree = header->size;
        }
        // Merge into the previous free block when it ends right before this header.
        if (previous + kBlockHeaderSize + before->size == offset)
        {
            before->size = static_cast<uint16_t>(before->size + kBlockHeaderSize + header->size);
            before->nextFree = header->nextFree;
            page->freeBytes += kBlockHeaderSize;
            if (before->size > page->largestFree)
                page->largestFree = before->size;
        }

        if (page->blockAt(0)->size == kEmptyPageFreeBytes)
        {
            Page** link = &m_pages;
            while (*link != nullptr && *link != page)
                link = &(*link)->next;
            if (*link == page)
                *link = page->next;
            if (m_currentPage == page)
                m_currentPage = nullptr;
            PMemoryManager::systemFree(page, 0, 0);
        }
    }

    void PStringHeap2::free(void* block)
    {
        if (block == nullptr)
            return;
        if (m_source == EBlockSource_SystemHeap)
        {
            std::free(static_cast<unsigned char*>(block) - kBlockHeaderSize);
            return;
        }
        Platform::CriticalSectionGuard guard(*m_lock);
        freeLocked(block);
    }

    void PStringHeap2::freeMany(void* const* blocks, uint32_t count)
    {
        if (m_source == EBlockSource_SystemHeap)
        {
            for (uint32_t i = 0; i < count; ++i)
                free(blocks[i]);
            return;
        }
        Platform::CriticalSectionGuard guard(*m_lock);
        for (uint32_t i = 0; i < count; ++i)
            if (blocks[i] != nullptr)
                freeLocked(blocks[i]);
    }

    uint32_t PStringHeap2::getPageCount()
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        uint32_t count = 0;
        for (Page* page = m_pages; page != nullptr; page = page->next)
            ++count;
        return count;
    }

    uint32_t PStringHeap2::getTotalBytes() { return getPageCount() * kPageSize; }

    bool PStringHeap2::ownsPage(const void* candidate)
    {
        Platform::CriticalSectionGuard guard(*m_lock);
        for (Page* page = m_pages; page != nullptr; page = page->next)
            if (page == candidate)
                return true;
        return false;
    }

    void PStringHeap2::waitIdle()
    {
        m_lock->enter();
        m_lock->leave();
    }

    void PStringHeap2::getStats(SStringHeapStats& stats) { stats = SStringHeapStats(); }

    PResult PStringHeap2::collectStats(PMemorySnapshot& snapshot)
    {
        snapshot.clear();
        std::lock_guard<std::mutex> guard(s_heapLifeLock);
        if (PStringHeap2* heap = s_heap.load(std::memory_order_acquire))
            heap->waitIdle();
        return PE_NO_ERROR;
    }

    PStringHeap2* PStringHeap2::s_create()
    {
        if (PStringHeap2* heap = s_heap.load(std::memory_order_acquire))
            return heap;
        std::lock_guard<std::mutex> guard(s_heapLifeLock);
        PStringHeap2* heap = s_heap.load(std::memory_order_acquire);
        if (heap == nullptr)
        {
            heap = new (s_storage) PStringHeap2();
            s_heap.store(heap, std::memory_order_release);
        }
        return heap;
    }

    void PStringHeap2::s_destroy()
    {
        std::lock_guard<std::mutex> guard(s_heapLifeLock);
        if (PStringHeap2* heap = s_heap.load(std::memory_order_acquire))
        {
            // Unpublished first: a caller that still finds the heap finds a whole one.
            s_heap.store(nullptr, std::memory_order_release);
            heap->~PStringHeap2();
        }
    }

    PStringHeap2* PStringHeap2::s_get() { return s_heap.load(std::memory_order_acquire); }

    // The heap exists for the allocator's whole life, so the life lock is taken only when it does
    // not exist yet.
    void* PStringHeap2::s_allocate(std::size_t size, const char* file, uint32_t line)
    {
        PStringHeap2* heap = s_heap.load(std::memory_order_acquire);
        if (heap == nullptr)
            heap = s_create();
        return heap->allocate(size, file, line);
    }

    char* PStringHeap2::s_copyText(const char* text, const char* file, uint32_t line)
    {
        if (text == nullptr)
            return nullptr;
        const std::size_t size = std::strlen(text) + 1;
        char* copy = static_cast<char*>(s_allocate(size, file, line));
        if (copy != nullptr)
            std::memcpy(copy, text, size);
        return copy;
    }

    PResult PStringHeap2::s_replaceText(char*& slot, const char* text, const char* file, uint32_t line)
    {
        char* copy = s_copyText(text, file, line);
        if (text != nullptr && copy == nullptr)
            return PE_OUT_OF_MEMORY;
        if (slot != nullptr && s_get() != nullptr)
            s_get()->free(slot);
        slot = copy;
        return PE_NO_ERROR;
    }
}
