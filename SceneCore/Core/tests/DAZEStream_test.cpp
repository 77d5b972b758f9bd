#include "SceneCore/Core/DAZEStream.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace DAZEStream_test
{
using namespace DAZE;

namespace
{
    std::vector<uint8_t> pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + i / 251);
        return bytes;
    }

    // Hands out at most a few bytes per read, as a slow device would.
    class TrickleStream : public PMemoryStream
    {
    public:
        using PMemoryStream::PMemoryStream;
        uint64_t read(void* buffer, uint64_t count) override { return PMemoryStream::read(buffer, count < 7 ? count : 7); }
    };

    // A sequential buffered stream over a byte vector that records every raw call.
    class VectorBufferedStream : public PBufferedStream
    {
    public:
        VectorBufferedStream(std::vector<uint8_t> bytes, uint64_t blockSize, bool aligned, bool readFlag = true)
            : PBufferedStream("vector", "test:vector", readFlag, blockSize, aligned), source(std::move(bytes))
        {
        }
        ~VectorBufferedStream() override
        {
            if (!closed)
                close();
        }

        bool isOpen() override { return !closed; }
        bool rawSeekRelative(int64_t) override { return false; }
        bool rawWrite(const void* data, uint64_t size) override
        {
            writeSizes.push_back(size);
            writeSources.push_back(static_cast<const uint8_t*>(data));
            sink.insert(sink.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            return writeResult;
        }
        void rawClose() override { closed = true; }
        uint64_t rawRead(void* buffer, uint64_t size) override
        {
            readSizes.push_back(size);
            uint64_t n = std::min<uint64_t>(size, source.size() - at);
            if (n != 0)
                std::memcpy(buffer, source.data() + at, n);
            at += n;
            return n;
        }

        const uint8_t* streamBuffer() const { return m_state.buffer; }
        uint64_t pendingBytes() const { return m_state.pending; }

        std::vector<uint8_t> source;
        uint64_t at = 0;
        std::vector<uint64_t> readSizes;
        std::vector<uint64_t> writeSizes;
        std::vector<const uint8_t*> writeSources;
        std::vector<uint8_t> sink;
        bool writeResult = true;
        bool closed = false;
    };

    // A seekable buffered stream over a byte vector that it reads and writes in place.
    class VectorSeekableStream : public PBufferedSeekableStream
    {
    public:
        VectorSeekableStream(std::vector<uint8_t> bytes, bool readFlag)
            : PBufferedSeekableStream("seekable", nullptr, readFlag, 2048, false), data(std::move(bytes))
        {
        }
        ~VectorSeekableStream() override { close(); }

        bool isOpen() override { return true; }
        uint64_t getSize() override { return data.size(); }
        uint64_t getPosition() override { return rawPosition; }
        bool rawSeekRelative(int64_t) override { return false; }
        bool rawWrite(const void* bytes, uint64_t size) override
        {
            if (rawPosition + size > data.size())
                data.resize(rawPosition + size);
            std::memcpy(data.data() + rawPosition, bytes, size);
            rawPosition += size;
            return true;
        }
        void rawClose() override {}
        uint64_t rawRead(void* buffer, uint64_t size) override
        {
            ++rawReads;
            uint64_t n = std::min<uint64_t>(size, data.size() - rawPosition);
            if (n != 0)
                std::memcpy(buffer, data.data() + rawPosition, n);
            rawPosition += n;
            return n;
        }
        bool rawSeek(uint64_t position) override
        {
            seeks.push_back(position);
            if (position > data.size())
                return false;
            rawPosition = position;
            return true;
        }

        std::vector<uint8_t> data;
        uint64_t rawPosition = 0;
        uint32_t rawReads = 0;
        std::vector<uint64_t> seeks;
    };

    // An asynchronous stream whose producer thread hands out a byte pattern of a given length.
    class PatternAsyncStream : public PAsyncStream
    {
    public:
        PatternAsyncStream(uint64_t size, uint64_t blockSize) : PAsyncStream("async", nullptr, blockSize, false), total(size) {}
        ~PatternAsyncStream() override
        {
            close();
            if (thread != nullptr)
            {
                DAZEOS::joinThread(&thread, nullptr);
                DAZEOS::closeHandle(thread);
            }
        }

        bool isOpen() override { return true; }
        void rawClose() override {}
        void startProducer() override
        {
            ++starts;
            DAZEOS::createThread(&thread, 0, &PatternAsyncStream::produce, this, 1, false, "producer", 0);
        }

        static uint32_t produce(void* argument)
        {
            auto* self = static_cast<PatternAsyncStream*>(argument);
            for (;;)
            {
                SRequest* request = self->waitForRequest();
                self->requestSizes.push_back(request->size);
                if (request->size == 0)
                {
                    request->endOfData = 1;
                    self->completeRequest();
                    return 0;
                }
                uint64_t n = std::min(request->size, self->total - self->produced);
                for (uint64_t i = 0; i < n; ++i)
                    request->buffer[i] = uint8_t((self->produced + i) * 7 + (self->produced + i) / 251);
                self->produced += n;
                request->size = n;
                bool ended = self->produced == self->total;
                request->endOfData = ended ? 1 : 0;
                self->completeRequest();
                if (ended)
                    return 0;
            }
        }

        uint64_t total;
        uint64_t produced = 0;
        std::vector<uint64_t> requestSizes;
        uint32_t starts = 0;
        PHandle thread = nullptr;
    };
}

// ---- Whole-stream reads ----

TEST(PStreamReadAll, ReadsEveryChunkIntoOneBlock)
{
    std::vector<uint8_t> source = pattern(5000);
    PMemoryStream stream(source.data(), source.size(), false, true);

    uint32_t size = 0;
    auto* block = static_cast<uint8_t*>(PStream::s_readAll(&stream, &size, false, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(std::memcmp(block, source.data(), 5000), 0);
    PFree(block);
}

TEST(PStreamReadAll, TerminatorsFollowTheDataAndCountInTheSize)
{
    const char text[] = "abc";
    struct Case
    {
        bool terminator;
        bool second;
        uint32_t size;
    };
    for (const Case& c : {Case{false, false, 3}, Case{true, false, 4}, Case{true, true, 5}, Case{false, true, 3}})
    {
        PMemoryStream stream(const_cast<char*>(text), 3, false, true);
        uint32_t size = 0;
        auto* block = static_cast<uint8_t*>(PStream::s_readAll(&stream, &size, c.terminator, c.second));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
        for (uint32_t i = 3; i < c.size; ++i)
            EXPECT_EQ(block[i], 0);
        PFree(block);
    }
}

TEST(PStreamReadAll, EmptyStreamWithOneTerminatorGivesOneZeroByte)
{
    PMemoryStream stream(0, true);
    uint32_t size = 99;
    auto* block = static_cast<uint8_t*>(PStream::s_readAll(&stream, &size, true, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(block[0], 0);
    PFree(block);
}

TEST(PStreamReadAll, ShortReadsAndNoSizeAddress)
{
    std::vector<uint8_t> source(3000, 0x5A);
    TrickleStream stream(source.data(), source.size(), false, true);
    auto* block = static_cast<uint8_t*>(PStream::s_readAll(&stream, nullptr, false, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[2999], 0x5A);
    PFree(block);
    EXPECT_EQ(PStream::s_readAll(nullptr, nullptr, true, false), nullptr);
}

TEST(PStreamReadAll, ReadsFromThePosition)
{
    uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    PMemoryStream stream(source, sizeof(source), false, true);
    ASSERT_TRUE(stream.skip(4));
    uint32_t size = 0;
    auto* block = static_cast<uint8_t*>(PStream::s_readAll(&stream, &size, false, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(block[0], 5);
    PFree(block);
}

TEST(PStream, ReadByteGivesEachByteThenTheEndMarker)
{
    uint8_t source[3] = {0x00, 0x7F, 0xFF};
    PMemoryStream stream(source, sizeof(source), false, true);
    EXPECT_EQ(stream.readByte(), 0x00u);
    EXPECT_EQ(stream.readByte(), 0x7Fu);
    EXPECT_EQ(stream.readByte(), 0xFFu);
    EXPECT_EQ(stream.readByte(), 4294967295u);
    EXPECT_EQ(PStream::kEndOfStream, 4294967295u);
}

TEST(PStream, CloseAndDeleteEmptiesTheSlot)
{
    PStream* stream = new PMemoryStream(16, true);
    PStream::s_closeAndDelete(&stream);
    EXPECT_EQ(stream, nullptr);
    PStream::s_closeAndDelete(&stream);
    PStream::s_closeAndDelete(nullptr);
}

// ---- Buffered streams ----

TEST(PBufferedStream, SmallBlockSizesBecome2048)
{
    VectorBufferedStream stream({}, 100, false);
    EXPECT_EQ(stream.getBlockSize(), 2048u);
    VectorBufferedStream larger({}, 4096, false);
    EXPECT_EQ(larger.getBlockSize(), 4096u);
}

TEST(PBufferedStream, WholeBlocksGoStraightToTheCallerAndTheRestThroughTheBuffer)
{
    std::vector<uint8_t> source = pattern(6000);
    VectorBufferedStream stream(source, 2048, false);
    std::vector<uint8_t> out(5000);
    EXPECT_EQ(stream.read(out.data(), 5000), 5000u);
    // 4096 bytes read directly, then one block into the buffer of which 904 are handed out.
    EXPECT_EQ(stream.readSizes, (std::vector<uint64_t>{4096, 2048}));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin()));

    // The rest of the buffered block comes before anything is read again.
    std::vector<uint8_t> rest(1000);
    EXPECT_EQ(stream.read(rest.data(), 1000), 1000u);
    EXPECT_EQ(stream.readSizes.size(), 2u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), source.begin() + 5000));
}

TEST(PBufferedStream, AlignedModeReadsEverythingThroughAPageBuffer)
{
    std::vector<uint8_t> source = pattern(6000);
    VectorBufferedStream stream(source, 2048, true);
    ASSERT_NE(stream.streamBuffer(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.streamBuffer()) % PMemoryManager::getPageSize(), 0u);
    std::vector<uint8_t> out(5000);
    EXPECT_EQ(stream.read(out.data(), 5000), 5000u);
    EXPECT_EQ(stream.readSizes, (std::vector<uint64_t>{2048, 2048, 2048}));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), source.begin()));
}

TEST(PBufferedStream, ReadStopsAtTheEndOfTheData)
{
    std::vector<uint8_t> source = pattern(3000);
    VectorBufferedStream stream(source, 2048, false);
    std::vector<uint8_t> out(10000);
    EXPECT_EQ(stream.read(out.data(), 10000), 3000u);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin()));
    EXPECT_EQ(stream.read(out.data(), 10), 0u);
    EXPECT_EQ(stream.read(out.data(), 0), 0u);
}

TEST(PBufferedStream, SkipWithinTheDataSucceeds)
{
    std::vector<uint8_t> source = pattern(5000);
    VectorBufferedStream stream(source, 2048, false);
    EXPECT_TRUE(stream.skip(0));
    EXPECT_TRUE(stream.skip(3000));
    uint8_t byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, source[3000]);
    // Exactly to the end is still a whole skip.
    EXPECT_TRUE(stream.skip(1999));
    EXPECT_EQ(stream.read(&byte, 1), 0u);
}

TEST(PBufferedStream, SkipPastTheEndReportsFailure)
{
    std::vector<uint8_t> source = pattern(3000);
    {
        // The data ends inside the last, partial block before the count is used up.
        VectorBufferedStream stream(source, 2048, false);
        EXPECT_FALSE(stream.skip(2500 + 1000));
        uint8_t byte = 0;
        EXPECT_EQ(stream.read(&byte, 1), 0u);
    }
    {
        // The data ends exactly at a block boundary.
        VectorBufferedStream stream(pattern(4096), 2048, false);
        EXPECT_FALSE(stream.skip(5000));
    }
    {
        VectorBufferedStream stream({}, 2048, false);
        EXPECT_FALSE(stream.skip(1));
    }
}

TEST(PBufferedStream, SkipLimitIsTwoToThe31)
{
    VectorBufferedStream stream(pattern(100), 2048, false);
    // One byte more than the limit is refused before anything is read.
    EXPECT_FALSE(stream.skip(2147483649ull));
    EXPECT_TRUE(stream.readSizes.empty());
    // The limit itself is attempted (and falls short on this small stream).
    EXPECT_FALSE(stream.skip(2147483648ull));
    EXPECT_FALSE(stream.readSizes.empty());
}

TEST(PBufferedStream, PeekCopiesWhatIsBufferedWithoutMoving)
{
    std::vector<uint8_t> source = pattern(3000);
    VectorBufferedStream stream(source, 2048, false);
    uint8_t first[10] = {};
    ASSERT_EQ(stream.read(first, 10), 10u);

    std::vector<uint8_t> out(4000, 0xEE);
    uint64_t copied = 0;
    // 2038 bytes are buffered: they are copied and the result is 17.
    EXPECT_EQ(stream.peek(out.data(), 4000, &copied), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(copied, 2038u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2038, source.begin() + 10));
    EXPECT_EQ(out[2038], 0xEE);

    uint8_t four[4] = {};
    EXPECT_EQ(stream.peek(four, 4, &copied), PE_NO_ERROR);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(four[0], source[10]);
    uint8_t next = 0;
    ASSERT_EQ(stream.read(&next, 1), 1u);
    EXPECT_EQ(next, source[10]);

    EXPECT_EQ(stream.peek(nullptr, 1, &copied), PE_NULL_POINTER);
}

TEST(PBufferedStream, PeekAtTheEndCopiesNothing)
{
    VectorBufferedStream stream({}, 2048, false);
    uint8_t out[4] = {};
    uint64_t copied = 9;
    EXPECT_EQ(stream.peek(out, 4, &copied), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(copied, 0u);
}

TEST(PBufferedStream, WritesCompleteBlocksAndKeepTheRest)
{
    VectorBufferedStream stream({}, 2048, false, false);
    std::vector<uint8_t> data = pattern(8100);
    EXPECT_TRUE(stream.write(data.data(), 100));
    EXPECT_TRUE(stream.writeSizes.empty());
    EXPECT_EQ(stream.pendingBytes(), 100u);

    // 100 pending + 3000: one block completed from the buffer, 1052 kept.
    EXPECT_TRUE(stream.write(data.data() + 100, 3000));
    EXPECT_EQ(stream.writeSizes, (std::vector<uint64_t>{2048}));
    EXPECT_EQ(stream.pendingBytes(), 1052u);

    // 1052 + 5000: the buffered block is completed, one whole block goes out from the caller's memory.
    EXPECT_TRUE(stream.write(data.data() + 3100, 5000));
    EXPECT_EQ(stream.writeSizes, (std::vector<uint64_t>{2048, 2048, 2048}));
    EXPECT_EQ(stream.writeSources[1], stream.streamBuffer());
    EXPECT_EQ(stream.writeSources[2], data.data() + 3100 + 996);
    EXPECT_EQ(stream.pendingBytes(), 1956u);

    EXPECT_TRUE(stream.close());
    EXPECT_EQ(stream.writeSizes.back(), 1956u);
    EXPECT_TRUE(stream.closed);
    EXPECT_EQ(stream.sink, data);
}

TEST(PBufferedStream, AlignedModeWritesEveryBlockFromItsBuffer)
{
    VectorBufferedStream stream({}, 2048, true, false);
    std::vector<uint8_t> data = pattern(5000);
    EXPECT_TRUE(stream.write(data.data(), 5000));
    ASSERT_EQ(stream.writeSizes, (std::vector<uint64_t>{2048, 2048}));
    EXPECT_EQ(stream.writeSources[0], stream.streamBuffer());
    EXPECT_EQ(stream.writeSources[1], stream.streamBuffer());
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(stream.sink, data);
}

TEST(PBufferedStream, FailedRawWritesFailTheWriteAndTheClose)
{
    VectorBufferedStream stream({}, 2048, false, false);
    stream.writeResult = false;
    std::vector<uint8_t> data = pattern(3000);
    EXPECT_FALSE(stream.write(data.data(), 3000));
    // The last 952 bytes are pending: the close cannot write them and says so.
    EXPECT_FALSE(stream.close());
    EXPECT_TRUE(stream.closed);
    EXPECT_EQ(stream.pendingBytes(), 0u);
}

// ---- Seekable buffered streams ----

TEST(PBufferedSeekableStream, SeekOrigins)
{
    std::vector<uint8_t> data = pattern(5000);
    VectorSeekableStream stream(data, true);
    uint64_t position = 0;
    uint8_t byte = 0;

    // Origin 2 counts back from the end.
    EXPECT_TRUE(stream.seek(10, &position, 2));
    EXPECT_EQ(position, 4990u);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[4990]);
    // The raw side moved to the start of the target's block.
    EXPECT_EQ(stream.seeks.back(), 4096u);

    EXPECT_TRUE(stream.seek(-991, &position, 1));
    EXPECT_EQ(position, 4000u);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[4000]);

    EXPECT_TRUE(stream.seek(100, &position, 0));
    EXPECT_EQ(position, 100u);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[100]);

    // Any other origin goes to the start.
    EXPECT_TRUE(stream.seek(77, &position, 9));
    EXPECT_EQ(position, 0u);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[0]);
}

TEST(PBufferedSeekableStream, SeekInsideTheBufferOnlyMovesTheBufferPosition)
{
    std::vector<uint8_t> data = pattern(5000);
    VectorSeekableStream stream(data, true);
    uint8_t bytes[10] = {};
    ASSERT_EQ(stream.read(bytes, 10), 10u);
    size_t seeksBefore = stream.seeks.size();
    uint32_t readsBefore = stream.rawReads;
    uint64_t position = 0;
    EXPECT_TRUE(stream.seek(1500, &position, 0));
    EXPECT_EQ(position, 1500u);
    EXPECT_EQ(stream.seeks.size(), seeksBefore);
    EXPECT_EQ(stream.rawReads, readsBefore);
    ASSERT_EQ(stream.read(bytes, 1), 1u);
    EXPECT_EQ(bytes[0], data[1500]);
}

TEST(PBufferedSeekableStream, SeekOutsideTheDataFailsAndKeepsThePosition)
{
    std::vector<uint8_t> data = pattern(5000);
    VectorSeekableStream stream(data, true);
    uint8_t byte = 0;
    ASSERT_TRUE(stream.seek(3000, nullptr, 0));
    uint64_t position = 123;
    EXPECT_FALSE(stream.seek(5001, &position, 0));
    EXPECT_FALSE(stream.seek(-1, &position, 0));
    EXPECT_FALSE(stream.seek(-3001, &position, 1));
    EXPECT_FALSE(stream.seek(5001, &position, 2));
    EXPECT_FALSE(stream.seek(INT64_MAX, &position, 1));
    EXPECT_FALSE(stream.seek(INT64_MIN, &position, 2));
    EXPECT_EQ(position, 123u);
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, data[3000]);

    // The end itself is a valid target.
    EXPECT_TRUE(stream.seek(0, &position, 2));
    EXPECT_EQ(position, 5000u);
    EXPECT_EQ(stream.read(&byte, 1), 0u);
}

TEST(PBufferedSeekableStream, SeekWhileWritingKeepsThePendingBytesInPlace)
{
    VectorSeekableStream stream({}, false);
    const char first[] = "abcdefgh";
    ASSERT_TRUE(stream.write(first, 8));
    // The pending bytes go out before the stream moves back to overwrite two of them.
    ASSERT_TRUE(stream.seek(2, nullptr, 0));
    ASSERT_TRUE(stream.write("XY", 2));
    ASSERT_TRUE(stream.seek(0, nullptr, 2));
    ASSERT_TRUE(stream.write("!", 1));
    ASSERT_TRUE(stream.close());
    EXPECT_EQ(std::string(stream.data.begin(), stream.data.end()), "abXYefgh!");
}

// ---- The asynchronous stream ----

TEST(PAsyncStream, ThreadedProducerDeliversEveryByteInOrder)
{
    const uint64_t total = 3 * 2048 + 100;
    PatternAsyncStream stream(total, 2048);
    std::vector<uint8_t> expected = pattern(total);
    std::vector<uint8_t> out(total);
    uint64_t done = 0;
    done += stream.read(out.data(), 10);
    done += stream.read(out.data() + done, 5000);
    done += stream.read(out.data() + done, total);
    EXPECT_EQ(done, total);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(stream.read(out.data(), 1), 0u);
    EXPECT_TRUE(stream.isEndOfData());
    EXPECT_EQ(stream.starts, 1u);
    EXPECT_GE(stream.getWaitTime(), 0.0);
    EXPECT_TRUE(stream.close());
}

TEST(PAsyncStream, ThreadedProducerWritesLargeReadsInPlace)
{
    const uint64_t total = 10 * 2048 + 7;
    PatternAsyncStream stream(total, 2048);
    std::vector<uint8_t> out(total + 100);
    EXPECT_EQ(stream.read(out.data(), out.size()), total);
    out.resize(total);
    EXPECT_EQ(out, pattern(total));
    // The first block into the stream's buffer, the other nine straight into the caller's memory,
    // then the stream's own buffer again, which receives the last 7 bytes.
    EXPECT_EQ(stream.requestSizes, (std::vector<uint64_t>{2048, 9 * 2048, 2048}));
}

TEST(PAsyncStream, ThreadedSkipAndPeek)
{
    const uint64_t total = 5000;
    PatternAsyncStream stream(total, 2048);
    std::vector<uint8_t> expected = pattern(total);
    EXPECT_TRUE(stream.skip(3000));
    uint8_t four[4] = {};
    uint64_t copied = 0;
    EXPECT_EQ(stream.peek(four, 4, &copied), PE_NO_ERROR);
    EXPECT_EQ(four[0], expected[3000]);
    uint8_t byte = 0;
    ASSERT_EQ(stream.read(&byte, 1), 1u);
    EXPECT_EQ(byte, expected[3000]);
    // 1999 bytes are left: skipping 2000 falls short.
    EXPECT_FALSE(stream.skip(2000));
}

TEST(PAsyncStream, ThreadedCloseBeforeTheEndStopsTheProducer)
{
    PatternAsyncStream stream(100 * 2048, 2048);
    uint8_t bytes[10] = {};
    ASSERT_EQ(stream.read(bytes, 10), 10u);
    EXPECT_TRUE(stream.close());
    EXPECT_TRUE(stream.isEndOfData());
    // The producer took the empty request and ended.
    ASSERT_EQ(DAZEOS::joinThread(&stream.thread, nullptr), PE_NO_ERROR);
    DAZEOS::closeHandle(stream.thread);
    stream.thread = nullptr;
    ASSERT_FALSE(stream.requestSizes.empty());
    EXPECT_EQ(stream.requestSizes.back(), 0u);
    EXPECT_LT(stream.produced, 100u * 2048u);
}

TEST(PAsyncStream, ThreadedStreamCannotBeWritten)
{
    PatternAsyncStream stream(10, 2048);
    EXPECT_FALSE(stream.write("x", 1));
    uint8_t bytes[10] = {};
    EXPECT_EQ(stream.read(bytes, 10), 10u);
    EXPECT_EQ(bytes[1], pattern(2)[1]);
}

TEST(PAsyncStream, DestroyingAStreamThatNeverStartedStartsNothing)
{
    PatternAsyncStream stream(10, 2048);
    EXPECT_FALSE(stream.isStarted());
    // Nothing was posted for a producer to take.
    EXPECT_EQ(stream.tryTakeRequest(), nullptr);
    EXPECT_TRUE(stream.close());
    EXPECT_EQ(stream.starts, 0u);
}

// ---- Stream buffer allocation ----

TEST(PStreamBufferAllocator, PMallocOrWholeSystemPages)
{
    PStreamBufferAllocator* allocator = PStreamBufferAllocator::s_getDefault();
    ASSERT_NE(allocator, nullptr);
    SStreamBuffer plain;
    allocator->allocate(plain, 3000, false);
    ASSERT_NE(plain.pointer, nullptr);
    EXPECT_EQ(plain.size, 3000u);
    EXPECT_EQ(plain.fromSystemPages, 0);
    allocator->free(plain);
    EXPECT_EQ(plain.pointer, nullptr);
    EXPECT_EQ(plain.size, 0u);

    const uint64_t page = PMemoryManager::getPageSize();
    SStreamBuffer pages;
    allocator->allocate(pages, page + 1, true);
    ASSERT_NE(pages.pointer, nullptr);
    EXPECT_EQ(pages.size, 2 * page);
    EXPECT_EQ(pages.fromSystemPages, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pages.pointer) % page, 0u);
    allocator->free(pages);
    EXPECT_EQ(pages.pointer, nullptr);
    EXPECT_EQ(pages.fromSystemPages, 0);
}

// ---- Resource types and filters ----

namespace
{
    // Streams of the "mem:" resource type read the text after the prefix.
    uint32_t s_liveStreams = 0;

    class CountedMemoryStream : public PMemoryStream
    {
    public:
        CountedMemoryStream(const char* name, const char* address, const void* data, uint64_t size)
            : PMemoryStream(name, address, PMalloc(size == 0 ? 1 : size), size, true, true)
        {
            if (size != 0)
                std::memcpy(getBuffer(), data, size);
            ++s_liveStreams;
        }
        ~CountedMemoryStream() override { --s_liveStreams; }
    };

    PStream* openMemory(const char* name, const char* address, bool, uint32_t userValue)
    {
        const char* text = address + 4;
        EXPECT_EQ(userValue, 42u);
        return new CountedMemoryStream(name, address, text, std::strlen(text));
    }

    // Replaces a stream that starts with "WRAP" by one over what follows.
    PStream* unwrap(PStream* stream, uint32_t argument)
    {
        char magic[4] = {};
        uint64_t copied = 0;
        if (argument == 0xFFFFFFFFu || stream->peek(magic, 4, &copied) != PE_NO_ERROR || std::memcmp(magic, "WRAP", 4) != 0)
            return stream;
        stream->skip(4);
        uint32_t size = 0;
        void* rest = PStream::s_readAll(stream, &size, false, false);
        PStream* inner = new CountedMemoryStream(stream->getName(), stream->getPath(), rest, size);
        PFree(rest);
        PStream::s_closeAndDelete(&stream);
        return inner;
    }

    // Fails on streams that start with "FAIL".
    PStream* refuse(PStream* stream, uint32_t)
    {
        char magic[4] = {};
        uint64_t copied = 0;
        if (stream->peek(magic, 4, &copied) == PE_NO_ERROR && std::memcmp(magic, "FAIL", 4) == 0)
            return nullptr;
        return stream;
    }

    // Always hands back a new copy of the stream: a filter that never settles.
    PStream* copyForever(PStream* stream, uint32_t argument)
    {
        if (argument != 7)
            return stream;
        uint32_t size = 0;
        void* all = PStream::s_readAll(stream, &size, false, false);
        PStream* copy = new CountedMemoryStream(stream->getName(), stream->getPath(), all, size);
        PFree(all);
        PStream::s_closeAndDelete(&stream);
        return copy;
    }

    std::string content(PStream* stream)
    {
        uint32_t size = 0;
        char* all = static_cast<char*>(PStream::s_readAll(stream, &size, false, false));
        std::string text(all, size);
        PFree(all);
        return text;
    }

    class ResourceTypes : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(PResourceType::registerObject(&m_memory), PE_NO_ERROR);
            ASSERT_EQ(PResourceType::registerObject(&m_unwrap), PE_NO_ERROR);
            ASSERT_EQ(PResourceType::registerObject(&m_refuse), PE_NO_ERROR);
            ASSERT_EQ(PResourceType::registerObject(&m_copyForever), PE_NO_ERROR);
            s_liveStreams = 0;
        }
        void TearDown() override
        {
            PResourceType::unregisterObject(&m_memory);
            PResourceType::unregisterObject(&m_unwrap);
            PResourceType::unregisterObject(&m_refuse);
            PResourceType::unregisterObject(&m_copyForever);
            EXPECT_EQ(s_liveStreams, 0u);
        }

        PResourceType m_memory{"mem:", &openMemory, 42};
        PResourceType m_unwrap{&unwrap};
        PResourceType m_refuse{&refuse};
        PResourceType m_copyForever{&copyForever};
    };
}

TEST_F(ResourceTypes, RegistrationPushesAtTheFront)
{
    EXPECT_EQ(PResourceType::getFirst(), &m_copyForever);
    EXPECT_EQ(m_copyForever.getNext(), &m_refuse);
    EXPECT_EQ(m_unwrap.getNext(), &m_memory);
    // Filters have no prefix, and an entry cannot be registered twice.
    EXPECT_EQ(m_unwrap.getPrefix(), nullptr);
    EXPECT_EQ(PResourceType::registerObject(&m_unwrap), PE_NAME_EXISTS);
    EXPECT_EQ(PResourceType::registerObject(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(PResourceType::find("mem:"), &m_memory);
}

TEST_F(ResourceTypes, OpenGoesToTheTypeWhosePrefixStartsTheAddress)
{
    PStream* stream = PStream::s_open("level", "mem:hello", true);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->getName(), "level");
    EXPECT_STREQ(stream->getPath(), "mem:hello");
    EXPECT_EQ(content(stream), "hello");
    PStream::s_closeAndDelete(&stream);

    EXPECT_EQ(PStream::s_open("level", "file:hello", true), nullptr);
    EXPECT_EQ(PStream::s_open("level", "me", true), nullptr);
    EXPECT_EQ(PStream::s_open("level", nullptr, true), nullptr);
}

TEST_F(ResourceTypes, FiltersApplyUntilTheStreamSettles)
{
    struct Case
    {
        const char* address;
        uint32_t argument;
        const char* content;
    };
    for (const Case& c : {Case{"mem:plain", 0, "plain"}, Case{"mem:WRAPinner", 0, "inner"}, Case{"mem:WRAPWRAPWRAPdeep", 0, "deep"},
                          Case{"mem:WRAPinner", 0xFFFFFFFFu, "WRAPinner"}})
    {
        PStream* stream = PStream::s_openFiltered("level", c.address, true, c.argument);
        ASSERT_NE(stream, nullptr) << c.address;
        EXPECT_EQ(content(stream), c.content) << c.address;
        EXPECT_STREQ(stream->getPath(), c.address);
        PStream::s_closeAndDelete(&stream);
        EXPECT_EQ(s_liveStreams, 0u);
    }
}

TEST_F(ResourceTypes, AFailingFilterClosesAndDeletesTheStream)
{
    EXPECT_EQ(PStream::s_openFiltered("level", "mem:FAIL", true, 0), nullptr);
    EXPECT_EQ(PStream::s_openFiltered("level", "mem:WRAPFAIL", true, 0), nullptr);
    EXPECT_EQ(s_liveStreams, 0u);
}

TEST_F(ResourceTypes, FiltersThatNeverSettleAreGivenUp)
{
    EXPECT_EQ(PStream::s_openFiltered("level", "mem:loop", true, 7), nullptr);
    EXPECT_EQ(s_liveStreams, 0u);
}

TEST_F(ResourceTypes, ApplyFiltersToAnExistingStream)
{
    PStream* stream = new CountedMemoryStream("x", nullptr, "WRAPdata", 8);
    stream = PStream::s_applyFilters(stream, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(content(stream), "data");
    PStream::s_closeAndDelete(&stream);
}

// ---- The named-semantic registry ----

namespace
{
    class TestSemantic : public PNamedSemantic<TestSemantic>
    {
    public:
        explicit TestSemantic(const char* name) : PNamedSemantic<TestSemantic>(name) {}
    };
}

TEST(PNamedSemantic, RegistrationRules)
{
    TestSemantic first("first");
    TestSemantic second("second");
    TestSemantic again("first");
    TestSemantic unnamed(nullptr);

    EXPECT_EQ(TestSemantic::registerObject(&first), PE_NO_ERROR);
    EXPECT_EQ(TestSemantic::registerObject(&second), PE_NO_ERROR);
    EXPECT_EQ(TestSemantic::registerObject(&again), PE_NAME_EXISTS);
    EXPECT_EQ(TestSemantic::registerObject(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(TestSemantic::getFirst(), &second);
    EXPECT_EQ(TestSemantic::find("first"), &first);
    EXPECT_EQ(TestSemantic::find("First"), nullptr);
    EXPECT_EQ(TestSemantic::find(nullptr), nullptr);

    EXPECT_EQ(TestSemantic::unregisterObject(&first), PE_NO_ERROR);
    EXPECT_EQ(TestSemantic::find("first"), nullptr);
    EXPECT_EQ(TestSemantic::unregisterObject(&first), PE_NO_ERROR);
    EXPECT_EQ(TestSemantic::registerObject(&again), PE_NO_ERROR);
    EXPECT_EQ(TestSemantic::find("first"), &again);
    TestSemantic::unregisterObject(&again);
    TestSemantic::unregisterObject(&second);
    EXPECT_EQ(TestSemantic::getFirst(), nullptr);
}
} // namespace DAZEStream_test
