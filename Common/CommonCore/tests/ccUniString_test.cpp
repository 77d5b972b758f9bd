// Tests of ccUniString: general-heap buffers tagged "W_String", exact growth, formatting of 16-bit
// formats with wide arguments, deep copies, and edits that read the string's own text.
#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// File-local names stay apart from other test sources built in the same unit.
namespace ccUniString_test
{
using namespace CommonCore;

namespace
{
    const char* const kFile = "Common/CommonCore/ccUniString";

    class UniStringTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_live = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a string leaked or double-freed a buffer"; }

        int64_t m_live = 0;
    };

    std::u16string text(const ccUniString& s) { return s.c_str() ? std::u16string(s.c_str(), s.len()) : std::u16string(u"<null>"); }

    std::u16string letters(size_t count)
    {
        std::u16string result;
        for (size_t i = 0; i < count; ++i)
            result += static_cast<char16_t>(u'a' + i % 26);
        return result;
    }
}

TEST_F(UniStringTest, DefaultIsEmptyWithoutBuffer)
{
    static_assert(sizeof(ccUniString) == 16);
    ccUniString s;
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.getCapacity(), 0u);
    EXPECT_TRUE(s.empty());
}

TEST_F(UniStringTest, AssignAllocatesExactlyFromTheGeneralHeap)
{
    for (uint32_t count : {1u, 5u, 600u})
    {
        SCOPED_TRACE(count);
        ccTestHost::reset();
        {
            std::u16string t = letters(count);
            ccUniString s(t.c_str(), count);
            EXPECT_EQ(text(s), t);
            EXPECT_EQ(s.c_str()[count], 0);
            EXPECT_EQ(s.getCapacity(), count + 1);
            auto allocations = ccTestHost::allocations();
            ASSERT_EQ(allocations.size(), 1u);
            EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General) << "wide text never uses the string heap";
            EXPECT_EQ(allocations[0].size, (count + 1) * 2u);
            EXPECT_EQ(allocations[0].tag, "W_String");
            EXPECT_EQ(allocations[0].file, kFile);
        }
        auto frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0].heap, ccTestHost::Heap::General);
        EXPECT_EQ(frees[0].file, kFile);
    }
}

TEST_F(UniStringTest, AssignReplacesTheBufferAndEmptyTextDropsIt)
{
    ccUniString s(u"hello world", 11);
    ccTestHost::reset();
    s.assign(u"hi", 2);
    EXPECT_EQ(text(s), u"hi");
    EXPECT_EQ(s.getCapacity(), 3u) << "a new buffer of exactly count + 1 units";
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    s.assign(u"abc", 0);
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.getCapacity(), 0u);
    s.assign(u"abc", 3);
    s.assign(nullptr, 3);
    EXPECT_EQ(s.c_str(), nullptr);
}

TEST_F(UniStringTest, AssigningAPieceOfTheOwnText)
{
    std::u16string t = letters(12);
    ccUniString s(t.c_str(), 12);
    s.assign(s.c_str() + 4, 5);
    EXPECT_EQ(text(s), t.substr(4, 5));
    s = s;
    EXPECT_EQ(text(s), t.substr(4, 5));
}

TEST_F(UniStringTest, AppendGrowsExactly)
{
    ccUniString s;
    s.append(u"abc", 3);
    EXPECT_EQ(s.getCapacity(), 4u);
    s.append(u"de", 2);
    EXPECT_EQ(s.getCapacity(), 6u);
    EXPECT_EQ(text(s), u"abcde");
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[0].size, 8u);
    EXPECT_EQ(allocations[1].size, 12u);
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    s.append(u"xyz", 0);
    s.append(nullptr, 2);
    EXPECT_EQ(text(s), u"abcde");
}

TEST_F(UniStringTest, AppendingTheOwnText)
{
    for (size_t length : {1u, 9u})
    {
        std::u16string t = letters(length);
        ccUniString s(t.c_str(), static_cast<uint32_t>(length));
        s.append(s.c_str(), s.len());
        EXPECT_EQ(text(s), t + t);
    }
}

TEST_F(UniStringTest, ReserveAllocatesExactlyAndOnlyWhenTheTextIsShorter)
{
    ccUniString s(u"abc", 3);
    ccTestHost::reset();
    s.reserve(4);
    s.reserve(2);
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "the length field already reaches it";
    s.reserve(10);
    EXPECT_EQ(s.getCapacity(), 10u);
    EXPECT_EQ(text(s), u"abc");
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 20u);
    ccTestHost::reset();
    s.append(u"defghi", 6);
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "appends within the reserved room";
    EXPECT_EQ(text(s), u"abcdefghi");

    ccUniString empty;
    empty.reserve(8);
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_EQ(empty.c_str()[0], 0) << "reserved room of an empty string reads as an empty text";
    EXPECT_EQ(empty.len(), 0u);
}

TEST_F(UniStringTest, ForceLenSetsLengthAndTerminator)
{
    ccUniString s(u"abcdef", 6);
    s.forceLen(3);
    EXPECT_EQ(text(s), u"abc");
    EXPECT_EQ(s.c_str()[3], 0);
    s.forceLen(8);
    EXPECT_EQ(s.len(), 8u);
    EXPECT_EQ(s.c_str()[8], 0);
    EXPECT_EQ(s.c_str()[0], u'a');
}

TEST_F(UniStringTest, FormatPrintsWideTextIntoANewExactBuffer)
{
    ccUniString s;
    s.reserve(100);
    ccTestHost::reset();
    // A localised label: wide format, wide text arguments, a unit above 255 kept as it is.
    const char16_t* name = u"\u00C9p\u00E9e \u2192";
    s.format(u"%ls %d/%d", name, 3, 10);
    EXPECT_EQ(text(s), u"\u00C9p\u00E9e \u2192 3/10");
    EXPECT_EQ(s.len(), 11u);
    EXPECT_EQ(s.getCapacity(), 12u) << "exactly the length + 1, even when the old buffer was larger";
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 24u);
    EXPECT_EQ(ccTestHost::allocations()[0].file, std::string(kFile));
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
}

TEST_F(UniStringTest, FormatPlaceholders)
{
    struct Case
    {
        const char* what;
        std::u16string expected;
        std::u16string actual;
    };
    auto formatted = [](const char16_t* format, auto... args)
    {
        ccUniString s;
        s.format(format, args...);
        return std::u16string(s.c_str(), s.len());
    };
    const char16_t* wide = u"\u043C\u0438\u0440"; // three Cyrillic letters
    const Case cases[] = {
        {"%s and %ls take 16-bit text", u"[\u043C\u0438\u0440|\u043C\u0438\u0440]", formatted(u"[%s|%ls]", wide, wide)},
        {"%ws takes 16-bit text", u"\u043C\u0438\u0440", formatted(u"%ws", wide)},
        {"%hs and %S take 8-bit text, widened", u"caf\u00E9/abc", formatted(u"%hs/%S", "caf\xE9", "abc")},
        {"width and precision of texts", u"  \u043C\u0438|\u043C   |ab", formatted(u"%4.2ls|%-4.1s|%.*hs", wide, wide, 2, "abcdef")},
        {"negative '*' width aligns left", u"[ab   ]", formatted(u"[%*hs]", -5, "ab")},
        {"null texts", u"(null)|(null)", formatted(u"%ls|%hs", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr))},
        {"%c is a 16-bit unit, %hc and %C 8-bit", u"\u2192 \u00E9 x", formatted(u"%c %hc %C", u'\u2192', '\xE9', 'x')},
        {"width of a character", u"  z|z  ", formatted(u"%3c|%-3c", u'z', u'z')},
        {"integers", u"-42 0042 +7 ff FF 17 4294967295", formatted(u"%d %04i %+d %x %X %o %u", -42, 42, 7, 255, 255, 15, 4294967295u)},
        {"length modifiers", u"-1 65535 -9000000000 18446744073709551615 123 -5 200",
         formatted(u"%hhd %hu %lld %llu %zu %td %jd", 255, 65535, -9000000000LL, 18446744073709551615ULL, size_t(123), ptrdiff_t(-5),
                   intmax_t(200))},
        {"'*' width and precision of numbers", u"   07|3.14", formatted(u"%*.*d|%.*f", 5, 2, 7, 2, 3.14159)},
        {"width and alignment of numbers", u"[   42|42   |  -42]", formatted(u"[%5d|%-5d|%*d]", 42, 42, 5, -42)},
        {"zero padding after the sign and prefix", u"-0042 0x0000ff -001.500 0x001p+0",
         formatted(u"%05d %#08x %08.3f %08a", -42, 255, -1.5, 1.0)},
        {"zero padding yields to '-', an integer precision and infinity", u"42    |   042|     inf",
         formatted(u"%-06d|%06.3d|%08f", 42, 42, HUGE_VAL)},
        {"floating point", u"1.500000 2.50e+00 0.1 1.25", formatted(u"%f %.2e %g %.2Lf", 1.5, 2.5, 0.1, 1.25L)},
        {"percent sign", u"100%", formatted(u"%d%%", 100)},
        {"unknown placeholders are kept as text", u"%n %q %", formatted(u"%n %q %")},
        {"no placeholder", u"plain", formatted(u"plain")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // A null format gives an empty text.
    ccUniString empty;
    empty.format(nullptr);
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_EQ(empty.len(), 0u);
}

TEST_F(UniStringTest, FormatKeepsAtMost1023Units)
{
    const std::u16string big(3000, u'q');
    ccUniString s;
    s.format(u"%ls", big.c_str());
    EXPECT_EQ(s.len(), 1023u);
    EXPECT_EQ(text(s), std::u16string(1023, u'q'));
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 2048u);

    // Huge widths and precisions cost no more than the buffer and are cut the same way.
    ccUniString padded;
    padded.format(u"%2000000000d|x", 5);
    EXPECT_EQ(padded.len(), 1023u);
    EXPECT_EQ(text(padded), std::u16string(1023, u' '));
    padded.format(u"ab%-2000000000hs|x", "z");
    EXPECT_EQ(padded.len(), 1023u);
    EXPECT_EQ(text(padded).substr(0, 4), u"abz ");
    padded.format(u"%.5000f", 1.0);
    EXPECT_EQ(padded.len(), 1023u);
    EXPECT_EQ(text(padded).substr(0, 4), u"1.00");
}

TEST_F(UniStringTest, FormatMayReadItsOwnText)
{
    ccUniString s(u"wide", 4);
    s.format(u"<%ls|%ls>", s.c_str(), s.c_str());
    EXPECT_EQ(text(s), u"<wide|wide>");
}

TEST_F(UniStringTest, CopiesAreDeepAndMovesTakeTheBuffer)
{
    ccUniString source(u"wide", 4);
    ccUniString copied(source);
    EXPECT_NE(copied.c_str(), source.c_str());
    EXPECT_EQ(text(copied), u"wide");
    ccUniString assigned(u"x", 1);
    assigned = source;
    EXPECT_NE(assigned.c_str(), source.c_str());
    EXPECT_EQ(text(assigned), u"wide");
    const ccUniString emptySource;
    ccUniString emptyCopy(emptySource);
    EXPECT_EQ(emptyCopy.c_str(), nullptr);

    const char16_t* buffer = source.c_str();
    ccTestHost::reset();
    ccUniString moved(std::move(source));
    EXPECT_EQ(moved.c_str(), buffer);
    EXPECT_EQ(source.c_str(), nullptr);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.c_str(), buffer);
    EXPECT_EQ(moved.c_str(), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    EXPECT_EQ(ccTestHost::frees().size(), 1u) << "the assigned string's old buffer";
}

TEST_F(UniStringTest, DestroyFreesTheBuffer)
{
    ccUniString s(u"abc", 3);
    ccTestHost::reset();
    s.destroy();
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
}
} // namespace ccUniString_test
