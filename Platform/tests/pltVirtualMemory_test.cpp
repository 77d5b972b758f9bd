#include "Platform/Memory/pltVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace Platform;

TEST(VirtualMemory, ReserveAndCommitGivesWritableAlignedRegion)
{
    std::size_t before = committedBytes();
    void* p = virtualAlloc(nullptr, 3 * 4096, kMemReserve | kMemCommit, kPageReadWrite);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % allocationGranularity(), 0u);
    std::memset(p, 0x5A, 3 * 4096);
    EXPECT_EQ(committedBytes(), before + 3 * 4096);

    MemoryRegionInfo info;
    ASSERT_TRUE(virtualQuery(static_cast<char*>(p) + 5000, info));
    EXPECT_EQ(info.regionStart, p);
    EXPECT_EQ(info.regionSize, 3u * 4096);
    EXPECT_TRUE(info.committed);

    EXPECT_TRUE(virtualFree(p, 0, kMemRelease));
    EXPECT_EQ(committedBytes(), before);
    EXPECT_FALSE(virtualQuery(p, info));
}

TEST(VirtualMemory, ReserveThenCommitPagesInside)
{
    char* base = static_cast<char*>(virtualAlloc(nullptr, 16 * 4096, kMemReserve, kPageReadWrite));
    ASSERT_NE(base, nullptr);
    MemoryRegionInfo info;
    ASSERT_TRUE(virtualQuery(base + 4096, info));
    EXPECT_FALSE(info.committed);

    std::size_t before = committedBytes();
    void* committed = virtualAlloc(base + 4096, 2 * 4096, kMemCommit, kPageReadWrite);
    EXPECT_EQ(committed, base + 4096);
    base[4096] = 1;
    base[3 * 4096 - 1] = 2;
    EXPECT_EQ(committedBytes(), before + 2 * 4096);
    // Committing the same pages again counts nothing more.
    EXPECT_NE(virtualAlloc(base + 4096, 4096, kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(committedBytes(), before + 2 * 4096);

    EXPECT_TRUE(virtualFree(base + 4096, 4096, kMemDecommit));
    EXPECT_EQ(committedBytes(), before + 4096);
    EXPECT_TRUE(virtualFree(base, 0, kMemRelease));
    EXPECT_EQ(committedBytes(), before - 0);
}

TEST(VirtualMemory, BadRequestsFailWithAnError)
{
    EXPECT_EQ(virtualAlloc(nullptr, 0, kMemReserve | kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(lastError(), kErrorInvalidParameter);

    int local = 0;
    EXPECT_EQ(virtualAlloc(&local, 4096, kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(lastError(), kErrorInvalidAddress);
    EXPECT_FALSE(virtualFree(&local, 0, kMemRelease));

    void* p = virtualAlloc(nullptr, 4096, kMemReserve | kMemCommit, kPageReadWrite);
    ASSERT_NE(p, nullptr);
    // A release names the whole region: a size is refused.
    EXPECT_FALSE(virtualFree(p, 4096, kMemRelease));
    EXPECT_TRUE(virtualFree(p, 0, kMemRelease));
}
