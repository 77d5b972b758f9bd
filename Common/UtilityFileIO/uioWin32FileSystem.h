// uioWin32FileSystem: the files below a root folder, through the platform's file service. Paths are
// appended to the root; a path that would climb above the root is refused.
#pragma once

#include "Common/UtilityFileIO/uioFileSystem.h"

#include <cstdint>

namespace Korrin
{
    class CC_API uioWin32FileSystem : public uioFileSystem
    {
    public:
        // Used when the drive cannot tell its bytes per sector.
        static constexpr uint32_t kDefaultSectorSize = 4096;

        // A null root is the current folder; a root that starts with '.' is relative to the current
        // folder at the time of each request. Roots are given with a trailing separator.
        uioWin32FileSystem(uioMediaDriver* driver, const char16_t* root);
        uioWin32FileSystem(uioMediaDriver* driver, const char* root);
        ~uioWin32FileSystem() override;

        uioMediaDriver* getDriver() override { return m_driver; }
        // Modes 0 and 1 open an existing file to read (1 adds no buffering and overlapped reads):
        // failure gives 4. Modes 2 and 3 open to write (3 appends), created when missing: failure
        // gives 5 when the file can be read, else 4.
        uint32_t open(const char* path, uint32_t mode, bool randomAccess, uioFileHandle** handle) override;
        // Cuts the file at its file position, closes it and frees the handle.
        uint32_t close(uioFileHandle* handle) override;
        uint32_t getSize(uioFileHandle* handle, uint64_t* size) override;
        // Origin 2 adds the offset to the end, as the system does.
        uint32_t seek(uioFileHandle* handle, int64_t offset, uint32_t origin) override;
        uint32_t tell(uioFileHandle* handle, uint64_t* position) override;
        uint32_t getOverlappedResult(uioFileHandle* handle, uioSEventSlot* slot, uint64_t* bytes) override;
        uint32_t write(uioFileHandle* handle, const void* buffer, uint64_t count) override;
        uint32_t makeDirectory(const char* path) override;
        uint32_t getFileStat(const char* path, uprFileStat* stat) override;
        uint32_t getPathLength(const char* path) override;
        // The current folder for a relative root, the root, then the path with every '\' turned into
        // '/' and every run of separators from the junction on collapsed to one; the rest of the
        // length + 1 characters are zeros. This platform has no long-path prefix.
        void buildNarrowPath(char* out, const char* path, uint32_t length) override;
        void buildWidePath(char16_t* out, const char* path, uint32_t length) override;
        // Turns the other separator into this platform's in place.
        uint32_t normalisePath(char* path, uint32_t length) override;
        uint32_t getSectorSize() override { return m_sectorSize; }
        uint32_t readSync(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t* bytes) override;
        uint32_t readOverlapped(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t offset, uioSEventSlot* slot) override;

        const char* getRoot() const { return m_narrowRoot; }
        const char16_t* getWideRoot() const { return m_wideRoot; }
        bool isRelativeRoot() const { return m_relativeRoot != 0; }

        // Whether the path stays below the root: no ".." component climbs above it.
        static bool s_staysBelowRoot(const char* path);

    private:
        void setRoot(const char* root);
        // The system path of a path, on the engine's allocator (PFree); null when the path would leave
        // the root.
        char* systemPath(const char* path);

        uint32_t m_sectorSize = kDefaultSectorSize;
        char* m_narrowRoot = nullptr;
        char16_t* m_wideRoot = nullptr;
        uint32_t m_rootLength = 0;
        uint8_t m_relativeRoot = 0;
    };
}
