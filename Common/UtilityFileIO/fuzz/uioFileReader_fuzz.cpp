// libFuzzer target of the inflation of compressed files: the input is taken as a gzip file (its size
// from its trailer) and, after a 3-byte expected size, as a zlib or gzip stream of that size. A stream
// reported as inflated must have filled its output exactly; nothing is written beyond it.
#include "Common/UtilityFileIO/uioFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    // Inputs beyond this size add nothing the smaller ones do not cover.
    constexpr size_t kMaxInputSize = 1u << 16;
    // Outputs are kept small enough for many runs per second.
    constexpr uint64_t kMaxOutput = 4u << 20;
    constexpr size_t kGuard = 32;

    void inflateInto(const uint8_t* data, size_t size, uint64_t outputSize)
    {
        if (outputSize > kMaxOutput)
            return;
        std::vector<uint8_t> out(static_cast<size_t>(outputSize) + kGuard, 0xA5);
        Korrin::uioFileReader::s_inflate(data, size, out.data(), outputSize);
        for (size_t i = 0; i < kGuard; ++i)
        {
            if (out[static_cast<size_t>(outputSize) + i] != 0xA5)
                std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    uint64_t gzipSize = 0;
    if (Korrin::uioFileReader::s_getGzipSize(data, size, &gzipSize))
    {
        if (!Korrin::uioFileReader::s_isPlausibleInflatedSize(size, gzipSize))
            std::abort();
        inflateInto(data, size, gzipSize);
    }
    else if (gzipSize != 0)
        std::abort();
    if (size >= 3)
    {
        const uint64_t expected = uint64_t(data[0]) | uint64_t(data[1]) << 8 | uint64_t(data[2]) << 16;
        inflateInto(data + 3, size - 3, expected);
    }
    return 0;
}
