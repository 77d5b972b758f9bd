// A compressed pack entry read through the path resolver by the whole-file reader and inflated in one
// call, against reading the same bytes of the pack with stdio and zlib's uncompress, side by side.
#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "benchmarks/benchFiles.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    void putU32(std::string& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void putU64(std::string& out, uint64_t value)
    {
        putU32(out, static_cast<uint32_t>(value));
        putU32(out, static_cast<uint32_t>(value >> 32));
    }

    // A pack "bench.spk" holding one zlib entry "entry.bin" of 1 MB of text-like bytes, served through
    // the file layer's inline driver; made once per run.
    struct PackSetup
    {
        std::vector<uint8_t> original;
        std::vector<uint8_t> compressed;
        std::string packPath;
        bool ready = false;

        PackSetup()
        {
            std::string text;
            for (int i = 0; text.size() < (1u << 20); ++i)
                text += "entity " + std::to_string(i % 1000) + " position 0 0 0 rotation 0 0 0 1;\n";
            text.resize(1u << 20);
            original.assign(text.begin(), text.end());
            uLongf bound = compressBound(static_cast<uLong>(original.size()));
            compressed.resize(bound);
            if (compress2(compressed.data(), &bound, original.data(), static_cast<uLong>(original.size()), 6) != Z_OK)
                return;
            compressed.resize(bound);

            std::string table = "STOC";
            putU32(table, 1);
            putU32(table, 1);
            table.append(40, '\0');
            putU32(table, 0);
            putU32(table, 0);
            putU64(table, 0);
            putU64(table, compressed.size());
            putU64(table, 0);
            table += std::string("entry.bin") + '\0';
            packPath = BenchFiles::path("bench.spk");
            if (!BenchFiles::writeFile(packPath, compressed.data(), compressed.size()) ||
                !BenchFiles::writeFile(BenchFiles::path("bench.stc"), table.data(), table.size()))
                return;

            using namespace Korrin;
            if (uioUtilityFileIO::s_initialize() != 0 || uprPathResolver::s_initialize() != DAZE::PE_NO_ERROR ||
                uioAllocator::s_create() != 0)
                return;
            // The front end's inline driver serves the files of the run's folder.
            auto* fileSystem = new uioWin32FileSystem(uioUtilityFileIO::s_getFirstDriver(), (BenchFiles::folder() + "/").c_str());
            if (uioUtilityFileIO::s_registerFileSystem(fileSystem) != 0)
                return;
            auto* archive = new uprFileArchive(100, fileSystem, "<bench>");
            if (archive->openPack("bench.spk", "", false) != DAZE::PE_NO_ERROR)
                return;
            uprPathResolver::registerSource(archive);
            ready = true;
        }
    };

    PackSetup& setup()
    {
        static PackSetup s_setup;
        return s_setup;
    }

    struct Delivery
    {
        void* data = nullptr;
        uint64_t size = 0;
    };

    void deliver(void* data, uint64_t size, const char*, void* userValue)
    {
        auto* delivery = static_cast<Delivery*>(userValue);
        delivery->data = data;
        delivery->size = size;
    }
}

static void BM_uioFileReader_ReadAndInflatePackEntry(benchmark::State& state)
{
    PackSetup& pack = setup();
    if (!pack.ready)
    {
        state.SkipWithError("pack setup failed");
        return;
    }
    std::vector<uint8_t> out(pack.original.size());
    const CommonCore::ccFileName name("entry.bin");
    for (auto _ : state)
    {
        Delivery delivery;
        // The inline driver delivers before readFile returns.
        Korrin::uioFileReader::readFile(name, 2, &delivery, &deliver, 0);
        bool inflated = delivery.data != nullptr && Korrin::uioFileReader::s_inflate(delivery.data, delivery.size, out.data(), out.size());
        Korrin::uioAllocator::s_instance->free(delivery.data);
        if (!inflated)
        {
            state.SkipWithError("read or inflate failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_uioFileReader_ReadAndInflatePackEntry);

static void BM_zlib_ReadAndUncompressPackEntry(benchmark::State& state)
{
    PackSetup& pack = setup();
    if (!pack.ready)
    {
        state.SkipWithError("pack setup failed");
        return;
    }
    std::FILE* file = std::fopen(pack.packPath.c_str(), "rb");
    if (file == nullptr)
    {
        state.SkipWithError("pack not readable");
        return;
    }
    std::vector<uint8_t> out(pack.original.size());
    std::vector<uint8_t> in(pack.compressed.size());
    for (auto _ : state)
    {
        uLongf outSize = static_cast<uLongf>(out.size());
        bool done = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(in.data(), 1, in.size(), file) == in.size() &&
                    uncompress(out.data(), &outSize, in.data(), static_cast<uLong>(in.size())) == Z_OK && outSize == out.size();
        if (!done)
        {
            state.SkipWithError("read or uncompress failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    std::fclose(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_zlib_ReadAndUncompressPackEntry);
