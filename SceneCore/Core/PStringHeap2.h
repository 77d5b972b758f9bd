// The scene core's heap for small strings: 64 KiB pages, a 4-byte header per block,
// first-fit allocation, coalescing on free and release of pages that become empty.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Platform
{
    class CriticalSection;
}

namespace DAZE
{
    class PMemorySnapshot;

    // Statistics record of the heap. The heap keeps no statistics: getStats fills it with zeros.
    struct SStringHeapStats
    {
        uint64_t allocatedBytes = 0;
        uint64_t freeBytes = 0;
        uint64_t blockCount = 0;
        uint64_t pageCount = 0;
    };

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

        // Blocks come from 64 KiB pages (EBlockSource_SizeClasses) or each from the system allocator
        // behind the same 4-byte header (EBlockSource_SystemHeap, the sanitizer build's default, so
        // that the sanitizer sees where each block ends).
        explicit PStringHeap2(EBlockSource source = PMemoryManager::s_getDefaultBlockSource());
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
        EBlockSource getBlockSource() const { return m_source; }

        // Fills the record with zeros: no statistics are kept.
        void getStats(SStringHeapStats& stats);
        // Empties the snapshot and waits until no other thread is inside the global heap; no
        // records are added (no statistics are kept). Returns 0.
        static PResult collectStats(PMemorySnapshot& snapshot);

        // The one global heap.
        static PStringHeap2* s_create();
        static void s_destroy();
        static PStringHeap2* s_get();
        static void* s_allocate(std::size_t size, const char* file, uint32_t line);
        // A copy of a terminated text in the global heap; null for a null text or when no block can be had.
        static char* s_copyText(const char* text, const char* file, uint32_t line);
        // Puts a copy of text (null: nothing) in slot and frees the slot's old text. The copy is made
        // first, so text may be the slot's own; on PE_OUT_OF_MEMORY the slot is left as it was.
        static PResult s_replaceText(char*& slot, const char* text, const char* file, uint32_t line);

    private:
        struct Page;
        bool addPage();
        void releaseAllPages();
        void* allocateFrom(Page* page, uint32_t need);
        void freeLocked(void* block);

        EBlockSource m_source;
        Page* m_pages = nullptr;
        Page* m_currentPage = nullptr;
        std::unique_ptr<Platform::CriticalSection> m_lock;
    };
}
