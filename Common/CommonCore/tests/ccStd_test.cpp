#include "Common/CommonCore/ccStd.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStd_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccStd";
    int s_handlerCalls = 0;

    void countingHandler() { ++s_handlerCalls; }
}

TEST(ccStd, MapNodesComeFromTheMemoryHooks)
{
    ccTestHost::reset();
    int64_t live = ccTestHost::liveBlocks();
    {
        ccStdMap<const void*, uint32_t> map;
        int objects[3];
        for (int i = 0; i < 3; ++i)
            map[&objects[i]] = uint32_t(i);
        EXPECT_EQ(allocationsFrom(kFile).size(), 3u);
        EXPECT_EQ(ccTestHost::liveBlocks(), live + 3);
        EXPECT_EQ(map.at(&objects[1]), 1u);
    }
    EXPECT_EQ(freesFrom(kFile).size(), 3u);
    EXPECT_EQ(ccTestHost::liveBlocks(), live);
}

TEST(ccStd, AFailedAllocationCallsTheNewHandlerAndTriesAgain)
{
    ccTestHost::reset();
    s_handlerCalls = 0;
    std::new_handler previous = std::set_new_handler(countingHandler);
    ccTestHost::failNextAllocations(2);
    ccStdAllocator<uint64_t> allocator;
    uint64_t* block = allocator.allocate(4);
    std::set_new_handler(previous);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(s_handlerCalls, 2);
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 32u);
    EXPECT_EQ(allocations[0].tag, ccTypeName<uint64_t>::name_());
    allocator.deallocate(block, 4);
}

TEST(ccStdDeathTest, AFailedAllocationWithoutANewHandlerStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::set_new_handler(nullptr);
            ccTestHost::failNextAllocations(1);
            ccStdAllocator<int> allocator;
            allocator.allocate(1);
        },
        "");
}
} // namespace ccStd_test
