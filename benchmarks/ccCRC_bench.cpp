// computeCRC32 against zlib's crc32 over the same bytes. The two are different CRC-32
// variants (the common library's is the non-reflected one), so only their speed is compared.
#include "Common/CommonCore/ccCRC.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
    std::vector<uint8_t> makeBytes(std::size_t size)
    {
        std::vector<uint8_t> bytes(size);
        uint32_t x = 0x12345678u;
        for (uint8_t& b : bytes)
        {
            x = x * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(x >> 24);
        }
        return bytes;
    }
}

static void BM_computeCRC32(benchmark::State& state)
{
    std::vector<uint8_t> bytes = makeBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CommonCore::computeCRC32(bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_computeCRC32)->Arg(16)->Arg(256)->Arg(1 << 20);

static void BM_zlibCrc32(benchmark::State& state)
{
    std::vector<uint8_t> bytes = makeBytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_zlibCrc32)->Arg(16)->Arg(256)->Arg(1 << 20);
