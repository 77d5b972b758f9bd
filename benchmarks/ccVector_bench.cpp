// ccVector against std::vector: push, iterate and copy the same elements.
#include "Common/CommonCore/ccVector.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using CommonCore::ccVector;

static void BM_ccVector_Push(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        ccVector<uint32_t> v;
        for (uint32_t i = 0; i < count; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.begin());
    }
}
BENCHMARK(BM_ccVector_Push)->Arg(64)->Arg(4096);

static void BM_stdVector_Push(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < count; ++i)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_stdVector_Push)->Arg(64)->Arg(4096);

static void BM_ccVector_Iterate(benchmark::State& state)
{
    ccVector<uint32_t> v;
    for (uint32_t i = 0; i < 4096; ++i)
        v.push_back(i);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (uint32_t value : v)
            sum += value;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ccVector_Iterate);

static void BM_stdVector_Iterate(benchmark::State& state)
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 4096; ++i)
        v.push_back(i);
    for (auto _ : state)
    {
        uint64_t sum = 0;
        for (uint32_t value : v)
            sum += value;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_stdVector_Iterate);

static void BM_ccVector_Copy(benchmark::State& state)
{
    ccVector<uint32_t> v;
    for (uint32_t i = 0; i < 4096; ++i)
        v.push_back(i);
    for (auto _ : state)
    {
        ccVector<uint32_t> copy(v);
        benchmark::DoNotOptimize(copy.begin());
    }
}
BENCHMARK(BM_ccVector_Copy);

static void BM_stdVector_Copy(benchmark::State& state)
{
    std::vector<uint32_t> v;
    for (uint32_t i = 0; i < 4096; ++i)
        v.push_back(i);
    for (auto _ : state)
    {
        std::vector<uint32_t> copy(v);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_stdVector_Copy);
