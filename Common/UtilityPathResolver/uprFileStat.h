// uprFileStat: the 32-byte record of a file's size and times that the path resolver's sources and
// the file layer fill. Times are file times: 100-ns units since 1601-01-01 UTC.
#pragma once

#include <cstdint>

struct uprFileStat
{
    uint64_t size;
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    uint64_t creationTime;
};
static_assert(sizeof(uprFileStat) == 32, "uprFileStat is a 32-byte record");
