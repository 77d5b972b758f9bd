// uioFileReader: reads whole data files into memory without blocking. The file is found through the
// path resolver, read in a chain of asynchronous operations (only the wanted block of a block
// container), and handed to a callback. Also the one-call inflation of gzip and zlib data.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include <cstdint>
#include <vector>

namespace CommonCore
{
    class ccFileName;
}

namespace Korrin
{
    // Called once at the end of a read: the data (owned by the callee, given back with
    // uioAllocator::free) and its size, where the resolver found the file, and the caller's value. A
    // failed read gives (null, 0, null, user value).
    using uioFileReaderCallback = void (*)(void* data, uint64_t size, const char* directory, void* userValue);

    class CC_API uioFileReader
    {
    public:
        // Bytes looked at first: the magic and the header size of a block container.
        static constexpr uint32_t kFirstReadSize = 8;
        // zlib's window bits: 32 + 15, a zlib or gzip header detected automatically, 32 KB window.
        static constexpr int kInflateWindowBits = 47;
        // The version text the engine hands to zlib's initialisation.
        static constexpr const char* kZlibVersion = "1.2.3";
        // Deflate never expands data by more than this factor: a size claimed beyond it cannot be the
        // size of the stream, and is refused before anything is allocated from it.
        static constexpr uint64_t kMaxInflateRatio = 1032;
        // Slack allowed on top of the ratio (headers and the smallest streams).
        static constexpr uint64_t kInflateSlack = 1024;
        // gzip: a 10-byte header and an 8-byte trailer (CRC-32 and length) at least.
        static constexpr uint64_t kGzipMinimumSize = 18;

        // Starts reading a file (variant 0 also reads plain files). Nothing is returned: the callback
        // reports the end, on a driver's thread or on the caller's thread for memory files.
        static void readFile(const CommonCore::ccFileName& name, uioEPriority priority, void* userValue, uioFileReaderCallback callback,
                             uint32_t variantId);
        // Cancels the request with that user value: its queued operation is taken out of its queue and
        // the request ends with the failure callback; an operation already running ends the request
        // when it completes. False when no request has the value.
        static bool cancel(void* userValue);

        // True for gzip data (0x1F 0x8B) long enough for a header and a trailer whose stored length
        // (the last four bytes, little-endian) the data could inflate to; the length goes to size. Else
        // false and 0.
        static bool s_getGzipSize(const void* data, uint64_t size, uint64_t* outSize);
        // Inflates one zlib or gzip stream in a single call. True only when the stream ends exactly at
        // the end of the input and fills exactly outputSize bytes; anything else (corrupt or truncated
        // data, a stream longer or shorter than the output, bytes after the stream, sizes zlib cannot
        // take in one call, a failed initialisation) is false. Never writes beyond the output.
        static bool s_inflate(const void* input, uint64_t inputSize, void* output, uint64_t outputSize);
        // Whether outputSize is a size that inputSize bytes of deflate data could inflate to.
        static bool s_isPlausibleInflatedSize(uint64_t inputSize, uint64_t outputSize);
        // Compresses the input into one gzip stream (deflate, level 9, memory level 9) in a single
        // call, replacing the output's contents. False when the input is too large for one call or zlib
        // fails (the output is then empty).
        static bool s_gzip(const void* input, uint64_t inputSize, std::vector<uint8_t>& output);

        // The process-wide request list's lock: created by uioAllocator::s_create before the allocator,
        // destroyed by uioAllocator::s_destroy after it. False when it could not be created.
        static bool s_initializeLock();
        static void s_terminateLock();
        // Requests in flight (linked in the global list).
        static uint32_t s_getRequestCount();
    };
}
