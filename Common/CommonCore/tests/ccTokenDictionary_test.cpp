// Tests of ccTokenDictionaryBase: token matching (case, numbers, wildcards), the "@Unknown" text,
// flag lists both ways with their exact written form, value ranges, appending and translation.
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccTokenDictionary_test
{
using namespace CommonCore;

namespace
{
    using Dict = ccTokenDictionaryBase<unsigned int>;

    class TokenDictionaryTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a lookup leaked its work buffer"; }

        int64_t m_live = 0;
    };

    const Dict kQuality[] = {
        {"Low", 1}, {"High", 2}, {"HIGH_QUALITY", 3}, {"Lod[0-9]+", 10}, {"Fx_*", 20}, {"??", 30}, {nullptr, 99},
    };

    const Dict kFlags[] = {{"A", 1}, {"B", 2}, {"AB", 3}, {"C", 4}, {nullptr, 0}};

    std::string flagsText(const Dict* dictionary, unsigned int value, bool asFlags, const char* initial = nullptr)
    {
        ccString out;
        if (initial != nullptr)
            out = initial;
        Dict::s_flagsToString(out, dictionary, value, asFlags);
        return out.c_str() != nullptr ? std::string(out.c_str()) : std::string("<null>");
    }
}

TEST_F(TokenDictionaryTest, StringToValueMatchesTokensAndPatterns)
{
    struct Case
    {
        const char* text;
        unsigned int value;
        bool found;
    };
    const Case cases[] = {
        // First match in table order, ASCII case ignored.
        {"high", 2, true},
        {"HIGH", 2, true},
        {"high_quality", 3, true},
        {"low", 1, true},
        // Number placeholder: the prefix, then a number; what follows the number is ignored.
        {"LOD3", 10, true},
        {"lod12.5", 10, true},
        {"Lod-4x", 10, true},
        {"lod", 99, false},
        {"lodx", 99, false},
        // Wildcards.
        {"fx_", 20, true},
        {"FX_anything", 20, true},
        {"xy", 30, true},
        {"x", 99, false},
        {"xyz", 99, false},
        {"", 99, false},
        {"Medium", 99, false},
    };
    for (const Case& c : cases)
    {
        bool found = !c.found;
        EXPECT_EQ(Dict::stringToValue(kQuality, c.text, &found), c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
}

TEST_F(TokenDictionaryTest, StringToValueReturnsReferenceIntoTheTable)
{
    EXPECT_EQ(&Dict::stringToValue(kQuality, "HIGH"), &kQuality[1].value);
    EXPECT_EQ(&Dict::stringToValue(kQuality, "nothing"), &kQuality[6].value);
    // A null text matches nothing, not even a '*' token.
    const Dict any[] = {{"*", 5}, {nullptr, 7}};
    bool found = true;
    EXPECT_EQ(Dict::stringToValue(any, nullptr, &found), 7u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Dict::stringToValue(any, "", &found), 5u);
    EXPECT_TRUE(found);
}

TEST_F(TokenDictionaryTest, WildcardsBacktrackAndMatchTheWholeText)
{
    struct Case
    {
        const char* token;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"a*b*c", "aXXbYYbZc", true},
        {"a*b*c", "aXXbYYbZ", false},
        {"*ab", "aab", true},
        {"*ab", "aba", false},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"a**", "A", true},
        {"*?", "", false},
        {"*?", "q", true},
        {"Name", "name", true},
        {"Name", "names", false},
        {"Name", "nam", false},
        // Case folding is ASCII only: bytes outside A-Z / a-z must be equal.
        {"\xC9t\xC9", "\xE9t\xE9", false},
        {"[0-9]", "[0-9]", true},
    };
    for (const Case& c : cases)
    {
        const Dict table[] = {{c.token, 1}, {nullptr, 0}};
        bool found = !c.match;
        Dict::stringToValue(table, c.text, &found);
        EXPECT_EQ(found, c.match) << c.token << " vs " << c.text;
    }
}

TEST_F(TokenDictionaryTest, NumberPlaceholderMatchesOnlyAfterItsPrefix)
{
    struct Case
    {
        const char* token;
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"[0-9]+", "42", true},
        {"[0-9]+", "", false},
        {"[0-9]+", "x", false},
        {"Slot[0-9]+End", "slot7", true},         // what follows the placeholder is ignored
        {"Slot[0-9]+End", "SLOT7whatever", true}, // and so is what follows the number
        {"Slot[0-9]+End", "slotEnd", false},
        {"Slot[0-9]+", "Slo7", false},
        {"Lod[0-9]+", "Lod[0-9]+", true}, // the wildcard test reads the token literally
    };
    for (const Case& c : cases)
    {
        const Dict table[] = {{c.token, 1}, {nullptr, 0}};
        bool found = !c.match;
        Dict::stringToValue(table, c.text, &found);
        EXPECT_EQ(found, c.match) << c.token << " vs " << c.text;
    }
}

TEST_F(TokenDictionaryTest, ValueToStringGivesFirstTokenOrUnknown)
{
    const Dict table[] = {{"First", 1}, {"Alias", 1}, {"Lod[0-9]+", 2}, {nullptr, 1}};
    bool found = false;
    EXPECT_STREQ(Dict::valueToString(table, 1u, &found), "First");
    EXPECT_TRUE(found);
    EXPECT_STREQ(Dict::valueToString(table, 2u, &found), "Lod[0-9]+");
    EXPECT_TRUE(found);
    // The terminator's value is not an entry of its own.
    const Dict other[] = {{"X", 4}, {nullptr, 8}};
    EXPECT_STREQ(Dict::valueToString(other, 8u, &found), "@Unknown");
    EXPECT_FALSE(found);
    found = true;
    EXPECT_STREQ(Dict::valueToString(nullptr, 1u, &found), "@Unknown");
    EXPECT_FALSE(found);
    EXPECT_STREQ(Dict::valueToString(table, 77u), "@Unknown");
}

TEST_F(TokenDictionaryTest, ValueToStringComparesFloatsByValue)
{
    using FloatDict = ccTokenDictionaryBase<float>;
    const FloatDict table[] = {{"Zero", 0.0f}, {"Half", 0.5f}, {nullptr, 0.0f}};
    bool found = false;
    EXPECT_STREQ(FloatDict::valueToString(table, -0.0f, &found), "Zero");
    EXPECT_TRUE(found);
    EXPECT_STREQ(FloatDict::valueToString(table, 0.5f), "Half");
    EXPECT_FLOAT_EQ(FloatDict::stringToValue(table, "HALF"), 0.5f);

    // Floating-point values have no flags: only a token of their own is written.
    ccString out;
    FloatDict::s_flagsToString(out, table, 0.5f, true);
    FloatDict::s_flagsToString(out, table, 0.75f, true);
    EXPECT_STREQ(out.c_str(), "Half");
    FloatDict::s_flagsToString(out, table, 0.75f, false);
    EXPECT_STREQ(out.c_str(), "Half@Unknown");
}

TEST_F(TokenDictionaryTest, StringToFlagsOrsEveryItem)
{
    const Dict table[] = {{"A", 1}, {"B", 4}, {nullptr, 0}};
    struct Case
    {
        const char* text;
        unsigned int value;
        bool found;
    };
    const Case cases[] = {
        {"A | B", 5, true},
        {"a|b", 5, true},
        {"  B  ", 4, true},
        {"A | C", 1, false},
        {"C | B", 4, false},
        {"", 0, false},
        {"A||B", 5, false},
        {"A|", 1, false},
        // Spaces are removed inside an item: "AB" is no token.
        {"A B", 0, false},
    };
    for (const Case& c : cases)
    {
        bool found = !c.found;
        EXPECT_EQ(Dict::stringToFlags(table, c.text, &found), c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    bool found = true;
    EXPECT_EQ(Dict::stringToFlags(table, nullptr, &found), 0u);
    EXPECT_FALSE(found);
}

TEST_F(TokenDictionaryTest, StringToFlagsOfLongTextsUsesAReleasedWorkBuffer)
{
    const Dict table[] = {{"A", 1}, {"B", 4}, {"Long_Flag_Name_Here", 16}, {nullptr, 0}};
    bool found = false;
    EXPECT_EQ(Dict::stringToFlags(table, "A | Long_Flag_Name_Here | b | long_flag_name_here", &found), 21u);
    EXPECT_TRUE(found);
}

TEST_F(TokenDictionaryTest, FlagsToStringWritesLargestFirstJoinedByBars)
{
    EXPECT_EQ(flagsText(kFlags, 7, true), "C | AB");
    EXPECT_EQ(flagsText(kFlags, 3, true), "AB");
    EXPECT_EQ(flagsText(kFlags, 5, true), "C | A");
    EXPECT_EQ(flagsText(kFlags, 8, true), "<null>");
    EXPECT_EQ(flagsText(kFlags, 0, true), "<null>");
    EXPECT_EQ(flagsText(kFlags, 12, true), "C"); // bit 8 has no entry and is dropped
    // As-flags off: the value's own token or "@Unknown".
    EXPECT_EQ(flagsText(kFlags, 7, false), "@Unknown");
    EXPECT_EQ(flagsText(kFlags, 2, false), "B");

    // Flags 5 with A = 1 and B = 4: the larger token comes first.
    const Dict ab[] = {{"A", 1}, {"B", 4}, {nullptr, 0}};
    EXPECT_EQ(flagsText(ab, 5, true), "B | A");
}

TEST_F(TokenDictionaryTest, FlagsToStringTiesGoToTheEarlierEntry)
{
    const Dict table[] = {{"One", 1}, {"Both", 6}, {"Same", 6}, {nullptr, 0}};
    EXPECT_EQ(flagsText(table, 7, true), "Both | One");
    // A value 0 with a token of its own is written by that token.
    const Dict withNone[] = {{"NONE", 0}, {"A", 1}, {nullptr, 0}};
    EXPECT_EQ(flagsText(withNone, 0, true), "NONE");
}

TEST_F(TokenDictionaryTest, FlagsToStringAppendsAfterExistingText)
{
    EXPECT_EQ(flagsText(kFlags, 7, true, "x"), "x | C | AB");
    EXPECT_EQ(flagsText(kFlags, 3, true, "x"), "xAB");
    EXPECT_EQ(flagsText(kFlags, 7, false, "x"), "x@Unknown");
    EXPECT_EQ(flagsText(nullptr, 7, true), "<null>");
    EXPECT_EQ(flagsText(nullptr, 7, false), "@Unknown");
}

TEST_F(TokenDictionaryTest, FlagsToStringTreatsSignedValuesAsBitPatterns)
{
    using IntDict = ccTokenDictionaryBase<int>;
    const IntDict table[] = {{"Low", 1}, {"Top", INT32_MIN}, {nullptr, 0}};
    ccString out;
    IntDict::s_flagsToString(out, table, INT32_MIN | 1, true);
    EXPECT_STREQ(out.c_str(), "Top | Low");
}

TEST_F(TokenDictionaryTest, FlagsRoundTripThroughText)
{
    const Dict table[] = {{"Read", 1}, {"Write", 2}, {"Exec", 4}, {"Hidden", 64}, {nullptr, 0}};
    for (unsigned int value : {1u, 3u, 5u, 6u, 7u, 65u, 71u})
    {
        ccString text;
        Dict::s_flagsToString(text, table, value, true);
        bool found = false;
        EXPECT_EQ(Dict::stringToFlags(table, text.c_str(), &found), value) << text.c_str();
        EXPECT_TRUE(found) << text.c_str();
    }
}

TEST_F(TokenDictionaryTest, IndexOfValue)
{
    bool found = false;
    EXPECT_EQ(Dict::indexOfValue(kFlags, 3u, &found), 2u);
    EXPECT_TRUE(found);
    EXPECT_EQ(Dict::indexOfValue(kFlags, 9u, &found), 4u);
    EXPECT_FALSE(found);
    found = true;
    EXPECT_EQ(Dict::indexOfValue(nullptr, 1u, &found), 0u);
    EXPECT_FALSE(found);
}

TEST_F(TokenDictionaryTest, GetValueRangeFollowsTheSignOfT)
{
    using IntDict = ccTokenDictionaryBase<int>;
    const IntDict signedTable[] = {{"Minus", -1}, {"Five", 5}, {nullptr, 100}};
    int smallest = 0;
    int largest = 0;
    IntDict::getValueRange(signedTable, smallest, largest);
    EXPECT_EQ(smallest, -1);
    EXPECT_EQ(largest, 5);

    const Dict unsignedTable[] = {{"Minus", 0xFFFFFFFFu}, {"Five", 5}, {nullptr, 100}};
    unsigned int low = 0;
    unsigned int high = 0;
    Dict::getValueRange(unsignedTable, low, high);
    EXPECT_EQ(low, 5u);
    EXPECT_EQ(high, 4294967295u);

    // An empty table gives its default for both; the terminator never widens the range.
    const Dict empty[] = {{nullptr, 42}};
    Dict::getValueRange(empty, low, high);
    EXPECT_EQ(low, 42u);
    EXPECT_EQ(high, 42u);
    const Dict one[] = {{"X", 7}, {nullptr, 1000}};
    Dict::getValueRange(one, low, high);
    EXPECT_EQ(low, 7u);
    EXPECT_EQ(high, 7u);
}

TEST_F(TokenDictionaryTest, AppendEntryKeepsTheLastSlotForTheTerminator)
{
    Dict table[4] = {{"junk", 9}, {"junk", 9}, {"junk", 9}, {"junk", 9}};
    uint32_t count = 0;
    EXPECT_TRUE(Dict::appendEntry(table, 4, "A", 1u, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(table[1].token, nullptr);
    EXPECT_EQ(table[1].value, 0u);
    EXPECT_TRUE(Dict::appendEntry(table, 4, "B", 2u, count));
    EXPECT_TRUE(Dict::appendEntry(table, 4, "C", 3u, count));
    EXPECT_EQ(count, 3u);
    EXPECT_FALSE(Dict::appendEntry(table, 4, "D", 4u, count));
    EXPECT_EQ(count, 3u);
    EXPECT_STREQ(table[2].token, "C");
    EXPECT_EQ(table[3].token, nullptr);
    EXPECT_EQ(Dict::stringToValue(table, "b"), 2u);
    EXPECT_STREQ(Dict::valueToString(table, 3u), "C");
}

TEST_F(TokenDictionaryTest, AppendEntryOfANullTokenWritesNoSecondTerminator)
{
    Dict table[3] = {{"junk", 9}, {"junk", 9}, {"junk", 9}};
    uint32_t count = 0;
    EXPECT_TRUE(Dict::appendEntry(table, 3, nullptr, 5u, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(table[0].token, nullptr);
    EXPECT_EQ(table[0].value, 5u);
    EXPECT_STREQ(table[1].token, "junk");
}

TEST_F(TokenDictionaryTest, AppendEntryRefusesTablesWithoutRoom)
{
    // A capacity of 1 holds only the terminator; a capacity of 0 holds nothing at all and must
    // not wrap around to a huge capacity.
    Dict slot[1] = {{"junk", 9}};
    uint32_t count = 0;
    EXPECT_FALSE(Dict::appendEntry(slot, 1, "A", 1u, count));
    EXPECT_FALSE(Dict::appendEntry(slot, 0, "A", 1u, count));
    EXPECT_EQ(count, 0u);
    EXPECT_STREQ(slot[0].token, "junk");
}

TEST_F(TokenDictionaryTest, TranslateValueGoesThroughTheToken)
{
    const Dict source[] = {{"Red", 1}, {"Green", 2}, {"Blue", 3}, {nullptr, 0}};
    const Dict target[] = {{"BLUE", 30}, {"red", 10}, {nullptr, 77}};
    bool found = false;
    EXPECT_EQ(Dict::translateValue(target, source, 1u, &found), 10u);
    EXPECT_TRUE(found);
    EXPECT_EQ(Dict::translateValue(target, source, 2u, &found), 77u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Dict::translateValue(target, source, 9u, &found), 77u);
    EXPECT_FALSE(found);
    // "@Unknown" is looked up like any other text.
    const Dict catchAll[] = {{"@unknown", 5}, {nullptr, 0}};
    EXPECT_EQ(Dict::translateValue(catchAll, source, 9u, &found), 5u);
    EXPECT_TRUE(found);
}

TEST_F(TokenDictionaryTest, EveryValueTypeIsInstantiated)
{
    const ccTokenDictionaryBase<char> c[] = {{"CHAR_MIN", -128}, {"CHAR_MAX", 127}, {nullptr, 0}};
    EXPECT_EQ(ccTokenDictionaryBase<char>::stringToValue(c, "char_min"), -128);
    const ccTokenDictionaryBase<unsigned char> uc[] = {{"UCHAR_MAX", 255}, {nullptr, 0}};
    EXPECT_EQ(ccTokenDictionaryBase<unsigned char>::stringToFlags(uc, "UCHAR_MAX"), 255);
    const ccTokenDictionaryBase<short> s[] = {{"SHRT_MIN", -32768}, {nullptr, 0}};
    EXPECT_STREQ(ccTokenDictionaryBase<short>::valueToString(s, -32768), "SHRT_MIN");
    const ccTokenDictionaryBase<unsigned short> us[] = {{"USHRT_MAX", 65535}, {nullptr, 0}};
    EXPECT_EQ(ccTokenDictionaryBase<unsigned short>::indexOfValue(us, 65535), 0u);
    const ccTokenDictionaryBase<double> d[] = {{"DBL_ONE", 1.0}, {nullptr, 0.0}};
    EXPECT_DOUBLE_EQ(ccTokenDictionaryBase<double>::stringToValue(d, "dbl_one"), 1.0);
    const ccTokenDictionaryBase<int64_t> l[] = {{"LONG_MIN", -2147483648LL}, {nullptr, 0}};
    int64_t lo = 0;
    int64_t hi = 0;
    ccTokenDictionaryBase<int64_t>::getValueRange(l, lo, hi);
    EXPECT_EQ(lo, -2147483648LL);
    const ccTokenDictionaryBase<uint64_t> ul[] = {{"Big", 1ULL << 40}, {"Small", 1}, {nullptr, 0}};
    ccString out;
    ccTokenDictionaryBase<uint64_t>::s_flagsToString(out, ul, (1ULL << 40) | 1ULL, true);
    EXPECT_STREQ(out.c_str(), "Big | Small");
    const ccTokenDictionaryBase<char16_t> w[] = {{"WCHAR_MAX", 65535}, {nullptr, 0}};
    EXPECT_EQ(ccTokenDictionaryBase<char16_t>::stringToValue(w, "wchar_max"), 65535);
}
} // namespace ccTokenDictionary_test
