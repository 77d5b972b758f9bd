// The file system of a root folder: system paths, the root that paths cannot leave, opens by mode
// with their codes, reads at the position, at an offset and overlapped, writes, seeks, folders and
// file information.
#include "Common/UtilityFileIO/uioWin32FileSystem.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "Platform/File/pltFile.h"
#include "Platform/System/pltSystemInfo.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uioWin32FileSystem_test
{
    using namespace Korrin;

    namespace
    {
        std::string buildPath(uioFileSystem& fileSystem, const char* path)
        {
            uint32_t length = fileSystem.getPathLength(path);
            std::vector<char> out(length + 1, 'x');
            fileSystem.buildNarrowPath(out.data(), path, length);
            // Everything after the text is zero.
            std::string text(out.data());
            for (std::size_t i = text.size(); i < out.size(); ++i)
                EXPECT_EQ(out[i], 0) << path << " at " << i;
            return text;
        }

        class Win32FileSystem : public ::testing::Test
        {
        protected:
            void SetUp() override { m_openBefore = Platform::openFileCount(); }
            void TearDown() override { EXPECT_EQ(Platform::openFileCount(), m_openBefore); }

            uioFileHandle* open(const char* path, uint32_t mode, bool randomAccess = false)
            {
                uioFileHandle* handle = nullptr;
                EXPECT_EQ(m_fileSystem.open(path, mode, randomAccess, &handle), 0u) << path;
                return handle;
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::size_t m_openBefore = 0;
        };
    }

    TEST(uioWin32FileSystem, PathsAreRootThenPathWithSingleSeparatorsFromTheJunction)
    {
        uioMemoryCacheDriver driver;
        struct Case
        {
            const char* root;
            const char* path;
            const char* expected;
        };
        const Case cases[] = {
            {"/data/root/", "/logs\\\\day/x.xml", "/data/root/logs/day/x.xml"},
            {"C:\\data\\", "x.xml", "C:/data/x.xml"},
            {"keep//root/", "a", "keep//root/a"},
            {"/r/", "", "/r/"},
            {"/r", "a", "/ra"},
        };
        for (const Case& c : cases)
        {
            uioWin32FileSystem fileSystem(&driver, c.root);
            EXPECT_EQ(buildPath(fileSystem, c.path), c.expected) << c.root << " + " << c.path;
            EXPECT_FALSE(fileSystem.isRelativeRoot());
        }

        // The default root is the current folder, put in front at each request.
        std::string current;
        ASSERT_TRUE(Platform::currentDirectory(current));
        uioWin32FileSystem defaultRoot(&driver, static_cast<const char*>(nullptr));
        EXPECT_TRUE(defaultRoot.isRelativeRoot());
        EXPECT_STREQ(defaultRoot.getRoot(), "/");
        EXPECT_EQ(buildPath(defaultRoot, "a//b/c"), current + "/a/b/c");
        EXPECT_EQ(defaultRoot.getPathLength("a//b/c"), 6u + 4u + 1u + current.size() - 1u);
        uioWin32FileSystem wide(&driver, u".\\data\\");
        EXPECT_STREQ(wide.getRoot(), "/data/");
        EXPECT_EQ(std::u16string(wide.getWideRoot()), u"/data/");
        EXPECT_EQ(buildPath(wide, "x"), current + "/data/x");

        std::vector<char16_t> widePath(wide.getPathLength("x") + 1, u'?');
        wide.buildWidePath(widePath.data(), "x", wide.getPathLength("x"));
        std::u16string expectedWide;
        for (char c : current + "/data/x")
            expectedWide += char16_t(c);
        EXPECT_EQ(std::u16string(widePath.data()), expectedWide);

        char normalised[] = "a\\b/c\\";
        EXPECT_EQ(defaultRoot.normalisePath(normalised, 6), 6u);
        EXPECT_STREQ(normalised, "a/b/c/");
    }

    TEST(uioWin32FileSystem, PathsFromDataCannotClimbAboveTheRoot)
    {
        struct Case
        {
            const char* path;
            bool staysBelow;
        };
        const Case cases[] = {
            {"a/b/c.xml", true},
            {"/a/../b.xml", true},
            {"./a/./b", true},
            {"a/b/../../c", true},
            {"..", false},
            {"../secret", false},
            {"a/../../x", false},
            {"a\\..\\..\\x", false},
            {"/../etc/passwd", false},
            {"a/b/../../../x", false},
            {"..a/b", true},
            {"a/..b", true},
            {"", true},
        };
        for (const Case& c : cases)
            EXPECT_EQ(uioWin32FileSystem::s_staysBelowRoot(c.path), c.staysBelow) << c.path;

        uioTestFolder outer;
        outer.makeFolder("root");
        outer.write("secret.txt", "keep out");
        uioTestFileSystem fileSystem((outer.path() + "/root/").c_str());
        uioFileHandle* handle = nullptr;
        EXPECT_EQ(fileSystem.open("../secret.txt", uioUtilityFileIO::MODE_READ, false, &handle), uioFileSystem::IO_FILE_NOT_FOUND);
        EXPECT_EQ(fileSystem.open("..\\secret.txt", uioUtilityFileIO::MODE_WRITE, false, &handle), uioFileSystem::IO_FILE_NOT_FOUND);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(fileSystem.makeDirectory("../made"), uioFileSystem::IO_PATH_NOT_FOUND);
        uprFileStat stat{};
        EXPECT_EQ(fileSystem.getFileStat("sub/../../secret.txt", &stat), uioFileSystem::IO_FILE_NOT_FOUND);
        EXPECT_EQ(outer.read("secret.txt"), "keep out");
        EXPECT_FALSE(outer.exists("made"));
    }

    TEST_F(Win32FileSystem, WriteModeCreatesWritesAndCutsAtCloseAppendKeeps)
    {
        m_folder.write("old.txt", "a much longer old content");
        for (const char* name : {"new.txt", "old.txt"})
        {
            uioFileHandle* handle = open(name, uioUtilityFileIO::MODE_WRITE);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->fileSystem, &m_fileSystem);
            EXPECT_EQ(handle->size, 0u);
            EXPECT_EQ(m_fileSystem.write(handle, "short", 5), 0u);
            EXPECT_EQ(m_fileSystem.write(handle, "!", 1), 0u);
            EXPECT_EQ(m_fileSystem.close(handle), 0u);
            EXPECT_EQ(m_folder.read(name), "short!") << name;
        }

        uioFileHandle* appended = open("old.txt", uioUtilityFileIO::MODE_APPEND);
        ASSERT_NE(appended, nullptr);
        EXPECT_EQ(m_fileSystem.write(appended, "+more", 5), 0u);
        EXPECT_EQ(m_fileSystem.close(appended), 0u);
        EXPECT_EQ(m_folder.read("old.txt"), "short!+more");
        // An append handle that writes nothing leaves the file whole.
        ASSERT_NE(appended = open("old.txt", uioUtilityFileIO::MODE_APPEND), nullptr);
        EXPECT_EQ(m_fileSystem.close(appended), 0u);
        EXPECT_EQ(m_folder.read("old.txt"), "short!+more");
    }

    TEST_F(Win32FileSystem, FailedOpensGiveTheirCodesAndNoHandle)
    {
        m_folder.makeFolder("sub");
        m_folder.write("present.txt", "x");
        struct Case
        {
            const char* path;
            uint32_t mode;
            uint32_t code;
        };
        const Case cases[] = {
            {nullptr, uioUtilityFileIO::MODE_WRITE, uioFileSystem::IO_NULL_PATH},
            {nullptr, uioUtilityFileIO::MODE_READ, uioFileSystem::IO_NULL_PATH},
            {"missing/file.xml", uioUtilityFileIO::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
            {"missing.xml", uioUtilityFileIO::MODE_READ, uioFileSystem::IO_FILE_NOT_FOUND},
            {"missing.xml", uioUtilityFileIO::MODE_READ_UNBUFFERED, uioFileSystem::IO_FILE_NOT_FOUND},
            {"sub", uioUtilityFileIO::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
            {"sub", uioUtilityFileIO::MODE_READ, uioFileSystem::IO_FILE_NOT_FOUND},
            {"", uioUtilityFileIO::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
            {"present.txt", 4, uioFileSystem::IO_NOT_SUPPORTED},
        };
        for (const Case& c : cases)
        {
            uioFileHandle* handle = reinterpret_cast<uioFileHandle*>(&m_fileSystem);
            EXPECT_EQ(m_fileSystem.open(c.path, c.mode, false, &handle), c.code) << (c.path ? c.path : "(null)") << " mode " << c.mode;
            EXPECT_EQ(handle, nullptr);
        }
        EXPECT_EQ(m_folder.list().size(), 2u);
        EXPECT_EQ(m_fileSystem.open("x.xml", uioUtilityFileIO::MODE_WRITE, false, nullptr), uioFileSystem::IO_SYSTEM_FAILURE);
        EXPECT_FALSE(m_folder.exists("x.xml"));
    }

    TEST_F(Win32FileSystem, ReadOnlyFileIsRefusedForWriting)
    {
        if (geteuid() == 0)
            GTEST_SKIP() << "the superuser may write read-only files";
        m_folder.write("locked.xml", "keep");
        std::filesystem::permissions(m_folder.file("locked.xml"), std::filesystem::perms::owner_read);
        uioFileHandle* handle = nullptr;
        EXPECT_EQ(m_fileSystem.open("locked.xml", uioUtilityFileIO::MODE_WRITE, false, &handle), uioFileSystem::IO_WRITE_REFUSED);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(m_folder.read("locked.xml"), "keep");
    }

    TEST_F(Win32FileSystem, OpensGiveEachHandleTheNextFileIdAndTheirFlags)
    {
        m_folder.write("a.bin", "0123456789");
        uint64_t before = m_fileSystem.getFileIdCounter();
        uioFileHandle* first = open("a.bin", uioUtilityFileIO::MODE_READ, true);
        uioFileHandle* second = open("a.bin", uioUtilityFileIO::MODE_READ_UNBUFFERED);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->fileId, before + 1);
        EXPECT_EQ(second->fileId, before + 2);
        EXPECT_EQ(first->size, 10u);
        EXPECT_EQ(first->randomAccess, 1);
        EXPECT_EQ(first->unbuffered, 0);
        EXPECT_EQ(second->randomAccess, 0);
        EXPECT_EQ(second->unbuffered, 1);
        EXPECT_EQ(first->subFile, 0);
        uint64_t size = 0;
        EXPECT_EQ(m_fileSystem.getSize(first, &size), 0u);
        EXPECT_EQ(size, 10u);
        EXPECT_EQ(m_fileSystem.getSectorSize(), uioWin32FileSystem::kDefaultSectorSize);
        // Closing a file opened to read leaves it whole.
        EXPECT_EQ(m_fileSystem.close(first), 0u);
        EXPECT_EQ(m_fileSystem.close(second), 0u);
        EXPECT_EQ(m_folder.read("a.bin"), "0123456789");
    }

    TEST_F(Win32FileSystem, ReadsAtThePositionAtAnOffsetAndTheirLimits)
    {
        m_folder.write("a.bin", "0123456789");
        uioFileHandle* handle = open("a.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(handle, nullptr);
        char buffer[16] = {};
        uint64_t bytes = 99;
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 3, uioUtilityFileIO::kCurrentPosition, &bytes, nullptr), 0u);
        EXPECT_EQ(bytes, 3u);
        EXPECT_EQ(std::string(buffer, 3), "012");
        // An explicit offset leaves the file pointer where it was.
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 4, 6, &bytes, nullptr), 0u);
        EXPECT_EQ(std::string(buffer, bytes), "6789");
        uint64_t position = 0;
        EXPECT_EQ(m_fileSystem.tell(handle, &position), 0u);
        EXPECT_EQ(position, 3u);
        // Past the end: what remains, then nothing.
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 16, uioUtilityFileIO::kCurrentPosition, &bytes, nullptr), 0u);
        EXPECT_EQ(std::string(buffer, bytes), "3456789");
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 16, uioUtilityFileIO::kCurrentPosition, &bytes, nullptr), 0u);
        EXPECT_EQ(bytes, 0u);
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 1ull << 31, uioUtilityFileIO::kCurrentPosition, &bytes, nullptr),
                  uioFileSystem::IO_READ_TOO_LARGE);
        uioSEventSlot slot;
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 1, uioUtilityFileIO::kCurrentPosition, &bytes, &slot),
                  uioFileSystem::IO_NO_CURRENT_POSITION);
        EXPECT_EQ(m_fileSystem.close(handle), 0u);

        uioFileHandle* random = open("a.bin", uioUtilityFileIO::MODE_READ, true);
        ASSERT_NE(random, nullptr);
        EXPECT_EQ(m_fileSystem.read(random, buffer, 1, uioUtilityFileIO::kCurrentPosition, &bytes, nullptr),
                  uioFileSystem::IO_NO_CURRENT_POSITION);
        EXPECT_EQ(m_fileSystem.close(random), 0u);
    }

    TEST_F(Win32FileSystem, OverlappedReadsUseTheSlotAndFinishInTheResult)
    {
        m_folder.write("a.bin", "0123456789");
        uioFileHandle* handle = open("a.bin", uioUtilityFileIO::MODE_READ_UNBUFFERED);
        ASSERT_NE(handle, nullptr);
        uioSEventSlot slot;
        char buffer[8] = {};
        uint64_t bytes = 0;
        EXPECT_EQ(m_fileSystem.read(handle, buffer, 8, 4, &bytes, &slot), 0u);
        EXPECT_EQ(slot.overlapped.offset, 4u);
        EXPECT_EQ(m_fileSystem.getOverlappedResult(handle, &slot, &bytes), 0u);
        EXPECT_EQ(bytes, 6u);
        EXPECT_EQ(std::string(buffer, 6), "456789");
        EXPECT_EQ(m_fileSystem.readOverlapped(handle, buffer, 1ull << 31, 0, &slot), uioFileSystem::IO_READ_TOO_LARGE);
        EXPECT_EQ(m_fileSystem.close(handle), 0u);
    }

    TEST_F(Win32FileSystem, SeeksMoveTheSystemPointerAndReportInvalidTargets)
    {
        m_folder.write("a.bin", "0123456789");
        uioFileHandle* handle = open("a.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(handle, nullptr);
        uint64_t position = 0;
        EXPECT_EQ(m_fileSystem.seek(handle, 4, uioUtilityFileIO::ORIGIN_BEGIN), 0u);
        EXPECT_EQ(m_fileSystem.seek(handle, 2, uioUtilityFileIO::ORIGIN_CURRENT), 0u);
        EXPECT_EQ(m_fileSystem.tell(handle, &position), 0u);
        EXPECT_EQ(position, 6u);
        // The end origin adds the offset to the end, as the system does.
        EXPECT_EQ(m_fileSystem.seek(handle, -3, uioUtilityFileIO::ORIGIN_END), 0u);
        EXPECT_EQ(m_fileSystem.tell(handle, &position), 0u);
        EXPECT_EQ(position, 7u);
        EXPECT_EQ(m_fileSystem.seek(handle, -1, uioUtilityFileIO::ORIGIN_BEGIN), uioFileSystem::IO_INVALID_PARAMETER);
        EXPECT_EQ(m_fileSystem.tell(handle, &position), 0u);
        EXPECT_EQ(position, 7u);
        EXPECT_EQ(m_fileSystem.close(handle), 0u);
    }

    TEST_F(Win32FileSystem, WritesAndClosesCheckTheirArguments)
    {
        char byte = 0;
        uioFileHandle* handle = open("big.bin", uioUtilityFileIO::MODE_WRITE);
        ASSERT_NE(handle, nullptr);
        // Refused before any byte is read from the buffer.
        EXPECT_EQ(m_fileSystem.write(handle, &byte, uioFileSystem::kMaxTransfer), uioFileSystem::IO_WRITE_TOO_LARGE);
        EXPECT_EQ(m_fileSystem.close(handle), 0u);
        EXPECT_EQ(m_fileSystem.close(nullptr), uioUtilityFileIO::IO_NULL_HANDLE);
        EXPECT_EQ(m_folder.read("big.bin"), "");
    }

    TEST_F(Win32FileSystem, MakeDirectoryCodes)
    {
        EXPECT_EQ(m_fileSystem.makeDirectory("made"), 0u);
        EXPECT_TRUE(std::filesystem::is_directory(m_folder.file("made")));
        EXPECT_EQ(m_fileSystem.makeDirectory("made"), uioFileSystem::IO_ALREADY_EXISTS);
        EXPECT_EQ(m_fileSystem.makeDirectory("no/such/made"), uioFileSystem::IO_PATH_NOT_FOUND);
        EXPECT_EQ(m_fileSystem.makeDirectory(nullptr), uioFileSystem::IO_NULL_PATH);
        EXPECT_EQ(m_fileSystem.makeDirectory("made\\inner"), 0u);
        EXPECT_TRUE(std::filesystem::is_directory(m_folder.file("made/inner")));
    }

    TEST_F(Win32FileSystem, FileStatGivesSizeAndFileTimes)
    {
        m_folder.write("a.bin", "0123456789");
        uint64_t before = DAZE::DAZEOS::getSystemTime();
        uprFileStat stat{};
        EXPECT_EQ(m_fileSystem.getFileStat("a.bin", &stat), 0u);
        EXPECT_EQ(stat.size, 10u);
        // Written a moment ago: within a minute of now, in 100-ns units since 1601.
        constexpr uint64_t kMinute = 600000000ull;
        EXPECT_LT(stat.lastWriteTime, before + kMinute);
        EXPECT_GT(stat.lastWriteTime, before - kMinute);
        EXPECT_GT(stat.lastAccessTime, before - kMinute);
        EXPECT_GT(stat.creationTime, before - kMinute);
        uprFileStat missing{1, 2, 3, 4};
        EXPECT_EQ(m_fileSystem.getFileStat("missing.bin", &missing), uioFileSystem::IO_FILE_NOT_FOUND);
        EXPECT_EQ(missing.size, 1u);
    }
} // namespace uioWin32FileSystem_test
