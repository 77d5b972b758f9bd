// ccString against std::string: construct, copy, append, format and find on the same texts.
#include "Common/CommonCore/ccString.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using CommonCore::ccString;

namespace
{
    // The engine always holds strings in its string heap, so its pages stay mapped; without
    // one resident string every free of the last block would return the page to the system.
    const ccString s_resident("a resident string of the string heap");

    const char* const kShort = "player_01";                                                        // inline in both
    const char* const kLong = "data/levels/harbour_district/harbour_district_layer_buildings.sle";  // on the heap
}

static void BM_ccString_ConstructShort(benchmark::State& state)
{
    for (auto _ : state)
    {
        ccString s(kShort);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_ccString_ConstructShort);

static void BM_stdString_ConstructShort(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s(kShort);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_stdString_ConstructShort);

static void BM_ccString_CopyLong(benchmark::State& state)
{
    ccString source(kLong);
    for (auto _ : state)
    {
        ccString copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_ccString_CopyLong);

static void BM_stdString_CopyLong(benchmark::State& state)
{
    std::string source(kLong);
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_stdString_CopyLong);

static void BM_ccString_Append(benchmark::State& state)
{
    for (auto _ : state)
    {
        ccString s;
        for (int i = 0; i < 64; ++i)
            s += "part/";
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_ccString_Append);

static void BM_stdString_Append(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < 64; ++i)
            s += "part/";
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_stdString_Append);

static void BM_ccString_Format(benchmark::State& state)
{
    for (auto _ : state)
    {
        ccString s;
        s.format("%s_%04d_%.3f", "frame", 42, 1.5);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_ccString_Format);

static void BM_stdString_Format(benchmark::State& state)
{
    for (auto _ : state)
    {
        char buffer[1024];
        std::snprintf(buffer, sizeof(buffer), "%s_%04d_%.3f", "frame", 42, 1.5);
        std::string s(buffer);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_stdString_Format);

static void BM_ccString_Find(benchmark::State& state)
{
    ccString s(kLong);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.indexOf("buildings"));
        benchmark::DoNotOptimize(s.lastIndexOf('/'));
    }
}
BENCHMARK(BM_ccString_Find);

static void BM_stdString_Find(benchmark::State& state)
{
    std::string s(kLong);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.find("buildings"));
        benchmark::DoNotOptimize(s.rfind('/'));
    }
}
BENCHMARK(BM_stdString_Find);

// ---- Where the string rules leave the cost to the implementation ----
// A short text (up to 14 characters) is stored inline and a long one in one buffer of exactly its
// length + 1 bytes: neither rule forces a cost beyond std::string's own, so these pairs show what the
// implementation adds. Growth stays exact and fresh blocks are still filled; those cases are above.

namespace
{
    // Texts of every length up to 4096, cut from one text.
    std::string textOfLength(std::size_t length)
    {
        static const std::string s_text = []
        {
            std::string text;
            for (int i = 0; text.size() < 4096; ++i)
                text += "data/levels/harbour_district/layer_" + std::to_string(i) + "/";
            return text;
        }();
        return s_text.substr(0, length);
    }
}

// Construction from a C string of 1, 7 and 14 characters: inline in both types.
static void BM_ccString_ConstructShortLength(benchmark::State& state)
{
    const std::string text = textOfLength(std::size_t(state.range(0)));
    const char* source = text.c_str();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        ccString s(source);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_ccString_ConstructShortLength)->Arg(1)->Arg(7)->Arg(14);

static void BM_stdString_ConstructShortLength(benchmark::State& state)
{
    const std::string text = textOfLength(std::size_t(state.range(0)));
    const char* source = text.c_str();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(source);
        std::string s(source);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_stdString_ConstructShortLength)->Arg(1)->Arg(7)->Arg(14);

// Copy construction of a short string.
static void BM_ccString_CopyShort(benchmark::State& state)
{
    const ccString source(kShort);
    for (auto _ : state)
    {
        ccString copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_ccString_CopyShort);

static void BM_stdString_CopyShort(benchmark::State& state)
{
    const std::string source(kShort);
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(BM_stdString_CopyShort);

// Copy construction of a long string: one buffer of length + 1 bytes, from the string heap below 1024
// bytes and from the general allocator from 1024 bytes on.
static void BM_ccString_CopyLongLength(benchmark::State& state)
{
    const ccString source(textOfLength(std::size_t(state.range(0))).c_str());
    for (auto _ : state)
    {
        ccString copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ccString_CopyLongLength)->Arg(15)->Arg(64)->Arg(255)->Arg(1022)->Arg(1023)->Arg(4096);

static void BM_stdString_CopyLongLength(benchmark::State& state)
{
    const std::string source(textOfLength(std::size_t(state.range(0))));
    for (auto _ : state)
    {
        std::string copy(source);
        benchmark::DoNotOptimize(copy.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_stdString_CopyLongLength)->Arg(15)->Arg(64)->Arg(255)->Arg(1022)->Arg(1023)->Arg(4096);

// Assigning a long text to a long string whose buffer holds it: the buffer is reused, nothing allocated.
static void BM_ccString_AssignLongIntoRoom(benchmark::State& state)
{
    const ccString source(textOfLength(std::size_t(state.range(0))).c_str());
    ccString target(textOfLength(std::size_t(state.range(0)) + 16).c_str());
    for (auto _ : state)
    {
        target = source;
        benchmark::DoNotOptimize(target.c_str());
    }
}
BENCHMARK(BM_ccString_AssignLongIntoRoom)->Arg(64)->Arg(1023);

static void BM_stdString_AssignLongIntoRoom(benchmark::State& state)
{
    const std::string source(textOfLength(std::size_t(state.range(0))));
    std::string target(textOfLength(std::size_t(state.range(0)) + 16));
    for (auto _ : state)
    {
        target = source;
        benchmark::DoNotOptimize(target.c_str());
    }
}
BENCHMARK(BM_stdString_AssignLongIntoRoom)->Arg(64)->Arg(1023);
