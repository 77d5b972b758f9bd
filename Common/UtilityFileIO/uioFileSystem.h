// uioFileSystem: the file layer's access to one kind of storage, answering with I/O result codes;
// this one holds the plain files below a root folder. uioFileHandle: a file it opened.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include <cstdint>

namespace Korrin
{
    class uioFileSystem;

    // A file opened by a file system; freed by its close.
    struct uioFileHandle
    {
        uint64_t systemHandle;     // the platform's file handle
        uioFileSystem* fileSystem; // the file system that opened it
        uioEPriority priority;     // priority of the request that opened it
    };

    class CC_API uioFileSystem
    {
    public:
        // I/O result codes.
        enum : uint32_t
        {
            IO_SUCCESS = 0,
            IO_SYSTEM_FAILURE = 1, // other failure reported by the system
            IO_NULL_PATH = 2,
            IO_FILE_NOT_FOUND = 4, // the file cannot be opened at all
            IO_WRITE_REFUSED = 5,  // the file exists but cannot be opened for writing
            IO_NULL_HANDLE = 7,
            IO_NOT_SUPPORTED = 12,   // not supported by this file system
            IO_WRITE_TOO_LARGE = 18, // a single write of 2^31 bytes or more
        };

        // Files open in this mode are written from their start; created when missing.
        static constexpr uint32_t MODE_WRITE = 2;
        // Writes are refused from this many bytes on.
        static constexpr uint64_t MAX_WRITE = 0x80000000ull;

        // The root is put in front of every path and is given with a trailing separator; a null or
        // empty root means the current folder.
        explicit uioFileSystem(const char* root);
        uioFileSystem(const uioFileSystem&) = delete;
        uioFileSystem& operator=(const uioFileSystem&) = delete;

        // Opens the file at the path below the root in mode 2 (write): the file is opened for writing,
        // created when missing, its old content kept until close cuts it. Other modes answer
        // IO_NOT_SUPPORTED. When the open fails: IO_WRITE_REFUSED when the file can still be opened
        // for reading, else IO_FILE_NOT_FOUND. The new handle goes to the address.
        uint32_t open(const char* path, uint32_t mode, uioFileHandle** handle);
        // Writes count bytes at the file position.
        uint32_t write(uioFileHandle* handle, const void* buffer, uint64_t count);
        // Makes the file end where the writing ended, closes it and frees the handle.
        uint32_t close(uioFileHandle* handle);

        // The platform path of a path below the root: root + path with every '\' turned into '/' and
        // every run of separators from the junction on collapsed to one.
        void buildPath(CommonCore::ccString& out, const char* path) const;
        const char* getRoot() const { return m_root.c_str(); }

    private:
        CommonCore::ccString m_root;
    };
}
