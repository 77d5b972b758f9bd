// ccString against std::string: construct, copy, append, format and find on the same texts.
#include "Common/CommonCore/ccString.h"

#include <benchmark/benchmark.h>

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
