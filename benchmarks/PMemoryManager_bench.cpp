// The scene core's allocator and string heap against malloc/free: batches of blocks of one size,
// allocated and then freed, on one thread and on eight threads at once. PMalloc fills every new
// block with 0xCD, which is part of its cost; the names say so.
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using DAZE::PFree;
using DAZE::PMalloc;
using DAZE::PStringHeap2;

namespace
{
    // 32 blocks of the middle size fit in one chunk of its class (58 slots).
    constexpr int kBatch = 32;

    // Small (class 1), middle (class 34) and big (past the last class: pages of their own).
    void blockSizes(benchmark::internal::Benchmark* b)
    {
        for (int64_t size : {32, 4000, 131072})
            b->Arg(size);
    }

    void stringSizes(benchmark::internal::Benchmark* b)
    {
        for (int64_t size : {24, 200})
            b->Arg(size);
    }
}

static void BM_PMallocPFree_Fill0xCD(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    // A block kept alive holds its class's chunk, as in a running engine: the batch measures the
    // slots, not the chunk's first reservation.
    void* keep = PMalloc(size);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = PMalloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            PFree(block);
    }
    PFree(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PMallocPFree_Fill0xCD)->Apply(blockSizes)->Threads(1)->Threads(8)->UseRealTime();

// Fills most of one chunk of the smallest class (16252 slots) and frees it again: the cost of
// finding each next free slot as the chunk fills.
static void BM_PMallocPFree_FillChunk(benchmark::State& state)
{
    constexpr int kBlocks = 16000;
    void* keep = PMalloc(0);
    static void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = PMalloc(0);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            PFree(block);
    }
    PFree(keep);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_PMallocPFree_FillChunk)->Unit(benchmark::kMicrosecond);

static void BM_MallocFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    void* keep = std::malloc(size);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            std::free(block);
    }
    std::free(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFree)->Apply(blockSizes)->Threads(1)->Threads(8)->UseRealTime();

// malloc with the same fill: what the fill costs apart from the allocator.
static void BM_MallocFree_Fill0xCD(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    void* keep = std::malloc(size);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = std::malloc(size);
            std::memset(block, 0xCD, size);
        }
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            std::free(block);
    }
    std::free(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFree_Fill0xCD)->Apply(blockSizes)->Threads(1)->Threads(8)->UseRealTime();

static void BM_PStringHeap2AllocateFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    PStringHeap2* heap = PStringHeap2::s_create();
    void* keep = heap->allocate(size, __FILE__, __LINE__);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = heap->allocate(size, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            heap->free(block);
    }
    heap->free(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PStringHeap2AllocateFree)->Apply(stringSizes)->Threads(1)->Threads(8)->UseRealTime();

// The same through the global heap's entry point, as the scene core's names take it.
static void BM_PStringHeap2_sAllocateFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    PStringHeap2* heap = PStringHeap2::s_create();
    void* keep = PStringHeap2::s_allocate(size, __FILE__, __LINE__);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = PStringHeap2::s_allocate(size, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            heap->free(block);
    }
    heap->free(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PStringHeap2_sAllocateFree)->Apply(stringSizes)->Threads(1)->Threads(8)->UseRealTime();

static void BM_StringMallocFree(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    void* keep = std::malloc(size);
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            std::free(block);
    }
    std::free(keep);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_StringMallocFree)->Apply(stringSizes)->Threads(1)->Threads(8)->UseRealTime();
