// Tests of the ccStringUtil text functions: order, case, search, editing, words, lines and the
// localised-text markup.
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStringUtil_test
{
using namespace CommonCore;

namespace
{
    constexpr uint32_t NF = ccStringUtil::NOT_FOUND;
    const char* const kNull = nullptr;
    const char16_t* const kNullW = nullptr;

    std::string text(const ccString& s) { return s.c_str() != nullptr ? std::string(s.c_str(), s.len()) : std::string(); }
    std::u16string text(const ccUniString& s) { return s.c_str() != nullptr ? std::u16string(s.c_str(), s.len()) : std::u16string(); }

    ccUniString uni(const char16_t* s) { return ccUniString(s, static_cast<uint32_t>(std::char_traits<char16_t>::length(s))); }

    size_t allocationCount() { return ccTestHost::allocations().size(); }

    struct Pair
    {
        const char* a;
        const char* b;
        int expected;
    };
}

// ---- Equality and order ----

TEST(StringUtilOrder, IsEqualTreatsNullAsEmpty)
{
    const Pair cases[] = {
        {kNull, "", 1}, {"", kNull, 1},    {kNull, kNull, 1}, {"a", kNull, 0},   {kNull, "a", 0},
        {"", "a", 0},   {"abc", "abc", 1}, {"abc", "abd", 0}, {"abc", "ABC", 0}, {"abc", "abcd", 0},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(ccStringUtil::isEqual(c.a, c.b), c.expected != 0) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    const char* same = "x";
    EXPECT_TRUE(ccStringUtil::isEqual(same, same));

    EXPECT_TRUE(ccStringUtil::isEqual(kNullW, u""));
    EXPECT_TRUE(ccStringUtil::isEqual(u"ab", u"ab"));
    EXPECT_FALSE(ccStringUtil::isEqual(u"ab", u"aB"));
    EXPECT_FALSE(ccStringUtil::isEqual(u"a", kNullW));
}

TEST(StringUtilOrder, IsEqualIAndIsEqualN)
{
    EXPECT_TRUE(ccStringUtil::isEqualI("Data/Maps", "DATA/maps"));
    EXPECT_FALSE(ccStringUtil::isEqualI("abc", "abd"));
    EXPECT_TRUE(ccStringUtil::isEqualI(kNull, ""));
    EXPECT_FALSE(ccStringUtil::isEqualI("a", kNull));

    EXPECT_TRUE(ccStringUtil::isEqualN("abcx", "abcy", 3));
    EXPECT_FALSE(ccStringUtil::isEqualN("abcx", "abcy", 4));
    EXPECT_FALSE(ccStringUtil::isEqualN(kNull, "a", 0));
    EXPECT_TRUE(ccStringUtil::isEqualN(kNull, kNull, 5));
}

TEST(StringUtilOrder, CompareGivesMinusOneZeroOrOne)
{
    const Pair cases[] = {
        {"", "a", -1},
        {"a", "", 1},
        {kNull, "", 0},
        {kNull, "a", -1},
        {"a", kNull, 1},
        {"a", "b", -1},
        {"b", "a", 1},
        {"abc", "abc", 0},
        {"ab", "abc", -1},
        {"abz", "abca", 1},
        // Bytes compare unsigned: an accented letter comes after every ASCII character.
        {"\xE9", "z", 1},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(ccStringUtil::compare(c.a, c.b), c.expected) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");

    EXPECT_EQ(ccStringUtil::compare(u"", u"a"), -1);
    EXPECT_EQ(ccStringUtil::compare(u"\u00E9", u"z"), 1);
    EXPECT_EQ(ccStringUtil::compare(u"abc", u"abd"), -1);
    EXPECT_EQ(ccStringUtil::compare(kNullW, u""), 0);
}

TEST(StringUtilOrder, CompareIIgnoresAsciiCase)
{
    EXPECT_EQ(ccStringUtil::compareI("ABC", "abd"), -1);
    EXPECT_EQ(ccStringUtil::compareI("abc", "ABC"), 0);
    EXPECT_EQ(ccStringUtil::compareI("b", "A"), 1);
    EXPECT_EQ(ccStringUtil::compareI("a", kNull), 1);
    EXPECT_EQ(ccStringUtil::compareI("", kNull), 0);
}

TEST(StringUtilOrder, LowerComparePrefixStopsAtTheShorterText)
{
    EXPECT_EQ(ccStringUtil::lowerComparePrefix("ABC", "abcdef"), 0);
    EXPECT_EQ(ccStringUtil::lowerComparePrefix("abcdef", "ABC"), 0);
    EXPECT_EQ(ccStringUtil::lowerComparePrefix("abd", "ABC"), 1);
    EXPECT_EQ(ccStringUtil::lowerComparePrefix("Abb", "abc"), -1);
    // Signed bytes: 0xE9 is below 'a'.
    EXPECT_EQ(ccStringUtil::lowerComparePrefix("a\xE9", "aa"), -1);
}

TEST(StringUtilOrder, CompareNaturalOrdersDigitRunsAsNumbers)
{
    const Pair cases[] = {
        {"file2", "file10", -1},
        {"file10", "file2", 1},
        {"file007", "file7", -1}, // equal numbers: the byte order of the rest decides
        {"file7", "file007", 1},
        {"a01b", "a1b", -1},
        {"x9y", "x10y", -1},
        {"x10y", "x10z", -1},
        {"abc", "abd", -1},
        {"file10", "file10", 0},
        {"", "a", -1},
        {"a", "", 1},
        {kNull, kNull, 0},
        {kNull, "", 0},
        // A text that is a prefix of the other comes first.
        {"file", "file1", -1},
        {"file1", "file", 1},
        {"ab", "abc", -1},
        // Digit runs longer than 32 bits still compare by value.
        {"n99999999999", "n100000000000", -1},
        {"n4294967296", "n4294967295", 1},
        // Non-digits compare as signed bytes: an accented letter comes first.
        {"\xE9", "a", -1},
        {"a", "A", 1},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(ccStringUtil::compareNatural(c.a, c.b), c.expected) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
}

// Sorting name lists needs a strict weak order: a digit against an accented letter once compared
// unsigned while other characters compared signed, which made é < ' ' < 5 < é.
TEST(StringUtilOrder, CompareNaturalIsAConsistentOrder)
{
    std::vector<const char*> names = {"5",
                                      " ",
                                      "\xE9",
                                      "a",
                                      "file",
                                      "file1",
                                      "file01",
                                      "file001",
                                      "file2",
                                      "file10",
                                      "File2",
                                      "file1a",
                                      "fileb",
                                      "x\xE9",
                                      "x5",
                                      "x ",
                                      "",
                                      "0",
                                      "00",
                                      "0a",
                                      "10",
                                      "9",
                                      "a0",
                                      "a00",
                                      "\xE9"
                                      "5",
                                      "-1",
                                      "file02"};
    for (const char* a : names)
    {
        EXPECT_EQ(ccStringUtil::compareNatural(a, a), 0) << a;
        for (const char* b : names)
        {
            int ab = ccStringUtil::compareNatural(a, b);
            EXPECT_EQ(ab, -ccStringUtil::compareNatural(b, a)) << a << " / " << b;
            for (const char* c : names)
            {
                if (ab < 0 && ccStringUtil::compareNatural(b, c) < 0)
                {
                    EXPECT_LT(ccStringUtil::compareNatural(a, c), 0) << a << " < " << b << " < " << c;
                }
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return ccStringUtil::compareNatural(a, b) < 0; });
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(ccStringUtil::compareNatural(names[i - 1], names[i]), 0);
}

// ---- Case ----

TEST(StringUtilCase, AsciiCaseChangesOnlyAsciiLetters)
{
    EXPECT_EQ(ccStringUtil::toLower('A'), 'a');
    EXPECT_EQ(ccStringUtil::toLower('z'), 'z');
    EXPECT_EQ(ccStringUtil::toUpper('q'), 'Q');
    EXPECT_EQ(ccStringUtil::toUpper('1'), '1');
    EXPECT_EQ(ccStringUtil::toLower(static_cast<char>(0xC9)), static_cast<char>(0xC9));
    EXPECT_EQ(ccStringUtil::toLower(u'\u00C9'), u'\u00C9');
    EXPECT_EQ(ccStringUtil::toUpper(u'b'), u'B');

    char buffer[] = "MiXeD 1_\xC9";
    ccStringUtil::toLower(buffer);
    EXPECT_STREQ(buffer, "mixed 1_\xC9");
    ccStringUtil::toUpper(buffer);
    EXPECT_STREQ(buffer, "MIXED 1_\xC9");

    ccString s("Data\\Town.LVL");
    ccStringUtil::toLower(s);
    EXPECT_EQ(text(s), "data\\town.lvl");
    ccStringUtil::toUpper(s);
    EXPECT_EQ(text(s), "DATA\\TOWN.LVL");
    ccString empty;
    ccStringUtil::toLower(empty);
    EXPECT_EQ(empty.c_str(), nullptr);

    char16_t wide[] = u"AbC\u00C0";
    ccStringUtil::toLower(wide);
    EXPECT_EQ(std::u16string(wide), u"abc\u00C0");
    ccUniString u = uni(u"xyZ");
    ccStringUtil::toUpper(u);
    EXPECT_EQ(text(u), u"XYZ");
    ccStringUtil::toLower(u);
    EXPECT_EQ(text(u), u"xyz");
}

TEST(StringUtilCase, IsLowerCaseAndIsUpperCase)
{
    EXPECT_TRUE(ccStringUtil::isLowerCase("abc1_\xC9"));
    EXPECT_FALSE(ccStringUtil::isLowerCase("aBc"));
    EXPECT_TRUE(ccStringUtil::isLowerCase(kNull));
    EXPECT_TRUE(ccStringUtil::isUpperCase("ABC1"));
    EXPECT_FALSE(ccStringUtil::isUpperCase("ABc"));
    EXPECT_TRUE(ccStringUtil::isUpperCase(""));
}

TEST(StringUtilCase, ToLowerExtendedMapsAsciiAndLatin1CapitalsOnly)
{
    struct Case
    {
        char16_t in;
        char16_t out;
    };
    const Case cases[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},           {u'\u00C0', u'\u00E0'}, // À -> à
        {u'\u00DD', u'\u00FD'}, {u'\u00D7', u'\u00D7'},                                                 // multiplication sign
        {u'\u00DE', u'\u00DE'},                                                                         // Þ lies outside 192..221
        {u'\u00E0', u'\u00E0'}, {u'\u00DF', u'\u00DF'},                                                 // à and ß unchanged
        {u'\u0100', u'\u0100'}, {u'\u0391', u'\u0391'}, {u'\u0410', u'\u0410'}, {u'\uFF21', u'\uFF21'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccStringUtil::toLowerExtended(c.in), c.out) << std::hex << unsigned(c.in);

    char16_t word[] = u"ABC\u00C9";
    ccStringUtil::toLowerExtended(word, 1);
    EXPECT_EQ(std::u16string(word), u"Abc\u00E9");
    char16_t shortWord[] = u"AB";
    ccStringUtil::toLowerExtended(shortWord, 5);
    EXPECT_EQ(std::u16string(shortWord), u"AB");
}

TEST(StringUtilCase, ToUpperExtendedCoversLatinAndTheCaseTable)
{
    struct Case
    {
        char16_t in;
        char16_t out;
    };
    const Case cases[] = {
        {u'z', u'Z'},           {u'\u00E0', u'\u00C0'},                         // à -> À
        {u'\u00FD', u'\u00DD'}, {u'\u00F7', u'\u00F7'},                         // division sign
        {u'\u00FF', u'\u00FF'},                                                 // ÿ lies outside 224..253
        {u'\u0140', u'\u013F'},                                                 // ŀ -> Ŀ
        {u'\u0101', u'\u0100'}, {u'\u0131', u'\u0130'},                         // dotless i -> capital I with dot
        {u'\u0138', u'\u0138'},                                                 // kra has no capital
        {u'\u017E', u'\u017D'}, {u'\u017F', u'\u017F'},                         // long s: not a case pair
        {u'\u0258', u'\u018E'},                                                 // reversed e pairs with Ǝ
        {u'\u01DD', u'\u018E'}, {u'\u03B1', u'\u0391'},                         // Greek alpha
        {u'\u03C9', u'\u03A9'}, {u'\u1F00', u'\u1F08'}, {u'\u0430', u'\u0410'}, // Cyrillic a
        {u'\u044F', u'\u042F'}, {u'\u0561', u'\u0531'},                         // Armenian
        {u'\u10D0', u'\u10A0'},                                                 // Georgian pairs with the old capitals
        {u'\u10F5', u'\u10C5'}, {u'\u24D0', u'\u24B6'},                         // circled a
        {u'\uFF41', u'\uFF21'},                                                 // full-width a
        {u'\uFF5A', u'\uFF3A'}, {u'\u1E01', u'\u1E00'}, {u'\u0219', u'\u0218'}, // ș
        {u'\u3042', u'\u3042'}, {u'\u0391', u'\u0391'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccStringUtil::toUpperExtended(c.in), c.out) << std::hex << unsigned(c.in);

    char16_t word[] = u"\u00E0bc\u0140\u03B1";
    ccStringUtil::toUpperExtended(word);
    EXPECT_EQ(std::u16string(word), u"\u00C0BC\u013F\u0391");

    // toUpperLatin stops before the table.
    EXPECT_EQ(ccStringUtil::toUpperLatin(u'\u0140'), u'\u013F');
    EXPECT_EQ(ccStringUtil::toUpperLatin(u'\u03B1'), u'\u03B1');
    EXPECT_EQ(ccStringUtil::toUpperLatin(u'\u00E9'), u'\u00C9');
}

TEST(StringUtilCase, CaseTableHas666ConsistentPairs)
{
    // The table's blocks lie below U+2500 and in the full-width forms.
    uint32_t pairs = 0;
    for (uint32_t unit = 1; unit <= 0xFFFF; unit = unit == 0x24FF ? 0xFF00 : unit + 1)
    {
        auto lower = static_cast<char16_t>(unit);
        char16_t upper = ccStringUtil::toUpperTable(lower);
        if (upper == lower)
            continue;
        ++pairs;
        // Every partner leads back, except ɘ whose capital Ǝ belongs first to ǝ.
        if (lower != u'\u0258')
        {
            EXPECT_EQ(ccStringUtil::toLowerTable(upper), lower) << std::hex << unit;
        }
    }
    EXPECT_EQ(pairs, 666u);
    EXPECT_EQ(ccStringUtil::toUpperTable(u'a'), u'A');
    EXPECT_EQ(ccStringUtil::toLowerTable(u'A'), u'a');
    EXPECT_EQ(ccStringUtil::toLowerTable(u'\u018E'), u'\u01DD');
    EXPECT_EQ(ccStringUtil::toLowerTable(u'\u10A0'), u'\u10D0');
    EXPECT_EQ(ccStringUtil::toLowerTable(u'7'), u'7');
}

TEST(StringUtilCase, ShiftRangeMovesOnlyUnitsInsideTheRange)
{
    EXPECT_EQ(ccStringUtil::shiftRange(u'c', u'a', u'z', u'A'), u'C');
    EXPECT_EQ(ccStringUtil::shiftRange(u'a', u'a', u'z', u'A'), u'A');
    EXPECT_EQ(ccStringUtil::shiftRange(u'z', u'a', u'z', u'A'), u'Z');
    EXPECT_EQ(ccStringUtil::shiftRange(u'C', u'a', u'z', u'A'), u'C');
    EXPECT_EQ(ccStringUtil::shiftRange(u'\uFF41', u'\uFF41', u'\uFF5A', u'a'), u'a');
}

// ---- Searching ----

TEST(StringUtilSearch, IndexOfAndLastIndexOf)
{
    EXPECT_EQ(ccStringUtil::indexOf("axbx", 'x'), 1u);
    EXPECT_EQ(ccStringUtil::lastIndexOf("axbx", 'x'), 3u);
    EXPECT_EQ(ccStringUtil::indexOf("abc", 'q'), NF);
    EXPECT_EQ(ccStringUtil::indexOf("", 'a'), NF);
    EXPECT_EQ(ccStringUtil::indexOf(kNull, 'a'), NF);
    EXPECT_EQ(ccStringUtil::lastIndexOf(kNull, 'a'), NF);

    EXPECT_EQ(ccStringUtil::indexOf("a.b.c", ".b"), 1u);
    EXPECT_EQ(ccStringUtil::indexOf("abc", "abcd"), NF);
    EXPECT_EQ(ccStringUtil::indexOf("abc", ""), NF);
    EXPECT_EQ(ccStringUtil::indexOf(kNull, "a"), NF);
    EXPECT_EQ(ccStringUtil::lastIndexOf("aaa", "aa"), 1u); // overlapping hits
    EXPECT_EQ(ccStringUtil::lastIndexOf("a.b.c", "."), 3u);
    EXPECT_EQ(ccStringUtil::lastIndexOf("abc", "x"), NF);

    EXPECT_EQ(ccStringUtil::indexOfAny("path/to\\file", "\\/"), 4u);
    EXPECT_EQ(ccStringUtil::lastIndexOfAny("path/to\\file", "\\/"), 7u);
    EXPECT_EQ(ccStringUtil::indexOfAny("abc", "xyz"), NF);
    EXPECT_EQ(ccStringUtil::indexOfAny("abc", ""), NF);
    EXPECT_EQ(ccStringUtil::lastIndexOfAny(kNull, "a"), NF);

    EXPECT_EQ(ccStringUtil::indexOf(u"axbx", u'x'), 1u);
    EXPECT_EQ(ccStringUtil::lastIndexOf(u"axbx", u'x'), 3u);
    EXPECT_EQ(ccStringUtil::indexOf(u"\u4E2D\u6587", u'\u6587'), 1u);
    EXPECT_EQ(ccStringUtil::indexOf(u"a.b.c", u".b"), 1u);
    EXPECT_EQ(ccStringUtil::lastIndexOf(u"aaa", u"aa"), 1u);
    EXPECT_EQ(ccStringUtil::indexOfAny(u"a/b", u"\\/"), 1u);
    EXPECT_EQ(ccStringUtil::lastIndexOfAny(u"a/b/c", u"/"), 3u);
    EXPECT_EQ(ccStringUtil::indexOf(kNullW, u'a'), NF);
}

TEST(StringUtilSearch, ContainsAndCountOccurrences)
{
    EXPECT_TRUE(ccStringUtil::contains("levels/town", "town"));
    EXPECT_FALSE(ccStringUtil::contains("levels/town", "Town"));
    EXPECT_TRUE(ccStringUtil::contains("abc", ""));
    EXPECT_FALSE(ccStringUtil::contains(kNull, "a"));
    EXPECT_FALSE(ccStringUtil::contains("abc", kNull));
    EXPECT_TRUE(ccStringUtil::contains(u"levels/town", u"town"));
    EXPECT_FALSE(ccStringUtil::contains(u"abc", u"abd"));
    EXPECT_FALSE(ccStringUtil::contains(kNullW, u""));

    EXPECT_EQ(ccStringUtil::countOccurrences("aaaa", "aa"), 2u); // non-overlapping
    EXPECT_EQ(ccStringUtil::countOccurrences("a.b.c", "."), 2u);
    EXPECT_EQ(ccStringUtil::countOccurrences("abc", ""), 0u);
    EXPECT_EQ(ccStringUtil::countOccurrences("abc", kNull), 0u);
    EXPECT_EQ(ccStringUtil::countOccurrences(kNull, "a"), 0u);
    EXPECT_EQ(ccStringUtil::countOccurrences(u"aaaa", u"aa"), 2u);
    EXPECT_EQ(ccStringUtil::countOccurrences(u"abc", u""), 0u);
}

TEST(StringUtilSearch, StartWithNullRules)
{
    const Pair cases[] = {
        {kNull, kNull, 1}, {"abc", kNull, 1}, {kNull, "a", 0}, {kNull, "", 0}, {"abc", "", 1},
        {"abc", "ab", 1},  {"ab", "abc", 0},  {"abc", "b", 0}, {"", "a", 0},
    };
    for (const Pair& c : cases)
        EXPECT_EQ(ccStringUtil::startWith(c.a, c.b), c.expected != 0) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");

    EXPECT_TRUE(ccStringUtil::startWith(ccString("#KEY_A"), "#"));
    EXPECT_FALSE(ccStringUtil::startWith(ccString(), "#"));
    EXPECT_TRUE(ccStringUtil::startWith(kNullW, kNullW));
    EXPECT_TRUE(ccStringUtil::startWith(u"abc", u"ab"));
    EXPECT_FALSE(ccStringUtil::startWith(u"ab", u"abc"));
    EXPECT_TRUE(ccStringUtil::startWith(uni(u"abc"), u"a"));
}

TEST(StringUtilSearch, EndWithRefusesALongerSuffix)
{
    EXPECT_FALSE(ccStringUtil::endWith("c", "abc"));
    EXPECT_TRUE(ccStringUtil::endWith("abc", "bc"));
    EXPECT_TRUE(ccStringUtil::endWith("abc", "abc"));
    EXPECT_FALSE(ccStringUtil::endWith("abc", "ab"));
    EXPECT_TRUE(ccStringUtil::endWith("abc", ""));
    EXPECT_FALSE(ccStringUtil::endWith(kNull, "a"));

    ccString name("town.lvl");
    EXPECT_TRUE(ccStringUtil::endWith(name, ".lvl"));
    EXPECT_TRUE(ccStringUtil::endWith(name, ccString(".lvl")));
    EXPECT_FALSE(ccStringUtil::endWith(ccString("c"), ccString("abc")));
    EXPECT_FALSE(ccStringUtil::endWith(name, ".LVL"));

    EXPECT_FALSE(ccStringUtil::endWith(u"c", u"abc"));
    EXPECT_TRUE(ccStringUtil::endWith(u"abc", u"bc"));
    EXPECT_TRUE(ccStringUtil::endWith(uni(u"abc"), u"c"));
    EXPECT_TRUE(ccStringUtil::endWith(uni(u"abc"), uni(u"bc")));
    EXPECT_FALSE(ccStringUtil::endWith(uni(u"c"), uni(u"abc")));
}

TEST(StringUtilSearch, FindEnclosed)
{
    struct Case
    {
        const char* text;
        uint32_t start;
        const char* opening;
        const char* closing;
        uint32_t begin;
        uint32_t end;
        uint32_t result;
    };
    const Case cases[] = {
        {"a[bc]d", 0, "[", "]", 2, 3, 4},  {"x'ab'y", 0, "'", nullptr, 2, 3, 4}, // the closing text defaults to the opening one
        {"<<x>>", 0, "<<", ">>", 2, 2, 4},                                       // result: the last character of the closing text
        {"[a][b]", 1, "[", "]", 4, 4, 5},  {"[]", 0, "[", "]", 1, 0, 1},         {"abc", 0, "[", "]", 0, NF, NF}, // no opening text
        {"a[bc", 0, "[", "]", 2, 4, NF},  // no closing text: end is the length
        {"a[b]", 9, "[", "]", 0, NF, NF}, // start beyond the text
    };
    for (const Case& c : cases)
    {
        uint32_t begin = 77;
        uint32_t end = 77;
        EXPECT_EQ(ccStringUtil::findEnclosed(c.text, c.start, begin, end, c.opening, c.closing), c.result) << c.text;
        EXPECT_EQ(begin, c.begin) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    uint32_t begin = 0;
    uint32_t end = 0;
    EXPECT_EQ(ccStringUtil::findEnclosed(u"a{bc}d", 0, begin, end, u"{", u"}"), 4u);
    EXPECT_EQ(begin, 2u);
    EXPECT_EQ(end, 3u);
    EXPECT_EQ(ccStringUtil::findEnclosed(u"a{bc", 0, begin, end, u"{"), NF);
    EXPECT_EQ(end, 4u);
}

// ---- Editing ----

TEST(StringUtilEdit, TrimRemovesControlCharactersAndSpacesOnly)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  abc  ", "abc"},
        {"\t\r\nabc def\r\n", "abc def"},
        {"abc", "abc"},
        {"   ", ""},
        {" x", "x"},
        // Bytes 128-255 are text: accented letters and UTF-8 sequences stay whole.
        {"caf\xE9", "caf\xE9"},
        {"caf\xE9  ", "caf\xE9"},
        {"caf\xC3\xA9 ", "caf\xC3\xA9"},
        {"\xA0word\xA0", "\xA0word\xA0"},
        {"  \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        ccString s(c.in);
        ccStringUtil::trim(s);
        EXPECT_EQ(text(s), c.out) << c.in;
    }
    ccString null;
    ccStringUtil::trim(null);
    EXPECT_EQ(null.c_str(), nullptr);

    // A long string is trimmed in place.
    ccString longText("   a text long enough to live on the heap   ");
    size_t before = allocationCount();
    ccStringUtil::trim(longText);
    EXPECT_EQ(allocationCount(), before);
    EXPECT_EQ(text(longText), "a text long enough to live on the heap");
}

TEST(StringUtilEdit, TrimBounds)
{
    const char* line = " \t key \xE9 \n";
    const char* begin = line;
    const char* end = line + std::strlen(line);
    ccStringUtil::trimBounds(begin, end);
    EXPECT_EQ(std::string(begin, end), "key \xE9");

    const char* blank = "   ";
    begin = blank;
    end = blank + 3;
    ccStringUtil::trimBounds(begin, end);
    EXPECT_EQ(begin, end);
}

TEST(StringUtilEdit, TruncateForms)
{
    ccString s("abcdef");
    ccStringUtil::truncate(s, 10);
    EXPECT_EQ(text(s), "abcdef");
    ccStringUtil::truncate(s, 3);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.len(), 3u);

    ccUniString u = uni(u"abcdef");
    ccStringUtil::truncate(u, 2);
    EXPECT_EQ(text(u), u"ab");

    ccString path("a.b.c");
    EXPECT_TRUE(ccStringUtil::truncateAtLast(path, "."));
    EXPECT_EQ(text(path), "a.b");
    EXPECT_FALSE(ccStringUtil::truncateAtLast(path, "x"));
    EXPECT_EQ(text(path), "a.b");
}

TEST(StringUtilEdit, RemoveAroundDelimiters)
{
    ccString s("key=value=x");
    EXPECT_TRUE(ccStringUtil::removeEndIncludingDelimiter(s, '='));
    EXPECT_EQ(text(s), "key=");
    s = "key=value";
    EXPECT_TRUE(ccStringUtil::removeEndFromDelimiter(s, '='));
    EXPECT_EQ(text(s), "key");
    s = "key=value=x";
    EXPECT_TRUE(ccStringUtil::removeStartIncludingDelimiter(s, '='));
    EXPECT_EQ(text(s), "value=x");

    s = "a::b::c";
    EXPECT_TRUE(ccStringUtil::removeEndIncludingDelimiter(s, "::"));
    EXPECT_EQ(text(s), "a::");
    s = "a::b::c";
    EXPECT_TRUE(ccStringUtil::removeEndFromDelimiter(s, "::"));
    EXPECT_EQ(text(s), "a");

    // Absent delimiters leave the text unchanged.
    s = "plain";
    EXPECT_FALSE(ccStringUtil::removeEndIncludingDelimiter(s, '='));
    EXPECT_FALSE(ccStringUtil::removeEndFromDelimiter(s, "::"));
    EXPECT_FALSE(ccStringUtil::removeStartIncludingDelimiter(s, '='));
    EXPECT_EQ(text(s), "plain");
}

TEST(StringUtilEdit, RemoveSuffixAndTrailingDigits)
{
    char name[] = "name.dds";
    EXPECT_TRUE(ccStringUtil::removeSuffix(name, ".dds"));
    EXPECT_STREQ(name, "name");
    char one[] = "a";
    EXPECT_FALSE(ccStringUtil::removeSuffix(one, "abc")); // a longer suffix changes nothing
    EXPECT_STREQ(one, "a");
    char other[] = "name.png";
    EXPECT_FALSE(ccStringUtil::removeSuffix(other, ".dds"));
    EXPECT_STREQ(other, "name.png");

    ccString s("layer012");
    ccStringUtil::removeTrailingDigits(s);
    EXPECT_EQ(text(s), "layer");
    s = "123";
    ccStringUtil::removeTrailingDigits(s);
    EXPECT_EQ(text(s), "");
    s = "a1b";
    ccStringUtil::removeTrailingDigits(s);
    EXPECT_EQ(text(s), "a1b");
}

TEST(StringUtilEdit, RemoveAllOfCharacter)
{
    ccString s("a,b,,c,");
    EXPECT_EQ(ccStringUtil::removeAllOf(s, ','), 4u);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.len(), 3u);
    EXPECT_EQ(ccStringUtil::removeAllOf(s, 'x'), 0u);

    char buffer[] = "x-y-z";
    EXPECT_EQ(ccStringUtil::removeAllOf(buffer, '-'), 2u);
    EXPECT_STREQ(buffer, "xyz");

    char16_t wide[] = u"x-y-z";
    EXPECT_EQ(ccStringUtil::removeAllOf(wide, u'-'), 2u);
    EXPECT_EQ(std::u16string(wide), u"xyz");
}

TEST(StringUtilEdit, RemoveAllSearchesAgainAfterEachRemoval)
{
    struct Case
    {
        const char* in;
        const char* search;
        uint32_t count;
        const char* out;
    };
    const Case cases[] = {
        {"aabb", "ab", 2, ""},                                                    // the first removal brings a new "ab" together
        {"abcabc", "bc", 2, "aa"}, {"xyz", "q", 0, "xyz"}, {"abc", "", 0, "abc"}, // an empty search text removes nothing
        {"a", "abc", 0, "a"},
    };
    for (const Case& c : cases)
    {
        ccString s(c.in);
        EXPECT_EQ(ccStringUtil::removeAll(s, c.search), c.count) << c.in;
        EXPECT_EQ(text(s), c.out) << c.in;
    }
    ccString s("text");
    EXPECT_EQ(ccStringUtil::removeAll(s, kNull), 0u);

    ccUniString u = uni(u"a\u4E2Db\u4E2D\u4E2Dc");
    EXPECT_EQ(ccStringUtil::removeAll(u, u"\u4E2D"), 3u);
    EXPECT_EQ(text(u), u"abc");
    ccUniString twice = uni(u"aabb");
    EXPECT_EQ(ccStringUtil::removeAll(twice, u"ab"), 2u);
    EXPECT_EQ(text(twice), u"");
    EXPECT_EQ(ccStringUtil::removeAll(twice, u""), 0u);
}

TEST(StringUtilEdit, ReplaceCharacter)
{
    ccString s("a\\b\\c");
    ccStringUtil::replace(s, '\\', '/');
    EXPECT_EQ(text(s), "a/b/c");
    char buffer[] = "a.b.c";
    ccStringUtil::replace(buffer, '.', '_');
    EXPECT_STREQ(buffer, "a_b_c");
    char16_t wide[] = u"a.b";
    ccStringUtil::replace(wide, u'.', u'\u3002');
    EXPECT_EQ(std::u16string(wide), u"a\u3002b");
    ccUniString u = uni(u"x-y");
    ccStringUtil::replace(u, u'-', u'+');
    EXPECT_EQ(text(u), u"x+y");
}

TEST(StringUtilEdit, ReplaceAllNeverRescansInsertedText)
{
    struct Case
    {
        const char* in;
        const char* search;
        const char* replacement;
        const char* out;
    };
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c"}, {"aaa", "a", "aa", "aaaaaa"},
        {"a", "a", "ba", "ba"},          {"abcabc", "abc", "x", "xx"},
        {"abab", "ab", "", ""},          {"aaaa", "aa", "b", "bb"},
        {"xyz", "q", "r", "xyz"},        {"abc", "", "x", "abc"}, // an empty search text changes nothing
        {"%d%%", "%", "%%", "%%d%%%%"},  {"short", "o", "a text that makes the string long", "sha text that makes the string longrt"},
    };
    for (const Case& c : cases)
    {
        ccString s(c.in);
        ccStringUtil::replaceAll(s, c.search, c.replacement);
        EXPECT_EQ(text(s), c.out) << c.in << " / " << c.search;
    }
    ccString s("a-b");
    ccStringUtil::replaceAll(s, "-", kNull);
    EXPECT_EQ(text(s), "ab");
}

TEST(StringUtilEdit, ReplaceAllGrowsOnceAndShrinksInPlace)
{
    ccString s("one two three four five six seven eight nine");
    size_t before = allocationCount();
    ccStringUtil::replaceAll(s, " ", "   ");
    EXPECT_EQ(allocationCount(), before + 1);
    EXPECT_EQ(text(s), "one   two   three   four   five   six   seven   eight   nine");
    EXPECT_EQ(s.getCapacity(), s.len() + 1);

    before = allocationCount();
    ccStringUtil::replaceAll(s, "   ", "_");
    EXPECT_EQ(allocationCount(), before);
    EXPECT_EQ(text(s), "one_two_three_four_five_six_seven_eight_nine");

    // A search or replacement text taken from the string itself.
    ccString own("ab-ab-ab");
    ccStringUtil::replaceAll(own, own.c_str() + 3, "x");
    EXPECT_EQ(text(own), "x-ab");
    ccString self("ab-ab-ab");
    ccStringUtil::replaceAll(self, "-", self.c_str());
    EXPECT_EQ(text(self), "abab-ab-ababab-ab-abab");
}

TEST(StringUtilEdit, ReplaceAllOnUniString)
{
    ccUniString u = uni(u"a\u3002b\u3002c");
    ccStringUtil::replaceAll(u, u"\u3002", u"::");
    EXPECT_EQ(text(u), u"a::b::c");
    ccStringUtil::replaceAll(u, u"::", u".");
    EXPECT_EQ(text(u), u"a.b.c");
    ccUniString grow = uni(u"aaa");
    ccStringUtil::replaceAll(grow, u"a", u"aa");
    EXPECT_EQ(text(grow), u"aaaaaa");
    ccStringUtil::replaceAll(grow, u"", u"x");
    EXPECT_EQ(text(grow), u"aaaaaa");

    // Texts taken from the string itself.
    ccUniString self = uni(u"ab-ab");
    ccStringUtil::replaceAll(self, u"-", self.c_str());
    EXPECT_EQ(text(self), u"abab-abab");
    ccUniString tail = uni(u"xy-xy");
    EXPECT_EQ(ccStringUtil::removeAll(tail, tail.c_str() + 3), 2u);
    EXPECT_EQ(text(tail), u"-");
}

TEST(StringUtilEdit, EscapePercent)
{
    ccString s("100% of %s");
    ccStringUtil::escapePercent(s);
    EXPECT_EQ(text(s), "100%% of %%s");
    ccString none("plain");
    ccStringUtil::escapePercent(none);
    EXPECT_EQ(text(none), "plain");
}

TEST(StringUtilEdit, AssignSubstring)
{
    ccString out;
    ccStringUtil::assignSubstring(out, "hello", 1, 3);
    EXPECT_EQ(text(out), "ell");
    ccStringUtil::assignSubstring(out, "hello", 2, 100);
    EXPECT_EQ(text(out), "llo");
    ccStringUtil::assignSubstring(out, "hello", 5, 2);
    EXPECT_EQ(out.len(), 0u);
    ccStringUtil::assignSubstring(out, kNull, 0, 2);
    EXPECT_EQ(out.len(), 0u);

    // From the string's own text.
    ccString own("a long text on the heap");
    ccStringUtil::assignSubstring(own, own.c_str(), 0, 6);
    EXPECT_EQ(text(own), "a long");
    ccStringUtil::assignSubstring(own, own.c_str(), 2, 4);
    EXPECT_EQ(text(own), "long");

    ccUniString wide = uni(u"x\u4E2Dyz");
    ccStringUtil::assignSubstring(out, wide, 0, 3);
    EXPECT_EQ(text(out), "x?y");
    ccStringUtil::assignSubstring(out, wide, 4, 1);
    EXPECT_EQ(out.len(), 0u);

    ccUniString u;
    ccStringUtil::assignSubstring(u, u"hello", 3, 9);
    EXPECT_EQ(text(u), u"lo");
    ccStringUtil::assignSubstring(u, u"hello", 7, 1);
    EXPECT_EQ(text(u), u"");
}

TEST(StringUtilEdit, CopyBounded)
{
    struct Case
    {
        uint32_t size;
        uint32_t count;
        const char* out;
        bool result;
    };
    const Case cases[] = {
        {4, 6, "abc", false}, {4, 3, "abc", true}, {4, 2, "ab", true}, {4, 4, "abc", false}, {1, 3, "", false}, {8, 0, "", true},
    };
    for (const Case& c : cases)
    {
        char buffer[12];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(ccStringUtil::copyBounded(buffer, c.size, "abcdef", c.count), c.result) << c.size << "/" << c.count;
        EXPECT_STREQ(buffer, c.out);
        EXPECT_EQ(buffer[c.size], '#'); // nothing written past the buffer
    }
    char untouched[2] = {'#', '#'};
    EXPECT_FALSE(ccStringUtil::copyBounded(untouched, 0, "abc", 3));
    EXPECT_EQ(untouched[0], '#');

    char16_t wide[4];
    EXPECT_FALSE(ccStringUtil::copyBounded(wide, 3, u"abcd", 4));
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_TRUE(ccStringUtil::copyBounded(wide, 4, u"abcd", 3));
    EXPECT_EQ(std::u16string(wide), u"abc");
}

TEST(StringUtilEdit, SanitizeAscii)
{
    ccString s("say \"hi\" caf\xE9\xC3\xA9");
    ccStringUtil::sanitizeAscii(s);
    EXPECT_EQ(text(s), "say ?hi? caf???");
}

TEST(StringUtilEdit, Utf8ToLatin1)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC"}, // code point 8364: kept
        {"\xC3\xA9\xE2\x82\xAC\xC3\xBC", "\xE9\xE2\x82\xAC\xFC"},
        {"plain", "plain"},
        {"a\xC3", "a\xC3"}, // sequence cut by the end
        {"\xC3"
         "A",
         "\xC3"
         "A"},                      // not followed by a continuation byte
        {"\x82\x80x", "\x82\x80x"}, // stray continuation bytes
        {"\xC0\x80x", "\xC0\x80x"}, // overlong form of zero: never becomes a terminator
        {"\xC1\xBF", "\xC1\xBF"},   // overlong form of 127
    };
    for (const Case& c : cases)
    {
        ccString s(c.in);
        ccStringUtil::utf8ToLatin1(s);
        EXPECT_EQ(text(s), c.out) << c.in;
        EXPECT_EQ(s.len(), std::strlen(c.out));
    }
}

// ---- Words, tokens and lines ----

TEST(StringUtilWords, EmptyOrBlankTests)
{
    EXPECT_TRUE(ccStringUtil::isEmptyOrSpaces(kNull));
    EXPECT_TRUE(ccStringUtil::isEmptyOrSpaces(""));
    EXPECT_TRUE(ccStringUtil::isEmptyOrSpaces("   "));
    EXPECT_FALSE(ccStringUtil::isEmptyOrSpaces(" \t"));
    EXPECT_TRUE(ccStringUtil::isEmptyOrSpaces(u"  "));
    EXPECT_FALSE(ccStringUtil::isEmptyOrSpaces(u" x"));

    EXPECT_TRUE(ccStringUtil::isEmptyOrWhitespace(" \t\r\n\v\f"));
    EXPECT_FALSE(ccStringUtil::isEmptyOrWhitespace(" x "));
    EXPECT_TRUE(ccStringUtil::isEmptyOrWhitespace(kNull));
    EXPECT_TRUE(ccStringUtil::isEmptyOrWhitespace(u" \t\n"));
    EXPECT_FALSE(ccStringUtil::isEmptyOrWhitespace(u"\t\u4E2D"));

    EXPECT_EQ(ccStringUtil::getLength("abc"), 3u);
    EXPECT_EQ(ccStringUtil::getLength(kNull), 0u);
}

TEST(StringUtilWords, SkipFunctions)
{
    const char* text1 = " \t\nx";
    EXPECT_EQ(ccStringUtil::skipBlanks(text1), text1 + 3);
    EXPECT_EQ(ccStringUtil::skipBlanks(kNull), nullptr);
    const char* accented = "\xE9t\xE9";
    EXPECT_EQ(ccStringUtil::skipBlanks(accented), accented); // bytes 128-255 are not blanks
    const char16_t* wide = u" \t\u4E2D";
    EXPECT_EQ(ccStringUtil::skipBlanks(wide), wide + 2);

    const char* pair = "key=value";
    EXPECT_EQ(ccStringUtil::skipPast(pair, '='), pair + 4);
    EXPECT_EQ(ccStringUtil::skipPast(pair, ':'), pair + 9);

    const char* words = "abc  \t def";
    EXPECT_EQ(ccStringUtil::skipWord(words), words + 7);
    EXPECT_EQ(ccStringUtil::skipWord(words + 7), words + 10);
}

TEST(StringUtilWords, ReadWord)
{
    ccString word("previous");
    const char* line = "  abc def";
    EXPECT_EQ(ccStringUtil::readWord(line, word), line + 2);
    EXPECT_EQ(text(word), "abc");
    EXPECT_EQ(ccStringUtil::readWord(line + 5, word), line + 6);
    EXPECT_EQ(text(word), "def");
    const char* accented = " caf\xE9 x";
    ccStringUtil::readWord(accented, word);
    EXPECT_EQ(text(word), "caf\xE9");
    EXPECT_EQ(ccStringUtil::readWord(kNull, word), nullptr);
    EXPECT_EQ(word.len(), 0u);

    ccUniString out;
    const char16_t* wide = u"  ab  cd";
    const char16_t* next = ccStringUtil::readWord(wide, out);
    EXPECT_EQ(text(out), u"ab");
    EXPECT_EQ(next, wide + 5); // after the word and one white-space unit
    next = ccStringUtil::readWord(next, out);
    EXPECT_EQ(text(out), u"cd");
    EXPECT_EQ(*next, 0);
    EXPECT_EQ(ccStringUtil::readWord(next, out), nullptr);
    EXPECT_EQ(ccStringUtil::readWord(u"   ", out), nullptr);
}

TEST(StringUtilWords, ReadAfterDelimiter)
{
    ccString field;
    const char* csv = "a,bc,d";
    EXPECT_EQ(ccStringUtil::readAfterDelimiter(csv, field, ','), csv + 2);
    EXPECT_EQ(text(field), "bc");
    EXPECT_EQ(ccStringUtil::readAfterDelimiter("a,b", field, ','), std::string("b"));
    EXPECT_EQ(text(field), "b");
    EXPECT_EQ(ccStringUtil::readAfterDelimiter("abc", field, ','), nullptr);
    EXPECT_EQ(field.len(), 0u);
}

TEST(StringUtilWords, NextTokenReturnsThePositionAfterTheDelimiterOrTheEnd)
{
    // Each call: the token, and the offset it returns (the end of the text, 5, once a token runs
    // to the end; never null).
    const char* text = "a,,bc";
    struct Step
    {
        const char* token;
        ptrdiff_t next;
    };
    const Step steps[] = {{"a", 2}, {"", 3}, {"bc", 5}};
    const char* cursor = text;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.token);
        const char* begin = nullptr;
        const char* end = nullptr;
        cursor = ccStringUtil::nextToken(cursor, ',', begin, end);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(std::string(begin, end), step.token);
        EXPECT_EQ(cursor - text, step.next);
    }
    EXPECT_EQ(*cursor, 0);

    // At the end the token is empty and the end is returned again.
    const char* begin = nullptr;
    const char* end = nullptr;
    EXPECT_EQ(ccStringUtil::nextToken(cursor, ',', begin, end), text + 5);
    EXPECT_EQ(begin, text + 5);
    EXPECT_EQ(end, text + 5);

    // A trailing delimiter also leads to the end; *end tells which way the token stopped.
    const char* trailing = "ab,";
    EXPECT_EQ(ccStringUtil::nextToken(trailing, ',', begin, end), trailing + 3);
    EXPECT_EQ(*end, ',');
    EXPECT_EQ(ccStringUtil::nextToken(trailing + 1, ',', begin, end), trailing + 3);
    EXPECT_EQ(std::string(begin, end), "b");

    // A null text gives an empty token and null.
    EXPECT_EQ(ccStringUtil::nextToken(static_cast<const char*>(nullptr), ',', begin, end), nullptr);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);

    const char16_t* wide = u"x_y";
    const char16_t* wideBegin = nullptr;
    const char16_t* wideEnd = nullptr;
    const char16_t* next = ccStringUtil::nextToken(wide, u'_', wideBegin, wideEnd);
    EXPECT_EQ(std::u16string(wideBegin, wideEnd), u"x");
    EXPECT_EQ(next, wide + 2);
    EXPECT_EQ(ccStringUtil::nextToken(next, u'_', wideBegin, wideEnd), wide + 3);
    EXPECT_EQ(std::u16string(wideBegin, wideEnd), u"y");
    EXPECT_EQ(ccStringUtil::nextToken(static_cast<const char16_t*>(nullptr), u'_', wideBegin, wideEnd), nullptr);
}

TEST(StringUtilWords, NextTokenWalksFieldsUntilTheEnd)
{
    // The caller's loop: stop after the token that ran to the end.
    const char* cursor = "a,,bc";
    std::vector<std::string> tokens;
    for (;;)
    {
        const char* begin = nullptr;
        const char* end = nullptr;
        cursor = ccStringUtil::nextToken(cursor, ',', begin, end);
        tokens.emplace_back(begin, end);
        if (*end == 0)
            break;
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "bc"}));
}

TEST(StringUtilWords, SplitKeepsInnerEmptyFieldsButNoTrailingOne)
{
    struct Case
    {
        const char* in;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a,b,,c,", {"a", "b", "", "c"}}, {",a", {"", "a"}}, {"one", {"one"}}, {"", {}}, {",", {""}},
    };
    for (const Case& c : cases)
    {
        std::vector<ccString> out;
        ccStringUtil::split(c.in, ',', out);
        std::vector<std::string> got;
        for (const ccString& s : out)
            got.push_back(text(s));
        EXPECT_EQ(got, c.fields) << c.in;
    }

    ccVector<ccString> vector;
    ccStringUtil::split("x;y", ';', vector);
    ASSERT_EQ(vector.size(), 2u);
    EXPECT_EQ(text(vector[1]), "y");

    std::vector<ccUniString> wide;
    ccStringUtil::split(u"\u4E2D|b||", u'|', wide);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(text(wide[0]), u"\u4E2D");
    EXPECT_EQ(text(wide[2]), u"");
}

TEST(StringUtilWords, CountLines)
{
    EXPECT_EQ(ccStringUtil::countLines(kNull), 0u);
    EXPECT_EQ(ccStringUtil::countLines(""), 1u);
    EXPECT_EQ(ccStringUtil::countLines("a\nb"), 2u);
    EXPECT_EQ(ccStringUtil::countLines("a\n"), 2u);
    EXPECT_EQ(ccStringUtil::countLines(u""), 0u);
    EXPECT_EQ(ccStringUtil::countLines(kNullW), 0u);
    EXPECT_EQ(ccStringUtil::countLines(u"a\nb\nc"), 3u);
}

TEST(StringUtilWords, ReadLineWalksEveryLine)
{
    std::vector<std::string> lines;
    ccString line;
    for (const char* cursor = ccStringUtil::readLine("l1\nl2\n\nl4", line); cursor != nullptr;
         cursor = ccStringUtil::readLine(cursor, line))
        lines.push_back(text(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"l1", "l2", "", "l4"}));

    const char* text2 = "a;b\nc";
    const char* next = ccStringUtil::readLine(text2, line, ';');
    EXPECT_EQ(text(line), "a");
    next = ccStringUtil::readLine(next, line, ';');
    EXPECT_EQ(text(line), "b");
    next = ccStringUtil::readLine(next, line, ';');
    EXPECT_EQ(text(line), "c");
    EXPECT_EQ(ccStringUtil::readLine(next, line, ';'), nullptr);
    EXPECT_EQ(ccStringUtil::readLine(kNull, line), nullptr);

    ccUniString wide;
    const char16_t* w = ccStringUtil::readLine(u"\u4E2D\nx", wide);
    EXPECT_EQ(text(wide), u"\u4E2D");
    w = ccStringUtil::readLine(w, wide, u'|');
    EXPECT_EQ(text(wide), u"x");
    EXPECT_EQ(ccStringUtil::readLine(w, wide), nullptr);
}

// ---- Character classes ----

TEST(StringUtilClasses, CharacterClasses)
{
    EXPECT_TRUE(ccStringUtil::isAlpha('a'));
    EXPECT_FALSE(ccStringUtil::isAlpha('1'));
    EXPECT_TRUE(ccStringUtil::isAlnum('7'));
    EXPECT_FALSE(ccStringUtil::isAlnum('_'));
    EXPECT_TRUE(ccStringUtil::isDigit('0'));
    EXPECT_FALSE(ccStringUtil::isDigit('x'));
    EXPECT_TRUE(ccStringUtil::isAlpha(u'Z'));
    EXPECT_TRUE(ccStringUtil::isDigit(u'9'));
    EXPECT_FALSE(ccStringUtil::isAlnum(u'-'));

    EXPECT_TRUE(ccStringUtil::isNumber(""));
    EXPECT_TRUE(ccStringUtil::isNumber("0123"));
    EXPECT_FALSE(ccStringUtil::isNumber("12a"));
    EXPECT_FALSE(ccStringUtil::isNumber("-1"));
}

TEST(StringUtilClasses, IsPunctuation)
{
    const char16_t yes[] = {u'!',   u'%',   u'\'',  u'(',   u')',   u'+',   u',',   u'.',   u'/',   u':',   u';',   u'=',
                            u'?',   u'[',   u']',   u'{',   u'|',   u'}',   u'"',   u'>',   u'\\',  0x00BB, 0x2026, 0x3002,
                            0x2018, 0x201F, 0x2010, 0x3001, 0x300B, 0x3041, 0x30FC, 0x30FB, 0xFF01, 0xFF5D, 0x2500};
    for (char16_t unit : yes)
        EXPECT_TRUE(ccStringUtil::isPunctuation(unit)) << std::hex << unsigned(unit);
    const char16_t no[] = {u'a', u'0', u'-', u'#', u'@', u'<', u' ', 0x3042, 0x4E2D, 0x2017, 0x2020, 0xFF21, 0};
    for (char16_t unit : no)
        EXPECT_FALSE(ccStringUtil::isPunctuation(unit)) << std::hex << unsigned(unit);
}

// ---- Localised texts ----

TEST(StringUtilLocalised, ExtractHashKey)
{
    const char16_t* line = u"Press #KEY_OK. now";
    ccString key;
    uint32_t position = 0;
    const char16_t* after = ccStringUtil::extractHashKey(line, key, &position);
    EXPECT_EQ(text(key), "#KEY_OK");
    EXPECT_EQ(position, 13u);
    EXPECT_EQ(after, line + 13);

    const char16_t* hash = nullptr;
    after = ccStringUtil::extractHashKey(line, key, hash);
    EXPECT_EQ(hash, line + 6);
    EXPECT_EQ(after, line + 13);

    struct Case
    {
        const char16_t* in;
        const char* key;
    };
    const Case cases[] = {
        {u"#A@VALUE1", "#A"},
        {u"#A#B", "#A"},
        {u"#A\u4E2D", "#A"},
        {u"#A\u00BB", "#A"},
        {u"#A\tb", "#A"},
        {u"x #key_1", "#key_1"},
        {u"#A\u00E9b c", "#A\xE9"
                         "b"},
        {u"#", "#"},
        {u"#A\"", "#A"},
        {u"#A{", "#A"},
    };
    for (const Case& c : cases)
    {
        EXPECT_NE(ccStringUtil::extractHashKey(c.in, key), nullptr);
        EXPECT_EQ(text(key), c.key);
    }
    ccString untouched("kept");
    EXPECT_EQ(ccStringUtil::extractHashKey(u"no key", untouched), nullptr);
    EXPECT_EQ(ccStringUtil::extractHashKey(kNullW, untouched), nullptr);
    EXPECT_EQ(text(untouched), "kept");
}

TEST(StringUtilLocalised, ReplaceValueMarkers)
{
    ccUniString values[] = {uni(u"5"), uni(u"ten"), uni(u"@VALUE1")};
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"Got @VALUE1 of @VALUE2", u"Got 5 of ten"},
        {u"@VALUE2@VALUE1", u"ten5"},
        {u"@VALUE3 twice @VALUE1", u"@VALUE1 twice 5"},         // inserted text is not scanned again
        {u"a @VALUE1 @VALUE4 @VALUE1", u"a 5 @VALUE4 @VALUE1"}, // beyond the list: substitution ends
        {u"@VALUE0 @VALUE1", u"@VALUE0 @VALUE1"},
        {u"@VALUEx @VALUE1", u"@VALUEx 5"},
        {u"@@VALUE1", u"@5"},
        {u"mail@host @VALUE", u"mail@host @VALUE"},
        {u"@VALUE01", u"5"},
        {u"@VALUE99999999999999", u"@VALUE99999999999999"},
    };
    for (const Case& c : cases)
    {
        ccUniString s = uni(c.in);
        ccStringUtil::replaceValueMarkers(s, values, 3);
        EXPECT_EQ(text(s), std::u16string(c.out));
    }
    ccUniString empty;
    ccStringUtil::replaceValueMarkers(empty, values, 3);
    EXPECT_EQ(empty.c_str(), nullptr);
    ccUniString removed = uni(u"[@VALUE1]");
    ccUniString blank;
    ccStringUtil::replaceValueMarkers(removed, &blank, 1);
    EXPECT_EQ(text(removed), u"[]");
}
} // namespace ccStringUtil_test
