#include "SceneCore/Core/DAZEStream.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace DAZE;

namespace
{
    // Hands out at most a few bytes per read, as a slow device would.
    class TrickleStream : public PMemoryStream
    {
    public:
        using PMemoryStream::PMemoryStream;
        uint64_t read(void* buffer, uint64_t count) override { return PMemoryStream::read(buffer, count < 7 ? count : 7); }
    };
}

TEST(PStreamReadAll, ReadsEveryChunkIntoOneBlock)
{
    std::vector<uint8_t> source(5000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 7);
    PMemoryStream stream(source.data(), source.size(), false, true);

    uint64_t size = 0;
    auto* block = static_cast<uint8_t*>(PStream::readAll(&stream, &size, false, false));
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
        bool wide;
        uint64_t size;
    };
    for (const Case& c : {Case{false, false, 3}, Case{true, false, 4}, Case{true, true, 5}, Case{false, true, 3}})
    {
        PMemoryStream stream(const_cast<char*>(text), 3, false, true);
        uint64_t size = 0;
        auto* block = static_cast<uint8_t*>(PStream::readAll(&stream, &size, c.terminator, c.wide));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
        for (uint64_t i = 3; i < c.size; ++i)
            EXPECT_EQ(block[i], 0);
        PFree(block);
    }
}

TEST(PStreamReadAll, EmptyStreamWithOneTerminatorGivesOneZeroByte)
{
    PMemoryStream stream(0, true);
    uint64_t size = 99;
    auto* block = static_cast<uint8_t*>(PStream::readAll(&stream, &size, true, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(block[0], 0);
    PFree(block);
}

TEST(PStreamReadAll, ShortReadsAndNoSizeAddress)
{
    std::vector<uint8_t> source(3000, 0x5A);
    TrickleStream stream(source.data(), source.size(), false, true);
    auto* block = static_cast<uint8_t*>(PStream::readAll(&stream, nullptr, false, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[2999], 0x5A);
    PFree(block);
    EXPECT_EQ(PStream::readAll(nullptr, nullptr, true, false), nullptr);
}

TEST(PStreamReadAll, ReadsFromThePosition)
{
    uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    PMemoryStream stream(source, sizeof(source), false, true);
    ASSERT_TRUE(stream.skip(4));
    uint64_t size = 0;
    auto* block = static_cast<uint8_t*>(PStream::readAll(&stream, &size, false, false));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(block[0], 5);
    PFree(block);
}
