#include "Common/CommonCore/ccLibSwap.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccLibSwap_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccLibSwap";

    class ccLibSwapTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    ccLibSwap::SRun run(void* address, uint32_t count, uintptr_t second = 0) { return ccLibSwap::SRun{address, second, count}; }
}

TEST_F(ccLibSwapTest, ATableStartsEmptyAndAddRecordsNothing)
{
    ccLibSwap table;
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).wordSize, 4u);
    EXPECT_EQ(table.getList(ccLibSwap::EList_64).wordSize, 8u);
    uint64_t words[4] = {};
    table.add(ccLibSwap::EList_32, words, 2);
    table.add(ccLibSwap::EList_64, words + 2, 2);
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).count, 0u);
    EXPECT_EQ(table.getList(ccLibSwap::EList_64).count, 0u);
    EXPECT_EQ(table.getImageSize(), 0u) << "an image built here has a byte-swap table of 0 bytes";
    EXPECT_TRUE(ccTestHost::allocations().empty());

    ccLibSwap::SHeader header{7, 7};
    table.write(header, nullptr, words);
    EXPECT_EQ(header.runs32, 0u);
    EXPECT_EQ(header.runs64, 0u);
}

TEST_F(ccLibSwapTest, InsertGrowsToAThousandThenDoubles)
{
    ccLibSwap table;
    uint32_t words[4] = {};
    ASSERT_TRUE(table.insert(ccLibSwap::EList_32, 0, run(words, 1)));
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).capacity, 1000u);
    std::vector<ccTestHost::Allocation> growths = allocationsFrom(kFile);
    ASSERT_EQ(growths.size(), 1u);
    EXPECT_EQ(growths[0].size, 1000u * sizeof(ccLibSwap::SRun));
    for (uint32_t i = 1; i < 1001; ++i)
        ASSERT_TRUE(table.insert(ccLibSwap::EList_32, i, run(words, i)));
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).capacity, 2000u);
    growths = allocationsFrom(kFile);
    ASSERT_EQ(growths.size(), 2u);
    EXPECT_EQ(growths[1].size, 2000u * sizeof(ccLibSwap::SRun));
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).entries[1000].count, 1000u) << "entries survive the growth";
    EXPECT_EQ(table.getImageSize(), 8u * 1001u);
    table.destroy();
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).count, 0u);
    EXPECT_EQ(table.getList(ccLibSwap::EList_32).entries, nullptr);
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart);
}

TEST_F(ccLibSwapTest, InsertMovesLaterRunsUpAndMergeJoinsTwoRuns)
{
    ccLibSwap table;
    uint32_t words[16] = {};
    table.insert(ccLibSwap::EList_32, 0, run(words + 0, 2, 10));
    table.insert(ccLibSwap::EList_32, 1, run(words + 8, 1, 30));
    table.insert(ccLibSwap::EList_32, 1, run(words + 2, 3, 20));   // between the two
    table.insert(ccLibSwap::EList_32, 99, run(words + 12, 1, 40)); // past the end: appended
    const ccLibSwap::SRunList& list = table.getList(ccLibSwap::EList_32);
    ASSERT_EQ(list.count, 4u);
    EXPECT_EQ(list.entries[0].address, words + 0);
    EXPECT_EQ(list.entries[1].address, words + 2);
    EXPECT_EQ(list.entries[2].address, words + 8);
    EXPECT_EQ(list.entries[3].address, words + 12);

    ASSERT_TRUE(table.merge(ccLibSwap::EList_32, 0, 1));
    ASSERT_EQ(list.count, 3u);
    EXPECT_EQ(list.entries[0].count, 5u);
    EXPECT_EQ(list.entries[0].secondValue, 20u) << "the second run's value is taken over";
    EXPECT_EQ(list.entries[1].address, words + 8) << "later runs move down";
    EXPECT_EQ(list.entries[2].address, words + 12);

    EXPECT_FALSE(table.merge(ccLibSwap::EList_32, 1, 1));
    EXPECT_FALSE(table.merge(ccLibSwap::EList_32, 0, 3));
    EXPECT_FALSE(table.merge(ccLibSwap::EList_64, 0, 1));
    EXPECT_EQ(list.count, 3u);
}

TEST_F(ccLibSwapTest, WriteStoresWordDistancesAndCounts)
{
    alignas(8) unsigned char data[128] = {};
    ccLibSwap table;
    // 32-bit runs at bytes 8 (2 words) and 24 (2 words); 64-bit runs at bytes 40 (1 word) and 64 (2 words).
    table.insert(ccLibSwap::EList_32, 0, run(data + 8, 2));
    table.insert(ccLibSwap::EList_32, 1, run(data + 24, 2));
    table.insert(ccLibSwap::EList_64, 0, run(data + 40, 1));
    table.insert(ccLibSwap::EList_64, 1, run(data + 64, 2));
    ASSERT_EQ(table.getImageSize(), 32u);

    ccLibSwap::SHeader header{};
    uint32_t pairs[8] = {};
    table.write(header, pairs, data);
    EXPECT_EQ(header.runs32, 2u);
    EXPECT_EQ(header.runs64, 2u);
    const uint32_t expected[8] = {
        2, 2, // 8 bytes from the base = 2 words; 2 words
        2, 2, // from byte 16 to 24 = 2 words; 2 words
        1, 1, // from byte 32 (the end of the last 32-bit run) to 40 = 1 64-bit word; 1 word
        2, 2, // from byte 48 to 64 = 2 words; 2 words
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pairs[i], expected[i]) << i;
}

TEST_F(ccLibSwapTest, ApplyReversesEveryListedWord)
{
    alignas(8) unsigned char data[48];
    for (int i = 0; i < 48; ++i)
        data[i] = static_cast<unsigned char>(i);
    ccLibSwap table;
    table.insert(ccLibSwap::EList_32, 0, run(data + 4, 3));
    table.insert(ccLibSwap::EList_64, 0, run(data + 16, 1));
    table.insert(ccLibSwap::EList_64, 1, run(data + 32, 1));
    ccLibSwap::SHeader header{};
    uint32_t pairs[6] = {};
    table.write(header, pairs, data);

    ASSERT_TRUE(ccLibSwap::apply(header, pairs, data, sizeof data));
    const unsigned char expected[48] = {
        0,  1,  2,  3,                                  // untouched
        7,  6,  5,  4,  11, 10, 9,  8,  15, 14, 13, 12, // three 32-bit words
        23, 22, 21, 20, 19, 18, 17, 16,                 // one 64-bit word
        24, 25, 26, 27, 28, 29, 30, 31,                 // untouched
        39, 38, 37, 36, 35, 34, 33, 32,                 // one 64-bit word
        40, 41, 42, 43, 44, 45, 46, 47,
    };
    EXPECT_EQ(std::memcmp(data, expected, sizeof data), 0);
    // Applying again restores the bytes.
    ASSERT_TRUE(ccLibSwap::apply(header, pairs, data, sizeof data));
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(data[i], i);
}

TEST_F(ccLibSwapTest, ATableThatLeavesTheBlockChangesNothing)
{
    alignas(8) unsigned char data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = static_cast<unsigned char>(i);
    struct Case
    {
        ccLibSwap::SHeader header;
        uint32_t pairs[4];
    };
    const Case cases[] = {
        {{2, 0}, {0, 1, 3, 1}},           // the second run ends at byte 20
        {{1, 0}, {0xFFFFFFFFu, 1, 0, 0}}, // a run before the block
        {{1, 1}, {0, 1, 1, 1}},           // the 64-bit run spans bytes 12 to 20
        {{0, 1}, {0, 0x40000000u, 0, 0}}, // a count far past the block
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(ccLibSwap::apply(c.header, c.pairs, data, sizeof data));
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(data[i], i) << "no word was reversed";
    }
    const ccLibSwap::SHeader empty{0, 0};
    EXPECT_TRUE(ccLibSwap::apply(empty, nullptr, data, sizeof data));
}
} // namespace ccLibSwap_test
