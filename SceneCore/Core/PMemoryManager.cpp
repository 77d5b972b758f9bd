// The scene core's allocator. A block is preceded by a 10-byte header that ends at the user
// pointer: 56-bit gross size, chunk tag (offset of the slot in its chunk / 65536, 0 for a big
// block) and the 16-bit distance from the slot or region start to the user pointer.
#include "SceneCore/Core/PMemoryManager.h"

#include "Platform/Dialog/pltMessageBox.h"
#include "Platform/Memory/pltVirtualMemory.h"
#include "Platform/Thread/pltCriticalSection.h"
#include "SceneCore/Core/PMemorySnapshot.h"
#include "SceneCore/Core/PMessageHandler.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

namespace DAZE
{
    namespace
    {
        constexpr uint32_t kDefaultAlignment = 16;
        constexpr uint64_t kChunkAlignment = 65536;
        constexpr uint64_t kMinimumChunkSize = 262144;
        constexpr uint32_t kSlotsPerChunk = 20;
        constexpr uint64_t kBitmapReserve = 128;
        // Largest gross size: it and its page-rounded size fit the header's 56 bits.
        constexpr uint64_t kMaxGross = (uint64_t(1) << 56) - 2 * PMemoryManager::kPageSize;
        // The sanitizer's allocator refuses blocks above 1 TiB by aborting; larger requests are
        // reported as out of memory before it is asked.
        constexpr uint64_t kSystemHeapLimit = uint64_t(1) << 40;

        constexpr const char* kNodeAllocTag = "Node alloc - VirtualAlloc";
        constexpr const char* kBigAllocTag = "Big memory alloc - VirtualAlloc";
        constexpr const char* kSystemAllocTag = "System alloc - VirtualAlloc";
        constexpr const char* kHeapAllocTag = "Heap alloc - malloc";

        std::atomic<PMemoryManager*> s_manager{nullptr};
        std::mutex s_lifeLock;
        std::atomic<POutOfMemoryHook> s_outOfMemoryHook{nullptr};
        std::atomic<POutOfMemoryHook> s_secondHook{nullptr};

        uint64_t roundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

        void raiseAtomic(std::atomic<uint64_t>& peak, uint64_t value)
        {
            uint64_t seen = peak.load();
            while (value > seen && !peak.compare_exchange_weak(seen, value))
            {
            }
        }

        void writeHeader(unsigned char* user, uint64_t gross, uint8_t tag, uint32_t distance)
        {
            unsigned char* header = user - PMemoryManager::kHeaderSize;
            for (int i = 0; i < 7; ++i)
                header[i] = static_cast<unsigned char>(gross >> (8 * i));
            header[7] = tag;
            header[8] = static_cast<unsigned char>(distance);
            header[9] = static_cast<unsigned char>(distance >> 8);
        }

        struct SHeader
        {
            uint64_t gross;
            uint8_t tag;
            uint32_t distance;
        };

        SHeader readHeader(const void* block)
        {
            const unsigned char* header = static_cast<const unsigned char*>(block) - PMemoryManager::kHeaderSize;
            SHeader h;
            h.gross = 0;
            for (int i = 0; i < 7; ++i)
                h.gross |= uint64_t(header[i]) << (8 * i);
            h.tag = header[7];
            h.distance = uint32_t(header[8]) | (uint32_t(header[9]) << 8);
            return h;
        }

        // First address at or after start + 10 that is a multiple of the alignment.
        unsigned char* userPointerFor(unsigned char* start, std::size_t alignment)
        {
            uintptr_t first = reinterpret_cast<uintptr_t>(start) + PMemoryManager::kHeaderSize;
            return reinterpret_cast<unsigned char*>(roundUp(first, alignment));
        }

        // The gross size of a request: size + 16 at the default alignment, else size + alignment + 9.
        // False when the sum does not fit: such a request is out of memory, never a wrap.
        bool grossSize(std::size_t size, std::size_t alignment, uint64_t& gross)
        {
            uint64_t extra = alignment == kDefaultAlignment ? kDefaultAlignment : uint64_t(alignment) + PMemoryManager::kHeaderSize - 1;
            if (uint64_t(size) > std::numeric_limits<uint64_t>::max() - extra)
                return false;
            gross = uint64_t(size) + extra;
            return gross <= kMaxGross;
        }

        // An alignment the header can express: 0 stands for 1, otherwise a power of two up to the
        // largest whose gap fits the 16-bit distance.
        bool normaliseAlignment(std::size_t& alignment)
        {
            if (alignment == 0)
                alignment = 1;
            return (alignment & (alignment - 1)) == 0 && alignment <= PMemoryManager::kMaxAlignment;
        }

        uint8_t fitBucket(uint64_t gross, uint64_t previousMaximum, uint64_t slotSize)
        {
            float fit = float(gross - previousMaximum) / float(slotSize - previousMaximum);
            if (fit < 0.25f)
                return 0;
            if (fit < 0.5f)
                return 1;
            if (fit >= 0.75f)
                return 2;
            return 3;
        }

        PMemoryManager* ensureManager()
        {
            PMemoryManager* manager = s_manager.load(std::memory_order_acquire);
            if (manager == nullptr)
            {
                PMemoryManager::s_initialize();
                manager = s_manager.load(std::memory_order_acquire);
            }
            return manager;
        }

        struct SScanState
        {
            uint64_t size;
            uint64_t run;
            SAddressSpaceScan scan;

            void closeRun()
            {
                if (run > scan.largestFreeRun)
                    scan.largestFreeRun = run;
                if (run >= size)
                    ++scan.runsLargeEnough;
                else if (run > 0)
                    ++scan.smallerFreeRuns;
                run = 0;
            }
        };

        bool scanRegion(const Platform::AddressSpaceRegion& region, void* context)
        {
            SScanState& state = *static_cast<SScanState*>(context);
            if (region.state == Platform::kMemStateFree)
                state.run += region.size;
            else
                state.closeRun();
            return true;
        }
    }

    // The trailer at the very end of a chunk's region.
    struct PMemoryManager::Chunk
    {
        Chunk* next;
        Chunk* previous;
        unsigned char* regionStart;
        uint64_t chunkSize;
        uint64_t slotSize;
        uint64_t bitmapBytes;
        uint64_t freeSlotBytes;

        uint32_t* bitmap() { return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(this) - bitmapBytes); }
        // Index of the first bitmap word that may hold a clear bit: every word below it is all
        // ones. It lives in the bytes just below the bitmap, which in every class lie past the last
        // slot (see buildSizeClasses), so the trailer keeps its layout and no slot is lost.
        uint32_t& firstFreeWord()
        {
            return *reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(this) - bitmapBytes - sizeof(uint32_t));
        }
    };

    struct PMemoryManager::SizeClass
    {
        Chunk* partial = nullptr; // ascending order of free bytes: the fullest chunk first
        Chunk* full = nullptr;
        Platform::CriticalSection lock;
        const char* errorTag = "";
        uint32_t errorCode = 0;
        SSizeClassStats stats;
        uint64_t slotCount = 0;
        uint64_t bitmapBytes = 0;

        static void unlink(Chunk*& head, Chunk* chunk)
        {
            if (chunk->previous != nullptr)
                chunk->previous->next = chunk->next;
            else
                head = chunk->next;
            if (chunk->next != nullptr)
                chunk->next->previous = chunk->previous;
            chunk->next = nullptr;
            chunk->previous = nullptr;
        }

        static void pushFront(Chunk*& head, Chunk* chunk)
        {
            chunk->previous = nullptr;
            chunk->next = head;
            if (head != nullptr)
                head->previous = chunk;
            head = chunk;
        }

        // After the chunk lost free bytes: move it towards the head past every chunk with more.
        void moveTowardsHead(Chunk* chunk)
        {
            Chunk* before = chunk->previous;
            if (before == nullptr || before->freeSlotBytes <= chunk->freeSlotBytes)
                return;
            while (before != nullptr && before->freeSlotBytes > chunk->freeSlotBytes)
                before = before->previous;
            unlink(partial, chunk);
            if (before == nullptr)
            {
                pushFront(partial, chunk);
                return;
            }
            chunk->previous = before;
            chunk->next = before->next;
            if (before->next != nullptr)
                before->next->previous = chunk;
            before->next = chunk;
        }

        // After the chunk gained free bytes: move it towards the tail past every chunk with fewer.
        void moveTowardsTail(Chunk* chunk)
        {
            Chunk* after = chunk->next;
            if (after == nullptr || after->freeSlotBytes >= chunk->freeSlotBytes)
                return;
            Chunk* last = after;
            while (last->next != nullptr && last->next->freeSlotBytes < chunk->freeSlotBytes)
                last = last->next;
            unlink(partial, chunk);
            chunk->previous = last;
            chunk->next = last->next;
            if (last->next != nullptr)
                last->next->previous = chunk;
            last->next = chunk;
        }
    };

    // ---- Life ----

    PMemoryManager::PMemoryManager(EBlockSource source)
        : m_source(source), m_sizeClasses(new SizeClass[kMaxSizeClasses]), m_bigLock(new Platform::CriticalSection),
          m_outOfMemoryLock(new Platform::CriticalSection)
    {
        updateMemoryStatus();
        m_status.lowestAvailablePhysical = kInitialLowestAvailable;
        m_pageSize = Platform::pageSize();
        buildSizeClasses();
    }

    PMemoryManager::~PMemoryManager()
    {
        releaseAllChunks();
        delete[] m_classByGross;
        delete m_outOfMemoryLock;
        delete m_bigLock;
        delete[] m_sizeClasses;
    }

    EBlockSource PMemoryManager::s_getDefaultBlockSource()
    {
#if defined(BRASMOOR_SYSTEM_HEAP_BLOCKS)
        return EBlockSource_SystemHeap;
#else
        return EBlockSource_SizeClasses;
#endif
    }

    void PMemoryManager::buildSizeClasses()
    {
        m_growthFactor = 0.125f;
        uint64_t maximum = 16;
        uint64_t previous = 0;
        for (uint32_t i = 0; i < kSizeClassCount; ++i)
        {
            SizeClass& c = m_sizeClasses[i];
            uint64_t chunkSize =
                roundUp(maximum * kSlotsPerChunk > kMinimumChunkSize ? maximum * kSlotsPerChunk : kMinimumChunkSize, kChunkAlignment);
            c.stats.slotSize = maximum;
            c.stats.previousMaximum = previous;
            c.stats.chunkSize = chunkSize;
            c.stats.maximum = maximum;
            c.bitmapBytes = ((chunkSize - kBitmapReserve) / maximum + 31) / 32 * 4;
            uint64_t reserved = c.bitmapBytes + kChunkTrailerSize > kBitmapReserve ? c.bitmapBytes + kChunkTrailerSize : kBitmapReserve;
            c.slotCount = (chunkSize - reserved) / maximum;
            // The slots end at least 8 bytes below the bitmap in every class, leaving room for the
            // chunk's first-free-word index.
            if (chunkSize - kChunkTrailerSize - c.bitmapBytes - c.slotCount * maximum < sizeof(uint32_t))
                std::abort();
            previous = maximum;
            float grown = float(maximum) * (1.0f + m_growthFactor);
            maximum = roundUp(uint64_t(grown), 16);
        }
        m_sizeClassCount = kSizeClassCount;

        // Gross sizes map to classes by their multiple of 16 (every maximum is a multiple of 16).
        uint64_t last = m_sizeClasses[m_sizeClassCount - 1].stats.maximum;
        m_classByGross = new uint8_t[last / 16 + 1];
        uint32_t index = 0;
        for (uint64_t step = 0; step <= last / 16; ++step)
        {
            while (m_sizeClasses[index].stats.maximum < step * 16)
                ++index;
            m_classByGross[step] = static_cast<uint8_t>(index);
        }
    }

    void PMemoryManager::releaseAllChunks()
    {
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            SizeClass& c = m_sizeClasses[i];
            for (Chunk** list : {&c.partial, &c.full})
            {
                while (*list != nullptr)
                {
                    Chunk* chunk = *list;
                    *list = chunk->next;
                    Platform::virtualFree(chunk->regionStart, 0, Platform::kMemRelease);
                }
            }
        }
    }

    namespace
    {
        std::atomic<bool> s_exitHandlerArmed{false};
        std::once_flag s_exitHandlerOnce;

        void runArmedExitHandler()
        {
            if (s_exitHandlerArmed.exchange(false))
                PMemoryManager::s_terminate();
        }
    }

    void PMemoryManager::s_registerExitHandler()
    {
        // Armed only when the process took the registration.
        static bool installed = false;
        std::call_once(s_exitHandlerOnce, [] { installed = std::atexit(&runArmedExitHandler) == 0; });
        s_exitHandlerArmed.store(installed);
    }

    void PMemoryManager::s_withdrawExitHandler() { s_exitHandlerArmed.store(false); }

    bool PMemoryManager::s_isExitHandlerRegistered() { return s_exitHandlerArmed.load(); }

    PResult PMemoryManager::s_initialize()
    {
        if (s_manager.load(std::memory_order_acquire) != nullptr)
            return PE_NO_ERROR;
        {
            std::lock_guard<std::mutex> guard(s_lifeLock);
            if (s_manager.load(std::memory_order_acquire) != nullptr)
                return PE_NO_ERROR;
            PMemoryManager* manager = new (std::nothrow) PMemoryManager(s_getDefaultBlockSource());
            if (manager == nullptr)
            {
                std::printf("MEMORY ERROR: Out of memory. Can't create the memory manager\n");
                std::fflush(stdout);
                _exit(kOutOfMemoryExitCode);
            }
            s_manager.store(manager, std::memory_order_release);
        }
        PStringHeap2::s_create();
        return PE_NO_ERROR;
    }

    void PMemoryManager::s_terminate()
    {
        std::lock_guard<std::mutex> guard(s_lifeLock);
        PMemoryManager* manager = s_manager.load(std::memory_order_acquire);
        if (manager == nullptr)
            return;
        // The string heap's pages are system allocations of this manager: they go first.
        PStringHeap2::s_destroy();
        manager->m_bigLock->enter();
        manager->m_bigLock->leave();
        s_manager.store(nullptr, std::memory_order_release);
        // Blocks still live stay mapped: objects destroyed after this handler may still read them.
        for (uint32_t i = 0; i < manager->m_sizeClassCount; ++i)
        {
            manager->m_sizeClasses[i].partial = nullptr;
            manager->m_sizeClasses[i].full = nullptr;
        }
        delete manager;
    }

    PMemoryManager* PMemoryManager::s_get() { return s_manager.load(std::memory_order_acquire); }

    // ---- Blocks ----

    uint32_t PMemoryManager::findSizeClass(uint64_t gross) const
    {
        if (m_sizeClassCount == 0 || gross > m_sizeClasses[m_sizeClassCount - 1].stats.maximum)
            return m_sizeClassCount;
        return m_classByGross[(gross + 15) / 16];
    }

    void* PMemoryManager::allocate(std::size_t size, std::size_t alignment)
    {
        if (!normaliseAlignment(alignment))
            return nullptr;
        uint64_t gross = 0;
        if (!grossSize(size, alignment, gross))
            reportOutOfMemory(size, size, kBigAllocTag, Platform::kErrorNotEnoughMemory);
        if (m_source == EBlockSource_SystemHeap)
            return allocateFromSystemHeap(size, alignment);
        uint32_t index = findSizeClass(gross);
        if (index < m_sizeClassCount)
        {
            SizeClass& c = m_sizeClasses[index];
            void* block = allocateSlot(c, gross, alignment);
            if (block == nullptr)
                reportOutOfMemory(gross, size, c.errorTag, c.errorCode);
            return block;
        }
        return allocateBig(gross, alignment, size);
    }

    void* PMemoryManager::allocateSlot(SizeClass& c, uint64_t gross, std::size_t alignment)
    {
        static_assert(sizeof(Chunk) == kChunkTrailerSize);
        Platform::CriticalSectionGuard guard(c.lock);
        Chunk* chunk = c.partial;
        if (chunk == nullptr)
        {
            uint64_t chunkSize = c.stats.chunkSize;
            void* region =
                Platform::virtualAlloc(nullptr, chunkSize, Platform::kMemReserve | Platform::kMemCommit, Platform::kPageReadWrite);
            if (region == nullptr)
            {
                c.errorTag = kNodeAllocTag;
                c.errorCode = Platform::lastError();
                return nullptr;
            }
            unsigned char* start = static_cast<unsigned char*>(region);
            chunk = reinterpret_cast<Chunk*>(start + chunkSize - kChunkTrailerSize);
            chunk->next = nullptr;
            chunk->previous = nullptr;
            chunk->regionStart = start;
            chunk->chunkSize = chunkSize;
            chunk->slotSize = c.stats.slotSize;
            chunk->bitmapBytes = c.bitmapBytes;
            chunk->freeSlotBytes = c.slotCount * c.stats.slotSize;
            std::memset(chunk->bitmap(), 0, c.bitmapBytes);
            chunk->firstFreeWord() = 0;
            c.stats.freeSlotBytes += chunk->freeSlotBytes;
            c.stats.chunkOverheadBytes += chunkSize - c.slotCount * c.stats.slotSize;
            ++c.stats.chunkCount;
            if (c.stats.chunkCount > c.stats.peakChunkCount)
                c.stats.peakChunkCount = c.stats.chunkCount;
            SizeClass::pushFront(c.partial, chunk);
        }

        // First clear bit: whole words of ones are skipped, then bits least significant first. The
        // words below the chunk's first-free-word index are all ones, so the search starts there
        // and finds the same lowest clear bit as a search from word 0.
        uint32_t* words = chunk->bitmap();
        uint64_t wordCount = chunk->bitmapBytes / 4;
        uint64_t index = 0;
        for (uint64_t w = chunk->firstFreeWord(); w < wordCount; ++w)
        {
            if (words[w] == 0xFFFFFFFFu)
                continue;
            uint32_t bit = uint32_t(__builtin_ctz(~words[w]));
            words[w] |= 1u << bit;
            index = w * 32 + bit;
            chunk->firstFreeWord() = uint32_t(words[w] == 0xFFFFFFFFu ? w + 1 : w);
            break;
        }
        uint64_t slotSize = c.stats.slotSize;
        unsigned char* slot = chunk->regionStart + index * slotSize;
        uint8_t tag = static_cast<uint8_t>((index * slotSize) >> 16);
        chunk->freeSlotBytes -= slotSize;

        if (chunk->freeSlotBytes == 0)
        {
            SizeClass::unlink(c.partial, chunk);
            SizeClass::pushFront(c.full, chunk);
        }
        else
            c.moveTowardsHead(chunk);

        unsigned char* user = userPointerFor(slot, alignment);
        uint32_t distance = uint32_t(user - slot);
        writeHeader(user, gross, tag, distance);

        c.stats.freeSlotBytes -= slotSize;
        c.stats.usedSlotBytes += slotSize;
        c.stats.grossBytes += gross;
        c.stats.slackBytes += slotSize - gross;
        c.stats.headerOverheadBytes += distance;
        ++c.stats.liveBlockCount;
        ++c.stats.fitHistogram[fitBucket(gross, c.stats.previousMaximum, slotSize)];
        return user;
    }

    void PMemoryManager::freeSlot(SizeClass& c, unsigned char* slotStart, uint64_t gross, uint32_t distance, uint8_t tag)
    {
        uintptr_t slotAddress = reinterpret_cast<uintptr_t>(slotStart);
        unsigned char* regionStart = reinterpret_cast<unsigned char*>(((slotAddress >> 16) - tag) << 16);
        void* releaseRegion = nullptr;
        {
            Platform::CriticalSectionGuard guard(c.lock);
            Chunk* chunk = reinterpret_cast<Chunk*>(regionStart + c.stats.chunkSize - kChunkTrailerSize);
            uint64_t slotSize = c.stats.slotSize;
            uint64_t index = (slotAddress - reinterpret_cast<uintptr_t>(regionStart)) / slotSize;
            uint32_t* words = chunk->bitmap();
            uint32_t mask = 1u << (index % 32);
            if ((words[index / 32] & mask) == 0)
                return; // not a live block of this chunk: freeing it again changes nothing

            c.stats.freeSlotBytes += slotSize;
            c.stats.usedSlotBytes -= slotSize;
            c.stats.grossBytes -= gross;
            c.stats.slackBytes -= slotSize - gross;
            c.stats.headerOverheadBytes -= distance;
            --c.stats.liveBlockCount;
            --c.stats.fitHistogram[fitBucket(gross, c.stats.previousMaximum, slotSize)];

            words[index / 32] &= ~mask;
            if (index / 32 < chunk->firstFreeWord())
                chunk->firstFreeWord() = uint32_t(index / 32);
            bool wasFull = chunk->freeSlotBytes == 0;
            chunk->freeSlotBytes += slotSize;
            if (wasFull)
            {
                SizeClass::unlink(c.full, chunk);
                SizeClass::pushFront(c.partial, chunk);
            }
            if (chunk->freeSlotBytes == c.slotCount * slotSize)
            {
                // Entirely free: the region goes back to the system at once.
                SizeClass::unlink(c.partial, chunk);
                c.stats.freeSlotBytes -= chunk->freeSlotBytes;
                c.stats.chunkOverheadBytes -= c.stats.chunkSize - c.slotCount * slotSize;
                --c.stats.chunkCount;
                releaseRegion = regionStart;
            }
            else
                c.moveTowardsTail(chunk);
        }
        if (releaseRegion != nullptr)
            Platform::virtualFree(releaseRegion, 0, Platform::kMemRelease);
    }

    void* PMemoryManager::allocateBig(uint64_t gross, std::size_t alignment, std::size_t size)
    {
        uint64_t pages = roundUp(gross, kPageSize);
        void* region = Platform::virtualAlloc(nullptr, pages, Platform::kMemReserve | Platform::kMemCommit, Platform::kPageReadWrite);
        if (region == nullptr)
            reportOutOfMemory(pages, size, kBigAllocTag, Platform::lastError());
        unsigned char* start = static_cast<unsigned char*>(region);
        unsigned char* user = userPointerFor(start, alignment);
        uint32_t distance = uint32_t(user - start);
        writeHeader(user, gross, 0, distance);
        Platform::CriticalSectionGuard guard(*m_bigLock);
        m_big.committedBytes += pages;
        m_big.grossBytes += gross;
        ++m_big.liveBlockCount;
        if (m_big.committedBytes > m_big.peakCommittedBytes)
            m_big.peakCommittedBytes = m_big.committedBytes;
        m_big.slackBytes += pages - gross;
        m_big.headerOverheadBytes += distance;
        ++m_big.headerOverheadCount;
        return user;
    }

    void* PMemoryManager::allocateFromSystemHeap(std::size_t size, std::size_t alignment)
    {
        // The block is exactly header, gap and payload, so the sanitizer sees the payload's end.
        // At alignments up to 16 a 16-aligned start gives the gap of the size classes.
        std::size_t startAlignment = alignment > kDefaultAlignment ? alignment : kDefaultAlignment;
        uint64_t distance = alignment > kDefaultAlignment ? alignment : roundUp(kHeaderSize, alignment);
        if (uint64_t(size) > kSystemHeapLimit)
            reportOutOfMemory(size, size, kHeapAllocTag, Platform::kErrorNotEnoughMemory);
        uint64_t gross = distance + size;
        void* start = nullptr;
        if (posix_memalign(&start, startAlignment, std::size_t(gross)) != 0 || start == nullptr)
            reportOutOfMemory(gross, size, kHeapAllocTag, Platform::kErrorNotEnoughMemory);
        unsigned char* user = static_cast<unsigned char*>(start) + distance;
        writeHeader(user, gross, 0, uint32_t(distance));
        Platform::CriticalSectionGuard guard(*m_bigLock);
        m_big.committedBytes += gross;
        m_big.grossBytes += gross;
        ++m_big.liveBlockCount;
        if (m_big.committedBytes > m_big.peakCommittedBytes)
            m_big.peakCommittedBytes = m_big.committedBytes;
        m_big.headerOverheadBytes += distance;
        ++m_big.headerOverheadCount;
        return user;
    }

    void PMemoryManager::free(void* block)
    {
        if (block == nullptr)
            return;
        SHeader header = readHeader(block);
        unsigned char* start = static_cast<unsigned char*>(block) - header.distance;
        if (m_source == EBlockSource_SystemHeap)
        {
            {
                Platform::CriticalSectionGuard guard(*m_bigLock);
                m_big.committedBytes -= header.gross;
                m_big.grossBytes -= header.gross;
                --m_big.liveBlockCount;
                m_big.headerOverheadBytes -= header.distance;
                --m_big.headerOverheadCount;
            }
            std::free(start);
            return;
        }
        uint32_t index = findSizeClass(header.gross);
        if (index < m_sizeClassCount)
        {
            freeSlot(m_sizeClasses[index], start, header.gross, header.distance, header.tag);
            return;
        }
        uint64_t pages = roundUp(header.gross, kPageSize);
        Platform::virtualFree(start, 0, Platform::kMemRelease);
        Platform::CriticalSectionGuard guard(*m_bigLock);
        m_big.committedBytes -= pages;
        m_big.grossBytes -= header.gross;
        m_big.slackBytes -= pages - header.gross;
        m_big.headerOverheadBytes -= header.distance;
        --m_big.liveBlockCount;
        --m_big.headerOverheadCount;
    }

    void* PMemoryManager::reallocate(void* block, std::size_t size, std::size_t alignment)
    {
        if (block == nullptr)
            return allocate(size, alignment);
        // What the old block holds is read before anything moves.
        SHeader header = readHeader(block);
        uint64_t usable = header.gross - header.distance;
        void* resized = allocate(size, alignment);
        if (resized == nullptr)
            return nullptr;
        std::memcpy(resized, block, std::size_t(usable < size ? usable : size));
        free(block);
        return resized;
    }

    // ---- System allocations ----

    void PMemoryManager::addSystemCommitted(uint64_t bytes)
    {
        uint64_t committed = m_systemCommitted.fetch_add(bytes) + bytes;
        raiseAtomic(m_systemPeak, committed);
    }

    void* PMemoryManager::systemAllocate(std::size_t size, std::size_t alignment, uint32_t allocationType, uint32_t protection,
                                         void* address)
    {
        if (size == 0 || size % kPageSize != 0 || (alignment != 0 && alignment != kPageSize))
            return nullptr;
        PMemoryManager* manager = ensureManager();
        uint32_t type = allocationType ? allocationType : (kMemReserve | kMemCommit);
        uint32_t prot = protection ? protection : kPageReadWrite;

        // Only pages that become committed are counted: committing pages again adds nothing.
        uint64_t committedBefore = 0;
        Platform::MemoryRegionInfo info;
        if (address != nullptr && Platform::virtualQuery(address, info))
            committedBefore = info.committedBytes;
        void* region = Platform::virtualAlloc(address, size, type, prot);
        if (region == nullptr)
            manager->reportOutOfMemory(size, size, kSystemAllocTag, Platform::lastError());
        if ((type & kMemCommit) != 0 && Platform::virtualQuery(region, info) && info.committedBytes > committedBefore)
        {
            manager->addSystemCommitted(info.committedBytes - committedBefore);
            if (committedBefore == 0)
                manager->m_systemCount.fetch_add(1);
        }
        return region;
    }

    uint64_t PMemoryManager::systemFree(void* address, std::size_t size, uint32_t freeType)
    {
        uint32_t type = freeType ? freeType : kMemRelease;
        std::size_t passed = freeType ? size : 0;
        Platform::MemoryRegionInfo info;
        uint64_t committedBefore = Platform::virtualQuery(address, info) ? info.committedBytes : 0;
        if (!Platform::virtualFree(address, passed, type))
            return Platform::lastError();
        uint64_t committedAfter = 0;
        if (type != kMemRelease && Platform::virtualQuery(address, info))
            committedAfter = info.committedBytes;
        if (committedBefore == 0)
            return 1;
        uint64_t released = committedBefore - committedAfter;
        if (PMemoryManager* manager = s_get())
        {
            manager->m_systemCommitted.fetch_sub(released);
            if (committedAfter == 0)
                manager->m_systemCount.fetch_sub(1);
        }
        return released;
    }

    std::size_t PMemoryManager::getPageSize() { return kPageSize; }

    uint64_t PMemoryManager::getSystemCommittedBytes()
    {
        PMemoryManager* manager = s_get();
        return manager ? manager->m_systemCommitted.load() : 0;
    }

    uint64_t PMemoryManager::getSystemCommittedPeak()
    {
        PMemoryManager* manager = s_get();
        return manager ? manager->m_systemPeak.load() : 0;
    }

    uint64_t PMemoryManager::getSystemBlockCount()
    {
        PMemoryManager* manager = s_get();
        return manager ? manager->m_systemCount.load() : 0;
    }

    const char* PMemoryManager::getErrorTag()
    {
        PMemoryManager* manager = s_get();
        return manager ? manager->m_errorTag.load() : "";
    }

    uint32_t PMemoryManager::getErrorCode()
    {
        PMemoryManager* manager = s_get();
        return manager ? manager->m_errorCode.load() : 0;
    }

    bool PMemoryManager::isValidAddress(const void* address)
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(address);
        return a >= 65536 && a <= 281474976710655ull;
    }

    bool PMemoryManager::isBlockPointer(const void* pointer)
    {
        uintptr_t a = reinterpret_cast<uintptr_t>(pointer);
        return a != 0 && a != 10;
    }

    void PMemoryManager::s_setOutOfMemoryHooks(POutOfMemoryHook outOfMemory, POutOfMemoryHook second)
    {
        s_outOfMemoryHook.store(outOfMemory);
        s_secondHook.store(second);
    }

    POutOfMemoryHook PMemoryManager::s_getOutOfMemoryHook() { return s_outOfMemoryHook.load(); }

    // ---- Figures ----

    SSizeClassStats PMemoryManager::getSizeClassStats(uint32_t index) const
    {
        if (index >= m_sizeClassCount)
            return SSizeClassStats();
        SizeClass& c = m_sizeClasses[index];
        Platform::CriticalSectionGuard guard(c.lock);
        return c.stats;
    }

    SBigBlockStats PMemoryManager::getBigBlockStats() const
    {
        Platform::CriticalSectionGuard guard(*m_bigLock);
        return m_big;
    }

    uint64_t PMemoryManager::getCommittedTotal() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            SSizeClassStats s = getSizeClassStats(i);
            total += s.chunkSize * s.chunkCount;
        }
        return total + getBigBlockStats().committedBytes;
    }

    uint64_t PMemoryManager::getPeakCommittedTotal() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            SSizeClassStats s = getSizeClassStats(i);
            total += s.chunkSize * s.peakChunkCount;
        }
        return total + getBigBlockStats().peakCommittedBytes;
    }

    void PMemoryManager::getHeaderOverhead(uint64_t& count, uint64_t& bytes) const
    {
        Platform::CriticalSectionGuard guard(*m_bigLock);
        count = m_big.headerOverheadCount;
        bytes = m_big.headerOverheadBytes;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            SSizeClassStats s = getSizeClassStats(i);
            count += s.liveBlockCount;
            bytes += s.headerOverheadBytes;
        }
    }

    uint64_t PMemoryManager::getGrossBytes() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
            total += getSizeClassStats(i).grossBytes;
        return total + getBigBlockStats().grossBytes;
    }

    uint64_t PMemoryManager::getLiveBlockCount() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
            total += getSizeClassStats(i).liveBlockCount;
        return total + getBigBlockStats().liveBlockCount;
    }

    uint64_t PMemoryManager::getBlockCount() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
            total += getSizeClassStats(i).chunkCount;
        return total + getBigBlockStats().liveBlockCount;
    }

    uint64_t PMemoryManager::getWastedBytes() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            SSizeClassStats s = getSizeClassStats(i);
            total += s.slackBytes + s.chunkOverheadBytes;
        }
        return total + getBigBlockStats().slackBytes;
    }

    uint64_t PMemoryManager::getFreeSlotBytes() const
    {
        uint64_t total = 0;
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
            total += getSizeClassStats(i).freeSlotBytes;
        return total;
    }

    void PMemoryManager::updateMemoryStatus()
    {
        Platform::MemoryStatus status;
        if (Platform::globalMemoryStatus(status))
            m_status.totalPhysical = status.totalPhysical;
        uint64_t workingSet = Platform::processWorkingSet();
        m_status.availablePhysical = m_status.totalPhysical > workingSet ? m_status.totalPhysical - workingSet : 0;
        if (m_status.availablePhysical < m_status.lowestAvailablePhysical)
            m_status.lowestAvailablePhysical = m_status.availablePhysical;
        m_status.secondExternal = 0;
    }

    SMemoryStatus PMemoryManager::getMemoryStatus() const { return m_status; }

    void PMemoryManager::setExternalBytes(uint64_t bytes) { m_status.externalBytes = bytes; }

    bool PMemoryManager::isLocked() const
    {
        if (!m_bigLock->tryEnter())
            return true;
        m_bigLock->leave();
        for (uint32_t i = 0; i < m_sizeClassCount; ++i)
        {
            Platform::CriticalSection& lock = m_sizeClasses[i].lock;
            if (!lock.tryEnter())
                return true;
            lock.leave();
        }
        return false;
    }

    PResult PMemoryManager::collectStats(PMemorySnapshot& snapshot) const
    {
        snapshot.clear();
        return PE_NO_ERROR;
    }

    // ---- Out of memory ----

    void PMemoryManager::reportOutOfMemory(uint64_t size, uint64_t requested, const char* tag, uint32_t code)
    {
        m_outOfMemoryLock->enter();
        PMessageHandler::s_flush();
        std::fflush(stdout);
        updateMemoryStatus();

        // Free runs of the address space: adjacent free regions add up.
        SScanState scan{size, 0, SAddressSpaceScan()};
        Platform::walkAddressSpace(&scanRegion, &scan);
        scan.closeRun();
        m_scan = scan.scan;

        // Could the size be had now, at once or in two steps?
        m_probeSucceeded = 0;
        m_probeReserved = 0;
        m_probeCommitted = 0;
        if (void* probe =
                Platform::virtualAlloc(nullptr, std::size_t(size), Platform::kMemReserve | Platform::kMemCommit, Platform::kPageReadWrite))
        {
            m_probeSucceeded = 1;
            Platform::virtualFree(probe, 0, Platform::kMemRelease);
        }
        else if (void* reserved = Platform::virtualAlloc(nullptr, std::size_t(size), Platform::kMemReserve, Platform::kPageReadWrite))
        {
            m_probeReserved = 1;
            m_probeCommitted =
                Platform::virtualAlloc(reserved, std::size_t(size), Platform::kMemCommit, Platform::kPageReadWrite) != nullptr;
            Platform::virtualFree(reserved, 0, Platform::kMemRelease);
        }

        m_errorTag.store(tag);
        m_errorCode.store(code);
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "Fatal application error. Out of memory.\n\nError code: %d\nError tag: %s\nAllocate %" PRIu64
                      " bytes\nAllocator %" PRIu64 " (peak %" PRIu64 ")\nExternal %" PRIu64 " (peak %" PRIu64 ")\nMax Physical %" PRId64,
                      int(code), tag ? tag : "???", size, getCommittedTotal(), getPeakCommittedTotal(), m_systemCommitted.load(),
                      m_systemPeak.load(), int64_t(m_status.totalPhysical));

        if (POutOfMemoryHook hook = s_outOfMemoryHook.load())
            hook();
        Platform::showMessageBox(text, "Memory Error", Platform::kMbOk | Platform::kMbIconError);
        consolePrintf("MEMORY ERROR: Out of memory. Can't allocate %" PRId64 " bytes (requested:%" PRId64 ") (%s, error:0x%x)\n",
                      int64_t(size), int64_t(requested), tag ? tag : "???", code);
        std::fflush(stderr);
        _exit(kOutOfMemoryExitCode);
    }

    // ---- Public face ----

    void* PMalloc(std::size_t size) { return PMalloc(size, kDefaultAlignment); }

    void* PMalloc(std::size_t size, std::size_t alignment)
    {
        if (uint32_t(alignment) < kDefaultAlignment)
            alignment = kDefaultAlignment;
        void* block = ensureManager()->allocate(size, alignment);
        if (block != nullptr)
            std::memset(block, 0xCD, size);
        return block;
    }

    void* PRealloc(void* block, std::size_t size) { return PRealloc(block, size, kDefaultAlignment); }

    void* PRealloc(void* block, std::size_t size, std::size_t alignment)
    {
        if (size == 0)
        {
            PFree(block);
            return nullptr;
        }
        return ensureManager()->reallocate(block, size, alignment);
    }

    void PFree(void* block)
    {
        if (block == nullptr)
            return;
        if (PMemoryManager* manager = s_manager.load(std::memory_order_acquire))
            manager->free(block);
    }
}
