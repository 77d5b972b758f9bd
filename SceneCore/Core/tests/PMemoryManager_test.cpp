#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace DAZE;

TEST(PMalloc, BlocksAreAlignedAndFilledWithCD)
{
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 1000u, 100000u})
    {
        unsigned char* p = static_cast<unsigned char*>(PMalloc(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(p[i], 0xCD) << "size " << size << " byte " << i;
        PFree(p);
    }
}

TEST(PRealloc, KeepsContentsAndAlignment)
{
    char* p = static_cast<char*>(PMalloc(10));
    std::memcpy(p, "abcdefghi", 10);
    p = static_cast<char*>(PRealloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_STREQ(p, "abcdefghi");
    p = static_cast<char*>(PRealloc(p, 4));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    PFree(p);
}

TEST(PRealloc, NullAllocatesAndZeroFrees)
{
    void* p = PRealloc(nullptr, 32);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PRealloc(p, 0), nullptr);
    PFree(nullptr);
}

TEST(PMemoryManager, SystemAllocateChecksSizeAndAlignment)
{
    std::size_t page = PMemoryManager::getPageSize();
    EXPECT_EQ(page, 4096u);
    uint64_t before = PMemoryManager::getSystemCommittedBytes();
    uint64_t blocks = PMemoryManager::getSystemBlockCount();
    EXPECT_EQ(PMemoryManager::systemAllocate(page + 1), nullptr);
    EXPECT_EQ(PMemoryManager::systemAllocate(page, 64), nullptr);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);

    void* region = PMemoryManager::systemAllocate(4 * page, page);
    ASSERT_NE(region, nullptr);
    std::memset(region, 1, 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 4 * page);
    EXPECT_GE(PMemoryManager::getSystemCommittedPeak(), before + 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks + 1);

    EXPECT_EQ(PMemoryManager::systemFree(region, 12345, 0), 4 * page);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
    EXPECT_EQ(PMemoryManager::getSystemBlockCount(), blocks);
}

TEST(PMemoryManager, ReserveThenCommitCountsOnlyCommittedRegions)
{
    std::size_t page = PMemoryManager::getPageSize();
    uint64_t before = PMemoryManager::getSystemCommittedBytes();
    void* reserved = PMemoryManager::systemAllocate(8 * page, 0, PMemoryManager::kMemReserve);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before);
    void* committed = PMemoryManager::systemAllocate(2 * page, 0, PMemoryManager::kMemCommit, 0, reserved);
    EXPECT_EQ(committed, reserved);
    EXPECT_EQ(PMemoryManager::getSystemCommittedBytes(), before + 2 * page);
    PMemoryManager::systemFree(reserved);
}

TEST(PMemoryManager, ValidAddressRange)
{
    EXPECT_FALSE(PMemoryManager::isValidAddress(nullptr));
    EXPECT_FALSE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(65535)));
    EXPECT_TRUE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(65536)));
    EXPECT_TRUE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(281474976710655ull)));
    EXPECT_FALSE(PMemoryManager::isValidAddress(reinterpret_cast<void*>(281474976710656ull)));
    EXPECT_FALSE(PMemoryManager::isBlockPointer(nullptr));
    EXPECT_FALSE(PMemoryManager::isBlockPointer(reinterpret_cast<void*>(10)));
    EXPECT_TRUE(PMemoryManager::isBlockPointer(reinterpret_cast<void*>(16)));
}
