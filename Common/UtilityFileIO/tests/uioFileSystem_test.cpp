// The plain-file file system: paths below its root, opening for writing with its result codes,
// writing and the cut at close.
#include "Common/UtilityFileIO/uioFileSystem.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Platform/File/pltFile.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// File-local names stay apart from other test sources built in the same unit.
namespace uioFileSystem_test
{
using namespace Korrin;
using CommonCore::ccString;

TEST(uioFileSystem, PathsAreRootThenPathWithSingleSeparatorsFromTheJunction)
{
    struct Case
    {
        const char* root;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "a//b/c", "./a/b/c"},
        {"", "/name.xml", "./name.xml"},
        {"/data/root/", "/logs\\\\day/x.xml", "/data/root/logs/day/x.xml"},
        {"C:\\data\\", "x.xml", "C:/data/x.xml"},
        {"keep//root/", "a", "keep//root/a"},
        {"/r/", "", "/r/"},
        {"/r", "a", "/ra"},
    };
    for (const Case& c : cases)
    {
        uioFileSystem fileSystem(c.root);
        ccString out;
        fileSystem.buildPath(out, c.path);
        EXPECT_STREQ(out.c_str(), c.expected) << (c.root ? c.root : "(null)") << " + " << c.path;
    }
    EXPECT_STREQ(uioFileSystem(nullptr).getRoot(), "./");
    EXPECT_STREQ(uioFileSystem("C:\\data\\").getRoot(), "C:/data/");
}

TEST(uioFileSystem, WriteModeCreatesWritesAndCutsAtClose)
{
    uioTestFolder folder;
    folder.write("old.txt", "a much longer old content");
    std::size_t openBefore = Platform::openFileCount();
    uioFileSystem fileSystem(folder.root().c_str());

    for (const char* name : {"new.txt", "old.txt"})
    {
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(fileSystem.open(name, uioFileSystem::MODE_WRITE, &handle), uioFileSystem::IO_SUCCESS) << name;
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->fileSystem, &fileSystem);
        EXPECT_EQ(fileSystem.write(handle, "short", 5), uioFileSystem::IO_SUCCESS);
        EXPECT_EQ(fileSystem.write(handle, "!", 1), uioFileSystem::IO_SUCCESS);
        EXPECT_EQ(fileSystem.close(handle), uioFileSystem::IO_SUCCESS);
        EXPECT_EQ(folder.read(name), "short!") << name;
    }
    EXPECT_EQ(Platform::openFileCount(), openBefore);
}

TEST(uioFileSystem, FailedOpensGiveTheirCodesAndNoHandle)
{
    uioTestFolder folder;
    folder.makeFolder("sub");
    uioFileSystem fileSystem(folder.root().c_str());
    struct Case
    {
        const char* path;
        uint32_t mode;
        uint32_t code;
    };
    const Case cases[] = {
        {nullptr, uioFileSystem::MODE_WRITE, uioFileSystem::IO_NULL_PATH},
        {"missing/file.xml", uioFileSystem::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
        {"sub", uioFileSystem::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
        {"", uioFileSystem::MODE_WRITE, uioFileSystem::IO_FILE_NOT_FOUND},
        {"read.xml", 0, uioFileSystem::IO_NOT_SUPPORTED},
        {"unbuffered.xml", 1, uioFileSystem::IO_NOT_SUPPORTED},
        {"append.xml", 3, uioFileSystem::IO_NOT_SUPPORTED},
        {"other.xml", 99, uioFileSystem::IO_NOT_SUPPORTED},
    };
    for (const Case& c : cases)
    {
        uioFileHandle* handle = reinterpret_cast<uioFileHandle*>(&fileSystem);
        EXPECT_EQ(fileSystem.open(c.path, c.mode, &handle), c.code) << (c.path ? c.path : "(null)");
        EXPECT_EQ(handle, nullptr);
    }
    EXPECT_EQ(folder.list(), std::vector<std::string>{"sub"});
    EXPECT_EQ(fileSystem.open("x.xml", uioFileSystem::MODE_WRITE, nullptr), uioFileSystem::IO_SYSTEM_FAILURE);
    EXPECT_FALSE(folder.exists("x.xml"));
}

TEST(uioFileSystem, ReadOnlyFileIsRefusedForWriting)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write read-only files";
    uioTestFolder folder;
    folder.write("locked.xml", "keep");
    std::filesystem::permissions(folder.file("locked.xml"), std::filesystem::perms::owner_read);
    uioFileSystem fileSystem(folder.root().c_str());
    uioFileHandle* handle = nullptr;
    EXPECT_EQ(fileSystem.open("locked.xml", uioFileSystem::MODE_WRITE, &handle), uioFileSystem::IO_WRITE_REFUSED);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(folder.read("locked.xml"), "keep");
}

TEST(uioFileSystem, WritesAndClosesCheckTheirArguments)
{
    uioTestFolder folder;
    uioFileSystem fileSystem(folder.root().c_str());
    char byte = 0;
    EXPECT_EQ(fileSystem.write(nullptr, &byte, 1), uioFileSystem::IO_NULL_HANDLE);
    EXPECT_EQ(fileSystem.close(nullptr), uioFileSystem::IO_NULL_HANDLE);

    uioFileHandle* handle = nullptr;
    ASSERT_EQ(fileSystem.open("big.bin", uioFileSystem::MODE_WRITE, &handle), uioFileSystem::IO_SUCCESS);
    // Refused before any byte is read from the buffer.
    EXPECT_EQ(fileSystem.write(handle, &byte, uioFileSystem::MAX_WRITE), uioFileSystem::IO_WRITE_TOO_LARGE);
    EXPECT_EQ(fileSystem.close(handle), uioFileSystem::IO_SUCCESS);
    EXPECT_EQ(folder.read("big.bin"), "");
}
} // namespace uioFileSystem_test
