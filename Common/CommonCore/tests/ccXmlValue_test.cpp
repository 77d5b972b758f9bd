// Tests of ccXmlValue and ccXmlAttribute: every typed read with its result codes (0, 3, 5, 7) and what it
// leaves in the output, and every writer with the exact text it produces.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlValue.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccXmlValue_test
{
using namespace CommonCore;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace
{
    using Dict32 = ccTokenDictionaryBase<unsigned int>;
    using Dict64 = ccTokenDictionaryBase<uint64_t>;

    const Dict32 kColours[] = {{"Red", 1}, {"Green", 2}, {"Dark Blue", 3}, {nullptr, 99}};
    const Dict32 kFlags[] = {{"A", 1}, {"B", 2}, {"AB", 3}, {"C", 4}, {nullptr, 0}};
    const Dict64 kWideFlags[] = {{"Low", 1}, {"High", uint64_t(1) << 40}, {nullptr, 0}};

    class XmlValueTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a value leaked a block"; }

        int64_t m_live = 0;
    };

    std::string textOf(const ccXmlValue& value) { return value.getText() != nullptr ? value.getText() : "<null>"; }
}

TEST_F(XmlValueTest, DefaultValueHasNoTextAndNoLinks)
{
    ccXmlValue value;
    EXPECT_EQ(value.getText(), nullptr);
    EXPECT_EQ(value.getPrevious(), nullptr);
    EXPECT_EQ(value.getNext(), nullptr);

    ccXmlAttribute attribute("Name", "text");
    EXPECT_STREQ(attribute.getName(), "Name");
    EXPECT_STREQ(attribute.getText(), "text");
    ccXmlAttribute empty;
    EXPECT_EQ(empty.getName(), nullptr);
}

TEST_F(XmlValueTest, ValuesComeFromTheMemoryHooks)
{
    ccTestHost::reset();
    ccXmlValue* value = new ccXmlAttribute("a", "b");
    ASSERT_NE(value, nullptr);
    auto records = ccTestHost::allocations();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().file, "Common/CommonCore/ccXmlValue");
    EXPECT_EQ(records.front().size, sizeof(ccXmlAttribute));
    delete value;

    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(new ccXmlValue("x"), nullptr);
}

TEST_F(XmlValueTest, UnsignedReadRefusesNegativeValues)
{
    uint32_t out = 42;
    EXPECT_EQ(ccXmlValue("-1").getValue(out), 5u);
    EXPECT_EQ(out, 42u);
    EXPECT_EQ(ccXmlValue("7").getValue(out), 0u);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(ccXmlValue("seven").getValue(out), 5u);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(ccXmlValue().getValue(out), 5u);
}

TEST_F(XmlValueTest, IntegerReads)
{
    int32_t i32 = 0;
    EXPECT_EQ(ccXmlValue(" -12 ").getValue(i32), 0u);
    EXPECT_EQ(i32, -12);
    EXPECT_EQ(ccXmlValue("0x10").getValue(i32), 0u);
    EXPECT_EQ(i32, 16);
    EXPECT_EQ(ccXmlValue("x12").getValue(i32), 5u);
    EXPECT_EQ(ccXmlValue("4000000000").getValue(i32), 5u);

    int64_t i64 = 0;
    EXPECT_EQ(ccXmlValue("-9000000000").getValue(i64), 0u);
    EXPECT_EQ(i64, -9000000000LL);
    EXPECT_EQ(ccXmlValue("x").getValue(i64), 5u);

    uint64_t u64 = 0;
    EXPECT_EQ(ccXmlValue("18446744073709551615").getValue(u64), 0u);
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_EQ(ccXmlValue("-1").getValue(u64), 5u);
    EXPECT_EQ(u64, UINT64_MAX);
}

TEST_F(XmlValueTest, BoolAndFloatReads)
{
    struct BoolCase
    {
        const char* text;
        uint32_t code;
        bool value;
    };
    const BoolCase bools[] = {{"  TRUE  ", 0, true}, {"false", 0, false}, {"tr ue", 0, true}, {"yes", 5, true}, {nullptr, 5, true}};
    for (const BoolCase& c : bools)
    {
        bool out = true;
        EXPECT_EQ(ccXmlValue(c.text).getValue(out), c.code) << (c.text ? c.text : "<null>");
        EXPECT_EQ(out, c.value) << (c.text ? c.text : "<null>");
    }

    float out = 0.0f;
    EXPECT_EQ(ccXmlValue("1.5").getValue(out), 0u);
    EXPECT_FLOAT_EQ(out, 1.5f);
    // The strict float parser refuses the comma.
    EXPECT_EQ(ccXmlValue("2,5").getValue(out), 5u);
    EXPECT_EQ(ccXmlValue("abc").getValue(out), 5u);
}

TEST_F(XmlValueTest, TextReads)
{
    ccXmlValue value("Data\\Sub/File.XML");
    ccString text;
    EXPECT_EQ(value.getValue(text), 0u);
    EXPECT_STREQ(text.c_str(), "Data\\Sub/File.XML");

    ccFileName fileName;
    EXPECT_EQ(value.getValue(fileName), 0u);
    EXPECT_TRUE(fileName == ccFileName("Data\\Sub/File.XML"));

    ccBufferedString<32> small;
    ccBufferedString<64> medium;
    ccBufferedString<128> large;
    EXPECT_EQ(value.getValue(small), 0u);
    EXPECT_EQ(value.getValue(medium), 0u);
    EXPECT_EQ(value.getValue(large), 0u);
    EXPECT_STREQ(small.c_str(), "Data\\Sub/File.XML");
    EXPECT_EQ(medium.len(), 17u);
    EXPECT_STREQ(large.c_str(), "Data\\Sub/File.XML");

    // A text longer than the inline array is copied by the buffered string's own rules.
    std::string longText(80, 'x');
    ccBufferedString<32> spill;
    EXPECT_EQ(ccXmlValue(longText.c_str()).getValue(spill), 0u);
    EXPECT_EQ(spill.len(), 80u);
}

TEST_F(XmlValueTest, BufferReadNeedsRoomForTheTerminator)
{
    ccXmlValue value("abcde");
    char five[5] = {'#', '#', '#', '#', '#'};
    EXPECT_EQ(value.getValue(five, 5), 7u);
    EXPECT_EQ(five[0], '#');

    char six[6] = {};
    EXPECT_EQ(value.getValue(six, 6), 0u);
    EXPECT_STREQ(six, "abcde");

    EXPECT_EQ(value.getValue(nullptr, 100), 7u);

    char untouched[4] = {'z', 'z', 'z', 0};
    EXPECT_EQ(ccXmlValue().getValue(untouched, 4), 0u);
    EXPECT_STREQ(untouched, "zzz");
}

TEST_F(XmlValueTest, VectorAndMatrixReads)
{
    Vector2f v2;
    EXPECT_EQ(ccXmlValue("1; 2").getValue(v2), 0u);
    EXPECT_FLOAT_EQ(v2.x, 1.0f);
    EXPECT_FLOAT_EQ(v2.y, 2.0f);
    EXPECT_EQ(ccXmlValue("1").getValue(v2), 5u);

    Vector3 v3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ccXmlValue("1.5, 2.5, 3.5").getValue(v3), 0u);
    EXPECT_FLOAT_EQ(v3.getZ(), 3.5f);
    EXPECT_EQ(ccXmlValue("1; 2").getValue(v3), 5u);

    Vector4 v4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(ccXmlValue("1; 2; 3; 4").getValue(v4), 0u);
    EXPECT_FLOAT_EQ(v4.getW(), 4.0f);
    EXPECT_EQ(ccXmlValue("a; b; c; d").getValue(v4), 5u);

    Matrix4 m = Matrix4::identity();
    EXPECT_EQ(ccXmlValue("1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16").getValue(m), 0u);
    ccXmlValue written;
    written.setValue(m);
    Matrix4 back = Matrix4::identity();
    EXPECT_EQ(written.getValue(back), 0u);
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
            EXPECT_FLOAT_EQ(back.getElem(column, row), m.getElem(column, row));
    }
    EXPECT_EQ(ccXmlValue("1;2;3").getValue(m), 5u);
}

TEST_F(XmlValueTest, IntegerVectorsTruncateTowardZeroAndRoundTrip)
{
    Vector3 v3(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(ccXmlValue("1.9; 2.5; -3.7").getIntVectorValue(v3), 0u);
    EXPECT_EQ(v3.getX(), 1.0f);
    EXPECT_EQ(v3.getY(), 2.0f);
    EXPECT_EQ(v3.getZ(), -3.0f);

    ccXmlValue written;
    written.setIntVectorValue(v3);
    EXPECT_EQ(textOf(written), "1.000000; 2.000000; -3.000000");
    Vector3 back(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(written.getIntVectorValue(back), 0u);
    EXPECT_EQ(back.getX(), 1.0f);
    EXPECT_EQ(back.getY(), 2.0f);
    EXPECT_EQ(back.getZ(), -3.0f);

    // A failed read leaves the output as it was.
    Vector4 v4(5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(ccXmlValue("1.5; 2.5; x; 4").getIntVectorValue(v4), 5u);
    EXPECT_EQ(v4.getX(), 5.0f);
    EXPECT_EQ(v4.getW(), 8.0f);
    EXPECT_EQ(ccXmlValue("-0.5; 2.99; 3; -4.01").getIntVectorValue(v4), 0u);
    EXPECT_EQ(v4.getX(), 0.0f);
    EXPECT_EQ(v4.getY(), 2.0f);
    EXPECT_EQ(v4.getW(), -4.0f);
}

TEST_F(XmlValueTest, IndexInANamesList)
{
    const char* const names[] = {"Low Quality", "High"};
    struct Case
    {
        const char* text;
        uint32_t code;
        uint32_t index;
    };
    const Case cases[] = {
        // The space-free copy LowQuality matches nothing; the text as stored matches the first name.
        {"Low Quality", 0, 0}, {"High", 0, 1}, {" Hi gh ", 0, 1}, {"high", 3, 77}, {"Medium", 3, 77}, {nullptr, 3, 77},
    };
    for (const Case& c : cases)
    {
        uint32_t index = 77;
        EXPECT_EQ(ccXmlValue(c.text).getIndexValue(names, 2, index), c.code) << (c.text ? c.text : "<null>");
        EXPECT_EQ(index, c.index) << (c.text ? c.text : "<null>");
    }

    // The space-free copy is compared first.
    const char* const both[] = {"Low Quality", "LowQuality"};
    uint32_t index = 77;
    EXPECT_EQ(ccXmlValue("Low Quality").getIndexValue(both, 2, index), 0u);
    EXPECT_EQ(index, 1u);

    EXPECT_EQ(ccXmlValue("High").getIndexValue(nullptr, 2, index), 7u);
}

TEST_F(XmlValueTest, EnumerationsByTokenDictionary)
{
    struct Case
    {
        const char* text;
        uint32_t code;
        uint32_t value;
    };
    const Case cases[] = {
        {"green", 0, 2},
        {" Gre en ", 0, 2},
        // DarkBlue is not a token: the text as stored is tried next.
        {"Dark Blue", 0, 3},
        // Not found: the dictionary's default.
        {"Purple", 3, 99},
        {nullptr, 3, 99},
    };
    for (const Case& c : cases)
    {
        uint32_t out = 0;
        EXPECT_EQ(ccXmlValue(c.text).getEnumValue(kColours, out), c.code) << (c.text ? c.text : "<null>");
        EXPECT_EQ(out, c.value) << (c.text ? c.text : "<null>");
    }
    uint32_t out = 5;
    EXPECT_EQ(ccXmlValue("Red").getEnumValue(static_cast<const Dict32*>(nullptr), out), 7u);
    EXPECT_EQ(out, 5u);

    uint64_t wide = 0;
    EXPECT_EQ(ccXmlValue("high").getEnumValue(kWideFlags, wide), 0u);
    EXPECT_EQ(wide, uint64_t(1) << 40);
    EXPECT_EQ(ccXmlValue("none").getEnumValue(kWideFlags, wide), 3u);
    EXPECT_EQ(wide, 0u);
}

TEST_F(XmlValueTest, FlagSetsByTokenDictionary)
{
    uint32_t out = 0;
    EXPECT_EQ(ccXmlValue("A | C").getFlagsValue(kFlags, out), 0u);
    EXPECT_EQ(out, 5u);
    EXPECT_EQ(ccXmlValue("A|Nope").getFlagsValue(kFlags, out), 3u);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(ccXmlValue().getFlagsValue(kFlags, out), 3u);
    EXPECT_EQ(ccXmlValue("A").getFlagsValue(static_cast<const Dict32*>(nullptr), out), 7u);

    uint64_t wide = 0;
    EXPECT_EQ(ccXmlValue("Low | High").getFlagsValue(kWideFlags, wide), 0u);
    EXPECT_EQ(wide, (uint64_t(1) << 40) | 1u);
    EXPECT_EQ(ccXmlValue("Low").getFlagsValue(static_cast<const Dict64*>(nullptr), wide), 7u);
}

TEST_F(XmlValueTest, WritersProduceTheExactTexts)
{
    ccXmlValue value("old");
    value.setValue(int32_t(-5));
    EXPECT_EQ(textOf(value), "-5");
    value.setValue(uint32_t(4000000000u));
    EXPECT_EQ(textOf(value), "4000000000");
    value.setValue(int64_t(-9000000000LL));
    EXPECT_EQ(textOf(value), "-9000000000");
    value.setValue(UINT64_MAX);
    EXPECT_EQ(textOf(value), "18446744073709551615");
    value.setValue(1.5f);
    EXPECT_EQ(textOf(value), "1.500000");
    value.setValue(true);
    EXPECT_EQ(textOf(value), "true");
    value.setValue(false);
    EXPECT_EQ(textOf(value), "false");
    value.setValue(Vector2f{1.0f, -2.5f});
    EXPECT_EQ(textOf(value), "1.000000; -2.500000");
    value.setValue(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(textOf(value), "1.000000; 2.000000; 3.000000");
    value.setValue(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(textOf(value), "1.000000; 2.000000; 3.000000; 4.000000");
    value.setIntVectorValue(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(textOf(value), "1.000000; 2.000000; 3.000000; 4.000000");
    value.setValue(Matrix4::identity());
    EXPECT_EQ(textOf(value), "1.000000; 0.000000; 0.000000; 0.000000; 0.000000; 1.000000; 0.000000; 0.000000; "
                             "0.000000; 0.000000; 1.000000; 0.000000; 0.000000; 0.000000; 0.000000; 1.000000");
    value.setValue("text");
    EXPECT_EQ(textOf(value), "text");
    value.setValue(ccString("other"));
    EXPECT_EQ(textOf(value), "other");
}

TEST_F(XmlValueTest, TokenWritersAppend)
{
    ccXmlValue value("x");
    value.appendEnumValue(kColours, 2u);
    EXPECT_EQ(textOf(value), "xGreen");
    value.appendEnumValue(kColours, 42u);
    EXPECT_EQ(textOf(value), "xGreen@Unknown");

    ccXmlValue wide;
    wide.appendEnumValue(kWideFlags, uint64_t(1) << 40);
    EXPECT_EQ(textOf(wide), "High");
}

TEST_F(XmlValueTest, FlagWritersNameTheLargestContainedEntriesFirst)
{
    struct Case
    {
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {
        {7, "C | AB"},
        {3, "AB"},
        {5, "C | A"},
        // Without a token of its own, 0 writes nothing; bits no entry covers are dropped.
        {0, "<null>"},
        {8, "<null>"},
        {12, "C"},
    };
    for (const Case& c : cases)
    {
        ccXmlValue value;
        value.appendFlagsValue(kFlags, c.value);
        EXPECT_EQ(textOf(value), c.text) << c.value;
    }

    ccXmlValue appended("B");
    appended.appendFlagsValue(kFlags, 5u);
    EXPECT_EQ(textOf(appended), "B | C | A");

    ccXmlValue wide;
    wide.appendFlagsValue(kWideFlags, (uint64_t(1) << 40) | 1u);
    EXPECT_EQ(textOf(wide), "High | Low");
}
} // namespace ccXmlValue_test
