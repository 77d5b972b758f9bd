// Folder listings: the stand-in for the system's file enumeration (find first, find next, close) and
// its attribute query. Listings are sorted, so that every run meets the entries in the same order.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    // Attribute bits of an entry.
    enum : uint32_t
    {
        kFileAttributeDirectory = 0x00000010u,
        kFileAttributeNormal = 0x00000080u,
        // A symbolic link (to a file or a folder); the other bits describe its target.
        kFileAttributeReparsePoint = 0x00000400u,
        // getFileAttributes of a path that does not exist.
        kInvalidFileAttributes = 0xFFFFFFFFu,
    };

    // Longest entry name, terminator included.
    constexpr uint32_t kMaxEntryName = 260;

    // One entry of a listing. Times are file times (100-ns units since 1601-01-01 UTC).
    struct pltFindData
    {
        uint32_t attributes;
        uint64_t creationTime;
        uint64_t lastAccessTime;
        uint64_t lastWriteTime;
        uint32_t sizeHigh;
        uint32_t sizeLow;
        char name[kMaxEntryName];
    };

    // An open listing; null names none.
    using FindHandle = void*;

    // Starts a listing of the folder of the pattern and fills the first entry. The last component of
    // the pattern is "*" (every entry, "." and ".." included) or a name, which matches the entries
    // whose names equal it without regard to case (as the system matches names). Entries are served
    // in the order of their names with letters folded to upper case, then byte by byte. Null when the
    // folder cannot be listed or nothing matches.
    PLT_API FindHandle findFirstFile(const char* pattern, pltFindData* data);
    // The next entry; false at the end of the listing.
    PLT_API bool findNextFile(FindHandle find, pltFindData* data);
    // Ends the listing (null is ignored).
    PLT_API void findClose(FindHandle find);
    // The attributes of the path, kInvalidFileAttributes when it does not exist.
    PLT_API uint32_t getFileAttributes(const char* path);

    // Bookkeeping of the stand-in, for tests: listings started and not closed yet.
    PLT_API uint32_t openFindCount();
}
