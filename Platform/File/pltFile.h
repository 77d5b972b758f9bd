// Files on disk: the stand-in for the system's file service (create or open, write, cut at the
// current position, close), with errno translated to the system's error numbers.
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
        kErrorFilenameTooLong = 206,
    };

    // Opens the file at the path with the access rights and the disposition; directories are refused
    // (access denied). Returns kInvalidFileHandle on failure and sets the last file error.
    PLT_API FileHandle createFile(const char* path, uint32_t access, uint32_t disposition);

    // Writes count bytes at the file position and advances it; the number written is stored at the
    // address when one is given. False on failure (the last file error says why).
    PLT_API bool writeFile(FileHandle file, const void* data, uint32_t count, uint32_t* written);

    // Makes the current file position the end of the file.
    PLT_API bool setEndOfFile(FileHandle file);

    // Closes the file; the handle is invalid afterwards.
    PLT_API bool closeFile(FileHandle file);

    // Last error of a file call on this thread (0 after a success).
    PLT_API uint32_t lastFileError();

    // Bookkeeping of the stand-in, for tests: files opened and not closed yet.
    PLT_API std::size_t openFileCount();
}
