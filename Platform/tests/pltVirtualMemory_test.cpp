#include "Platform/Memory/pltVirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace pltVirtualMemory_test
{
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

TEST(VirtualMemory, QueryReportsTheCommittedPagesOfTheWholeRegion)
{
    char* base = static_cast<char*>(virtualAlloc(nullptr, 8 * 4096, kMemReserve, kPageReadWrite));
    ASSERT_NE(base, nullptr);
    MemoryRegionInfo info;
    ASSERT_TRUE(virtualQuery(base, info));
    EXPECT_EQ(info.committedBytes, 0u);
    ASSERT_NE(virtualAlloc(base + 4 * 4096, 2 * 4096, kMemCommit, kPageReadWrite), nullptr);
    // Asked at an uncommitted page, the query still counts the region's committed pages.
    ASSERT_TRUE(virtualQuery(base, info));
    EXPECT_FALSE(info.committed);
    EXPECT_EQ(info.regionSize, 8u * 4096);
    EXPECT_EQ(info.committedBytes, 2u * 4096);
    ASSERT_TRUE(virtualQuery(base + 5 * 4096 + 7, info));
    EXPECT_TRUE(info.committed);
    EXPECT_EQ(info.committedBytes, 2u * 4096);
    EXPECT_TRUE(virtualFree(base + 5 * 4096, 4096, kMemDecommit));
    ASSERT_TRUE(virtualQuery(base, info));
    EXPECT_EQ(info.committedBytes, 4096u);
    EXPECT_TRUE(virtualFree(base, 0, kMemRelease));
}

// Sizes near the largest size used to wrap when rounded to whole pages.
TEST(VirtualMemory, SizesThatCannotBeRoundedAreOutOfMemory)
{
    const std::size_t max = ~std::size_t(0);
    std::size_t regions = reservedRegionCount();
    for (std::size_t size : {max, max - 4095, max - 65535, std::size_t(1) << 48})
    {
        EXPECT_EQ(virtualAlloc(nullptr, size, kMemReserve | kMemCommit, kPageReadWrite), nullptr) << size;
        EXPECT_EQ(lastError(), kErrorNotEnoughMemory) << size;
        EXPECT_EQ(virtualAlloc(nullptr, size, kMemReserve, kPageReadWrite), nullptr) << size;
    }
    EXPECT_EQ(reservedRegionCount(), regions);

    char* base = static_cast<char*>(virtualAlloc(nullptr, 4 * 4096, kMemReserve, kPageReadWrite));
    ASSERT_NE(base, nullptr);
    std::size_t committed = committedBytes();
    // A commit or decommit past the region's end is refused, however large, and changes nothing.
    EXPECT_EQ(virtualAlloc(base + 4096, max - 100, kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(virtualAlloc(base + 4096, 4 * 4096, kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(lastError(), kErrorInvalidAddress);
    EXPECT_FALSE(virtualFree(base + 4096, max - 100, kMemDecommit));
    EXPECT_EQ(committedBytes(), committed);
    EXPECT_TRUE(virtualFree(base, 0, kMemRelease));
}

TEST(VirtualMemory, InjectedFailuresRefuseTheNextCallsAndAreCounted)
{
    uint64_t calls = virtualAllocCallCount();
    setVirtualAllocFailures(2, kErrorNotEnoughMemory);
    EXPECT_EQ(virtualAlloc(nullptr, 4096, kMemReserve | kMemCommit, kPageReadWrite), nullptr);
    EXPECT_EQ(lastError(), kErrorNotEnoughMemory);
    EXPECT_EQ(virtualAlloc(nullptr, 4096, kMemReserve | kMemCommit, kPageReadWrite), nullptr);
    void* p = virtualAlloc(nullptr, 4096, kMemReserve | kMemCommit, kPageReadWrite);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(virtualAllocCallCount(), calls + 3);
    EXPECT_TRUE(virtualFree(p, 0, kMemRelease));
}

namespace
{
    struct SWalk
    {
        std::vector<AddressSpaceRegion> regions;
    };

    bool record(const AddressSpaceRegion& region, void* context)
    {
        static_cast<SWalk*>(context)->regions.push_back(region);
        return true;
    }

    bool stopAtOnce(const AddressSpaceRegion&, void* context)
    {
        ++*static_cast<int*>(context);
        return false;
    }
}

TEST(VirtualMemory, WalkCoversTheAddressSpaceInOrderWithEachState)
{
    char* base = static_cast<char*>(virtualAlloc(nullptr, 16 * 4096, kMemReserve, kPageReadWrite));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(virtualAlloc(base + 4 * 4096, 2 * 4096, kMemCommit, kPageReadWrite), nullptr);
    SWalk walk;
    ASSERT_TRUE(walkAddressSpace(&record, &walk));
    ASSERT_FALSE(walk.regions.empty());
    EXPECT_EQ(walk.regions.front().base, 0u);
    uintptr_t next = 0;
    bool committedFound = false;
    bool reservedFound = false;
    for (const AddressSpaceRegion& r : walk.regions)
    {
        ASSERT_EQ(r.base, next) << "stretches follow each other without gaps";
        ASSERT_GT(r.size, 0u);
        next = r.base + r.size;
        uintptr_t at = reinterpret_cast<uintptr_t>(base);
        if (r.base == at + 4 * 4096)
        {
            EXPECT_EQ(r.state, uint32_t(kMemStateCommit));
            EXPECT_EQ(r.size, 2u * 4096);
            committedFound = true;
        }
        if (r.base <= at && at < r.base + r.size)
        {
            EXPECT_EQ(r.state, uint32_t(kMemStateReserve));
            reservedFound = true;
        }
    }
    EXPECT_EQ(next, maximumApplicationAddress() + 1);
    EXPECT_TRUE(committedFound);
    EXPECT_TRUE(reservedFound);
    int visits = 0;
    EXPECT_TRUE(walkAddressSpace(&stopAtOnce, &visits));
    EXPECT_EQ(visits, 1);
    EXPECT_TRUE(virtualFree(base, 0, kMemRelease));
}

TEST(VirtualMemory, MemoryStatusAndWorkingSet)
{
    MemoryStatus status;
    ASSERT_TRUE(globalMemoryStatus(status));
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    uint64_t workingSet = processWorkingSet();
    EXPECT_GT(workingSet, 0u);
    EXPECT_LT(workingSet, status.totalPhysical);
    EXPECT_EQ(workingSet % pageSize(), 0u);
}
} // namespace pltVirtualMemory_test
