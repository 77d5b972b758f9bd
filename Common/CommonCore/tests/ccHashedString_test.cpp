#include "Common/CommonCore/ccHashedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccHashedString_test
{
using namespace CommonCore;

namespace
{
    int sign(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }
}

TEST(ccHashedStringTest, NameHashExactValues)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    };
    // 1973; "a": 1973 * 33 + ('a' & 31 = 1) = 65110; "0": 65109 + ('0' & 31 = 16) = 65125;
    // "ab": 65110 * 33 + 2 = 2148632; "abc": 2148632 * 33 + 3 = 70904859;
    // "abcde": (70904859 * 33 + 4) * 33 + 5 = 77215391588, minus 17 * 2^32 = 4200947556 (wraps at 32 bits).
    const Case cases[] = {
        {"", 1973u},           {"a", 65110u},         {"A", 65110u},
        {"0", 65125u},         {"p", 65125u},         {"P", 65125u},
        {"ab", 2148632u},      {"abc", 70904859u},    {"abcde", 4200947556u},
        {"Name", 2340326774u}, {"name", 2340326774u}, {"default_white.pgz", 4223633529u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ccHashedString::s_computeHash(c.text), c.hash) << c.text;
        EXPECT_EQ(ccHashedString(c.text).getHash(), c.hash) << c.text;
        ccHashedNameKey key;
        key.set(c.text);
        EXPECT_EQ(key.getHash(), c.hash) << c.text;
    }
    static_assert(ccHashedString::s_computeHash("") == 1973u);
    static_assert(ccHashedString::s_computeHash("a") == 65110u);
    EXPECT_EQ(ccHashedString::s_computeHash(nullptr), 1973u) << "a null text hashes as the empty text";
}

TEST(ccHashedStringTest, HighBytesCountOnlyByTheirLowFiveBits)
{
    const char high[] = {char(0xE1), 0}; // 0xE1 & 31 = 1, as 'a'
    EXPECT_EQ(ccHashedString::s_computeHash(high), 65110u);
}

TEST(ccHashedStringTest, ExplicitLengthHashesExactlyThatManyBytes)
{
    ccHashedString two("abc", 2);
    EXPECT_EQ(two.getHash(), 2148632u) << "the hash of ab";
    EXPECT_EQ(two.getLength(), 2u);
    EXPECT_STREQ(two.c_str(), "abc");

    ccHashedString whole("abc", 0);
    EXPECT_EQ(whole.getHash(), 70904859u);
    EXPECT_EQ(whole.getLength(), 0u);

    // Terminators inside the length count: "ab\0" hashes 65110 * 33 + 2, then * 33 + 0.
    ccHashedString withTerminator("ab", 3);
    EXPECT_EQ(withTerminator.getHash(), 2148632u * 33u);
}

TEST(ccHashedStringTest, DefaultKeysAreEmpty)
{
    ccHashedString string;
    EXPECT_EQ(string.getHash(), 0u);
    EXPECT_EQ(string.c_str(), nullptr);
    EXPECT_EQ(string.getLength(), 0u);
    ccHashedNameKey key;
    EXPECT_EQ(key.getHash(), 0u);
    EXPECT_EQ(key.c_str(), nullptr);
    ccHashedNameRef ref;
    EXPECT_EQ(ref.getHash(), 0u);
    EXPECT_EQ(ref.c_str(), nullptr);
    EXPECT_EQ(ref.getLength(), 0u);
}

TEST(ccHashedStringTest, KeyAndRefKeepTheTextAndItsHash)
{
    const char* text = "weatherblob.pgz";
    ccHashedNameRef ref;
    ref.set(text);
    EXPECT_EQ(ref.c_str(), text) << "the text is not copied";
    EXPECT_EQ(ref.getHash(), ccHashedString::s_computeHash(text));
    EXPECT_EQ(ref.getLength(), 0u);
    ccHashedNameKey key(text);
    EXPECT_EQ(key.c_str(), text);
    EXPECT_EQ(key.getHash(), ref.getHash());
}

TEST(ccHashedStringTest, KeysOrderByHashFirst)
{
    // "b" (65111) and "a" (65110): the smaller hash first, whatever the texts.
    EXPECT_LT(ccCompareHashedNames(ccHashedString("a"), ccHashedString("b")), 0);
    EXPECT_GT(ccCompareHashedNames(ccHashedNameKey("b"), ccHashedNameRef("a")), 0);
    // "aa" comes before "b" byte by byte, but "b" (65111) hashes below "aa" (65110 * 33 + 1 = 2148631).
    EXPECT_EQ(ccHashedString::s_computeHash("aa"), 2148631u);
    EXPECT_LT(ccCompareHashedNames(ccHashedNameKey("b"), ccHashedNameKey("aa")), 0);
    EXPECT_GT(ccCompareHashedNames(ccHashedNameKey("aa"), ccHashedNameKey("b")), 0);
}

TEST(ccHashedStringTest, EqualHashesOrderByTextWithTheLaterTextFirst)
{
    ccHashedNameKey upper("Name");
    ccHashedNameKey lower("name");
    ASSERT_EQ(upper.getHash(), lower.getHash());
    EXPECT_NE(ccCompareHashedNames(upper, lower), 0) << "equal hash, different texts: distinct keys";
    EXPECT_LT(ccCompareHashedNames(lower, upper), 0) << "'n' > 'N': the later text sorts first";
    EXPECT_GT(ccCompareHashedNames(upper, lower), 0);
    EXPECT_EQ(ccCompareHashedNames(upper, ccHashedNameRef("Name")), 0) << "equal hash and text: the same key";

    std::vector<ccHashedNameKey> keys{ccHashedNameKey("0"), ccHashedNameKey("P"), ccHashedNameKey("p"), ccHashedNameKey("a")};
    std::sort(keys.begin(), keys.end(), [](const ccHashedNameKey& a, const ccHashedNameKey& b) { return ccCompareHashedNames(a, b) < 0; });
    std::vector<std::string> order;
    for (const ccHashedNameKey& key : keys)
        order.push_back(key.c_str());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "p", "P", "0"}));
}

TEST(ccHashedStringTest, ExplicitLengthKeysCompareThatManyBytes)
{
    // abc over two bytes is the key of ab.
    EXPECT_EQ(ccCompareHashedNames(ccHashedString("abc", 2), ccHashedNameRef("ab")), 0);
    EXPECT_EQ(ccCompareHashedNames(ccHashedNameRef("ab"), ccHashedString("abx", 2)), 0);
    EXPECT_EQ(ccCompareHashedNames(ccHashedString("ab"), ccHashedString("abc", 2)), 0);
    // Bytes that differ within the length count, under equal hashes ('B' and 'b' hash alike).
    EXPECT_NE(ccCompareHashedNames(ccHashedString("aBc", 2), ccHashedNameRef("ab")), 0);
}

TEST(ccHashedStringTest, TextComparisonTable)
{
    struct Case
    {
        const char* first;
        uint32_t firstLength;
        const char* second;
        uint32_t secondLength;
        int expected;
    };
    const char withTerminator[] = {'a', 'b', 0, 'x'};
    const Case cases[] = {
        {"abc", 0, "abc", 0, 0},
        {"abc", 0, "abd", 0, -1},
        {"ab", 0, "abc", 0, -1},
        {"\xE9", 0, "e", 0, 1},            // unsigned bytes: 0xE9 above 'e'
        {"abc", 2, "abz", 2, 0},           // two bytes only
        {"abc", 3, "ab", 0, 1},            // the stored text ends at its terminator
        {withTerminator, 3, "ab", 0, 0},   // "ab\0" over three bytes is the text ab
        {withTerminator, 4, "ab", 0, 1},   // a byte past the stored terminator makes the key larger
        {withTerminator, 4, "abc", 4, -1}, // explicit bytes on both sides, terminator inside
        {nullptr, 0, "", 0, 0},            // null is the empty text
        {nullptr, 0, "a", 0, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(sign(ccHashedString::s_compareTexts(c.first, c.firstLength, c.second, c.secondLength)), c.expected)
            << (c.first ? c.first : "(null)") << " / " << c.second;
        EXPECT_EQ(sign(ccHashedString::s_compareTexts(c.second, c.secondLength, c.first, c.firstLength)), -c.expected)
            << "the order is antisymmetric";
    }
}
} // namespace ccHashedString_test
