// Tests of computeCRC32: CRC-32/BZIP2 values that stored data and name lookups rely on, the chained
// form, and agreement of the fast paths with a bit-by-bit evaluation of the definition.
#include "Common/CommonCore/ccCRC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCRC_test
{
using namespace CommonCore;

namespace
{
    // The register after the bytes, one bit at a time: polynomial 0x04C11DB7, most significant
    // bit first, no reflection.
    uint32_t referenceRegister(uint32_t reg, const uint8_t* bytes, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            reg ^= static_cast<uint32_t>(bytes[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                reg = (reg & 0x80000000u) != 0 ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        }
        return reg;
    }

    uint32_t referenceCRC(const void* data, size_t size)
    {
        return size == 0 ? 0u : ~referenceRegister(0xFFFFFFFFu, static_cast<const uint8_t*>(data), size);
    }

    uint32_t referenceChained(uint32_t start, const void* data, size_t size)
    {
        return ~referenceRegister(start, static_cast<const uint8_t*>(data), size);
    }

    uint32_t crcOf(const char* text) { return computeCRC32(text, std::strlen(text)); }

    std::vector<uint8_t> pseudoRandomBytes(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        uint32_t state = 12345;
        for (uint8_t& b : bytes)
        {
            state = state * 1103515245u + 12345u;
            b = static_cast<uint8_t>(state >> 16);
        }
        return bytes;
    }
}

TEST(CRCTest, KnownValues)
{
    EXPECT_EQ(crcOf("123456789"), 0xFC891918u);
    EXPECT_EQ(crcOf("The quick brown fox jumps over the lazy dog"), 0x459DEE61u);
    EXPECT_EQ(computeCRC32("", 0), 0u);
    EXPECT_EQ(computeCRC32(nullptr, 0), 0u);
}

TEST(CRCTest, TagTextsMatchTheDefinition)
{
    const char* const texts[] = {"a", "abc", "weights", "Diffuse", "MorphTargetWeight2", "ccTag", "PREFAB", "STREAMING_INITIAL"};
    for (const char* text : texts)
        EXPECT_EQ(crcOf(text), referenceCRC(text, std::strlen(text))) << text;
    // Pinned values, as stored CRCs of these names would hold them.
    EXPECT_EQ(crcOf("a"), 0x19939B6Bu);
    EXPECT_EQ(crcOf("abc"), 0x648CBB73u);
    EXPECT_EQ(crcOf("weights"), 0x53A029C3u);
    EXPECT_EQ(crcOf("MorphTargetWeight2"), 0xF522178Bu);
}

TEST(CRCTest, ChainedFormStartsFromTheGivenRegister)
{
    const char* digits = "123456789";
    // Zero bytes give the complement of the start value.
    for (uint32_t start : {0u, 1u, 0xFFFFFFFFu, 0x12345678u})
        EXPECT_EQ(computeCRC32(start, digits, 0), ~start);
    // A chain that begins with 0xFFFFFFFF equals the two-argument form over those bytes.
    EXPECT_EQ(computeCRC32(0xFFFFFFFFu, digits, 9), 0xFC891918u);
    // The start value is used as given, not complemented.
    EXPECT_EQ(computeCRC32(0u, digits, 9), 0x765E7680u);

    // Two runs of bytes: the previous result is the next start value. The hash of the sequence is not
    // the CRC of the concatenated bytes.
    uint32_t first = computeCRC32(digits, 4);
    uint32_t chained = computeCRC32(first, digits + 4, 5);
    EXPECT_EQ(first, 0x596A3B55u);
    EXPECT_EQ(chained, 0xBB99A284u);
    EXPECT_EQ(chained, referenceChained(first, digits + 4, 5));
    EXPECT_NE(chained, 0xFC891918u);
}

TEST(CRCTest, EveryLengthAndAlignmentMatchesTheBitwiseDefinition)
{
    // Lengths cross the 16-byte steps, the 64-byte folding steps and the tails of both.
    const std::vector<uint8_t> bytes = pseudoRandomBytes(1200);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (size_t n : {511u, 512u, 513u, 1023u, 1024u, 1025u, 1100u, 1184u})
        lengths.push_back(n);
    for (size_t length : lengths)
    {
        for (size_t offset = 0; offset < 16; ++offset)
        {
            const uint8_t* data = bytes.data() + offset;
            uint32_t start = static_cast<uint32_t>(length * 2654435761u) ^ static_cast<uint32_t>(offset);
            ASSERT_EQ(computeCRC32(data, length), referenceCRC(data, length)) << "length " << length << " offset " << offset;
            ASSERT_EQ(computeCRC32(start, data, length), referenceChained(start, data, length))
                << "length " << length << " offset " << offset;
        }
    }
}

TEST(CRCTest, LargeRangesMatchTheBitwiseDefinition)
{
    const std::vector<uint8_t> bytes = pseudoRandomBytes(64 * 1024 + 37);
    EXPECT_EQ(computeCRC32(bytes.data(), bytes.size()), referenceCRC(bytes.data(), bytes.size()));
    const std::vector<uint8_t> zeros(4096 + 5, 0);
    EXPECT_EQ(computeCRC32(zeros.data(), zeros.size()), referenceCRC(zeros.data(), zeros.size()));
    const std::vector<uint8_t> ones(4096 + 5, 0xFF);
    EXPECT_EQ(computeCRC32(ones.data(), ones.size()), referenceCRC(ones.data(), ones.size()));
}

TEST(CRCTest, ConcurrentCallersAgree)
{
    const std::vector<uint8_t> bytes = pseudoRandomBytes(3000);
    const uint32_t expected = referenceCRC(bytes.data(), bytes.size());
    std::vector<uint32_t> results(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&bytes, &results, i] { results[i] = computeCRC32(bytes.data(), bytes.size()); });
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t result : results)
        EXPECT_EQ(result, expected);
}
} // namespace ccCRC_test
