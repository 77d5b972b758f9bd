// The library readers and writer on a generated library of a few megabytes, each beside its floor on the
// same bytes: the load of the ".sli" text through the library manager against expat's bare parse, the load
// of the ".slb" image (checks and relocation included) against a copy of it, and the writing of the loaded
// library back to XML against fwrite of as many bytes.
#include "benchFiles.h"
#include "ccLibBenchFixture.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonTool/ctXmlParser.h"
#include "Common/CommonTool/ctXmlWriter.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using CommonCore::ccFileName;

namespace
{
    const char* const kLibraryName = "benchlib.sli";
    const char* const kImageName = "benchlib.slb";
    const char* const kWrittenName = "benchlib_written.sli";

    // Serves the library text to the XML parser as the engine's file layer would: a new stream over a
    // PMalloc copy of the file.
    class TextOpener : public Korrin::ctXmlFileOpener
    {
    public:
        explicit TextOpener(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

        DAZE::PStream* open(const ccFileName& fileName) override
        {
            if (fileName.c_str() == nullptr || std::strcmp(fileName.c_str(), kLibraryName) != 0)
                return nullptr;
            void* buffer = DAZE::PMalloc(m_bytes.size() + 1);
            if (buffer == nullptr)
                return nullptr;
            std::memcpy(buffer, m_bytes.data(), m_bytes.size());
            return new DAZE::PMemoryStream(buffer, m_bytes.size(), true, true);
        }

    private:
        const std::vector<uint8_t>& m_bytes;
    };

    // The engine's manager with its host operations over the generated files, read into memory once: a
    // document is parsed by the real parser from the text, an image is handed over in a memoryAlloc copy
    // (as a file read would), and every source counts as older than the image.
    class BenchLibraryManager final : public Korrin::wgaLibraryManager
    {
    public:
        BenchLibraryManager(const std::vector<uint8_t>& text, const std::vector<uint8_t>& image) : m_text(text), m_image(image) {}

        int32_t getVersion() override { return 2; }

        CommonCore::ccXmlDocument* loadDocument(const ccFileName& fileName) override
        {
            ++m_documentLoads;
            TextOpener opener(m_text);
            CommonCore::ccXmlDocument* document = Korrin::ctXmlParser::loadDocument(fileName, &opener);
            m_documentFailed = document == nullptr;
            return document;
        }

        bool saveDocument(const ccFileName&, const char*, CommonCore::ccXmlDocument*) override { return false; }

        void readFile(const ccFileName& fileName, void*& buffer, uint64_t& size) override
        {
            buffer = nullptr;
            size = 0;
            if (m_image.empty() || fileName.c_str() == nullptr || std::strcmp(fileName.c_str(), kImageName) != 0)
                return;
            buffer = CommonCore::memoryAlloc(m_image.size(), "benchmarks/ccLibraryLoad_bench", __LINE__, "LibraryFile");
            if (buffer == nullptr)
                return;
            std::memcpy(buffer, m_image.data(), m_image.size());
            size = m_image.size();
        }

        void writeFile(const ccFileName&, const void* buffer, uint64_t size) override
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
            m_written.assign(bytes, bytes + size);
        }

        bool isNewerThanAll(const ccFileName&, const ccFileName*, uint32_t, bool, uint32_t&) override { return true; }
        bool isNewerThan(const ccFileName&, const ccFileName&, bool) override { return true; }
        void listFiles(const char*, ccFileName*, uint32_t& count) override { count = 0; }
        bool useBinaryLibraries() override { return m_useBinary; }
        bool saveBinaryLibraries() override { return m_saveBinary; }

        bool m_useBinary = false;
        bool m_saveBinary = false;
        int m_documentLoads = 0;
        bool m_documentFailed = false;
        std::vector<uint8_t> m_written;

    private:
        const std::vector<uint8_t>& m_text;
        const std::vector<uint8_t>& m_image;
    };

    // A write-only stream over a C file: the library writer's output goes through the same buffered
    // fwrite as the baseline's.
    class FileWriteStream final : public DAZE::PStream
    {
    public:
        explicit FileWriteStream(std::FILE* file) : m_file(file) {}
        ~FileWriteStream() override { close(); }

        uint64_t read(void*, uint64_t) override { return 0; }
        bool skip(uint64_t) override { return false; }
        bool write(const void* data, uint64_t size) override { return m_file != nullptr && std::fwrite(data, 1, size, m_file) == size; }
        DAZE::PResult peek(void*, uint64_t, uint64_t* copied) override
        {
            if (copied != nullptr)
                *copied = 0;
            return DAZE::PE_INSUFFICIENT_DATA;
        }
        bool close() override
        {
            bool closed = m_file != nullptr && std::fclose(m_file) == 0;
            m_file = nullptr;
            return closed;
        }
        bool isOpen() override { return m_file != nullptr; }

    private:
        std::FILE* m_file;
    };

    // The generated files, written to the run's temporary folder and read back from there: the library
    // text, the image the manager builds from it, and the text the writer gives back.
    struct Fixture
    {
        std::vector<uint8_t> text;
        std::vector<uint8_t> image;
        std::vector<uint8_t> written;
        std::string error;

        Fixture()
        {
            const std::string generated = LibBench::makeLibraryText(LibBench::kItemCount);
            const std::string textPath = BenchFiles::path(kLibraryName);
            if (!BenchFiles::writeFile(textPath, generated.data(), generated.size()))
            {
                error = "the library text could not be written to " + textPath;
                return;
            }
            text = BenchFiles::readFile(textPath);

            static const std::vector<uint8_t> s_noImage;
            BenchLibraryManager builder(text, s_noImage);
            builder.m_saveBinary = true;
            bool imageWritten = false;
            if (!builder.loadLibrary(ccFileName(kLibraryName), &imageWritten, false, false) || !imageWritten)
            {
                error = builder.m_documentFailed ? "the library text does not parse" : "the library text does not read as the library";
                return;
            }
            const void* root = LibBench::libraryType().getLoadedData();
            if (LibBench::itemCountOf(root) != LibBench::kItemCount || LibBench::slotCountOf(root) != LibBench::kItemCount)
            {
                error = "the loaded library misses items or slots";
                return;
            }
            const std::string imagePath = BenchFiles::path(kImageName);
            if (!BenchFiles::writeFile(imagePath, builder.m_written.data(), builder.m_written.size()))
            {
                error = "the image could not be written to " + imagePath;
                return;
            }
            image = BenchFiles::readFile(imagePath);

            CommonCore::ccLibXmlSerializer writer{ccFileName(kLibraryName)};
            CommonCore::ccLibWriteContext context{&writer, builder.getVersion()};
            const std::string writtenPath = BenchFiles::path(kWrittenName);
            std::FILE* file = std::fopen(writtenPath.c_str(), "wb");
            FileWriteStream stream(file);
            if (!LibBench::libraryType().writeInstance(root, &context, true) || writer.getDocument() == nullptr ||
                !Korrin::ctXmlWriter::writeStream(*writer.getDocument(), &stream) || !stream.close())
            {
                error = "the library could not be written back";
                return;
            }
            written = BenchFiles::readFile(writtenPath);
            builder.unloadAll();
        }
    };

    const Fixture& fixture()
    {
        static const Fixture s_fixture;
        return s_fixture;
    }

    bool skipWithoutFixture(benchmark::State& state)
    {
        if (fixture().error.empty())
            return false;
        state.SkipWithError(fixture().error.c_str());
        return true;
    }

    // A little-endian u32 of the image header.
    uint32_t headerField(const std::vector<uint8_t>& image, std::size_t offset)
    {
        if (image.size() < offset + 4)
            return 0;
        return uint32_t(image[offset]) | uint32_t(image[offset + 1]) << 8 | uint32_t(image[offset + 2]) << 16 |
               uint32_t(image[offset + 3]) << 24;
    }

    void emptyStart(void*, const XML_Char*, const XML_Char**) {}
    void emptyEnd(void*, const XML_Char*) {}
    void emptyText(void*, const XML_Char*, int) {}
}

// ---- The ".sli" text: library manager against expat's bare parse ----

static void BM_LibraryLoadXml(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    static const std::vector<uint8_t> s_noImage;
    BenchLibraryManager manager(fixture().text, s_noImage);
    for (auto _ : state)
    {
        if (!manager.loadLibrary(ccFileName(kLibraryName), nullptr, false, false) ||
            LibBench::itemCountOf(LibBench::libraryType().getLoadedData()) != LibBench::kItemCount)
        {
            state.SkipWithError("the library did not load whole");
            break;
        }
        manager.unloadAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture().text.size()));
    state.counters["items"] = double(LibBench::kItemCount);
    state.counters["fileBytes"] = double(fixture().text.size());
}
BENCHMARK(BM_LibraryLoadXml)->Unit(benchmark::kMillisecond);

static void BM_ExpatBareParse(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    const std::vector<uint8_t>& text = fixture().text;
    for (auto _ : state)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, emptyStart, emptyEnd);
        XML_SetCharacterDataHandler(parser, emptyText);
        if (XML_Parse(parser, reinterpret_cast<const char*>(text.data()), int(text.size()), 1) != XML_STATUS_OK)
        {
            XML_ParserFree(parser);
            state.SkipWithError("expat refuses the library text");
            break;
        }
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);

// The first step of the library load alone, for the breakdown: the text parsed into the XML tree and the
// tree deleted. The counters give the memory manager's blocks and bytes the tree holds while it lives.
static void BM_LibraryXmlTreeOnly(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    DAZE::PMemoryManager* memory = DAZE::PMemoryManager::s_get();
    double blocks = 0.0;
    double bytes = 0.0;
    for (auto _ : state)
    {
        TextOpener opener(fixture().text);
        uint64_t blocksBefore = memory != nullptr ? memory->getLiveBlockCount() : 0;
        uint64_t bytesBefore = memory != nullptr ? memory->getGrossBytes() : 0;
        CommonCore::ccXmlDocument* document = Korrin::ctXmlParser::loadDocument(ccFileName(kLibraryName), &opener);
        if (document == nullptr)
        {
            state.SkipWithError("the library text does not parse");
            break;
        }
        if (memory != nullptr)
        {
            blocks = double(memory->getLiveBlockCount() - blocksBefore);
            bytes = double(memory->getGrossBytes() - bytesBefore);
        }
        delete document;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture().text.size()));
    state.counters["treeBlocks"] = blocks;
    state.counters["treeBytes"] = bytes;
}
BENCHMARK(BM_LibraryXmlTreeOnly)->Unit(benchmark::kMillisecond);

// ---- The ".slb" image: library manager against a copy ----

static void BM_LibraryLoadImage(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    BenchLibraryManager manager(fixture().text, fixture().image);
    manager.m_useBinary = true;
    for (auto _ : state)
    {
        if (!manager.loadLibrary(ccFileName(kLibraryName), nullptr, false, false) || manager.m_documentLoads != 0 ||
            LibBench::itemCountOf(LibBench::libraryType().getLoadedData()) != LibBench::kItemCount)
        {
            state.SkipWithError("the image did not load whole");
            break;
        }
        manager.unloadAll();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture().image.size()));
    state.counters["fileBytes"] = double(fixture().image.size());
    // The image's data block, pointer slots and typed objects, from its header.
    state.counters["dataBytes"] = double(headerField(fixture().image, 36));
    state.counters["slots"] = double(headerField(fixture().image, 40));
    state.counters["typed"] = double(headerField(fixture().image, 44));
}
BENCHMARK(BM_LibraryLoadImage)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyImage(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    const std::vector<uint8_t>& image = fixture().image;
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMicrosecond);

// The same copy into a new block of the memory manager each time, freed after: the floor of any load that
// hands its data over in a block of its own (the new block is filled and its pages are touched first).
static void BM_MemcpyImageIntoNewBlock(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    const std::vector<uint8_t>& image = fixture().image;
    for (auto _ : state)
    {
        void* block = DAZE::PMalloc(image.size());
        if (block == nullptr)
        {
            state.SkipWithError("no memory");
            break;
        }
        std::memcpy(block, image.data(), image.size());
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        DAZE::PFree(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}
BENCHMARK(BM_MemcpyImageIntoNewBlock)->Unit(benchmark::kMicrosecond);

// ---- Writing back to XML: library writer against fwrite ----

static void BM_LibraryWriteXml(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    BenchLibraryManager manager(fixture().text, fixture().image);
    manager.m_useBinary = true;
    if (!manager.loadLibrary(ccFileName(kLibraryName), nullptr, false, false))
    {
        state.SkipWithError("the image did not load");
        return;
    }
    const void* root = LibBench::libraryType().getLoadedData();
    const std::string path = BenchFiles::path(kWrittenName);
    for (auto _ : state)
    {
        CommonCore::ccLibXmlSerializer writer{ccFileName(kLibraryName)};
        CommonCore::ccLibWriteContext context{&writer, manager.getVersion()};
        FileWriteStream stream(std::fopen(path.c_str(), "wb"));
        if (!LibBench::libraryType().writeInstance(root, &context, true) || writer.getDocument() == nullptr ||
            !Korrin::ctXmlWriter::writeStream(*writer.getDocument(), &stream) || !stream.close())
        {
            state.SkipWithError("the library could not be written");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture().written.size()));
    state.counters["fileBytes"] = double(fixture().written.size());
    manager.unloadAll();
}
BENCHMARK(BM_LibraryWriteXml)->Unit(benchmark::kMillisecond);

static void BM_FwriteSameBytes(benchmark::State& state)
{
    if (skipWithoutFixture(state))
        return;
    const std::vector<uint8_t>& bytes = fixture().written;
    const std::string path = BenchFiles::path(kWrittenName);
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
        {
            state.SkipWithError("the bytes could not be written");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
