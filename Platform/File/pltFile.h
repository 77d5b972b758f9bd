// Files on disk: the stand-in for the system's file service (create or open, read, write, move the
// file pointer, cut at the current position, overlapped reads, file times, folders, close), with
// errno translated to the system's error numbers.
#pragma once

#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>

namespace Platform
{
    // An open file; kInvalidFileHandle names none.
    using FileHandle = uint64_t;
    constexpr FileHandle kInvalidFileHandle = ~static_cast<FileHandle>(0);

    // Access rights, as bits that may be combined.
    enum : uint32_t
    {
        kFileGenericRead = 0x80000000u,
        kFileGenericWrite = 0x40000000u,
        kFileAppendData = 0x00000004u, // every write goes to the end of the file
    };

    // Flags of createFile.
    enum : uint32_t
    {
        // Reads bypass the system cache. Recorded only: the stand-in reads through the cache, so no
        // alignment is enforced (folders on tmpfs refuse direct reads).
        kFileFlagNoBuffering = 0x20000000u,
        // The handle serves overlapped reads (readFileOverlapped).
        kFileFlagOverlapped = 0x40000000u,
    };

    // Origins of setFilePointer.
    enum : uint32_t
    {
        kFileBegin = 0,
        kFileCurrent = 1,
        kFileEnd = 2,
    };

    // Creation dispositions.
    enum : uint32_t
    {
        kFileOpenExisting = 3, // the file must exist
        kFileOpenAlways = 4,   // created when missing; an existing file keeps its content
    };

    // System error numbers produced by the translation of errno (besides kErrorSuccess and
    // kErrorInvalidParameter of the virtual memory service).
    enum : uint32_t
    {
        kErrorFileNotFound = 2,
        kErrorPathNotFound = 3,
        kErrorTooManyOpenFiles = 4,
        kErrorAccessDenied = 5,
        kErrorInvalidHandle = 6,
        kErrorWriteProtect = 19,
        kErrorGenFailure = 31,
        kErrorDiskFull = 112,
        kErrorNegativeSeek = 131,
        kErrorAlreadyExists = 183,
        kErrorFilenameTooLong = 206,
        kErrorIoPending = 997,
    };

    // An overlapped read: the caller fills offset and event (a manual-reset event of pltEvent.h, may
    // be null); the service keeps the outcome in the other fields until getOverlappedResult.
    struct pltOverlapped
    {
        uint64_t offset = 0;
        void* event = nullptr; // a pltHandle
        uint64_t transferred = 0;
        uint32_t error = 0;
        uint8_t started = 0;
    };

    // Opens the file at the path with the access rights and the disposition; directories are refused
    // (access denied). Returns kInvalidFileHandle on failure and sets the last file error.
    PLT_API FileHandle createFile(const char* path, uint32_t access, uint32_t disposition);
    // The same with the flags above (0 for none). kFileAppendData may stand in for kFileGenericWrite.
    PLT_API FileHandle createFile(const char* path, uint32_t access, uint32_t disposition, uint32_t flags);
    // Reads up to count bytes at the file position and advances it; the number read is stored at the
    // address when one is given (0 at the end of the file, which is no failure).
    PLT_API bool readFile(FileHandle file, void* buffer, uint32_t count, uint32_t* read);
    // Starts a read of count bytes at overlapped->offset of a handle opened with kFileFlagOverlapped,
    // without moving the file pointer. The stand-in completes it at once: the event is set and the
    // outcome kept in the record. False on failure (the last file error says why).
    PLT_API bool readFileOverlapped(FileHandle file, void* buffer, uint32_t count, pltOverlapped* overlapped);
    // The bytes transferred by a started overlapped read; false (with its error) when it failed.
    PLT_API bool getOverlappedResult(FileHandle file, pltOverlapped* overlapped, uint64_t* transferred);
    // Moves the file pointer by distance from the origin; the new position is stored at the address
    // when one is given. A position before the start fails with kErrorNegativeSeek.
    PLT_API bool setFilePointer(FileHandle file, int64_t distance, uint32_t origin, uint64_t* newPosition);
    PLT_API bool getFileSize(FileHandle file, uint64_t* size);
    // Creation, last-access and last-write times as file times (100-ns units since 1601-01-01 UTC).
    // The creation time is the birth time where the file system keeps one, else the status-change time.
    PLT_API bool getFileTime(FileHandle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite);
    // Creates one folder: kErrorAlreadyExists when the path exists, kErrorPathNotFound when its parent
    // does not.
    PLT_API bool createDirectory(const char* path);

    // Writes count bytes at the file position and advances it; the number written is stored at the
    // address when one is given. False on failure (the last file error says why).
    PLT_API bool writeFile(FileHandle file, const void* data, uint32_t count, uint32_t* written);

    // Makes the current file position the end of the file. Refused (access denied) for a handle
    // opened without kFileGenericWrite.
    PLT_API bool setEndOfFile(FileHandle file);

    // Closes the file; the handle is invalid afterwards.
    PLT_API bool closeFile(FileHandle file);

    // Makes the written bytes of the file durable on the device before it returns.
    PLT_API bool flushFileBuffers(FileHandle file);
    // Removes the file (not a folder).
    PLT_API bool deleteFile(const char* path);
    // Gives the file at from the name to, replacing an existing file there in one step: a reader of to
    // sees either the old file or the new one, never a mix.
    PLT_API bool moveFileReplace(const char* from, const char* to);

    // Test seam: on the calling thread, writes fail (disk full) once this many more bytes have been
    // written; the bytes up to the limit are written. ~0 (the default) switches it off.
    PLT_API void setWriteFaultAfter(uint64_t bytes);

    // Last error of a file call on this thread (0 after a success).
    PLT_API uint32_t lastFileError();

    // Bookkeeping of the stand-in, for tests: files opened and not closed yet.
    PLT_API std::size_t openFileCount();
}
