// Tests of the SHA-1 digest against the FIPS 180 test vectors and at block boundaries.
#include "Common/CommonCore/ccDigest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccDigest_test
{
using namespace CommonCore;

namespace
{
    std::string hexOf(const void* data, size_t length)
    {
        char text[kSha1HexSize];
        std::memset(text, 'X', sizeof(text));
        sha1Hex(text, data, length);
        EXPECT_EQ(text[40], 0);
        return text;
    }

    std::string hexOf(const char* text) { return hexOf(text, std::strlen(text)); }
}

TEST(ccDigest, Sizes)
{
    EXPECT_EQ(kSha1DigestSize, 20u);
    EXPECT_EQ(kSha1HexSize, 41u);
}

TEST(ccDigest, StandardTestVectors)
{
    EXPECT_EQ(hexOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hexOf(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hexOf(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hexOf("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
              "a49b2446a02c645bf419f995b67091253a04a259");
    EXPECT_EQ(hexOf("The quick brown fox jumps over the lazy dog"), "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12");

    std::vector<char> million(1000000, 'a');
    EXPECT_EQ(hexOf(million.data(), million.size()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(ccDigest, LengthsAroundBlockBoundaries)
{
    // Bytes (i * 7 + 3) mod 256; the padding takes one or two blocks depending on the length.
    struct Case
    {
        size_t length;
        const char* hex;
    };
    const Case cases[] = {
        {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},  {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
        {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
        {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},  {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
        {120, "82134b02fb3f702491be9bed581eeab59334acb2"}, {128, "a09133e6730ffe899efb70204cb5646cd5dc24ee"},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> data(c.length);
        for (size_t i = 0; i < c.length; ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 3);
        EXPECT_EQ(hexOf(data.data(), data.size()), c.hex) << c.length;
    }
}

TEST(ccDigest, DigestBytesAndTheirText)
{
    uint8_t digest[kSha1DigestSize];
    sha1(digest, "abc", 3);
    const uint8_t expected[kSha1DigestSize] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                               0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(std::memcmp(digest, expected, sizeof(expected)), 0);

    const uint8_t bytes[kSha1DigestSize] = {0x00, 0x01, 0x0a, 0x0f, 0x10, 0x7f, 0x80, 0xab, 0xcd, 0xef,
                                            0xf0, 0xff, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0x09};
    char text[kSha1HexSize];
    digestToHex(bytes, text);
    EXPECT_STREQ(text, "00010a0f107f80abcdeff0ff123456789abcde09");
}

TEST(ccDigest, SelfTestPasses) { EXPECT_TRUE(sha1SelfTest()); }
} // namespace ccDigest_test
