// The file-system base: "not supported" for everything a kind of storage does not implement, the
// shared read dispatch, file ids and the streams it makes over its own handles only.
#include "Common/UtilityFileIO/uioFileSystem.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "SceneCore/Core/DAZEStream.h"

#include <gtest/gtest.h>

#include <cstring>

// File-local names stay apart from other test sources built in the same unit.
namespace uioFileSystem_test
{
    using namespace Korrin;

    namespace
    {
        // Only the pure operations: everything else is the base's.
        class BareFileSystem final : public uioFileSystem
        {
        public:
            uioMediaDriver* getDriver() override { return nullptr; }
            uint32_t getPathLength(const char* path) override { return static_cast<uint32_t>(std::strlen(path)); }
            void buildNarrowPath(char*, const char*, uint32_t) override {}
            uint32_t normalisePath(char*, uint32_t length) override { return length; }
            uint32_t getSectorSize() override { return 512; }
        };
    }

    TEST(uioFileSystem, TheBaseAnswersNotSupported)
    {
        BareFileSystem fileSystem;
        uioFileHandle* handle = uioUtilityFileIO::s_createHandle();
        uioFileHandle* opened = handle;
        uint64_t value = 7;
        uprFileStat stat{};
        uioSEventSlot slot;
        char buffer[4];
        EXPECT_EQ(fileSystem.initialize(), 0u);
        EXPECT_EQ(fileSystem.open("a", 0, false, &opened), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(fileSystem.close(handle), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.getSize(handle, &value), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.seek(handle, 0, 0), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.tell(handle, &value), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.getOverlappedResult(handle, &slot, &value), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.write(handle, buffer, 1), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.makeDirectory("d"), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.getFileStat("a", &stat), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.readSync(handle, buffer, 1, &value), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(fileSystem.readOverlapped(handle, buffer, 1, 0, &slot), uioFileSystem::IO_NOT_SUPPORTED);
        // The dispatch reaches the unsupported operations: the first failure is returned.
        EXPECT_EQ(fileSystem.read(handle, buffer, 1, uioUtilityFileIO::kCurrentPosition, &value, nullptr), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.read(handle, buffer, 1, 0, &value, nullptr), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(fileSystem.read(handle, buffer, 1, 0, &value, &slot), uioFileSystem::IO_NOT_SUPPORTED);

        fileSystem.assignFileId(handle);
        EXPECT_EQ(handle->fileId, 1u);
        fileSystem.assignFileId(handle);
        EXPECT_EQ(handle->fileId, 2u);
        uioUtilityFileIO::s_freeHandle(handle);
    }

    TEST(uioFileSystem, NewHandlesHaveNoSystemHandleAndZeroFields)
    {
        uioFileHandle* handle = uioUtilityFileIO::s_createHandle();
        EXPECT_EQ(handle->systemHandle, ~0ull);
        EXPECT_EQ(handle->size, 0u);
        EXPECT_EQ(handle->fileSystem, nullptr);
        EXPECT_EQ(handle->mediaDriver, nullptr);
        EXPECT_EQ(handle->fileId, 0u);
        EXPECT_EQ(handle->priority, 0u);
        EXPECT_EQ(handle->subFile + handle->randomAccess + handle->unbuffered + handle->countedOpen, 0);
        uioUtilityFileIO::s_freeHandle(handle);
    }

    TEST(uioFileSystem, StreamsAreMadeOverTheFileSystemsOwnHandlesOnly)
    {
        uioTestFolder folder;
        folder.write("a.bin", "abc");
        uioTestFileSystem fileSystem(folder.root().c_str());
        uioTestFileSystem other(folder.root().c_str());
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(fileSystem.open("a.bin", uioUtilityFileIO::MODE_READ, false, &handle), 0u);
        EXPECT_EQ(other.openStream(handle, 1, "a.bin", "", true), nullptr);
        EXPECT_EQ(fileSystem.openStream(nullptr, 1, "a.bin", "", true), nullptr);
        DAZE::PSeekableStream* stream = fileSystem.openStream(handle, 1, "a.bin", "dir", true);
        ASSERT_NE(stream, nullptr);
        EXPECT_STREQ(stream->getName(), "a.bin");
        EXPECT_STREQ(stream->getPath(), "dir");
        EXPECT_TRUE(stream->isReadStream());
        char buffer[8] = {};
        EXPECT_EQ(stream->read(buffer, sizeof(buffer)), 3u);
        EXPECT_STREQ(buffer, "abc");
        delete stream; // closes the handle
    }
} // namespace uioFileSystem_test
