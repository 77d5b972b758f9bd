// uioFileSystem: turns the media drivers' operations into calls on one kind of storage; owns the
// handles it opens, gives each a file id, and answers with I/O result codes.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include <cstdint>

struct uprFileStat;

namespace DAZE
{
    class PSeekableStream;
}

namespace Korrin
{
    struct uioFileHandle;
    struct uioSEventSlot;
    class uioMediaDriver;

    class CC_API uioFileSystem
    {
    public:
        // I/O result codes of the file systems.
        enum : uint32_t
        {
            IO_SUCCESS = 0,
            IO_SYSTEM_FAILURE = 1,       // other failure reported by the system
            IO_NULL_PATH = 2,            // open, make directory
            IO_FILE_NOT_FOUND = 4,       // open; make directory when the system reports error 2
            IO_WRITE_REFUSED = 5,        // the file exists but cannot be opened for writing
            IO_PATH_NOT_FOUND = 10,      // make directory: the path does not exist
            IO_ALREADY_EXISTS = 11,      // make directory: the directory exists
            IO_NOT_SUPPORTED = 12,       // not supported by this file system
            IO_INVALID_PARAMETER = 13,   // reported by the system (seek, read)
            IO_SEEK_OUTSIDE = 14,        // memory seek outside [0, size]
            IO_NO_CURRENT_POSITION = 16, // read at the current position of a random-access handle or with an event slot
            IO_READ_TOO_LARGE = 17,      // read of 2^31 bytes or more
            IO_WRITE_TOO_LARGE = 18,     // write of 2^31 bytes or more
            IO_SEEK_TOO_FAR = 19,        // memory seek by 2^31 or more
        };

        // Single reads, writes and memory seeks stay below this many bytes.
        static constexpr uint64_t kMaxTransfer = 0x80000000ull;
        // Buffer of the streams createStream makes.
        static constexpr uint64_t kStreamBlockSize = 32768;

        uioFileSystem() = default;
        uioFileSystem(const uioFileSystem&) = delete;
        uioFileSystem& operator=(const uioFileSystem&) = delete;
        virtual ~uioFileSystem();

        virtual uint32_t initialize();
        virtual void shutdown();
        virtual uioMediaDriver* getDriver() = 0;
        // Modes of uioUtilityFileIO. The new handle goes to the address.
        virtual uint32_t open(const char* path, uint32_t mode, bool randomAccess, uioFileHandle** handle);
        // Frees the handle.
        virtual uint32_t close(uioFileHandle* handle);
        virtual uint32_t getSize(uioFileHandle* handle, uint64_t* size);
        virtual uint32_t seek(uioFileHandle* handle, int64_t offset, uint32_t origin);
        virtual uint32_t tell(uioFileHandle* handle, uint64_t* position);
        // offset kCurrentPosition reads at the file position; with an event slot the read is started
        // overlapped and finished by getOverlappedResult.
        virtual uint32_t read(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t offset, uint64_t* bytes, uioSEventSlot* slot);
        virtual uint32_t getOverlappedResult(uioFileHandle* handle, uioSEventSlot* slot, uint64_t* bytes);
        virtual uint32_t write(uioFileHandle* handle, const void* buffer, uint64_t count);
        virtual uint32_t makeDirectory(const char* path);
        virtual uint32_t getFileStat(const char* path, uprFileStat* stat);
        // Characters of the system path of a path (the buffer of buildNarrowPath holds one more).
        virtual uint32_t getPathLength(const char* path) = 0;
        virtual void buildNarrowPath(char* out, const char* path, uint32_t length) = 0;
        virtual void buildWidePath(char16_t* out, const char* path, uint32_t length);
        virtual uint32_t normalisePath(char* path, uint32_t length) = 0;
        // Null unless the handle belongs to this file system.
        virtual DAZE::PSeekableStream* openStream(uioFileHandle* handle, uioEPriority priority, const char* name, const char* directory,
                                                  bool readFlag);
        // A file stream over the handle with a 32 KB buffer, aligned when the handle is unbuffered.
        virtual DAZE::PSeekableStream* createStream(uioFileHandle* handle, uioEPriority priority, const char* name, const char* directory,
                                                    bool readFlag);
        virtual uint32_t getSectorSize() = 0;
        // Reads at the current position.
        virtual uint32_t readSync(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t* bytes);
        virtual uint32_t readOverlapped(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t offset, uioSEventSlot* slot);
        // The counter + 1 becomes the handle's file id.
        virtual void assignFileId(uioFileHandle* handle);

        // File systems live on the engine's allocator.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);

        uioFileSystem* getNext() const { return m_next; }
        void setNext(uioFileSystem* next) { m_next = next; }
        uint64_t getFileIdCounter() const { return m_fileIdCounter; }

    protected:
        uioFileSystem* m_next = nullptr;
        uint64_t m_fileIdCounter = 0;
        uioMediaDriver* m_driver = nullptr;
    };
}
