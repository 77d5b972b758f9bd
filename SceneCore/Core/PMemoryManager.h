// The scene core's allocator: 60 size classes of fixed-size slots carved from 64 KiB-aligned
// chunks, big blocks straight from the system's virtual memory, page-granular system
// allocations, their accounting, and the fatal out-of-memory report. PMalloc, PRealloc and
// PFree are its public face.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Platform
{
    class CriticalSection;
}

namespace DAZE
{
    class PMemorySnapshot;

    // A new block of at least size bytes, aligned to 16 (alignments below 16 are raised to 16),
    // its first size bytes set to 0xCD. Running out of memory is reported and ends the process.
    // Null only for an alignment the block header cannot express (not a power of two, or above
    // PMemoryManager::kMaxAlignment).
    DAZE_API void* PMalloc(std::size_t size);
    DAZE_API void* PMalloc(std::size_t size, std::size_t alignment);
    // The block resized with its contents kept (bytes gained are not filled); size 0 frees and
    // returns null; a null block allocates. The alignment is used as given (PRealloc with two
    // arguments uses 16).
    DAZE_API void* PRealloc(void* block, std::size_t size);
    DAZE_API void* PRealloc(void* block, std::size_t size, std::size_t alignment);
    // Frees a block of PMalloc or PRealloc; null is ignored, and so is any block once the
    // allocator has been terminated.
    DAZE_API void PFree(void* block);

    // Where a manager takes its blocks from. The size classes are the allocator proper; the
    // system allocator serves each block on its own (same header, alignment and fill) so that
    // AddressSanitizer sees every block's bounds.
    enum EBlockSource : uint8_t
    {
        EBlockSource_SizeClasses = 0,
        EBlockSource_SystemHeap = 1,
    };

    // Figures of one size class, in the order the memory display reads them.
    struct SSizeClassStats
    {
        uint64_t slotSize = 0;
        uint64_t previousMaximum = 0; // exclusive lower bound of the gross sizes served
        uint64_t chunkSize = 0;
        uint64_t maximum = 0;
        uint64_t peakChunkCount = 0;
        uint64_t chunkCount = 0;
        uint64_t freeSlotBytes = 0;
        uint64_t usedSlotBytes = 0;
        uint64_t grossBytes = 0;
        uint64_t slackBytes = 0;         // slot size minus gross, over the live blocks
        uint64_t chunkOverheadBytes = 0; // chunk bytes that hold no slot
        uint64_t headerOverheadBytes = 0;
        uint64_t liveBlockCount = 0;
        // Live blocks by (gross - previous maximum) / (slot size - previous maximum): below 0.25,
        // below 0.5, at least 0.75, and the rest.
        uint64_t fitHistogram[4] = {0, 0, 0, 0};
    };

    // Figures of the big-block path.
    struct SBigBlockStats
    {
        uint64_t committedBytes = 0; // whole pages
        uint64_t peakCommittedBytes = 0;
        uint64_t grossBytes = 0;
        uint64_t liveBlockCount = 0;
        uint64_t slackBytes = 0; // pages minus gross
        uint64_t headerOverheadBytes = 0;
        uint64_t headerOverheadCount = 0;
    };

    // The memory status as last read.
    struct SMemoryStatus
    {
        uint64_t availablePhysical = 0; // total physical minus the process's working set
        uint64_t lowestAvailablePhysical = 0;
        uint64_t totalPhysical = 0;
        uint64_t secondExternal = 0; // set to 0 by every refresh
        uint64_t externalBytes = 0;
    };

    // Address-space figures of the last out-of-memory scan.
    struct SAddressSpaceScan
    {
        uint64_t largestFreeRun = 0;
        uint64_t runsLargeEnough = 0; // free runs at least as large as the failed request
        uint64_t smallerFreeRuns = 0; // non-empty free runs smaller than it
    };

    // A function without arguments called during the out-of-memory report.
    using POutOfMemoryHook = void (*)();

    class DAZE_API PMemoryManager
    {
    public:
        static constexpr uint32_t kMaxSizeClasses = 100;
        static constexpr uint32_t kSizeClassCount = 60;
        static constexpr uint32_t kHeaderSize = 10;
        static constexpr uint32_t kChunkTrailerSize = 56;
        static constexpr std::size_t kPageSize = 4096;
        // The largest alignment whose gap the 16-bit distance of a block header can express.
        static constexpr std::size_t kMaxAlignment = 32768;
        // Starting value of the lowest available physical memory (1999 MiB).
        static constexpr uint64_t kInitialLowestAvailable = 2096103424ull;
        // Exit code of the process after an out-of-memory report.
        static constexpr int kOutOfMemoryExitCode = 3;

        // Allocation types and protections as the system's virtual memory takes them; 0 means
        // reserve and commit, respectively read-write.
        static constexpr uint32_t kMemCommit = 0x1000;
        static constexpr uint32_t kMemReserve = 0x2000;
        static constexpr uint32_t kMemDecommit = 0x4000;
        static constexpr uint32_t kMemRelease = 0x8000;
        static constexpr uint32_t kPageReadWrite = 0x04;

        // A manager of its own (the process-wide one is made by s_initialize). Its blocks must go
        // back to it; its chunks and big blocks are given back when it is destroyed.
        explicit PMemoryManager(EBlockSource source = s_getDefaultBlockSource());
        ~PMemoryManager();
        PMemoryManager(const PMemoryManager&) = delete;
        PMemoryManager& operator=(const PMemoryManager&) = delete;

        // The block source of the process-wide manager in this build: the system allocator in the
        // sanitizer build, the size classes otherwise.
        static EBlockSource s_getDefaultBlockSource();

        // Creates the process-wide manager (and the core string heap) on the first call; later
        // calls return at once. Always PE_NO_ERROR.
        static PResult s_initialize();
        // The exit handler: tears the process-wide manager down and destroys the string heap.
        // Blocks still live are abandoned; PFree ignores them afterwards.
        static void s_terminate();
        // The application's exit registration: arms s_terminate to run at process exit (the
        // process-level registration is made once; registering again only re-arms it). Withdrawing
        // disarms it, so that an exit after the application is gone leaves the manager alone.
        static void s_registerExitHandler();
        static void s_withdrawExitHandler();
        static bool s_isExitHandlerRegistered();
        // The process-wide manager; null before initialisation and after termination.
        static PMemoryManager* s_get();

        // The user pointer of a new block (contents undefined), or a fatal out-of-memory report.
        // Null without a report for an alignment the header cannot express.
        void* allocate(std::size_t size, std::size_t alignment);
        void free(void* block);
        // A new block of the new size and alignment holding min(old usable size, size) bytes of
        // the old one, which is freed; a null block allocates.
        void* reallocate(void* block, std::size_t size, std::size_t alignment);

        // Page-granular allocation on the process-wide manager: the size must be a multiple of the
        // page size and the alignment 0 or the page size, else null without a report. Allocation
        // type 0 means reserve and commit, protection 0 read-write; a null address lets the system
        // choose. A refusal is reported as out of memory.
        static void* systemAllocate(std::size_t size, std::size_t alignment = 0, uint32_t allocationType = 0, uint32_t protection = 0,
                                    void* address = nullptr);
        // Frees a system allocation: free type 0 releases the whole region (the size is ignored),
        // any other type is used with the given size. The committed-bytes counter drops by exactly
        // the committed bytes the system gave back. Returns those bytes for a committed region,
        // else 1 for success or the system's error code.
        static uint64_t systemFree(void* address, std::size_t size = 0, uint32_t freeType = 0);

        static std::size_t getPageSize();
        // System-allocation counters of the process-wide manager (0 when there is none).
        static uint64_t getSystemCommittedBytes();
        static uint64_t getSystemCommittedPeak();
        static uint64_t getSystemBlockCount();

        // Tag and code of the last failure of the process-wide manager ("" and 0 when none).
        static const char* getErrorTag();
        static uint32_t getErrorCode();

        // True for addresses from 65536 to 2^48 - 1.
        static bool isValidAddress(const void* address);
        // True unless the pointer is null or 10 (what header arithmetic gives for a null block).
        static bool isBlockPointer(const void* pointer);

        // The out-of-memory hook and a second callback the allocator keeps but never calls, as the
        // error service installs them. Process-wide.
        static void s_setOutOfMemoryHooks(POutOfMemoryHook outOfMemory, POutOfMemoryHook second);
        static POutOfMemoryHook s_getOutOfMemoryHook();

        // ---- Figures ----
        EBlockSource getBlockSource() const { return m_source; }
        float getGrowthFactor() const { return m_growthFactor; }
        uint32_t getSizeClassCount() const { return m_sizeClassCount; }
        // Figures of one class (under its lock); zeros past the classes in use.
        SSizeClassStats getSizeClassStats(uint32_t index) const;
        // The first class whose maximum is at least gross; getSizeClassCount() when none.
        uint32_t findSizeClass(uint64_t gross) const;
        SBigBlockStats getBigBlockStats() const;
        // Chunk size times chunk count over the classes, plus the big blocks' committed bytes.
        uint64_t getCommittedTotal() const;
        uint64_t getPeakCommittedTotal() const;
        // Live block count and header overhead bytes of the classes and the big blocks.
        void getHeaderOverhead(uint64_t& count, uint64_t& bytes) const;
        uint64_t getGrossBytes() const;
        uint64_t getLiveBlockCount() const;
        // Chunks plus big blocks.
        uint64_t getBlockCount() const;
        // Class slack, chunk overhead and big-block slack.
        uint64_t getWastedBytes() const;
        uint64_t getFreeSlotBytes() const;
        // This manager's system-allocation counters.
        uint64_t getSystemCommitted() const { return m_systemCommitted.load(); }
        uint64_t getSystemPeak() const { return m_systemPeak.load(); }
        uint64_t getSystemRegionCount() const { return m_systemCount.load(); }

        // Refreshes the memory status: total physical memory, available = total - working set,
        // lowest available seen; the second external figure becomes 0.
        void updateMemoryStatus();
        SMemoryStatus getMemoryStatus() const;
        void setExternalBytes(uint64_t bytes);
        SAddressSpaceScan getAddressSpaceScan() const { return m_scan; }
        // Outcomes of the last out-of-memory probe: reserve-and-commit at once, reserve, commit.
        bool getProbeCommitSucceeded() const { return m_probeSucceeded != 0; }
        bool getProbeReserveSucceeded() const { return m_probeReserved != 0; }
        bool getProbeSeparateCommitSucceeded() const { return m_probeCommitted != 0; }
        const char* getLastErrorTag() const { return m_errorTag.load(); }
        uint32_t getLastErrorCode() const { return m_errorCode.load(); }

        // True when the big-block lock or a class lock is held by another thread; a crash handler
        // asks before it allocates.
        bool isLocked() const;

        // The allocator keeps no per-allocation records: the snapshot is emptied. Always 0.
        PResult collectStats(PMemorySnapshot& snapshot) const;

        // Reports the failure to obtain size bytes (requested by the caller) and ends the process:
        // address-space scan, probe, message box "Memory Error", a line on the standard output.
        [[noreturn]] void reportOutOfMemory(uint64_t size, uint64_t requested, const char* tag, uint32_t code);

    private:
        struct SizeClass;
        struct Chunk;

        void buildSizeClasses();
        void* allocateSlot(SizeClass& sizeClass, uint64_t gross, std::size_t alignment);
        void freeSlot(SizeClass& sizeClass, unsigned char* slotStart, uint64_t gross, uint32_t distance, uint8_t tag);
        void* allocateBig(uint64_t gross, std::size_t alignment, std::size_t size);
        void* allocateFromSystemHeap(std::size_t size, std::size_t alignment);
        void releaseAllChunks();
        void addSystemCommitted(uint64_t bytes);

        EBlockSource m_source;
        SizeClass* m_sizeClasses = nullptr; // kMaxSizeClasses records
        uint32_t m_sizeClassCount = 0;
        float m_growthFactor = 0.0f;
        uint8_t* m_classByGross = nullptr; // class index for each multiple of 16 up to the last maximum

        Platform::CriticalSection* m_bigLock = nullptr;
        SBigBlockStats m_big;

        std::atomic<uint64_t> m_systemCommitted{0};
        std::atomic<uint64_t> m_systemPeak{0};
        std::atomic<uint64_t> m_systemCount{0};

        SMemoryStatus m_status;
        uint64_t m_pageSize = 0;
        uint8_t m_probeSucceeded = 0;
        uint8_t m_probeReserved = 0;
        uint8_t m_probeCommitted = 0;

        std::atomic<const char*> m_errorTag{""};
        std::atomic<uint32_t> m_errorCode{0};
        Platform::CriticalSection* m_outOfMemoryLock = nullptr;
        SAddressSpaceScan m_scan;
    };
}
