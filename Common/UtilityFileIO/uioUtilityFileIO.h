// uioUtilityFileIO: the static front end through which the engine opens, reads, writes and closes
// files, creates folders and asks for file information. Every request becomes a file operation queued
// on the media driver of the file system that owns the file; every asynchronous call has a Sync twin.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace DAZE
{
    class PSeekableStream;
}

struct uprFileStat;

namespace Korrin
{
    class uioFileOperation;
    class uioFileSystem;
    class uioMediaDriver;
    class uioNotification;
    struct uioFileHandle;

    // Priority of a file request, 0 to 3; 3 is served first, 0 last. Stored in every handle an open
    // creates; each priority has its own limit of open files.
    using uioEPriority = uint32_t;
    constexpr uioEPriority kUioPriorityCount = 4;
    constexpr uioEPriority kUioHighestPriority = 3;

    // What every entry point is given; copied into the operation.
    struct uioSRequestDescriptor
    {
        uioEPriority priority = 0;
        uioNotification* notification = nullptr; // may be null
        uint64_t userValue = 0;                  // handed back to every notification call
    };

    class CC_API uioUtilityFileIO
    {
    public:
        // Open modes.
        enum : uint32_t
        {
            MODE_READ = 0,
            MODE_READ_UNBUFFERED = 1,
            MODE_WRITE = 2,
            MODE_APPEND = 3,
        };

        // Origins of s_seek.
        enum : uint32_t
        {
            ORIGIN_BEGIN = 0,
            ORIGIN_CURRENT = 1,
            ORIGIN_END = 2,
        };

        // Front-end result codes; the file systems' codes pass through unchanged.
        enum : uint32_t
        {
            IO_PENDING = 1,                 // the code of an operation that is not complete yet
            IO_NO_BUFFER = 3,               // a read without buffer and without notification
            IO_NULL_HANDLE = 7,             // close, read, streamed read or write given a null handle
            IO_SUB_FILE_WRITE = 12,         // writes to a sub-file
            IO_SUB_FILE_SEEK = 14,          // a sub-file seek outside [0, size]
            IO_PARENT_NOT_RANDOM = 15,      // a sub-file of a handle opened without random access
            IO_RANDOM_ACCESS_POSITION = 16, // the position of a random-access handle
        };

        // An offset that means "at the current position".
        static constexpr uint64_t kCurrentPosition = ~0ull;
        // Name of the front end's core module.
        static constexpr const char* kModuleName = "uioUtilityFileIO";

        // Asynchronous calls return an operation holding one reference for the caller, who releases
        // it. Sync twins wait for the operation and return its result code.
        static uioFileOperation* s_openFile(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                            uint32_t mode, bool randomAccess);
        static uint32_t s_openFileSync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path, uint32_t mode,
                                       bool randomAccess, uioFileHandle** handle);
        // A window [base, base + size) of a random-access handle; resolved by the front end itself.
        static uioFileOperation* s_openSubFile(const uioSRequestDescriptor& request, uioFileHandle* parent, uint64_t baseOffset,
                                               uint64_t size);
        static uint32_t s_openSubFileSync(const uioSRequestDescriptor& request, uioFileHandle* parent, uint64_t baseOffset, uint64_t size,
                                          uioFileHandle** handle);
        static uioFileOperation* s_closeFile(const uioSRequestDescriptor& request, uioFileHandle* handle);
        static uint32_t s_closeFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle);
        // A null buffer asks the notification's getReadBuffer when the read runs. offset
        // kCurrentPosition reads at the file position.
        static uioFileOperation* s_readFile(const uioSRequestDescriptor& request, uioFileHandle* handle, void* buffer, uint64_t count,
                                            uint64_t offset);
        static uint32_t s_readFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle, void* buffer, uint64_t count,
                                       uint64_t offset, uint64_t* bytesRead);
        // The data goes to the buffers the notification hands out.
        static uioFileOperation* s_readFileStreamed(const uioSRequestDescriptor& request, uioFileHandle* handle, uint64_t count,
                                                    uint64_t offset);
        static uioFileOperation* s_writeFile(const uioSRequestDescriptor& request, uioFileHandle* handle, const void* buffer,
                                             uint64_t count);
        static uint32_t s_writeFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle, const void* buffer, uint64_t count);
        static uioFileOperation* s_makeDirectory(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path);
        static uint32_t s_makeDirectorySync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path);
        static uioFileOperation* s_getFileStat(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                               uprFileStat* stat);
        static uint32_t s_getFileStatSync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                          uprFileStat* stat);

        // Run at once on the calling thread.
        static uint32_t s_getFileSize(uioFileHandle* handle, uint64_t* size);
        static uint32_t s_seek(uioFileHandle* handle, int64_t offset, uint32_t origin);
        static uint32_t s_tell(uioFileHandle* handle, uint64_t* position);
        // Removes a queued operation from its driver; true when removed. A removed operation is never
        // completed, and the caller keeps the duty to release it.
        static bool s_cancel(uioFileOperation* operation);

        // Opens directory + "/" + name synchronously and returns a file stream over it (the caller
        // deletes it), or null.
        static DAZE::PSeekableStream* s_createFileStream(uioFileSystem* fileSystem, const char* fileName, const char* directory,
                                                         uint32_t mode, uioEPriority priority);
        // The file system's stream over an open handle.
        static DAZE::PSeekableStream* s_openStream(uioFileHandle* handle, uioEPriority priority, const char* name, const char* directory);

        // A new handle: system handle -1, every other field 0. Freed with s_freeHandle.
        static uioFileHandle* s_createHandle();
        static void s_freeHandle(uioFileHandle* handle);

        // Completion, by the drivers and the immediate paths: a full barrier, done, then onCompleted.
        static void s_complete(uioFileOperation* operation);

        // Module start and stop (run by the scene core through the module "uioUtilityFileIO").
        static uint32_t s_initialize();
        static void s_terminate();
        static bool s_isStarted();
        // Registering links into the front end's lists; a driver is initialised and its thread started,
        // a file system initialised. Module stop shuts down, destroys and frees them all.
        static uint32_t s_registerDriver(uioMediaDriver* driver);
        static uint32_t s_registerFileSystem(uioFileSystem* fileSystem);
        static uioMediaDriver* s_getFirstDriver();
        static uioFileSystem* s_getFirstFileSystem();
        // The memory cache the module start creates; null while stopped.
        static uioFileSystem* s_getDefaultFileSystem();
    };
}
