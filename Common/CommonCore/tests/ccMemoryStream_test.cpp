// Tests of ccMemoryStream: growth in 500-byte steps, reads bounded by the written bytes, seeks, reserve and
// allocation failures.
#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/CommonCore/tests/ccCountedElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccMemoryStream_test
{
using namespace CommonCore;
using ccTestElements::allocationsFrom;
using ccTestElements::freesFrom;

namespace
{
    const std::string kFile = "Common/CommonCore/ccMemoryStream";

    class ccMemoryStreamTest : public ::testing::Test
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

    void writeU32(ccMemoryStream& stream, uint32_t value) { ASSERT_TRUE(stream.write(&value, 4)); }
}

TEST_F(ccMemoryStreamTest, NewStreamIsEmpty)
{
    ccMemoryStream stream;
    EXPECT_EQ(stream.getBuffer(), nullptr);
    EXPECT_EQ(stream.getCapacity(), 0u);
    EXPECT_EQ(stream.getPosition(), 0u);
    EXPECT_EQ(stream.getSize(), 0u);
    EXPECT_EQ(ccMemoryStream::kGrowthStep, 500u);
}

TEST_F(ccMemoryStreamTest, FirstWriteAllocatesOneStep)
{
    ccMemoryStream stream;
    uint32_t value = 0x11223344;
    ASSERT_TRUE(stream.write(&value, 4));
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 500u);
    EXPECT_EQ(allocations[0].tag, "");
    EXPECT_EQ(stream.getCapacity(), 500u);
    EXPECT_EQ(stream.getPosition(), 4u);
    EXPECT_EQ(stream.getSize(), 4u);
}

TEST_F(ccMemoryStreamTest, WriteReachingTheCapacityGrowsFirstAndKeepsTheContents)
{
    ccMemoryStream stream;
    writeU32(stream, 0xCAFEF00D);
    std::vector<uint8_t> filler(496, 0xAB);
    ASSERT_TRUE(stream.write(filler.data(), 496));
    EXPECT_EQ(stream.getCapacity(), 1000u);
    EXPECT_EQ(stream.getPosition(), 500u);
    EXPECT_EQ(allocationsFrom(kFile).size(), 2u);
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
    uint32_t first = 0;
    std::memcpy(&first, stream.getBuffer(), 4);
    EXPECT_EQ(first, 0xCAFEF00Du);
    EXPECT_EQ(stream.getBuffer()[499], 0xAB);
}

// A single write larger than one step grows in 500-byte steps until the bytes fit below the capacity.
TEST_F(ccMemoryStreamTest, LargeWritesGrowUntilTheyFit)
{
    struct Case
    {
        uint32_t already;
        uint32_t size;
        uint32_t capacity;
    } cases[] = {
        {0, 499, 500}, {0, 500, 1000}, {0, 1200, 1500}, {0, 1500, 2000}, {4, 2000, 2500}, {10, 4990, 5500},
    };
    for (const Case& c : cases)
    {
        ccTestHost::reset();
        ccMemoryStream stream;
        std::vector<uint8_t> head(c.already, 0x11);
        if (c.already != 0)
        {
            ASSERT_TRUE(stream.write(head.data(), c.already));
        }
        std::vector<uint8_t> data(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            data[i] = uint8_t(i * 7);
        ASSERT_TRUE(stream.write(data.data(), c.size));
        EXPECT_EQ(stream.getCapacity(), c.capacity) << c.already << " + " << c.size;
        EXPECT_EQ(allocationsFrom(kFile).size(), c.already != 0 ? 2u : 1u) << "one growth per write";
        EXPECT_EQ(stream.getPosition(), c.already + c.size);
        stream.seek(c.already);
        std::vector<uint8_t> back(c.size);
        ASSERT_TRUE(stream.read(back.data(), c.size));
        EXPECT_EQ(back, data);
    }
}

TEST_F(ccMemoryStreamTest, SeekToZeroReadsBackInOrder)
{
    ccMemoryStream stream;
    const uint32_t values[] = {1, 0xFFFFFFFF, 42, 7};
    for (uint32_t value : values)
        writeU32(stream, value);
    stream.seek(0);
    EXPECT_EQ(stream.getPosition(), 0u);
    for (uint32_t expected : values)
    {
        uint32_t value = 0;
        ASSERT_TRUE(stream.read(&value, 4));
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(stream.getPosition(), 16u);
}

// Reads are bounded by the bytes written, not by the capacity behind them.
TEST_F(ccMemoryStreamTest, ReadsStopAtTheWrittenEnd)
{
    ccMemoryStream stream;
    writeU32(stream, 5);
    writeU32(stream, 6);
    stream.seek(4);
    uint32_t value = 0xDEADBEEF;
    uint64_t tooWide = 0xDEADBEEFDEADBEEF;
    EXPECT_FALSE(stream.read(&tooWide, 8)) << "only 4 bytes were written after position 4";
    EXPECT_EQ(tooWide, 0xDEADBEEFDEADBEEFull) << "a refused read leaves the destination";
    EXPECT_EQ(stream.getPosition(), 4u);
    ASSERT_TRUE(stream.read(&value, 4));
    EXPECT_EQ(value, 6u);
    EXPECT_FALSE(stream.read(&value, 1)) << "nothing is written after the end, although the capacity is 500";
    EXPECT_EQ(value, 6u);
    EXPECT_TRUE(stream.read(&value, 0));
}

TEST_F(ccMemoryStreamTest, ReadReachingTheCapacityDoesNothing)
{
    ccMemoryStream stream;
    ASSERT_NE(stream.reserve(8), nullptr);
    const uint8_t bytes[3] = {0x5A, 0x5A, 0x5A};
    ASSERT_TRUE(stream.write(bytes, 3));
    EXPECT_EQ(stream.getCapacity(), 8u);
    stream.seek(0);
    uint8_t out[8] = {};
    EXPECT_FALSE(stream.read(out, 8));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(stream.getPosition(), 0u);
}

TEST_F(ccMemoryStreamTest, ReadAndSeekWithoutABufferDoNothing)
{
    ccMemoryStream stream;
    uint32_t value = 9;
    EXPECT_FALSE(stream.read(&value, 4));
    EXPECT_EQ(value, 9u);
    EXPECT_FALSE(stream.read(&value, 0));
    stream.seek(0);
    EXPECT_EQ(stream.getPosition(), 0u);
    EXPECT_EQ(stream.getBuffer(), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty());
}

TEST_F(ccMemoryStreamTest, SeekIsBoundedByTheCapacity)
{
    ccMemoryStream stream;
    writeU32(stream, 1);
    stream.seek(499);
    EXPECT_EQ(stream.getPosition(), 499u);
    stream.seek(500);
    EXPECT_EQ(stream.getPosition(), 499u) << "a position at the capacity is refused";
}

// Writing after a seek past the written end zeroes the bytes skipped, so the readable bytes are all defined.
TEST_F(ccMemoryStreamTest, WriteAfterAGapZeroesTheGap)
{
    ccMemoryStream stream;
    writeU32(stream, 0xFFFFFFFF);
    stream.seek(8);
    writeU32(stream, 0x01020304);
    EXPECT_EQ(stream.getSize(), 12u);
    stream.seek(4);
    uint32_t gap = 0xAAAAAAAA;
    ASSERT_TRUE(stream.read(&gap, 4));
    EXPECT_EQ(gap, 0u);
    // Writing over earlier bytes does not move the written end back.
    stream.seek(0);
    writeU32(stream, 3);
    EXPECT_EQ(stream.getSize(), 12u);
}

TEST_F(ccMemoryStreamTest, NullWritesNothing)
{
    ccMemoryStream stream;
    EXPECT_FALSE(stream.write(nullptr, 4));
    EXPECT_EQ(stream.getBuffer(), nullptr);
    EXPECT_EQ(stream.getPosition(), 0u);
}

TEST_F(ccMemoryStreamTest, FailedGrowthLeavesTheStream)
{
    ccMemoryStream stream;
    writeU32(stream, 77);
    std::vector<uint8_t> big(600, 1);
    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(stream.write(big.data(), 600));
    EXPECT_EQ(stream.getCapacity(), 500u);
    EXPECT_EQ(stream.getPosition(), 4u);
    stream.seek(0);
    uint32_t value = 0;
    ASSERT_TRUE(stream.read(&value, 4));
    EXPECT_EQ(value, 77u);
}

TEST_F(ccMemoryStreamTest, ReserveSetsTheExactCapacity)
{
    ccMemoryStream stream;
    uint8_t* cursor = stream.reserve(2048);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor, stream.getBuffer());
    EXPECT_EQ(stream.getCapacity(), 2048u);
    auto allocations = allocationsFrom(kFile);
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 2048u);

    // Writes within the reserve do not grow.
    std::vector<uint8_t> data(1000, 3);
    ASSERT_TRUE(stream.write(data.data(), 1000));
    EXPECT_EQ(allocationsFrom(kFile).size(), 1u);

    // Shrinking keeps the first bytes and returns the cursor at the position.
    writeU32(stream, 0x0BADF00D);
    cursor = stream.reserve(1004);
    EXPECT_EQ(stream.getCapacity(), 1004u);
    EXPECT_EQ(cursor, stream.getBuffer() + 1004);
    EXPECT_EQ(stream.getPosition(), 1004u);
    EXPECT_EQ(stream.getSize(), 1004u);
    stream.seek(1000);
    uint32_t value = 0;
    ASSERT_TRUE(stream.read(&value, 4));
    EXPECT_EQ(value, 0x0BADF00Du);

    // Shrinking below the position and the written end brings both back.
    cursor = stream.reserve(10);
    EXPECT_EQ(stream.getPosition(), 10u);
    EXPECT_EQ(stream.getSize(), 10u);
    EXPECT_EQ(cursor, stream.getBuffer() + 10);

    EXPECT_EQ(stream.reserve(0), nullptr);
    EXPECT_EQ(stream.getBuffer(), nullptr);
    EXPECT_EQ(stream.getCapacity(), 0u);
    EXPECT_EQ(stream.getSize(), 0u);
}

TEST_F(ccMemoryStreamTest, FailedReserveLeavesTheStream)
{
    ccMemoryStream stream;
    writeU32(stream, 12);
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(stream.reserve(4096), nullptr);
    EXPECT_EQ(stream.getCapacity(), 500u);
    EXPECT_EQ(stream.getSize(), 4u);
}

TEST_F(ccMemoryStreamTest, DestructorFreesTheBuffer)
{
    {
        ccMemoryStream stream;
        writeU32(stream, 1);
    }
    EXPECT_EQ(freesFrom(kFile).size(), 1u);
}
} // namespace ccMemoryStream_test
