// Tests of the ccStringUtil value conversions: booleans, numbers and named limits, vectors,
// matrices, float arrays, readable numbers and 8-bit / 16-bit text.
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStringUtilValue_test
{
using namespace CommonCore;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace
{
    const char* const kNull = nullptr;

    std::string text(const ccString& s) { return s.c_str() != nullptr ? std::string(s.c_str(), s.len()) : std::string(); }
    std::u16string text(const ccUniString& s) { return s.c_str() != nullptr ? std::u16string(s.c_str(), s.len()) : std::u16string(); }

    size_t allocationCount() { return ccTestHost::allocations().size(); }

    // One reader case: the text, whether it reads, and the value the output holds afterwards
    // (the sentinel it started with when the reader must leave it alone).
    template <typename T>
    struct ReadCase
    {
        const char* text;
        bool ok;
        T value;
    };

    template <typename T, size_t N>
    void expectReads(bool (*reader)(const char*, T&), const ReadCase<T> (&cases)[N], T sentinel)
    {
        for (const ReadCase<T>& c : cases)
        {
            T out = sentinel;
            EXPECT_EQ(reader(c.text, out), c.ok) << (c.text != nullptr ? c.text : "(null)");
            EXPECT_EQ(out, c.value) << (c.text != nullptr ? c.text : "(null)");
        }
    }
}

// ---- Booleans ----

TEST(StringUtilValue, BoolTexts)
{
    const ReadCase<bool> cases[] = {
        {"true", true, true},    {"TRUE", true, true},   {" t r u e ", true, true}, {"False", true, false},
        {"false ", true, false}, {"yes", false, true},   {"1", false, true},        {"", false, true},
        {kNull, false, true},    {"truex", false, true}, {"\ttrue", false, true},
    };
    expectReads(&ccStringUtil::stringToBool, cases, true);
    bool out = false;
    EXPECT_FALSE(ccStringUtil::stringToBool("nope", out));
    EXPECT_FALSE(out);

    ccString s;
    ccStringUtil::boolToString(true, s);
    EXPECT_EQ(text(s), "true");
    ccStringUtil::boolToString(false, s);
    EXPECT_EQ(text(s), "false");
}

// ---- Floating point ----

TEST(StringUtilValue, StringToFloat)
{
    const float sentinel = -7.0f;
    const ReadCase<float> cases[] = {
        {"1.5", true, 1.5f},
        {" 1 . 5 ", true, 1.5f}, // spaces are removed first
        {"1.5abc", true, 1.5f},  // the rest is ignored
        {"-2e3", true, -2000.0f},
        {"1,5", true, 1.0f}, // not strict: the comma ends the number
        {"FLT_MAX", true, 3.402823466e38f},
        {"flt_max", true, 3.402823466e38f},
        {"-FLT_MAX", true, -3.402823466e38f},
        {"FLT_MIN", true, 1.175494351e-38f},
        // inf and nan are looked up as names; a failed lookup stores the default 0.
        {"inf", false, 0.0f},
        {"NaN", false, 0.0f},
        {"abc", false, 0.0f},
        {"", false, sentinel},
        {kNull, false, sentinel},
    };
    expectReads<float>([](const char* t, float& o) { return ccStringUtil::stringToFloat(t, o); }, cases, sentinel);

    float strict = sentinel;
    EXPECT_FALSE(ccStringUtil::stringToFloat("1,5", strict, true));
    EXPECT_EQ(strict, sentinel);
    EXPECT_TRUE(ccStringUtil::stringToFloat("2.25", strict, true));
    EXPECT_EQ(strict, 2.25f);
}

TEST(StringUtilValue, StringToDouble)
{
    const double sentinel = -7.0;
    const ReadCase<double> cases[] = {
        {"0.1", true, 0.1},
        {"1 000.25", true, 1000.25},
        {"DBL_MAX", true, 1.7976931348623157e308},
        {"-DBL_MAX", true, -1.7976931348623157e308},
        {"DBL_MIN", true, 2.2250738585072014e-308},
        {"infinity", false, 0.0},
        {"x", false, 0.0},
        {"", false, sentinel},
    };
    expectReads<double>([](const char* t, double& o) { return ccStringUtil::stringToDouble(t, o); }, cases, sentinel);
    double out = sentinel;
    EXPECT_FALSE(ccStringUtil::stringToDouble("3,5", out, true));
    EXPECT_EQ(out, sentinel);
}

// ---- Integers ----

TEST(StringUtilValue, StringToInt32)
{
    const int32_t sentinel = 99;
    const ReadCase<int32_t> cases[] = {
        {"42", true, 42},
        {"-42", true, -42},
        {" 1 2 ", true, 12},
        {"0x1F", true, 31},
        {"010", true, 8}, // a leading 0 is octal
        {"12abc", true, 12},
        {"INT_MAX", true, 2147483647},
        {"INT_MIN", true, std::numeric_limits<int32_t>::min()},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"0xFFFFFFFF", true, -1}, // a hexadecimal bit pattern
        {"1,5", false, sentinel},
        {"1.5", false, sentinel},
        {"2147483648", false, sentinel}, // beyond the type: refused, output untouched
        {"-2147483649", false, sentinel},
        {"0x100000000", false, sentinel},
        {"abc", false, 0}, // a failed name lookup stores the default
        {"", false, sentinel},
        {kNull, false, sentinel},
    };
    expectReads(&ccStringUtil::stringToInt32, cases, sentinel);
}

// "300" read as an unsigned 8-bit value used to give 44.
TEST(StringUtilValue, SmallIntegersCheckTheirRange)
{
    const ReadCase<uint8_t> u8[] = {
        {"255", true, 255}, {"0", true, 0},   {"UCHAR_MAX", true, 255}, {"300", false, 7},
        {"256", false, 7},  {"-1", false, 7}, {"-0", true, 0},          {"0x10", true, 0}, // decimal only: reads the 0
    };
    expectReads(&ccStringUtil::stringToUInt8, u8, uint8_t(7));

    const ReadCase<int8_t> i8[] = {
        {"127", true, 127},   {"-128", true, -128}, {"128", false, 7},        {"-129", false, 7},      {"0xFF", true, -1},
        {"0x80", true, -128}, {"0x100", false, 7},  {"CHAR_MIN", true, -128}, {"CHAR_MAX", true, 127},
    };
    expectReads(&ccStringUtil::stringToInt8, i8, int8_t(7));

    const ReadCase<int16_t> i16[] = {
        {"32767", true, 32767}, {"-32768", true, -32768}, {"32768", false, 7}, {"SHRT_MIN", true, -32768}, {"0xFFFF", true, -1},
    };
    expectReads(&ccStringUtil::stringToInt16, i16, int16_t(7));

    const ReadCase<uint16_t> u16[] = {
        {"65535", true, 65535},
        {"65536", false, 7},
        {"USHRT_MAX", true, 65535},
        {"USHRT_MIN", true, 0},
    };
    expectReads(&ccStringUtil::stringToUInt16, u16, uint16_t(7));
}

// Unsigned 32-bit values of 2^31 and above read back as written.
TEST(StringUtilValue, StringToUInt32KeepsTheUpperHalf)
{
    const ReadCase<uint32_t> cases[] = {
        {"2147483648", true, 2147483648u},
        {"3000000000", true, 3000000000u},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 7},
        {"-1", false, 7},
        {"UINT_MAX", true, 4294967295u},
        {"UINT_MIN", true, 0},
        {"17", true, 17},
        {"1.0", false, 7},
    };
    expectReads(&ccStringUtil::stringToUInt32, cases, uint32_t(7));
}

TEST(StringUtilValue, SixtyFourBitIntegers)
{
    const ReadCase<int64_t> i64[] = {
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", false, 7},
        {"0x7FFFFFFFFFFFFFFF", true, std::numeric_limits<int64_t>::max()},
        // The named limits keep their 32-bit values.
        {"LONG_MAX", true, 2147483647},
        {"LONG_MIN", true, -2147483648ll},
    };
    expectReads(&ccStringUtil::stringToInt64, i64, int64_t(7));

    const ReadCase<uint64_t> u64[] = {
        {"18446744073709551615", true, std::numeric_limits<uint64_t>::max()},
        {"18446744073709551616", false, 7},
        {"ULONG_MAX", true, 4294967295u},
        {"ULONG_MIN", true, 0},
    };
    expectReads(&ccStringUtil::stringToUInt64, u64, uint64_t(7));
}

TEST(StringUtilValue, StringToWCharReadsOneCharacter)
{
    const ReadCase<char16_t> cases[] = {
        {"A", true, u'A'},  {" z ", true, u'z'}, {"65", true, u'6'}, {"\xE9", true, u'\u00E9'},
        {".", false, u'#'}, {"", false, u'#'},   {"   ", false, 0}, // nothing left: the name lookup stores 0
    };
    expectReads(&ccStringUtil::stringToWChar, cases, u'#');
}

TEST(StringUtilValue, ParsersDoNotAllocate)
{
    size_t before = allocationCount();
    int32_t i = 0;
    float f = 0.0f;
    Vector3 v;
    float array[3];
    EXPECT_TRUE(ccStringUtil::stringToInt32("INT_MAX", i));
    EXPECT_TRUE(ccStringUtil::stringToFloat("FLT_MAX", f));
    EXPECT_TRUE(ccStringUtil::stringToVector3("1;2;3", v));
    EXPECT_TRUE(ccStringUtil::stringToFloatArray("1;2;3", array, 3));
    EXPECT_EQ(allocationCount(), before);
}

// ---- Vectors and matrices ----

TEST(StringUtilValue, StringToVector)
{
    struct VectorCase
    {
        const char* text;
        bool ok;
    };
    const VectorCase cases[] = {
        {"1; 2.5; -3", true},    {"1,2.5,-3", true}, {"1;2.5,-3", true}, {"1;2.5;-3;4", true}, // a fourth component is ignored
        {"1;2.5;-3;junk", true}, {"1;2.5", false},   {"1;x;3", false},   {"", false},          {"   ", false}, {"1;;3", false},
    };
    for (const VectorCase& c : cases)
    {
        Vector3 v(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(ccStringUtil::stringToVector3(c.text, v), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(v.getX(), 1.0f);
            EXPECT_EQ(v.getY(), 2.5f);
            EXPECT_EQ(v.getZ(), -3.0f);
        }
    }

    CommonCore::Vector2f two;
    EXPECT_TRUE(ccStringUtil::stringToVector2("1.5; -2", two));
    EXPECT_EQ(two.x, 1.5f);
    EXPECT_EQ(two.y, -2.0f);
    EXPECT_FALSE(ccStringUtil::stringToVector2("1", two));

    Vector4 four;
    EXPECT_TRUE(ccStringUtil::stringToVector4("1;2;3;4", four));
    EXPECT_EQ(four.getW(), 4.0f);
    EXPECT_FALSE(ccStringUtil::stringToVector4("1;2;3", four));
}

TEST(StringUtilValue, VectorTextsUseFixedPointAndSemicolons)
{
    ccString s;
    const CommonCore::Vector2f two{1.0f, -0.5f};
    ccStringUtil::vector2ToString(s, two);
    EXPECT_EQ(text(s), "1.000000; -0.500000");
    ccStringUtil::vector3ToString(s, Vector3(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(text(s), "1.000000; 2.500000; -3.000000");
    ccStringUtil::vector4ToString(s, Vector4(0.0f, 0.25f, 100.0f, -1.0f));
    EXPECT_EQ(text(s), "0.000000; 0.250000; 100.000000; -1.000000");

    Vector4 back;
    EXPECT_TRUE(ccStringUtil::stringToVector4(s.c_str(), back));
    EXPECT_EQ(back.getY(), 0.25f);
    EXPECT_EQ(back.getZ(), 100.0f);
}

TEST(StringUtilValue, MatrixTextIsRowByRow)
{
    Matrix4 m;
    const char* sixteen = "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11; 12; 13; 14; 15; 16";
    ASSERT_TRUE(ccStringUtil::stringToMatrix4(sixteen, m));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m.getElem(k % 4, k / 4), static_cast<float>(k + 1)) << k; // row k / 4, column k % 4
    EXPECT_EQ(m.getRow(0).getW(), 4.0f);
    EXPECT_EQ(m.getCol0().getY(), 5.0f);

    ccString s;
    ccStringUtil::matrix4ToString(s, m);
    EXPECT_EQ(text(s), "1.000000; 2.000000; 3.000000; 4.000000; 5.000000; 6.000000; 7.000000; 8.000000; "
                       "9.000000; 10.000000; 11.000000; 12.000000; 13.000000; 14.000000; 15.000000; 16.000000");
    Matrix4 back;
    ASSERT_TRUE(ccStringUtil::stringToMatrix4(s.c_str(), back));
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(back.getElem(k % 4, k / 4), m.getElem(k % 4, k / 4));

    EXPECT_FALSE(ccStringUtil::stringToMatrix4("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15", m));      // fifteen
    EXPECT_FALSE(ccStringUtil::stringToMatrix4("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", m));   // ';' only
    EXPECT_FALSE(ccStringUtil::stringToMatrix4("1;2;3;4;5;6;7;8;9;10;11;12;13;14;x;16", m));    // bad value
    EXPECT_TRUE(ccStringUtil::stringToMatrix4("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17", m)); // extra ignored
    EXPECT_FALSE(ccStringUtil::stringToMatrix4("", m));
}

// ---- Float arrays ----

TEST(StringUtilValue, FloatArrayTexts)
{
    const float values[] = {1.0f, 2.5f, -3.0f, 4.0f};
    ccBufferedString<64> out("old");
    ccStringUtil::floatArrayToString(out, values, 3);
    EXPECT_STREQ(out.c_str(), "1.000000; 2.500000; -3.000000");
    ccStringUtil::floatArraysToString(out, values, 2, 2);
    EXPECT_STREQ(out.c_str(), "{ 1.000000; 2.500000 }{ -3.000000; 4.000000 }");

    float back[4] = {};
    EXPECT_TRUE(ccStringUtil::stringToFloatArrays(out.c_str(), back, 2, 2));
    EXPECT_EQ(back[1], 2.5f);
    EXPECT_EQ(back[2], -3.0f);

    ccBufferedString<8> spill;
    ccStringUtil::floatArrayToString(spill, values, 4);
    EXPECT_STREQ(spill.c_str(), "1.000000; 2.500000; -3.000000; 4.000000");
    ccStringUtil::floatArrayToString(spill, values, 0);
    EXPECT_EQ(spill.len(), 0u);
}

TEST(StringUtilValue, StringToFloatArray)
{
    struct ArrayCase
    {
        const char* text;
        uint32_t count;
        bool ok;
    };
    const ArrayCase cases[] = {
        {"1; 2.5; -3", 3, true},    {"1;2.5;-3", 2, true}, // reading stops after count fields
        {"1;2.5;-3", 4, false},     {"", 0, true},          {"", 1, false}, {"  1;2.5 ;-3", 3, true},
        {"1 junk;2.5;-3", 3, true}, {"1;2.5;-3;", 3, true},
    };
    for (const ArrayCase& c : cases)
    {
        float out[4] = {};
        EXPECT_EQ(ccStringUtil::stringToFloatArray(c.text, out, c.count), c.ok) << c.text << " / " << c.count;
        if (c.ok && c.count >= 2)
        {
            EXPECT_EQ(out[0], 1.0f);
            EXPECT_EQ(out[1], 2.5f);
        }
    }
    std::string longField(256, '1');
    float out[1];
    EXPECT_FALSE(ccStringUtil::stringToFloatArray(longField.c_str(), out, 1));
    std::string fits(255, '0');
    EXPECT_TRUE(ccStringUtil::stringToFloatArray(fits.c_str(), out, 1));
}

TEST(StringUtilValue, StringToFloatArrays)
{
    struct GroupCase
    {
        const char* text;
        bool ok;
    };
    const GroupCase cases[] = {
        {"{1;2}{3;4}", true}, {"{ 1; 2 } { 3; 4 }", true}, {"{1;2;3}{4;5;6}", false},
        {"{1;2}", false},     {"{1}{2;3}", false},         {"{1;2}{3;4", false},
        {"", false},          {"{1;2}{3;4}{5;6}", true},
    };
    for (const GroupCase& c : cases)
    {
        float out[4] = {};
        EXPECT_EQ(ccStringUtil::stringToFloatArrays(c.text, out, 2, 2), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(out[0], 1.0f);
            EXPECT_EQ(out[3], 4.0f);
        }
    }
    float none[1];
    EXPECT_TRUE(ccStringUtil::stringToFloatArrays("", none, 0, 3));
}

// ---- Readable numbers ----

TEST(StringUtilValue, FormatToReadableNumber)
{
    struct NumberCase
    {
        int64_t value;
        const char* text;
    };
    const NumberCase cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {1234567, "1 234 567"},
        {1000000, "1 000 000"},
        {1234567890, "1 234 567 890"},
        {1000000000000ll, "1000 000 000 000"},
        {-1, "-1"},
        {-999, "-999"},
        {-1000, "-1 000"},
        {-1234567, "-1 234 567"},
        {-1234567890, "-1234 567 890"}, // negatives have no fourth group
        {std::numeric_limits<int64_t>::min(), "-9223372036854 775 808"},
    };
    for (const NumberCase& c : cases)
    {
        char buffer[64];
        EXPECT_EQ(ccStringUtil::formatToReadableNumber(buffer, sizeof(buffer), c.value), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
    char small[4];
    ccStringUtil::formatToReadableNumber(small, sizeof(small), 1234567);
    EXPECT_STREQ(small, "1 2");
}

TEST(StringUtilValue, FormatToShortReadableNumber)
{
    struct NumberCase
    {
        int64_t value;
        const char* text;
    };
    const NumberCase cases[] = {
        {0, "0  "},           {999, "999  "},         {1000, "1.00 K"},          {1234, "1.23 K"},
        {9999, "9.99 K"},     {12345, "12.3 K"},      {999999, "999.9 K"},       {1234567, "1.23 M"},
        {12345678, "12.3 M"}, {1234567890, "1.23 G"}, {12345678901ll, "12.3 G"}, {-5, "-5  "},
        {-1234, "-1.23 K"},   {-12345678, "-12.3 M"},
    };
    for (const NumberCase& c : cases)
    {
        char buffer[32];
        EXPECT_EQ(ccStringUtil::formatToShortReadableNumber(buffer, sizeof(buffer), c.value), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value;
    }
}

// ---- 8-bit and 16-bit text ----

TEST(StringUtilValue, IntToUni)
{
    char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_TRUE(ccStringUtil::intToUni(123, buffer, sizeof(buffer)));
    EXPECT_EQ(std::u16string(buffer), u"123");
    char16_t small[3] = {u'#', u'#', u'#'};
    EXPECT_FALSE(ccStringUtil::intToUni(123, small, sizeof(small)));
    EXPECT_EQ(small[0], u'#');
    char16_t negative[8];
    EXPECT_TRUE(ccStringUtil::intToUni(-45, negative, sizeof(negative)));
    EXPECT_EQ(std::u16string(negative), u"-45");
}

TEST(StringUtilValue, StringToUni)
{
    ccUniString out;
    EXPECT_TRUE(ccStringUtil::stringToUni("ab\xE9", out));
    EXPECT_EQ(text(out), u"ab\u00E9");
    ASSERT_NE(out.c_str(), nullptr);
    EXPECT_EQ(out.c_str()[3], 0);
    EXPECT_TRUE(ccStringUtil::stringToUni("", out));
    EXPECT_EQ(out.len(), 0u);
    ASSERT_NE(out.c_str(), nullptr); // the terminator is there
    EXPECT_EQ(out.c_str()[0], 0);
    EXPECT_FALSE(ccStringUtil::stringToUni(kNull, out));
    EXPECT_EQ(out.len(), 0u);

    char16_t buffer[4];
    EXPECT_TRUE(ccStringUtil::stringToUni("abc", buffer, sizeof(buffer)));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_FALSE(ccStringUtil::stringToUni("abcd", buffer, sizeof(buffer)));
    EXPECT_FALSE(ccStringUtil::stringToUni(kNull, buffer, sizeof(buffer)));
}

TEST(StringUtilValue, UniToString)
{
    ccString out("previous");
    EXPECT_TRUE(ccStringUtil::uniToString(u"abc", out));
    EXPECT_EQ(text(out), "abc");
    EXPECT_TRUE(ccStringUtil::uniToString(u"a\u4E2Db\u00E9", out, 0));
    EXPECT_EQ(text(out), "a?b\xE9");
    EXPECT_FALSE(ccStringUtil::uniToString(u"x\u4E2D", out, ccStringUtil::UNI_TO_STRING_STRICT));
    EXPECT_EQ(text(out), "a?b\xE9"); // unchanged
    EXPECT_TRUE(ccStringUtil::uniToString(u"x\u00FF", out, ccStringUtil::UNI_TO_STRING_STRICT));
    EXPECT_EQ(text(out), "x\xFF");
    EXPECT_TRUE(ccStringUtil::uniToString(u"abcdef", out, 0, 2));
    EXPECT_EQ(text(out), "ab");
    EXPECT_TRUE(ccStringUtil::uniToString(u"abc", out, 0, 10));
    EXPECT_EQ(text(out), "abc");
    EXPECT_TRUE(ccStringUtil::uniToString(u"abc", out, 0, 0));
    EXPECT_EQ(text(out), "abc");
    EXPECT_FALSE(ccStringUtil::uniToString(nullptr, out));

    char buffer[4];
    EXPECT_TRUE(ccStringUtil::uniToString(u"abc", buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(ccStringUtil::uniToString(u"abcd", buffer, sizeof(buffer)));
    EXPECT_TRUE(ccStringUtil::uniToString(u"abcd", buffer, sizeof(buffer), 0, 3));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(ccStringUtil::uniToString(u"\u4E2D", buffer, sizeof(buffer), ccStringUtil::UNI_TO_STRING_STRICT));
}

TEST(StringUtilValue, Utf8SequenceLength)
{
    struct LengthCase
    {
        uint8_t lead;
        uint32_t length;
    };
    const LengthCase cases[] = {
        {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 2}, {0xC3, 2}, {0xDF, 2}, {0xE2, 3}, {0xEF, 3},
        {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFD, 6}, {0xFE, 6}, {0xFF, 6},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(ccStringUtil::utf8SequenceLength(c.lead), c.length) << std::hex << unsigned(c.lead);
}
} // namespace ccStringUtilValue_test
