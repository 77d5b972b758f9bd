// Memory files: entries and their growth, handles and their copies, seeks counted back from the end,
// reads cut at the end, and what a memory file does not support.
#include "Common/UtilityFileIO/uioMemoryCache.h"

#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityPathResolver/uprFileStat.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace uioMemoryCache_test
{
    using namespace Korrin;

    namespace
    {
        class MemoryCache : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                ASSERT_EQ(m_driver.initialize(), 0u);
                ASSERT_EQ(m_cache.initialize(), 0u);
            }
            void TearDown() override
            {
                m_cache.shutdown();
                m_driver.shutdown();
            }

            uioFileHandle* add(const char* data, uint64_t size, bool randomAccess = false)
            {
                uioFileHandle* handle = nullptr;
                EXPECT_EQ(m_cache.addEntry(data, size, randomAccess, &handle), 0u);
                return handle;
            }

            uioMemoryCacheDriver m_driver;
            uioMemoryCache m_cache{&m_driver};
        };
    }

    TEST_F(MemoryCache, TenByteFileSeeksAndReads)
    {
        const char data[] = "0123456789";
        uioFileHandle* handle = add(data, 10);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->fileSystem, &m_cache);
        EXPECT_EQ(handle->mediaDriver, &m_driver);
        EXPECT_EQ(handle->size, 10u);
        uint64_t position = 99;
        EXPECT_EQ(m_cache.seek(handle, 3, uioUtilityFileIO::ORIGIN_END), 0u);
        EXPECT_EQ(m_cache.tell(handle, &position), 0u);
        EXPECT_EQ(position, 7u);
        EXPECT_EQ(m_cache.seek(handle, 11, uioUtilityFileIO::ORIGIN_BEGIN), uioFileSystem::IO_SEEK_OUTSIDE);
        EXPECT_EQ(m_cache.tell(handle, &position), 0u);
        EXPECT_EQ(position, 7u);
        char buffer[20] = {};
        uint64_t bytes = 0;
        EXPECT_EQ(m_cache.readSync(handle, buffer, 20, &bytes), 0u);
        EXPECT_EQ(bytes, 3u);
        EXPECT_EQ(std::string(buffer, 3), "789");
        EXPECT_EQ(m_cache.readSync(handle, buffer, 20, &bytes), 0u);
        EXPECT_EQ(bytes, 0u);

        struct Case
        {
            int64_t offset;
            uint32_t origin;
            uint32_t code;
            uint64_t position;
        };
        const Case cases[] = {
            {2, uioUtilityFileIO::ORIGIN_BEGIN, 0, 2},
            {3, uioUtilityFileIO::ORIGIN_CURRENT, 0, 5},
            {-6, uioUtilityFileIO::ORIGIN_CURRENT, uioFileSystem::IO_SEEK_OUTSIDE, 5},
            {0, uioUtilityFileIO::ORIGIN_END, 0, 10},
            {10, uioUtilityFileIO::ORIGIN_END, 0, 0},
            {-1, uioUtilityFileIO::ORIGIN_END, uioFileSystem::IO_SEEK_OUTSIDE, 0},
            {4, uioUtilityFileIO::ORIGIN_BEGIN, 0, 4},
            {4, 9, 0, 0}, // any other origin goes back to the start
            {int64_t(1) << 31, uioUtilityFileIO::ORIGIN_BEGIN, uioFileSystem::IO_SEEK_TOO_FAR, 0},
            {-(int64_t(1) << 31) - 1, uioUtilityFileIO::ORIGIN_CURRENT, uioFileSystem::IO_SEEK_TOO_FAR, 0},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(m_cache.seek(handle, c.offset, c.origin), c.code) << c.offset << " from " << c.origin;
            EXPECT_EQ(m_cache.tell(handle, &position), 0u);
            EXPECT_EQ(position, c.position) << c.offset << " from " << c.origin;
        }
        EXPECT_EQ(m_cache.close(handle), 0u);
    }

    TEST_F(MemoryCache, EntriesGrowToTwiceTheirCapacityFromEight)
    {
        const char data[] = "x";
        EXPECT_EQ(m_cache.getEntryCapacity(), 0u);
        std::vector<uioFileHandle*> handles;
        const uint32_t capacities[] = {8, 8, 8, 8, 8, 8, 8, 8, 16, 16};
        for (uint32_t capacity : capacities)
        {
            handles.push_back(add(data, 1));
            EXPECT_EQ(m_cache.getEntryCapacity(), capacity) << handles.size();
        }
        EXPECT_EQ(m_cache.getEntryCount(), 10u);
        EXPECT_EQ(m_cache.getEntries()[9].data, data);
        EXPECT_EQ(m_cache.getEntries()[9].size, 1u);
        for (uioFileHandle* handle : handles)
            EXPECT_EQ(m_cache.close(handle), 0u);
        // Entries stay until the file system goes.
        EXPECT_EQ(m_cache.getEntryCount(), 10u);
    }

    TEST_F(MemoryCache, DuplicatesStartAtTheDataAndBelongToTheirFileSystem)
    {
        const char data[] = "abcdef";
        uioFileHandle* handle = add(data, 6, true);
        ASSERT_EQ(m_cache.seek(handle, 4, uioUtilityFileIO::ORIGIN_BEGIN), 0u);
        uioFileHandle* copy = m_cache.duplicateHandle(handle);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->systemHandle, handle->systemHandle);
        EXPECT_EQ(copy->randomAccess, 1);
        EXPECT_EQ(copy->size, 6u);
        uint64_t position = 9;
        EXPECT_EQ(m_cache.tell(copy, &position), 0u);
        EXPECT_EQ(position, 0u);

        uioMemoryCache other(&m_driver);
        ASSERT_EQ(other.initialize(), 0u);
        EXPECT_EQ(other.duplicateHandle(handle), nullptr);
        EXPECT_EQ(m_cache.duplicateHandle(nullptr), nullptr);
        EXPECT_EQ(m_cache.close(copy), 0u);
        EXPECT_EQ(m_cache.close(handle), 0u);
    }

    TEST_F(MemoryCache, PathsAreCopiedAndOtherOperationsAreNotSupported)
    {
        uioFileHandle* handle = add("abc", 3);
        uioFileHandle* opened = handle;
        uprFileStat stat{};
        uioSEventSlot slot;
        uint64_t bytes = 0;
        char buffer[4];
        EXPECT_EQ(m_cache.open("a", uioUtilityFileIO::MODE_READ, false, &opened), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(m_cache.write(handle, "x", 1), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(m_cache.makeDirectory("d"), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(m_cache.getFileStat("a", &stat), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(m_cache.readOverlapped(handle, buffer, 1, 0, &slot), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(m_cache.getOverlappedResult(handle, &slot, &bytes), uioFileSystem::IO_NOT_SUPPORTED);
        EXPECT_EQ(m_cache.getSectorSize(), 4096u);

        const char* path = "a\\b//c";
        uint32_t length = m_cache.getPathLength(path);
        EXPECT_EQ(length, 6u);
        char narrow[8];
        m_cache.buildNarrowPath(narrow, path, length);
        EXPECT_STREQ(narrow, "a\\b//c");
        char16_t wide[8];
        m_cache.buildWidePath(wide, path, length);
        EXPECT_EQ(std::u16string(wide), u"a\\b//c");
        EXPECT_EQ(m_cache.close(handle), 0u);
    }
} // namespace uioMemoryCache_test
