// The whole-file reader: plain files, block containers (only the wanted block), gzip and zlib data
// read whole and inflated, failures that end with (null, 0), reads that wait for their budget,
// unbuffered reads in whole sectors, cancelling, and the inflation of damaged streams.
#include "Common/UtilityFileIO/uioFileReader.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Platform/File/pltFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace uioFileReader_test
{
    using namespace Korrin;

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

        struct Block
        {
            uint32_t id;
            std::string data;
        };

        // A block container laid out as the format says: header, zeros, blocks at multiples of 4096.
        std::string container(const std::vector<Block>& blocks, uint32_t version = 1)
        {
            const uint32_t headerSize = 16 + 20 * static_cast<uint32_t>(blocks.size());
            uint64_t offset = 4096 * (headerSize / 4096 + 1);
            std::string out = "SFBC";
            putU32(out, headerSize);
            putU32(out, version);
            putU32(out, static_cast<uint32_t>(blocks.size()));
            std::vector<uint64_t> offsets;
            for (const Block& block : blocks)
            {
                offsets.push_back(offset);
                putU64(out, offset);
                putU64(out, block.data.size());
                putU32(out, block.id);
                offset = (offset + block.data.size() + 4095) / 4096 * 4096;
            }
            for (std::size_t i = 0; i < blocks.size(); ++i)
            {
                out.resize(offsets[i], '\0');
                out += blocks[i].data;
            }
            return out;
        }

        // windowBits 31: gzip; 15: zlib.
        std::string deflated(const std::string& data, int windowBits)
        {
            z_stream stream;
            std::memset(&stream, 0, sizeof(stream));
            EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
            std::string out(deflateBound(&stream, data.size()), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            stream.avail_in = static_cast<uInt>(data.size());
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
            out.resize(stream.total_out);
            deflateEnd(&stream);
            return out;
        }

        std::string sample(std::size_t size)
        {
            std::string out;
            for (std::size_t i = 0; out.size() < size; ++i)
                out += "resource line " + std::to_string(i % 97) + ";";
            out.resize(size);
            return out;
        }

        // What a callback received; the buffer is given back at once.
        struct Result
        {
            std::mutex mutex;
            std::condition_variable changed;
            int calls = 0;
            bool null = true;
            uint64_t size = 0;
            std::string data;
            bool directoryNull = true;
            std::string directory;
            // Bytes of the buffer past the data, when asked for (unbuffered reads).
            uint64_t peekBeyond = 0;
            std::string beyond;

            static void callback(void* data, uint64_t size, const char* directory, void* userValue)
            {
                auto* result = static_cast<Result*>(userValue);
                std::lock_guard<std::mutex> lock(result->mutex);
                ++result->calls;
                result->null = data == nullptr;
                result->size = size;
                if (data != nullptr)
                {
                    result->data.assign(static_cast<const char*>(data), size);
                    if (result->peekBeyond != 0)
                        result->beyond.assign(static_cast<const char*>(data) + size, result->peekBeyond);
                }
                result->directoryNull = directory == nullptr;
                if (directory != nullptr)
                    result->directory = directory;
                if (data != nullptr)
                    uioAllocator::s_instance->free(data);
                result->changed.notify_all();
            }
            // Waits for the driver's thread to deliver (bounded so that a lost callback fails the test).
            bool waitDone()
            {
                std::unique_lock<std::mutex> lock(mutex);
                return changed.wait_for(lock, std::chrono::seconds(10), [this] { return calls != 0; });
            }
        };

        void read(const char* name, Result& result, uint32_t variant = 0, uioEPriority priority = 2)
        {
            uioFileReader::readFile(CommonCore::ccFileName(name), priority, &result, &Result::callback, variant);
        }

        // The file layer, the resolver and the allocator started over a fresh folder whose files the
        // directory source "data" indexes.
        class ReaderTest : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                m_openBefore = Platform::openFileCount();
                ASSERT_EQ(uioUtilityFileIO::s_initialize(), 0u);
                ASSERT_EQ(uprPathResolver::s_initialize(), DAZE::PE_NO_ERROR);
                ASSERT_EQ(uioAllocator::s_create(), 0u);
                m_folder.makeFolder("data");
            }
            void TearDown() override
            {
                EXPECT_EQ(uioFileReader::s_getRequestCount(), 0u);
                uprPathResolver::s_terminate();
                // Every buffer went back: the counters are where they started.
                EXPECT_EQ(uioAllocator::s_instance->getAllocationCount(), 0u);
                EXPECT_EQ(uioAllocator::s_instance->getPool(0).used, 0u);
                uioAllocator::s_destroy();
                uioUtilityFileIO::s_terminate();
                EXPECT_EQ(Platform::openFileCount(), m_openBefore);
            }

            void write(const std::string& name, const std::string& content) { m_folder.write("data/" + name, content); }
            // Indexes the data folder through a file system of the given driver kind.
            void indexData(uioFileSystem* fileSystem)
            {
                auto* source = new uprDirectory(100, fileSystem, "<data folders>");
                ASSERT_EQ(source->addDirectory("data"), DAZE::PE_NO_ERROR);
                uprPathResolver::registerSource(source);
            }

            uioTestFolder m_folder;
            std::size_t m_openBefore = 0;
        };

        // Every request served inline on the calling thread.
        class InlineReader : public ReaderTest
        {
        protected:
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
        };

        // A started disk driver and a file system on it, registered with the front end (which stops
        // and destroys them).
        class DiskReaderThread : public ReaderTest
        {
        protected:
            void SetUp() override
            {
                ReaderTest::SetUp();
                m_driver = new uioPriorityMediaDriver();
                ASSERT_EQ(uioUtilityFileIO::s_registerDriver(m_driver), 0u);
                m_fileSystem = new uioWin32FileSystem(m_driver, m_folder.root().c_str());
                ASSERT_EQ(uioUtilityFileIO::s_registerFileSystem(m_fileSystem), 0u);
            }

            uioPriorityMediaDriver* m_driver = nullptr;
            uioWin32FileSystem* m_fileSystem = nullptr;
        };
    }

    struct ReadCase
    {
        const char* label;
        std::string content;
        uint32_t variant;
        bool delivered;
        std::string expected;
    };

    TEST_F(InlineReader, WholeFilesAndBlocksAreDeliveredWithTheirExactSizeOrFailWithNull)
    {
        const std::string crc = "crc block";
        const std::string picking(5000, 'p');
        const std::string good = container({{0, "default block"}, {1001, crc}, {1002, picking}});
        std::string versionTwo = container({{0, "x"}}, 2);
        // The stored header size claims more than the file holds.
        std::string bigHeader = container({{0, "x"}});
        bigHeader[4] = '\xFF';
        bigHeader[5] = '\xFF';
        // A block whose size runs past the end of the file.
        std::string longBlock = container({{0, "0123456789"}});
        longBlock[24] = '\x0B';
        // A block that starts inside the header.
        std::string insideHeader = container({{0, "0123456789"}});
        insideHeader[17] = '\0';
        // Header size and count disagree.
        std::string countMismatch = container({{0, "x"}});
        countMismatch[12] = 2;
        const std::vector<ReadCase> cases = {
            {"plain", "plain file bytes", 0, true, "plain file bytes"},
            {"empty", "", 0, true, ""},
            {"three bytes of magic", "SFB", 0, true, "SFB"},
            {"magic without header size", "SFBC", 0, false, ""},
            {"variant of a plain file", "plain", 1002, false, ""},
            {"default block", good, 0, true, "default block"},
            {"crc block", good, 1001, true, crc},
            {"picking block", good, 1002, true, picking},
            {"missing variant", good, 7, false, ""},
            {"version 2", versionTwo, 0, false, ""},
            {"header larger than the file", bigHeader, 0, false, ""},
            {"block past the end", longBlock, 0, false, ""},
            {"block inside the header", insideHeader, 0, false, ""},
            {"count against header size", countMismatch, 0, false, ""},
        };
        for (std::size_t i = 0; i < cases.size(); ++i)
            write("case" + std::to_string(i) + ".bin", cases[i].content);
        indexData(&m_fileSystem);
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            const ReadCase& c = cases[i];
            Result result;
            read(("case" + std::to_string(i) + ".bin").c_str(), result, c.variant);
            // Memory and inline drivers deliver before readFile returns.
            ASSERT_EQ(result.calls, 1) << c.label;
            EXPECT_EQ(!result.null, c.delivered) << c.label;
            EXPECT_EQ(result.size, c.expected.size()) << c.label;
            EXPECT_EQ(result.data, c.expected) << c.label;
            EXPECT_EQ(result.directoryNull, !c.delivered) << c.label;
            if (c.delivered)
            {
                EXPECT_EQ(result.directory, "data/") << c.label;
            }
        }
    }

    TEST_F(InlineReader, AFileNoSourceHoldsFailsWithNull)
    {
        indexData(&m_fileSystem);
        Result result;
        read("missing.bin", result);
        EXPECT_EQ(result.calls, 1);
        EXPECT_TRUE(result.null);
        EXPECT_EQ(result.size, 0u);
        EXPECT_TRUE(result.directoryNull);
    }

    TEST_F(InlineReader, GzipAndZlibFilesReadWholeInflateToTheirExactSize)
    {
        const std::string original = sample(70000);
        const std::string gzip = deflated(original, 31);
        const std::string zlib = deflated(original, 15);
        write("level.gz", gzip);
        write("level.z", zlib);
        write("level.sfbc", container({{0, "plain"}, {1001, gzip}}));
        indexData(&m_fileSystem);

        for (auto [name, variant, stored] : {std::tuple{"level.gz", 0u, gzip}, std::tuple{"level.sfbc", 1001u, gzip}})
        {
            Result result;
            read(name, result, variant);
            ASSERT_FALSE(result.null) << name;
            ASSERT_EQ(result.data, stored) << name;
            uint64_t size = 0;
            ASSERT_TRUE(uioFileReader::s_getGzipSize(result.data.data(), result.size, &size)) << name;
            EXPECT_EQ(size, 70000u) << name;
            std::string out(size, '\0');
            EXPECT_TRUE(uioFileReader::s_inflate(result.data.data(), result.size, out.data(), size)) << name;
            EXPECT_EQ(out, original) << name;
        }
        Result result;
        read("level.z", result);
        ASSERT_FALSE(result.null);
        uint64_t none = 1;
        // zlib data carries no size: the caller knows it.
        EXPECT_FALSE(uioFileReader::s_getGzipSize(result.data.data(), result.size, &none));
        EXPECT_EQ(none, 0u);
        std::string out(original.size(), '\0');
        EXPECT_TRUE(uioFileReader::s_inflate(result.data.data(), result.size, out.data(), out.size()));
        EXPECT_EQ(out, original);
    }

    TEST(uioFileReaderInflate, DamagedOrMismatchedStreamsFailAndNeverWriteBeyondTheOutput)
    {
        const std::string original = sample(5000);
        const std::string gzip = deflated(original, 31);
        const std::string zlib = deflated(original, 15);
        std::string flipped = zlib;
        flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
        std::string badCrc = gzip;
        badCrc[badCrc.size() - 6] = static_cast<char>(badCrc[badCrc.size() - 6] ^ 1);
        std::string badLength = gzip;
        badLength[badLength.size() - 4] = static_cast<char>(badLength[badLength.size() - 4] ^ 1);
        std::string badAdler = zlib;
        badAdler[badAdler.size() - 1] = static_cast<char>(badAdler[badAdler.size() - 1] ^ 1);
        struct Case
        {
            const char* label;
            std::string input;
            uint64_t outputSize;
            bool inflates;
        };
        const std::vector<Case> cases = {
            {"gzip", gzip, 5000, true},
            {"zlib", zlib, 5000, true},
            {"output one byte short", zlib, 4999, false},
            {"output one byte long", zlib, 5001, false},
            {"gzip output short", gzip, 4000, false},
            {"truncated by one byte", zlib.substr(0, zlib.size() - 1), 5000, false},
            {"truncated to half", gzip.substr(0, gzip.size() / 2), 5000, false},
            {"header only", gzip.substr(0, 10), 5000, false},
            {"flipped byte", flipped, 5000, false},
            {"gzip crc wrong", badCrc, 5000, false},
            {"gzip length wrong", badLength, 5000, false},
            {"zlib checksum wrong", badAdler, 5000, false},
            {"bytes after the stream", zlib + "tail", 5000, false},
            {"not compressed", original, 5000, false},
            {"empty input", std::string(), 5000, false},
            {"empty stream", deflated("", 15), 0, true},
            {"claims more than deflate can give", zlib, zlib.size() * 1032 + 1025, false},
        };
        for (const Case& c : cases)
        {
            // A guard area after the output shows any write past it.
            std::string out(c.outputSize + 64, '\x5A');
            EXPECT_EQ(uioFileReader::s_inflate(c.input.data(), c.input.size(), out.data(), c.outputSize), c.inflates) << c.label;
            EXPECT_EQ(out.substr(c.outputSize), std::string(64, '\x5A')) << c.label;
            if (c.inflates)
            {
                EXPECT_EQ(out.substr(0, c.outputSize), original.substr(0, c.outputSize)) << c.label;
            }
        }
    }

    // One-call gzip: a gzip stream (magic 1F 8B, deflate method 8) whose trailer holds the input's size
    // and that inflates back to the input; an empty input gives an empty stream of its own.
    TEST(uioFileReaderInflate, GzipCompressesIntoAStreamThatInflatesBack)
    {
        for (const std::string& input : {sample(5000), std::string()})
        {
            std::vector<uint8_t> packed;
            ASSERT_TRUE(uioFileReader::s_gzip(input.data(), input.size(), packed)) << input.size();
            ASSERT_GE(packed.size(), 18u);
            EXPECT_EQ(packed[0], 0x1F);
            EXPECT_EQ(packed[1], 0x8B);
            EXPECT_EQ(packed[2], 8);
            uint64_t size = 1;
            if (!input.empty())
            {
                ASSERT_TRUE(uioFileReader::s_getGzipSize(packed.data(), packed.size(), &size));
                EXPECT_EQ(size, input.size());
                EXPECT_LT(packed.size(), input.size());
            }
            std::string back(input.size(), '\0');
            EXPECT_TRUE(uioFileReader::s_inflate(packed.data(), packed.size(), back.data(), back.size()));
            EXPECT_EQ(back, input);
        }
        std::vector<uint8_t> untouched = {1, 2, 3};
        EXPECT_FALSE(uioFileReader::s_gzip(nullptr, 10, untouched));
        EXPECT_TRUE(untouched.empty());
    }

    TEST(uioFileReaderInflate, GzipSizeIsReadOnlyFromARealTrailer)
    {
        const std::string gzip = deflated(sample(300), 31);
        struct Case
        {
            const char* label;
            std::string data;
            bool found;
            uint64_t size;
        };
        std::string huge = gzip;
        huge.replace(huge.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
        const std::vector<Case> cases = {
            {"gzip", gzip, true, 300},
            {"one byte", std::string("\x1F"), false, 0},
            // Two bytes of magic have no trailer: nothing is read before the data.
            {"magic only", std::string("\x1F\x8B"), false, 0},
            {"seventeen bytes", gzip.substr(0, 17), false, 0},
            {"zlib", deflated("abc", 15), false, 0},
            {"trailer claims more than deflate can give", huge, false, 0},
        };
        for (const Case& c : cases)
        {
            uint64_t size = 99;
            EXPECT_EQ(uioFileReader::s_getGzipSize(c.data.data(), c.data.size(), &size), c.found) << c.label;
            EXPECT_EQ(size, c.size) << c.label;
        }
        EXPECT_FALSE(uioFileReader::s_getGzipSize(nullptr, 20, nullptr));
    }

    TEST_F(DiskReaderThread, ThreadedReadsOfPlainAndContainerFilesDeliverExactData)
    {
        std::vector<std::string> contents;
        for (int i = 0; i < 12; ++i)
        {
            contents.push_back(sample(1000 + 3000 * i));
            if (i % 2 == 0)
                write("file" + std::to_string(i) + ".bin", contents.back());
            else
                write("file" + std::to_string(i) + ".bin", container({{0, "other"}, {1002, contents.back()}}));
        }
        indexData(m_fileSystem);
        std::vector<Result> results(contents.size());
        for (std::size_t i = 0; i < contents.size(); ++i)
            read(("file" + std::to_string(i) + ".bin").c_str(), results[i], i % 2 == 0 ? 0 : 1002, static_cast<uioEPriority>(i % 4));
        for (std::size_t i = 0; i < contents.size(); ++i)
        {
            ASSERT_TRUE(results[i].waitDone()) << i;
            std::lock_guard<std::mutex> lock(results[i].mutex);
            EXPECT_EQ(results[i].calls, 1) << i;
            EXPECT_FALSE(results[i].null) << i;
            EXPECT_EQ(results[i].size, contents[i].size()) << i;
            EXPECT_EQ(results[i].data, contents[i]) << i;
        }
    }

    TEST_F(DiskReaderThread, ThreadedReadWaitsForItsBudgetInsteadOfFailing)
    {
        const std::string content = sample(9000);
        write("waits.bin", content);
        indexData(m_fileSystem);
        uioAllocator* allocator = uioAllocator::s_instance;
        // The whole of pool 0 (system pages, so nothing is touched): the first read cannot be served.
        void* hog = allocator->allocate(uioAllocator::kPool0Budget - 4, true, 0);
        ASSERT_EQ(allocator->getPool(0).used, uioAllocator::kPool0Budget);
        ASSERT_NE(hog, nullptr);
        Result result;
        read("waits.bin", result);
        {
            // Not a wait for the thread to act: a short look that the read has not ended without budget.
            std::unique_lock<std::mutex> lock(result.mutex);
            EXPECT_FALSE(result.changed.wait_for(lock, std::chrono::milliseconds(30), [&] { return result.calls != 0; }));
        }
        EXPECT_EQ(uioFileReader::s_getRequestCount(), 1u);
        allocator->free(hog);
        ASSERT_TRUE(result.waitDone());
        std::lock_guard<std::mutex> lock(result.mutex);
        EXPECT_FALSE(result.null);
        EXPECT_EQ(result.data, content);
    }

    TEST_F(DiskReaderThread, ThreadedUnbufferedReadOfTenBytesReadsAWholeSector)
    {
        // A pack whose first file has 10 bytes; the rest of its sector is marked.
        std::string pack = "0123456789" + std::string(4086, 'Z') + "second file";
        std::string table = "STOC";
        putU32(table, 1);
        putU32(table, 2);
        const std::string pool = std::string("ten.bin") + '\0' + "second.bin" + '\0';
        const uint64_t entries[2][3] = {{0, 0, 10}, {8, 4096, 11}};
        for (const auto& entry : entries)
        {
            table.append(40, '\0');
            putU32(table, static_cast<uint32_t>(entry[0]));
            putU32(table, 0);
            putU64(table, entry[1]);
            putU64(table, entry[2]);
            putU64(table, 0);
        }
        table += pool;
        m_folder.makeFolder("packs");
        m_folder.write("packs/sample.spk", pack);
        m_folder.write("packs/sample.stc", table);
        auto* archive = new uprFileArchive(200, m_fileSystem, "<sample>");
        ASSERT_EQ(archive->openPack("sample.spk", "packs", true), DAZE::PE_NO_ERROR);
        uprPathResolver::registerSource(archive);

        Result result;
        result.peekBeyond = 4096 - 10;
        read("ten.bin", result);
        ASSERT_TRUE(result.waitDone());
        std::lock_guard<std::mutex> lock(result.mutex);
        ASSERT_FALSE(result.null);
        EXPECT_EQ(result.size, 10u);
        EXPECT_EQ(result.data, "0123456789");
        EXPECT_EQ(result.directory, uprArchive::kDirectoryText);
        // The read brought the whole sector.
        EXPECT_EQ(result.beyond, std::string(4086, 'Z'));
    }

    TEST_F(ReaderTest, CancelTakesAQueuedOpenOutOfItsQueueAndEndsTheRequest)
    {
        write("queued.bin", "never read");
        // A disk driver whose thread never starts: the open stays queued.
        uioPriorityMediaDriver driver;
        ASSERT_EQ(driver.initialize(), 0u);
        {
            uioWin32FileSystem fileSystem(&driver, m_folder.root().c_str());
            indexData(&fileSystem);
            Result result;
            read("queued.bin", result);
            EXPECT_EQ(result.calls, 0);
            EXPECT_EQ(uioFileReader::s_getRequestCount(), 1u);
            EXPECT_FALSE(uioFileReader::cancel(&driver));
            EXPECT_TRUE(uioFileReader::cancel(&result));
            EXPECT_EQ(result.calls, 1);
            EXPECT_TRUE(result.null);
            EXPECT_EQ(uioFileReader::s_getRequestCount(), 0u);
            EXPECT_EQ(driver.takeNext(), nullptr);
            // Gone from the list: a second cancel finds nothing.
            EXPECT_FALSE(uioFileReader::cancel(&result));
            uprPathResolver::s_terminate();
        }
        driver.shutdown();
    }

    TEST_F(InlineReader, CancelOfAFinishedRequestFindsNothing)
    {
        write("done.bin", "done");
        indexData(&m_fileSystem);
        Result result;
        read("done.bin", result);
        EXPECT_EQ(result.calls, 1);
        EXPECT_FALSE(uioFileReader::cancel(&result));
        EXPECT_EQ(result.calls, 1);
    }

    TEST(uioFileReaderModule, WithoutTheFileLayerTheCallbackGetsNull)
    {
        ASSERT_EQ(uioAllocator::s_instance, nullptr);
        Result result;
        read("anything.bin", result);
        EXPECT_EQ(result.calls, 1);
        EXPECT_TRUE(result.null);
        EXPECT_FALSE(uioFileReader::cancel(&result));
    }
}
