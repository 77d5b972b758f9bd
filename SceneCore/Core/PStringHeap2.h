// The scene core's heap for small strings: 64 KiB pages, a 4-byte header per block,
// first-fit allocation, coalescing on free and release of pages that become empty.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Platform
{
    class CriticalSection;
}

namespace DAZE
{
    class DAZE_API PStringHeap2
    {
    public:
        static constexpr uint32_t kPageSize = 65536;
        static constexpr uint32_t kPageHeaderSize = 32;
        static constexpr uint32_t kBlockHeaderSize = 4;
        // Payload bytes of the one free block of a new page.
        static constexpr uint32_t kEmptyPageFreeBytes = kPageSize - kPageHeaderSize - kBlockHeaderSize;  // 65500
        // Largest request one page can serve.
        static constexpr uint32_t kMaxAllocation = kEmptyPageFreeBytes - kBlockHeaderSize;  // 65496

        PStringHeap2();
        virtual ~PStringHeap2();
        PStringHeap2(const PStringHeap2&) = delete;
        PStringHeap2& operator=(const PStringHeap2&) = delete;

        // A 4-byte aligned block of at least size bytes; null when the size exceeds what one page holds
        // or no page can be had.
        void* allocate(std::size_t size, const char* file, uint32_t line);
        // Returns a block to its page; a page left empty goes back to the memory manager. Null is ignored.
        void free(void* block);
        // Frees each non-null pointer under one lock.
        void freeMany(void* const* blocks, uint32_t count);

        uint32_t getPageCount();
        uint32_t getTotalBytes();
        bool ownsPage(const void* page);
        // Returns once no other thread is inside an operation.
        void waitIdle();

        // The one global heap.
        static PStringHeap2* s_create();
        static void s_destroy();
        static PStringHeap2* s_get();
        static void* s_allocate(std::size_t size, const char* file, uint32_t line);

    private:
        struct Page;
        bool addPage();
        void releaseAllPages();
        void* allocateFrom(Page* page, uint32_t need);
        void freeLocked(void* block);

        Page* m_pages = nullptr;
        Page* m_currentPage = nullptr;
        std::unique_ptr<Platform::CriticalSection> m_lock;
    };
}
