// uioMemoryCache: the front end's default file system; blocks of memory registered as files (memory
// packs), served at once by the "Memory Cache" driver.
#pragma once

#include "Common/UtilityFileIO/uioFileSystem.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    struct uioSCacheEntry
    {
        const void* data;
        uint64_t size;
    };

    // The system handle of a memory file.
    struct uioSMemoryState
    {
        const uint8_t* start;
        const uint8_t* current;
    };

    class CC_API uioMemoryCache : public uioFileSystem
    {
    public:
        static constexpr uint32_t kSectorSize = 4096;

        explicit uioMemoryCache(uioMediaDriver* driver);
        ~uioMemoryCache() override;

        // Creates the lock; shut down destroys it.
        uint32_t initialize() override;
        void shutdown() override;
        uioMediaDriver* getDriver() override { return m_driver; }

        // Registers size bytes at data as a file (kept until the file system is destroyed; the memory
        // stays the caller's) and opens a handle on it.
        uint32_t addEntry(const void* data, uint64_t size, bool randomAccess, uioFileHandle** handle);
        // A copy of the handle at the start of the data; null for a handle of another file system.
        uioFileHandle* duplicateHandle(uioFileHandle* handle);

        uint32_t close(uioFileHandle* handle) override;
        uint32_t getSize(uioFileHandle* handle, uint64_t* size) override;
        // Origin 2 counts back from the end; any other origin goes back to the start.
        uint32_t seek(uioFileHandle* handle, int64_t offset, uint32_t origin) override;
        uint32_t tell(uioFileHandle* handle, uint64_t* position) override;
        uint32_t getPathLength(const char* path) override;
        void buildNarrowPath(char* out, const char* path, uint32_t length) override;
        void buildWidePath(char16_t* out, const char* path, uint32_t length) override;
        uint32_t normalisePath(char* path, uint32_t length) override;
        uint32_t getSectorSize() override { return kSectorSize; }
        uint32_t readSync(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t* bytes) override;

        uint32_t getEntryCount() const { return m_entryCount; }
        uint32_t getEntryCapacity() const { return m_entryCapacity; }
        const uioSCacheEntry* getEntries() const { return m_entries; }

    private:
        DAZE::PCriticalSectionSemaphore* m_lock = nullptr;
        uioSCacheEntry* m_entries = nullptr;
        uint32_t m_entryCount = 0;
        uint32_t m_entryCapacity = 0;
    };
}
