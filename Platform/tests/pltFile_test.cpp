// The file stand-in: writing, cutting at the position, handle bookkeeping and the error numbers
// that the system gives for bad paths and handles.
#include "Platform/Event/pltEvent.h"
#include "Platform/File/pltFile.h"
#include "Platform/Handle/pltHandle.h"
#include "Platform/Memory/pltVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// File-local names stay apart from other test sources built in the same unit.
namespace pltFile_test
{
    using namespace Platform;

    namespace
    {
        class File : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                std::string pattern = (std::filesystem::temp_directory_path() / "pltFileXXXXXX").string();
                ASSERT_NE(mkdtemp(pattern.data()), nullptr);
                m_folder = pattern;
                m_openBefore = openFileCount();
            }
            void TearDown() override
            {
                EXPECT_EQ(openFileCount(), m_openBefore);
                std::filesystem::remove_all(m_folder);
            }

            std::string path(const char* name) const { return m_folder + "/" + name; }
            static std::string contents(const std::string& file)
            {
                std::ifstream in(file, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            static void put(const std::string& file, const char* text) { std::ofstream(file, std::ios::binary) << text; }

            std::string m_folder;
            std::size_t m_openBefore = 0;
        };
    }

    TEST_F(File, OpenAlwaysCreatesWritesAndCloses)
    {
        std::string file = path("new.txt");
        FileHandle h = createFile(file.c_str(), kFileGenericWrite, kFileOpenAlways);
        ASSERT_NE(h, kInvalidFileHandle);
        EXPECT_EQ(lastFileError(), kErrorSuccess);
        EXPECT_EQ(openFileCount(), m_openBefore + 1);
        uint32_t written = 99;
        EXPECT_TRUE(writeFile(h, "hello", 5, &written));
        EXPECT_EQ(written, 5u);
        EXPECT_TRUE(writeFile(h, nullptr, 0, nullptr));
        EXPECT_TRUE(closeFile(h));
        EXPECT_EQ(contents(file), "hello");
    }

    TEST_F(File, OpenAlwaysKeepsOldContentUntilCutAtThePosition)
    {
        std::string kept = path("kept.txt");
        std::string cut = path("cut.txt");
        put(kept, "hello world");
        put(cut, "hello world");

        FileHandle a = createFile(kept.c_str(), kFileGenericWrite, kFileOpenAlways);
        FileHandle b = createFile(cut.c_str(), kFileGenericWrite, kFileOpenAlways);
        ASSERT_NE(a, kInvalidFileHandle);
        ASSERT_NE(b, kInvalidFileHandle);
        EXPECT_TRUE(writeFile(a, "HEY", 3, nullptr));
        EXPECT_TRUE(writeFile(b, "HEY", 3, nullptr));
        EXPECT_TRUE(setEndOfFile(b));
        EXPECT_TRUE(closeFile(a));
        EXPECT_TRUE(closeFile(b));
        EXPECT_EQ(contents(kept), "HEYlo world");
        EXPECT_EQ(contents(cut), "HEY");
    }

    TEST_F(File, BadPathsGiveTheSystemErrorNumbers)
    {
        put(path("plain.txt"), "x");
        std::filesystem::create_directory(path("folder"));
        std::string tooLong = path(std::string(300, 'n').c_str());
        struct Case
        {
            std::string path;
            uint32_t access;
            uint32_t disposition;
            uint32_t error;
        };
        const Case cases[] = {
            {path("missing.txt"), kFileGenericRead, kFileOpenExisting, kErrorFileNotFound},
            {path("nofolder/file.txt"), kFileGenericWrite, kFileOpenAlways, kErrorPathNotFound},
            {path("plain.txt/file.txt"), kFileGenericWrite, kFileOpenAlways, kErrorPathNotFound},
            {path("folder"), kFileGenericWrite, kFileOpenAlways, kErrorAccessDenied},
            {path("folder"), kFileGenericRead, kFileOpenExisting, kErrorAccessDenied},
            {tooLong, kFileGenericWrite, kFileOpenAlways, kErrorFilenameTooLong},
            {"", kFileGenericRead, kFileOpenExisting, kErrorPathNotFound},
            {path("plain.txt"), 0, kFileOpenExisting, kErrorInvalidParameter},
            {path("plain.txt"), kFileGenericRead | 1u, kFileOpenExisting, kErrorInvalidParameter},
            {path("plain.txt"), kFileGenericRead, 7, kErrorInvalidParameter},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(createFile(c.path.c_str(), c.access, c.disposition), kInvalidFileHandle) << c.path;
            EXPECT_EQ(lastFileError(), c.error) << c.path;
        }
        EXPECT_EQ(createFile(nullptr, kFileGenericRead, kFileOpenExisting), kInvalidFileHandle);
        EXPECT_EQ(lastFileError(), kErrorInvalidParameter);
        EXPECT_FALSE(std::filesystem::exists(path("missing.txt")));
    }

    TEST_F(File, StaleAndForeignHandlesAreRefused)
    {
        FileHandle h = createFile(path("a.txt").c_str(), kFileGenericWrite, kFileOpenAlways);
        ASSERT_NE(h, kInvalidFileHandle);
        ASSERT_TRUE(closeFile(h));
        const FileHandle bad[] = {h, kInvalidFileHandle, 0, 1, 2};
        for (FileHandle b : bad)
        {
            uint32_t written = 7;
            EXPECT_FALSE(writeFile(b, "x", 1, &written)) << b;
            EXPECT_EQ(written, 0u);
            EXPECT_EQ(lastFileError(), kErrorInvalidHandle);
            EXPECT_FALSE(setEndOfFile(b)) << b;
            EXPECT_EQ(lastFileError(), kErrorInvalidHandle);
            EXPECT_FALSE(closeFile(b)) << b;
            EXPECT_EQ(lastFileError(), kErrorInvalidHandle);
        }
    }

    TEST_F(File, WritingAFileOpenedForReadingIsDenied)
    {
        put(path("read.txt"), "abc");
        FileHandle h = createFile(path("read.txt").c_str(), kFileGenericRead, kFileOpenExisting);
        ASSERT_NE(h, kInvalidFileHandle);
        EXPECT_FALSE(writeFile(h, "x", 1, nullptr));
        EXPECT_EQ(lastFileError(), kErrorAccessDenied);
        EXPECT_FALSE(writeFile(h, nullptr, 1, nullptr));
        EXPECT_EQ(lastFileError(), kErrorInvalidParameter);
        EXPECT_TRUE(closeFile(h));
        EXPECT_EQ(contents(path("read.txt")), "abc");
    }

    TEST_F(File, ReadOnlyFileIsDeniedForWriting)
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "the superuser may write read-only files";
        put(path("locked.txt"), "keep");
        std::filesystem::permissions(path("locked.txt"), std::filesystem::perms::owner_read);
        EXPECT_EQ(createFile(path("locked.txt").c_str(), kFileGenericWrite, kFileOpenAlways), kInvalidFileHandle);
        EXPECT_EQ(lastFileError(), kErrorAccessDenied);
        FileHandle reader = createFile(path("locked.txt").c_str(), kFileGenericRead, kFileOpenExisting);
        ASSERT_NE(reader, kInvalidFileHandle);
        EXPECT_TRUE(closeFile(reader));
    }
    TEST_F(File, ReadsSeeksAndSizesMoveThroughTheFile)
    {
        put(path("r.bin"), "0123456789");
        FileHandle h = createFile(path("r.bin").c_str(), kFileGenericRead, kFileOpenExisting, 0);
        ASSERT_NE(h, kInvalidFileHandle);
        uint64_t size = 0;
        EXPECT_TRUE(getFileSize(h, &size));
        EXPECT_EQ(size, 10u);
        char buffer[16] = {};
        uint32_t read = 0;
        EXPECT_TRUE(readFile(h, buffer, 4, &read));
        EXPECT_EQ(std::string(buffer, read), "0123");
        uint64_t position = 0;
        EXPECT_TRUE(setFilePointer(h, -2, kFileEnd, &position));
        EXPECT_EQ(position, 8u);
        EXPECT_TRUE(readFile(h, buffer, 16, &read));
        EXPECT_EQ(std::string(buffer, read), "89");
        // At the end a read brings nothing and is no failure.
        EXPECT_TRUE(readFile(h, buffer, 16, &read));
        EXPECT_EQ(read, 0u);
        EXPECT_FALSE(setFilePointer(h, -1, kFileBegin, &position));
        EXPECT_EQ(lastFileError(), kErrorNegativeSeek);
        EXPECT_TRUE(setFilePointer(h, 0, kFileCurrent, &position));
        EXPECT_EQ(position, 10u);
        EXPECT_FALSE(setFilePointer(h, 0, 7, &position));
        EXPECT_EQ(lastFileError(), kErrorInvalidParameter);
        // A handle opened to read cannot move the end of its file.
        EXPECT_FALSE(setEndOfFile(h));
        EXPECT_EQ(lastFileError(), kErrorAccessDenied);
        EXPECT_TRUE(closeFile(h));
        EXPECT_EQ(contents(path("r.bin")), "0123456789");
        EXPECT_FALSE(readFile(h, buffer, 1, &read));
        EXPECT_EQ(lastFileError(), kErrorInvalidHandle);
    }

    TEST_F(File, OverlappedReadsSetTheirEventAndKeepThePointer)
    {
        put(path("o.bin"), "abcdefgh");
        FileHandle h = createFile(path("o.bin").c_str(), kFileGenericRead, kFileOpenExisting, kFileFlagOverlapped | kFileFlagNoBuffering);
        ASSERT_NE(h, kInvalidFileHandle);
        pltOverlapped overlapped;
        overlapped.offset = 5;
        overlapped.event = createEvent(true, false);
        char buffer[8] = {};
        uint64_t transferred = 0;
        EXPECT_FALSE(getOverlappedResult(h, &overlapped, &transferred));
        EXPECT_TRUE(readFileOverlapped(h, buffer, 8, &overlapped));
        EXPECT_EQ(waitForObject(static_cast<pltHandle>(overlapped.event), 0), kWaitSignalled);
        EXPECT_TRUE(getOverlappedResult(h, &overlapped, &transferred));
        EXPECT_EQ(transferred, 3u);
        EXPECT_EQ(std::string(buffer, 3), "fgh");
        uint64_t position = 99;
        EXPECT_TRUE(setFilePointer(h, 0, kFileCurrent, &position));
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(createFile(path("o.bin").c_str(), kFileGenericRead, kFileOpenExisting, 0x1), kInvalidFileHandle);
        EXPECT_EQ(lastFileError(), kErrorInvalidParameter);
        closeHandle(static_cast<pltHandle>(overlapped.event));
        EXPECT_TRUE(closeFile(h));
    }

    TEST_F(File, AppendWritesAtTheEndAndKeepsTheContent)
    {
        put(path("a.txt"), "old");
        FileHandle h = createFile(path("a.txt").c_str(), kFileAppendData, kFileOpenAlways, 0);
        ASSERT_NE(h, kInvalidFileHandle);
        EXPECT_TRUE(writeFile(h, "+new", 4, nullptr));
        // As on the system, an append-only handle cannot cut its file.
        EXPECT_FALSE(setEndOfFile(h));
        EXPECT_EQ(lastFileError(), kErrorAccessDenied);
        EXPECT_TRUE(closeFile(h));
        EXPECT_EQ(contents(path("a.txt")), "old+new");
    }

    TEST_F(File, FoldersAndFileTimes)
    {
        EXPECT_TRUE(createDirectory(path("made").c_str()));
        EXPECT_FALSE(createDirectory(path("made").c_str()));
        EXPECT_EQ(lastFileError(), kErrorAlreadyExists);
        EXPECT_FALSE(createDirectory(path("no/such/made").c_str()));
        EXPECT_EQ(lastFileError(), kErrorPathNotFound);
        EXPECT_FALSE(createDirectory(nullptr));
        EXPECT_EQ(lastFileError(), kErrorInvalidParameter);

        put(path("t.txt"), "t");
        FileHandle h = createFile(path("t.txt").c_str(), kFileGenericRead, kFileOpenExisting);
        ASSERT_NE(h, kInvalidFileHandle);
        uint64_t creation = 0;
        uint64_t access = 0;
        uint64_t write = 0;
        EXPECT_TRUE(getFileTime(h, &creation, &access, &write));
        // 2020-01-01 as a file time is 132223104000000000.
        EXPECT_GT(write, 132223104000000000ull);
        EXPECT_GT(creation, 132223104000000000ull);
        EXPECT_GT(access, 132223104000000000ull);
        EXPECT_TRUE(closeFile(h));
    }
} // namespace pltFile_test
