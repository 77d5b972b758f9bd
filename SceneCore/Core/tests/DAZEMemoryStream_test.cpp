#include "SceneCore/Core/DAZEMemoryStream.h"

#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace DAZEMemoryStream_test
{
using namespace DAZE;

namespace
{
    std::vector<uint8_t> bytes(const PMemoryStream& stream)
    {
        return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.size());
    }
}

TEST(PMemoryStream, ReadPeekSkipOverACallersBuffer)
{
    uint8_t buffer[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    PMemoryStream stream(buffer, sizeof(buffer), false, true);
    EXPECT_EQ(stream.getSize(), 10u);

    uint8_t out[8] = {};
    EXPECT_EQ(stream.read(out, 4), 4u);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(stream.getPosition(), 4u);

    uint64_t copied = 99;
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(stream.peek(out, 8, &copied), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(copied, 6u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(out[6], 0xEE);
    EXPECT_EQ(stream.getPosition(), 4u);

    EXPECT_TRUE(stream.skip(6));
    EXPECT_EQ(stream.read(out, 1), 0u);
    // The caller's buffer stays the caller's.
    EXPECT_FALSE(stream.ownsBuffer());
}

TEST(PMemoryStream, PeekOfEverythingAvailableSucceeds)
{
    uint8_t buffer[4] = {1, 2, 3, 4};
    PMemoryStream stream(buffer, sizeof(buffer), false, true);
    uint8_t out[4] = {};
    uint64_t copied = 0;
    EXPECT_EQ(stream.peek(out, 4, &copied), PE_NO_ERROR);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(stream.peek(nullptr, 1, &copied), PE_NULL_POINTER);
}

TEST(PMemoryStream, ReadReturnsWhatRemainsAndNeverChangesTheSize)
{
    uint8_t buffer[5] = {1, 2, 3, 4, 5};
    PMemoryStream stream(buffer, sizeof(buffer), false, true);
    uint8_t out[16] = {};
    EXPECT_EQ(stream.read(out, 16), 5u);
    EXPECT_EQ(stream.read(out, 16), 0u);
    EXPECT_EQ(stream.size(), 5u);
}

TEST(PMemoryStream, SkipRules)
{
    uint8_t buffer[10] = {};
    PMemoryStream stream(buffer, sizeof(buffer), false, true);
    EXPECT_FALSE(stream.skip(0x80000001ull));
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_TRUE(stream.skip(3));
    // Past the end: stops at the end and reports failure.
    EXPECT_FALSE(stream.skip(20));
    EXPECT_EQ(stream.tell(), 10u);
    // At the end even a skip of 0 fails.
    EXPECT_FALSE(stream.skip(0));
}

TEST(PMemoryStream, OwnedStreamGrowsExactlyThenDoubles)
{
    PMemoryStream stream(0, false);
    EXPECT_TRUE(stream.ownsBuffer());
    EXPECT_EQ(stream.getCapacity(), 0u);
    EXPECT_EQ(stream.getBuffer(), nullptr);

    const uint8_t five[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(stream.write(five, 5));
    EXPECT_EQ(stream.getCapacity(), 5u);
    const uint8_t one = 6;
    EXPECT_TRUE(stream.write(&one, 1));
    EXPECT_EQ(stream.getCapacity(), 10u);
    EXPECT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream.tell(), 6u);
    EXPECT_EQ(bytes(stream), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // A write larger than the doubled capacity grows to exactly the needed size.
    uint8_t big[30] = {};
    EXPECT_TRUE(stream.write(big, 30));
    EXPECT_EQ(stream.getCapacity(), 36u);
}

TEST(PMemoryStream, InitialCapacityIsAllocatedUpFront)
{
    PMemoryStream stream(64, false);
    EXPECT_EQ(stream.getCapacity(), 64u);
    EXPECT_NE(stream.getBuffer(), nullptr);
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_EQ(stream.tell(), 0u);
}

TEST(PMemoryStream, WriteInsideTheContentOverwritesAndKeepsTheEnd)
{
    PMemoryStream stream(0, false);
    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_TRUE(stream.write(data, 4));
    ASSERT_TRUE(stream.seek(1, nullptr, 0));
    const uint8_t nine = 9;
    ASSERT_TRUE(stream.write(&nine, 1));
    EXPECT_EQ(stream.size(), 4u);
    EXPECT_EQ(stream.tell(), 2u);
    EXPECT_EQ(bytes(stream), (std::vector<uint8_t>{1, 9, 3, 4}));
}

TEST(PMemoryStream, WriteNeverPassesTheEndOfACallersBuffer)
{
    uint8_t buffer[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    PMemoryStream stream(buffer, 4, false, false);
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_TRUE(stream.write(data, 3));
    // Two more bytes do not fit the four: nothing is written and the write fails.
    EXPECT_FALSE(stream.write(data, 2));
    EXPECT_EQ(stream.tell(), 3u);
    EXPECT_EQ(stream.size(), 3u);
    EXPECT_EQ(buffer[3], 0xAA);
    EXPECT_EQ(buffer[4], 0xAA);
    EXPECT_TRUE(stream.write(data, 1));
    EXPECT_EQ(buffer[3], 1);
}

TEST(PMemoryStream, SeekOrigins)
{
    uint8_t buffer[10] = {};
    PMemoryStream stream(buffer, sizeof(buffer), false, true);
    uint64_t position = 99;

    EXPECT_TRUE(stream.seek(0, &position, 2));
    EXPECT_EQ(position, 10u);
    EXPECT_EQ(stream.tell(), 10u);

    EXPECT_FALSE(stream.seek(11, &position, 2));
    EXPECT_EQ(stream.tell(), 10u);
    EXPECT_EQ(position, 10u);

    EXPECT_TRUE(stream.seek(4, &position, 2));
    EXPECT_EQ(position, 6u);
    EXPECT_TRUE(stream.seek(-2, &position, 1));
    EXPECT_EQ(position, 4u);
    EXPECT_FALSE(stream.seek(-5, &position, 1));
    EXPECT_FALSE(stream.seek(7, &position, 1));
    EXPECT_TRUE(stream.seek(6, &position, 1));
    EXPECT_EQ(position, 10u);
    EXPECT_FALSE(stream.seek(-1, nullptr, 0));
    EXPECT_FALSE(stream.seek(11, nullptr, 0));
    EXPECT_FALSE(stream.seek(-1, nullptr, 2));
    EXPECT_FALSE(stream.seek(INT64_MIN, nullptr, 1));
    EXPECT_FALSE(stream.seek(INT64_MAX, nullptr, 1));
    EXPECT_EQ(stream.tell(), 10u);

    // Any other origin rewinds.
    EXPECT_TRUE(stream.seek(5, &position, 7));
    EXPECT_EQ(position, 0u);
}

TEST(PMemoryStream, ResizeOnlyTouchesOwnedBuffers)
{
    PMemoryStream owned(0, false);
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(owned.write(data, 8));
    EXPECT_TRUE(owned.resize(3));
    EXPECT_EQ(owned.getCapacity(), 3u);
    EXPECT_EQ(owned.size(), 3u);
    EXPECT_EQ(owned.tell(), 3u);
    EXPECT_EQ(bytes(owned), (std::vector<uint8_t>{1, 2, 3}));

    EXPECT_TRUE(owned.resize(0));
    EXPECT_EQ(owned.getBuffer(), nullptr);
    EXPECT_EQ(owned.getCapacity(), 0u);
    EXPECT_EQ(owned.size(), 0u);
    EXPECT_EQ(owned.tell(), 0u);

    uint8_t buffer[4] = {9, 9, 9, 9};
    PMemoryStream borrowed(buffer, sizeof(buffer), false, true);
    EXPECT_FALSE(borrowed.resize(0));
    EXPECT_EQ(borrowed.getBuffer(), buffer);
    EXPECT_EQ(borrowed.size(), 4u);
    EXPECT_EQ(borrowed.getCapacity(), 4u);
}

TEST(PMemoryStream, WriteAtNeverGrows)
{
    PMemoryStream stream(4, false);
    const uint8_t data[2] = {7, 8};
    EXPECT_TRUE(stream.writeAt(2, data, 2));
    EXPECT_EQ(stream.getBuffer()[2], 7);
    EXPECT_EQ(stream.tell(), 0u);
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_FALSE(stream.writeAt(3, data, 2));
    EXPECT_FALSE(stream.writeAt(UINT64_MAX, data, 2));
    EXPECT_EQ(stream.getCapacity(), 4u);
}

TEST(PMemoryStream, ReserveGrowsOwnedBuffersOnly)
{
    PMemoryStream owned(0, false);
    EXPECT_TRUE(owned.reserve(32));
    EXPECT_EQ(owned.getCapacity(), 32u);
    EXPECT_TRUE(owned.reserve(8));
    EXPECT_EQ(owned.getCapacity(), 32u);

    uint8_t buffer[4] = {};
    PMemoryStream borrowed(buffer, sizeof(buffer), false, false);
    EXPECT_FALSE(borrowed.reserve(8));
    EXPECT_EQ(borrowed.getCapacity(), 4u);
}

TEST(PMemoryStream, ReadFromTakesTheOtherStreamsContent)
{
    uint8_t source[6] = {1, 2, 3, 4, 5, 6};

    // An owned stream takes everything and ends with exactly that capacity.
    PMemoryStream input(source, sizeof(source), false, true);
    PMemoryStream owned(2, false);
    ASSERT_TRUE(owned.readFrom(&input));
    EXPECT_EQ(owned.getCapacity(), 6u);
    EXPECT_EQ(owned.size(), 6u);
    EXPECT_EQ(bytes(owned), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // A caller's buffer takes what fits.
    PMemoryStream again(source, sizeof(source), false, true);
    uint8_t small[4] = {};
    PMemoryStream borrowed(small, sizeof(small), false, false);
    ASSERT_TRUE(borrowed.readFrom(&again));
    EXPECT_EQ(borrowed.size(), 4u);
    EXPECT_EQ(small[3], 4);

    // An exhausted source leaves an owned stream without buffer.
    PMemoryStream empty(0, false);
    ASSERT_TRUE(empty.readFrom(&input));
    EXPECT_EQ(empty.getBuffer(), nullptr);
    EXPECT_EQ(empty.size(), 0u);
}

TEST(PMemoryStream, CloseKeepsTheContentAndTheStreamOpen)
{
    PMemoryStream stream(0, false);
    const uint8_t data[2] = {1, 2};
    ASSERT_TRUE(stream.write(data, 2));
    EXPECT_TRUE(stream.close());
    EXPECT_TRUE(stream.isOpen());
    EXPECT_EQ(bytes(stream), (std::vector<uint8_t>{1, 2}));
}

TEST(PMemoryStream, NameAndPathAreKeptAsCopies)
{
    char name[] = "level.sli";
    uint8_t buffer[1] = {};
    PMemoryStream named(name, "file:data", buffer, 1, false, true);
    name[0] = 'X';
    EXPECT_STREQ(named.getName(), "level.sli");
    EXPECT_STREQ(named.getPath(), "file:data");
    EXPECT_TRUE(named.isReadStream());
    named.setName("other");
    EXPECT_STREQ(named.getName(), "other");
    named.setName("");
    EXPECT_EQ(named.getName(), nullptr);

    PMemoryStream unnamed(buffer, 1, false, false);
    EXPECT_EQ(unnamed.getName(), nullptr);
    EXPECT_EQ(unnamed.getPath(), nullptr);
    EXPECT_FALSE(unnamed.isReadStream());
}

TEST(PMemoryStream, OwnedBufferPassedInIsFreedWithTheStream)
{
    void* block = PMalloc(16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 3, 16);
    auto* stream = new PMemoryStream(block, 16, true, true);
    const uint8_t more[20] = {};
    ASSERT_TRUE(stream->seek(0, nullptr, 2));
    EXPECT_TRUE(stream->write(more, 20));
    EXPECT_EQ(stream->getCapacity(), 36u);
    EXPECT_EQ(stream->getBuffer()[15], 3);
    delete static_cast<PStream*>(stream); // through the base, as stream users do
}

namespace
{
    // An owned stream that records the size of every write.
    class RecordingWriteStream : public PMemoryStream
    {
    public:
        RecordingWriteStream() : PMemoryStream(uint64_t(0), false) {}
        bool write(const void* data, uint64_t count) override
        {
            writes.push_back(count);
            return PMemoryStream::write(data, count);
        }
        std::vector<uint64_t> writes;
    };

    std::vector<uint8_t> countedBlock(uint32_t count, uint32_t present)
    {
        std::vector<uint8_t> bytes(sizeof(count) + present);
        std::memcpy(bytes.data(), &count, sizeof(count));
        for (uint32_t i = 0; i < present; ++i)
            bytes[sizeof(count) + i] = uint8_t(i * 13);
        return bytes;
    }
}

TEST(PMemoryStream, CopiesACountedBlockInPiecesOf256)
{
    std::vector<uint8_t> source = countedBlock(600, 600);
    source.push_back(0x77); // what follows the block stays in the source
    PMemoryStream input(source.data(), source.size(), false, true);
    RecordingWriteStream output;
    uint64_t copied = 0;
    EXPECT_TRUE(PMemoryStream::s_copyCountedBlock(&input, &output, &copied));
    EXPECT_EQ(copied, 604u);
    EXPECT_EQ(output.writes, (std::vector<uint64_t>{4, 256, 256, 88}));
    EXPECT_EQ(bytes(output), std::vector<uint8_t>(source.begin(), source.begin() + 604));
    EXPECT_EQ(input.tell(), 604u);

    // An empty block is just its count.
    std::vector<uint8_t> empty = countedBlock(0, 0);
    PMemoryStream emptyInput(empty.data(), empty.size(), false, true);
    PMemoryStream emptyOutput(0, false);
    EXPECT_TRUE(PMemoryStream::s_copyCountedBlock(&emptyInput, &emptyOutput, &copied));
    EXPECT_EQ(copied, 4u);
}

TEST(PMemoryStream, CountedBlockCopyStopsWhereTheSourceRunsDry)
{
    struct Case
    {
        std::vector<uint8_t> source;
        uint64_t copied;
    };
    std::vector<uint8_t> truncatedCount = {1, 2};
    // The count claims far more than the source holds: the copy fails at the first short piece.
    for (const Case& c : {Case{countedBlock(1000, 300), 260}, Case{countedBlock(0xFFFFFFFFu, 10), 4}, Case{truncatedCount, 0}})
    {
        std::vector<uint8_t> source = c.source;
        PMemoryStream input(source.data(), source.size(), false, true);
        PMemoryStream output(0, false);
        uint64_t copied = 99;
        EXPECT_FALSE(PMemoryStream::s_copyCountedBlock(&input, &output, &copied));
        EXPECT_EQ(copied, c.copied);
        EXPECT_EQ(output.size(), c.copied);
    }
}

TEST(PMemoryStream, CountedBlockCopyFailsWhenTheDestinationRefuses)
{
    std::vector<uint8_t> source = countedBlock(10, 10);
    PMemoryStream input(source.data(), source.size(), false, true);
    uint8_t small[6] = {};
    PMemoryStream output(small, sizeof(small), false, false);
    uint64_t copied = 0;
    EXPECT_FALSE(PMemoryStream::s_copyCountedBlock(&input, &output, &copied));
    EXPECT_EQ(copied, 4u);
    EXPECT_FALSE(PMemoryStream::s_copyCountedBlock(nullptr, &output, &copied));
    EXPECT_EQ(copied, 0u);
}
} // namespace DAZEMemoryStream_test
