// The XML scene file parser: the exact text it writes, round trips of attributes, data and links, the
// tokenizer's rules, and files that are cut, corrupted or break its bounds.
#include "SceneCore/Core/PXMLParser.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PFakeLinkProxy.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"
#include "SceneCore/Core/tests/PValueAttributes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace PXMLParser_test
{
    using namespace DAZE;
    using namespace SceneTest;

    SValueAttributeIds s_ids;
    auto s_valueAttributes = makeValueAttributes(s_ids);

    // Data type ids of the built-in table.
    constexpr uint32_t kFloat = 0;
    constexpr uint32_t kUInt = 4;
    constexpr uint32_t kUChar = 16;
    constexpr uint32_t kHalf = 24;
    constexpr uint32_t kChar = 28;
    constexpr uint32_t kNull = 39;

    struct SComponents
    {
        uint32_t size;
        uint32_t count;
    };
    // Component size and count of data types 0 to 39.
    constexpr SComponents kComponents[] = {
        {4, 1}, {4, 2},  {4, 3},  {4, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 1}, {2, 2},
        {2, 3}, {2, 4},  {1, 1},  {1, 2}, {1, 3}, {1, 4}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4},
        {1, 1}, {4, 12}, {4, 16}, {4, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {4, 1}, {4, 1}, {4, 1}, {0, 1},
    };

    // A memory stream that reads a copy of a text.
    struct SReader
    {
        explicit SReader(std::string content, PDatabase* database = nullptr)
            : text(std::move(content)), stream(text.data(), text.size(), false, true), parser(&stream, database, nullptr)
        {
        }
        std::string text;
        PMemoryStream stream;
        PXMLParser parser;
    };

    const std::string kDeclarationLine = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n";

    // The version the writer puts into the root: the core's version text up to its first blank.
    std::string writtenVersion()
    {
        const std::string text = getVersionText();
        return text.substr(0, text.find(' '));
    }

    std::string rootLine() { return "<DAZEFILE version=\"" + writtenVersion() + "\" >\n"; }

    // A document as the writer makes it, with the given body between root start and end.
    std::string document(const std::string& body) { return kDeclarationLine + rootLine() + body + "</DAZEFILE>\n"; }

    class XMLParserTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            m_values = std::make_unique<PElement>("XMLTESTVALUES", nullptr, nullptr, s_valueAttributes.data(),
                                                  int32_t(s_valueAttributes.size()), 0);
            m_block = std::make_unique<PElement>("XMLTESTBLOCK", nullptr, nullptr, nullptr, 0, 0);
            PFakeLinkProxy::s_enablePooledAllocation();
            SceneFixture::SetUp();
        }
        void TearDown() override
        {
            m_values.reset();
            m_block.reset();
            PElement::assignTypeIds();
            PElement::buildListableTable();
            PElement::buildAttributeTable();
        }

        // Writes header, body and footer into memory; the text written.
        template <class F>
        std::string write(F&& body, PDatabase* database = nullptr)
        {
            PMemoryStream stream(uint64_t(0), false);
            PXMLParser writer(&stream, database, nullptr);
            EXPECT_EQ(writer.writeHeader(0), PE_NO_ERROR);
            body(writer);
            EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
            return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
        }

        // One block element holding count values of a data type.
        std::string writeBlock(uint32_t dataType, const void* data, uint32_t count)
        {
            return write(
                [&](PXMLParser& writer)
                {
                    ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeData(dataType, data, count), PE_NO_ERROR);
                    ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                });
        }

        // The values of the numeric attributes of one value element.
        struct SNumbers
        {
            int32_t integer;
            int64_t wide;
            float real;
            float pair[2];
            float vector3[3];
            float vector4[4];
        };

        // A document of one value element carrying the six numeric attributes.
        std::string writeNumbers(const SNumbers& n)
        {
            return write(
                [&](PXMLParser& writer)
                {
                    EXPECT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &n.integer), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.int64, PAT_INT64, &n.wide), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.real, PAT_FLOAT, &n.real), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.pair, PAT_FLOAT2, n.pair), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.vector3, PAT_FLOAT3, n.vector3), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.vector4, PAT_FLOAT4, n.vector4), PE_NO_ERROR);
                    EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
                });
        }

        // Writes a value element carrying the text attribute and reads it back: the text read, or
        // "<not read>" (with a failure recorded) when any step fails.
        std::string textReadBack(const std::string& value)
        {
            const std::string text = write(
                [&](PXMLParser& writer)
                {
                    EXPECT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                    EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, value.c_str()), PE_NO_ERROR);
                    EXPECT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
                });
            SReader reader(text);
            const char* read = nullptr;
            const bool found = reader.parser.readHeader() == PE_NO_ERROR && reader.parser.nextElement(false) == m_values.get() &&
                               reader.parser.getAttribute(s_ids.text, &read);
            EXPECT_TRUE(found) << text;
            return found ? std::string(read) : std::string("<not read>");
        }

        // Reads back a document of one block element into the buffer.
        PResult readBlock(const std::string& text, uint32_t dataType, void* data, uint32_t count)
        {
            SReader reader(text);
            PResult result = reader.parser.readHeader();
            if (result != PE_NO_ERROR)
                return result;
            if (reader.parser.nextElement(false) != m_block.get())
                return PE_CORRUPT_DATA;
            result = reader.parser.readData(dataType, data, count);
            if (result != PE_NO_ERROR)
                return result;
            if (reader.parser.nextElement(true) != PElement::getEndTagElement())
                return PE_CORRUPT_DATA;
            return reader.parser.nextElement(false) == nullptr ? reader.parser.getLastResult() : PE_CORRUPT_DATA;
        }

        std::unique_ptr<PElement> m_values;
        std::unique_ptr<PElement> m_block;
    };

    // ---- The element types and the parser's answers ----

    TEST_F(XMLParserTest, RegistersItsElementsAndAnswersAsTextForm)
    {
        EXPECT_EQ(PXMLParser::s_element.getName(), nullptr);
        EXPECT_EQ(PXMLParser::s_element.getParent(), &PParser::s_element);
        EXPECT_EQ(PElement::tokeniseElement("?xml"), &PXMLParser::s_declarationElement);
        EXPECT_EQ(PElement::tokeniseElement("DAZEFILE"), &PXMLParser::s_fileElement);
        const PAttributeDefinition* version = PXMLParser::s_fileElement.findAttribute("version");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->type, uint32_t(PAT_STRING));
        EXPECT_EQ(*version->id, PXMLParser::s_versionAttributeId);
        EXPECT_EQ(PXMLParser::s_declarationElement.getAttributeCount(), 0);

        PMemoryStream stream(uint64_t(0), false);
        PXMLParser parser(&stream, nullptr, nullptr);
        EXPECT_FALSE(parser.isBinary());
        EXPECT_EQ(parser.getPassCount(), 1u);
        EXPECT_TRUE(parser.isTypeOf(&PParser::s_element));
        EXPECT_EQ(parser.getElement(), &PXMLParser::s_element);
        EXPECT_EQ(parser.skipElement(), nullptr);
        EXPECT_EQ(parser.getLastResult(), PE_UNSUPPORTED);
    }

    // ---- The exact text ----

    TEST_F(XMLParserTest, WritesTheDeclarationRootAndElementsLineByLine)
    {
        EXPECT_EQ(std::strlen(PXMLParser::kDeclaration), 62u);
        const uint8_t bytes[] = {1, 10, 255};
        const std::string text = write(
            [&](PXMLParser& writer)
            {
                const int32_t seven = 7;
                ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                ASSERT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &seven), PE_NO_ERROR);
                ASSERT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "a b"), PE_NO_ERROR);
                ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                ASSERT_EQ(writer.writeData(kUChar, bytes, 3), PE_NO_ERROR);
                ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                ASSERT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &seven), PE_NO_ERROR);
                ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
                ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
            });
        EXPECT_EQ(writtenVersion(), "2.3.0.0");
        EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                        "<DAZEFILE version=\"2.3.0.0\" >\n"
                        "<XMLTESTVALUES int=\"7\" text=\"a b\" >\n"
                        "<XMLTESTBLOCK >\n"
                        "1 a ff </XMLTESTBLOCK>\n"
                        "<XMLTESTVALUES int=\"7\"  />\n"
                        "</XMLTESTVALUES>\n"
                        "</DAZEFILE>\n");
    }

    TEST_F(XMLParserTest, FormatsEachAttributeType)
    {
        const float infinity = std::numeric_limits<float>::infinity();
        const std::string text = writeNumbers({-2147483647 - 1,
                                               std::numeric_limits<int64_t>::min(),
                                               1.0f,
                                               {0.5f, -2.0f},
                                               {1.0f, 0.0f, -0.0f},
                                               {0.1f, infinity, -infinity, 3.0f}});
        EXPECT_EQ(text, document("<XMLTESTVALUES int=\"-2147483648\" int64=\"-9223372036854775808\" float=\"1.000000000e+00\" "
                                 "pair=\"5.000000000e-01 -2.000000000e+00\" vector3=\"1.000000000e+00 0.000000000e+00 -0.000000000e+00\" "
                                 "vector4=\"1.000000015e-01 inf -inf 3.000000000e+00\"  />\n"));
    }

    TEST_F(XMLParserTest, BreaksLinesBeforeEveryEighthFloatSixteenthIntegerAndThirtySecondByte)
    {
        float floats[9];
        for (uint32_t i = 0; i < 9; ++i)
            floats[i] = float(i);
        const std::string floatText = writeBlock(kFloat, floats, 9);
        EXPECT_NE(floatText.find("7.000000000e+00 \n8.000000000e+00 </XMLTESTBLOCK>"), std::string::npos);
        EXPECT_EQ(floatText.find("6.000000000e+00 \n"), std::string::npos);

        uint32_t integers[17] = {};
        integers[16] = 4294967295u;
        const std::string integerText = writeBlock(kUInt, integers, 17);
        EXPECT_NE(integerText.find(">\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n-1 </XMLTESTBLOCK>"), std::string::npos);

        uint8_t bytes[33] = {};
        bytes[32] = 0xAB;
        const std::string byteText = writeBlock(kUChar, bytes, 33);
        const std::size_t last = byteText.find("\nab </XMLTESTBLOCK>");
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(byteText.substr(last - 64, 64),
                  []
                  {
                      std::string zeros;
                      for (int i = 0; i < 32; ++i)
                          zeros += "0 ";
                      return zeros;
                  }());
    }

    // ---- Round trips ----

    TEST_F(XMLParserTest, AttributesOfEveryTypeReadBackBitForBit)
    {
        const float floats[] = {0.0f,
                                -0.0f,
                                1.0f,
                                -1.5f,
                                0.1f,
                                FLT_MIN,
                                std::numeric_limits<float>::denorm_min(),
                                FLT_MAX,
                                -FLT_MAX,
                                std::numeric_limits<float>::infinity(),
                                3.14159274f};
        const int32_t integers[] = {0, 1, -1, 2147483647, -2147483647 - 1};
        const int64_t wides[] = {0, -1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
        for (float f : floats)
        {
            for (std::size_t i = 0; i < 5; ++i)
            {
                const SNumbers n{integers[i], wides[i % 4], f, {f, -f}, {f, 2.0f, -f}, {-f, f, 0.25f, f}};
                const std::string text = writeNumbers(n);
                SReader reader(text);
                ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
                ASSERT_EQ(reader.parser.nextElement(false), m_values.get()) << text;
                int32_t readInteger = 0;
                int64_t readWide = 0;
                float readFloat = 0.0f;
                float readPair[2] = {};
                float readVector3[4] = {};
                float readVector4[4] = {};
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.integer, &readInteger));
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.int64, &readWide));
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.real, &readFloat));
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.pair, readPair));
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.vector3, readVector3));
                ASSERT_TRUE(reader.parser.getAttribute(s_ids.vector4, readVector4));
                EXPECT_EQ(readInteger, n.integer);
                EXPECT_EQ(readWide, n.wide);
                EXPECT_EQ(std::memcmp(&readFloat, &n.real, 4), 0) << text;
                EXPECT_EQ(std::memcmp(readPair, n.pair, 8), 0);
                EXPECT_EQ(std::memcmp(readVector3, n.vector3, 12), 0);
                EXPECT_EQ(std::memcmp(readVector4, n.vector4, 16), 0);
                EXPECT_FALSE(reader.parser.getAttribute(s_ids.text, &readInteger));
                EXPECT_EQ(reader.parser.nextElement(true), PElement::getEndTagElement());
                EXPECT_EQ(reader.parser.nextElement(false), nullptr);
                EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
            }
        }
    }

    TEST_F(XMLParserTest, NotANumberReadsBackAsNotANumber)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::string text = write(
            [&](PXMLParser& writer)
            {
                ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                ASSERT_EQ(writer.writeAttribute(s_ids.real, PAT_FLOAT, &nan), PE_NO_ERROR);
                const float pair[2] = {-nan, 1.0f};
                ASSERT_EQ(writer.writeAttribute(s_ids.pair, PAT_FLOAT2, pair), PE_NO_ERROR);
                ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            });
        EXPECT_NE(text.find("float=\"nan\""), std::string::npos);
        SReader reader(text);
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        float value = 0.0f;
        float pair[2] = {};
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.real, &value));
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.pair, pair));
        EXPECT_TRUE(std::isnan(value));
        EXPECT_TRUE(std::isnan(pair[0]));
        EXPECT_TRUE(std::signbit(pair[0]));
    }

    TEST_F(XMLParserTest, TextsKeepEveryCharacterTheFormCarries)
    {
        std::string high;
        for (int c = 0x80; c <= 0xFF; ++c)
            high += char(c);
        const std::string texts[] = {
            "",
            "plain",
            "  two  blanks\tand\ttabs  ",
            "line\nbreaks\r\nand\n\n\nruns",
            "<tag> a='b' </tag>",
            "= > / /> </ & ; # ?>",
            "'single quotes'",
            high,
            std::string(4095, 'x'),
        };
        for (const std::string& value : texts)
            EXPECT_EQ(textReadBack(value), value);
    }

    TEST_F(XMLParserTest, TextsWithADoubleQuoteAreRefusedAndNothingIsWritten)
    {
        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, nullptr, nullptr);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        const uint64_t before = stream.size();
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "say \"hi\""), PE_INVALID_VALUE);
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "\""), PE_INVALID_VALUE);
        EXPECT_EQ(stream.size(), before);
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "fine"), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, LongTextsAreCutToTheSlotWhenRead)
    {
        EXPECT_EQ(textReadBack(std::string(4095, 'a') + "bcdef"), std::string(4095, 'a'));
    }

    TEST_F(XMLParserTest, DataOfEveryTypeReadsBackExactly)
    {
        for (uint32_t type = 0; type < 39; ++type)
        {
            if (type == kChar)
                continue;
            const SComponents components = kComponents[type];
            const uint32_t count = 21;
            const std::size_t bytes = std::size_t(count) * components.count * components.size;
            std::vector<uint8_t> data(bytes);
            for (std::size_t i = 0; i < bytes; ++i)
                data[i] = uint8_t(i * 37 + type);
            if (type >= 24 && type <= 27)
            {
                // Finite halves only: a NaN's payload is not kept.
                for (std::size_t i = 1; i < bytes; i += 2)
                    data[i] &= 0x7B;
            }
            if (components.size == 4 && (type <= 3 || type == 29 || type == 30))
            {
                // Floats: finite values, a few special ones among them.
                const float special[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                                         -FLT_MAX};
                for (std::size_t i = 0; i < bytes / 4; ++i)
                {
                    float value = i < 5 ? special[i] : float(i) * -1.37f + 0.001f * float(type);
                    std::memcpy(&data[i * 4], &value, 4);
                }
            }
            const std::string text = writeBlock(type, data.data(), count);
            std::vector<uint8_t> read(bytes, 0xCD);
            ASSERT_EQ(readBlock(text, type, read.data(), count), PE_NO_ERROR) << "type " << type << "\n" << text;
            EXPECT_EQ(read, data) << "type " << type;
        }
    }

    TEST_F(XMLParserTest, SignedAndUnsignedValuesAreWrittenAsTheirKindSays)
    {
        const uint32_t uints[] = {4294967295u, 2147483648u};
        EXPECT_NE(writeBlock(kUInt, uints, 2).find(">\n-1 -2147483648 </"), std::string::npos);
        const uint16_t shorts[] = {0xFFFF, 0x8000};
        EXPECT_NE(writeBlock(8, shorts, 2).find(">\n-1 -32768 </"), std::string::npos);
        EXPECT_NE(writeBlock(12, shorts, 2).find(">\n65535 32768 </"), std::string::npos);
        EXPECT_NE(writeBlock(32, shorts, 2).find(">\n-1 -32768 </"), std::string::npos);
        const uint8_t bytes[] = {0x00, 0x0A, 0xFF};
        EXPECT_NE(writeBlock(kUChar, bytes, 3).find(">\n0 a ff </"), std::string::npos);
        const uint16_t one = 0x3C00;
        EXPECT_NE(writeBlock(kHalf, &one, 1).find(">\n1.000000000e+00 </"), std::string::npos);
    }

    TEST_F(XMLParserTest, ConvertsBetweenFloatAndHalfAsTheFormatSays)
    {
        struct SCase
        {
            float value;
            uint16_t half;
        };
        const SCase toHalf[] = {
            {1.0f, 0x3C00},
            {-2.0f, 0xC000},
            {65504.0f, 0x7BFF},
            {65520.0f, 0x7BFF},
            {65536.0f, 0x7C00},
            {-1e10f, 0xFC00},
            {1e-8f, 0x0000},
            {0.0f, 0x0000},
            {-0.0f, 0x8000},
            {std::ldexp(1.0f, -24), 0x0001},
            {std::ldexp(1.0f, -15), 0x0200},
            {std::ldexp(1.0f, -14), 0x0400},
            {std::ldexp(1.5f, -25), 0x0000},
            {std::numeric_limits<float>::infinity(), 0x7C00},
            {std::numeric_limits<float>::quiet_NaN(), 0x7C01},
            {std::numeric_limits<float>::denorm_min(), 0x0000},
            {1.0009765625f + 0.0004f, 0x3C01},
        };
        for (const SCase& c : toHalf)
            EXPECT_EQ(PXMLParser::s_floatToHalf(c.value), c.half) << c.value;

        EXPECT_EQ(PXMLParser::s_halfToFloat(0x3C00), 1.0f);
        EXPECT_EQ(PXMLParser::s_halfToFloat(0x0001), std::ldexp(1.0f, -24));
        EXPECT_FLOAT_EQ(PXMLParser::s_halfToFloat(0x0001), 5.9604645e-8f);
        EXPECT_EQ(PXMLParser::s_halfToFloat(0x83FF), -std::ldexp(1023.0f, -24));
        EXPECT_EQ(PXMLParser::s_halfToFloat(0x7BFF), 65504.0f);
        EXPECT_EQ(PXMLParser::s_halfToFloat(0x7C00), std::numeric_limits<float>::infinity());
        EXPECT_EQ(std::bit_cast<uint32_t>(PXMLParser::s_halfToFloat(0x7E00)), 0x7F800001u);
        EXPECT_EQ(std::bit_cast<uint32_t>(PXMLParser::s_halfToFloat(0x8000)), 0x80000000u);

        // Read from text: the fraction is truncated.
        const std::string text = document("<XMLTESTBLOCK >\n65520.0 65536 1e-8 1 </XMLTESTBLOCK>\n");
        uint16_t halves[4] = {};
        ASSERT_EQ(readBlock(text, kHalf, halves, 4), PE_NO_ERROR);
        EXPECT_EQ(halves[0], 0x7BFF);
        EXPECT_EQ(halves[1], 0x7C00);
        EXPECT_EQ(halves[2], 0x0000);
        EXPECT_EQ(halves[3], 0x3C00);
    }

    TEST_F(XMLParserTest, HexadecimalBytesStopAtTheFirstOtherCharacter)
    {
        const std::string text = document("<XMLTESTBLOCK >\n1G FF 0a 100 zz  </XMLTESTBLOCK>\n");
        uint8_t bytes[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        ASSERT_EQ(readBlock(text, kUChar, bytes, 5), PE_NO_ERROR);
        EXPECT_EQ(bytes[0], 0x01);
        EXPECT_EQ(bytes[1], 0xFF);
        EXPECT_EQ(bytes[2], 0x0A);
        EXPECT_EQ(bytes[3], 0x00);
        EXPECT_EQ(bytes[4], 0x00);
    }

    TEST_F(XMLParserTest, CharDataIsExactlyItsCountOfRawBytesBetweenQuotes)
    {
        const char value[] = "say \"hi\" <b>\n\tx";
        const uint32_t count = uint32_t(sizeof(value) - 1);
        const std::string text = writeBlock(kChar, value, count);
        EXPECT_NE(text.find(std::string("<XMLTESTBLOCK >\n\"") + value + "\"</XMLTESTBLOCK>\n"), std::string::npos);
        char read[sizeof(value)] = {};
        ASSERT_EQ(readBlock(text, kChar, read, count), PE_NO_ERROR);
        EXPECT_STREQ(read, value);

        // Reading with another count than written breaks the closing quote.
        EXPECT_EQ(readBlock(text, kChar, read, count - 1), PE_CORRUPT_DATA);
        EXPECT_EQ(readBlock(text, kChar, read, count + 1), PE_CORRUPT_DATA);
        // Fewer bytes than the count before the end: short.
        EXPECT_EQ(readBlock(kDeclarationLine + rootLine() + "<XMLTESTBLOCK >\n\"ab", kChar, read, 5), PE_INSUFFICIENT_DATA);
        // Only whitespace may stand before the opening quote.
        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\nx\"ab\"</XMLTESTBLOCK>\n"), kChar, read, 2), PE_CORRUPT_DATA);

        const std::string empty = writeBlock(kChar, "", 0);
        EXPECT_NE(empty.find("<XMLTESTBLOCK >\n\"\"</XMLTESTBLOCK>\n"), std::string::npos);
        EXPECT_EQ(readBlock(empty, kChar, read, 0), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, CharDataHoldingAZeroByteIsRefused)
    {
        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, nullptr, nullptr);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
        const uint64_t before = stream.size();
        const char withZero[] = {'a', '\0', 'b'};
        EXPECT_EQ(writer.writeData(kChar, withZero, 3), PE_INVALID_VALUE);
        const char terminated[] = "abc";
        EXPECT_EQ(writer.writeData(kChar, terminated, 4), PE_INVALID_VALUE);
        EXPECT_EQ(stream.size(), before);
        // The count bounds what is read of the data: no terminator is needed.
        EXPECT_EQ(writer.writeData(kChar, terminated, 3), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, LinksAreWrittenAsNamesAndReadBackAsTexts)
    {
        PDatabase home("home.dzs");
        PDatabase away("away.dzs");
        PDatabase anonymous("");
        PObject* local = make(home, "localObject");
        PObject* remote = make(away, "remoteObject");
        PObject* transient = make(home, "transientObject");
        transient->setIsTransient(true);
        auto* fake = make<PFakeLinkProxy>(home, "fake", &PFakeLinkProxy::s_element);
        fake->setLowerCaseName("Other.DZS");
        fake->setName("Target");
        PObject* nameless = make(anonymous, "inNamelessDatabase");
        TestPlain unnamed(&home, nullptr);

        struct SCase
        {
            PObject* target;
            PResult result;
            const char* text;
        };
        const SCase cases[] = {
            {local, PE_NO_ERROR, "#localObject"},
            {remote, PE_NO_ERROR, "away.dzs#remoteObject"},
            {fake, PE_NO_ERROR, "other.dzs#Target"},
            {transient, PE_NO_ERROR, ""},
            {nullptr, PE_NO_ERROR, ""},
            {&unnamed, PE_NOT_FOUND, nullptr},
            {nameless, PE_NOT_FOUND, nullptr},
        };
        for (const SCase& c : cases)
        {
            PObject* pointer = c.target;
            PLinkProxy<PObject> proxy(&pointer);
            PResult result = PE_FUNCTION_FAILED;
            const std::string text = write(
                [&](PXMLParser& writer)
                {
                    ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                    result = writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy);
                    ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
                },
                &home);
            ASSERT_EQ(result, c.result) << (c.text != nullptr ? c.text : "");
            if (c.text == nullptr)
            {
                EXPECT_EQ(text.find("link="), std::string::npos);
                continue;
            }
            EXPECT_NE(text.find(std::string("<XMLTESTVALUES link=\"") + c.text + "\"  />"), std::string::npos) << text;
            SReader reader(text, &home);
            ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
            ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
            const char* read = nullptr;
            ASSERT_TRUE(reader.parser.getAttribute(s_ids.link, &read));
            EXPECT_STREQ(read, c.text);
        }
    }

    TEST_F(XMLParserTest, LinkWritingChecksItsArguments)
    {
        PDatabase home("home.dzs");
        PObject* quoted = make(home, "a\"b");
        PObject* pointer = nullptr;
        PLinkProxy<PObject> proxy(&pointer);
        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, &home, nullptr);
        EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy), PE_CORRUPT_DATA);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        const uint64_t before = stream.size();
        EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, nullptr), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeLinkAttribute(0, PAT_LINK, &proxy), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_STRING, &proxy), PE_INSUFFICIENT_INFORMATION);
        pointer = quoted;
        EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy), PE_INVALID_VALUE);
        EXPECT_EQ(stream.size(), before);
    }

    // ---- Writer failures ----

    TEST_F(XMLParserTest, WriterRefusesWhatItCannotWriteBeforeWritingAnything)
    {
        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, nullptr, nullptr);
        const int32_t value = 1;
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &value), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.endElement(), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.endEmptyElement(), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.writeData(kUInt, &value, 1), PE_CORRUPT_DATA);
        EXPECT_EQ(stream.size(), 0u);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        EXPECT_EQ(writer.beginElement(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(writer.beginElement(&PParser::s_element), PE_FUNCTION_FAILED);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        const uint64_t before = stream.size();
        struct SCase
        {
            int32_t id;
            uint32_t type;
            const void* value;
            PResult result;
        };
        const SCase cases[] = {
            {s_ids.integer, PAT_INT32, nullptr, PE_NULL_POINTER},
            {0, PAT_INT32, &value, PE_CORRUPT_DATA},
            {PElement::s_getAttributeCount() + 1, PAT_INT32, &value, PE_CORRUPT_DATA},
            {s_ids.integer, 0, &value, PE_INSUFFICIENT_INFORMATION},
            {s_ids.link, PAT_LINK, &value, PE_INSUFFICIENT_INFORMATION},
            {s_ids.integer, 9, &value, PE_INSUFFICIENT_INFORMATION},
        };
        for (const SCase& c : cases)
            EXPECT_EQ(writer.writeAttribute(c.id, c.type, c.value), c.result) << c.id << " " << c.type;
        const uint32_t data = 0;
        EXPECT_EQ(writer.writeData(40, &data, 1), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeData(kUInt, nullptr, 1), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeData(kNull, &data, 1), PE_INVALID_VALUE);
        EXPECT_EQ(stream.size(), before);
        // The footer ends the root only.
        EXPECT_EQ(writer.writeFooter(), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.endElement(), PE_NO_ERROR);
        EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
        EXPECT_EQ(writer.endElement(), PE_CORRUPT_DATA);
    }

    TEST_F(XMLParserTest, EndingAnElementThatHasContentAsEmptyWritesItsEndTag)
    {
        const std::string text = write(
            [&](PXMLParser& writer)
            {
                const uint32_t data = 5;
                ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                ASSERT_EQ(writer.writeData(kUInt, &data, 1), PE_NO_ERROR);
                ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            });
        EXPECT_EQ(text, document("<XMLTESTBLOCK >\n5 </XMLTESTBLOCK>\n"));
    }

    TEST_F(XMLParserTest, RefusedStreamWritesGiveNine)
    {
        // A stream over a fixed buffer refuses what does not fit.
        for (uint32_t room : {0u, 10u, 62u, 70u, 100u})
        {
            std::vector<char> buffer(room + 1);
            PMemoryStream stream(buffer.data(), room, false, false);
            PXMLParser writer(&stream, nullptr, nullptr);
            PResult result = writer.writeHeader(0);
            const int32_t value = 123456;
            if (result == PE_NO_ERROR)
                result = writer.beginElement(m_values.get());
            if (result == PE_NO_ERROR)
                result = writer.writeAttribute(s_ids.integer, PAT_INT32, &value);
            if (result == PE_NO_ERROR)
                result = writer.endEmptyElement();
            if (result == PE_NO_ERROR)
                result = writer.writeFooter();
            EXPECT_EQ(result, PE_FUNCTION_FAILED) << room;
        }
    }

    // ---- The tokenizer ----

    TEST_F(XMLParserTest, ElementClosedWithSlashAnswersTheEndTagWithoutReading)
    {
        SReader reader(document("<XMLTESTVALUES int=\"3\"  />\n<XMLTESTBLOCK  />\n"));
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        const uint64_t position = reader.stream.tell();
        EXPECT_EQ(reader.parser.nextElement(true), PElement::getEndTagElement());
        EXPECT_EQ(reader.stream.tell(), position);
        // With the flag clear the pending end is dropped: the next start tag comes.
        EXPECT_EQ(reader.parser.nextElement(false), m_block.get());
        EXPECT_EQ(reader.parser.nextElement(false), nullptr);
        EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, EndTagsArePassedOverUnlessAskedFor)
    {
        const std::string text =
            document("<XMLTESTVALUES >\n<XMLTESTBLOCK >\n</XMLTESTBLOCK>\n</XMLTESTVALUES>\n<XMLTESTBLOCK>\n</XMLTESTBLOCK>\n");
        {
            SReader reader(text);
            ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
            EXPECT_EQ(reader.parser.nextElement(false), m_values.get());
            EXPECT_EQ(reader.parser.nextElement(false), m_block.get());
            EXPECT_EQ(reader.parser.nextElement(false), m_block.get());
            EXPECT_EQ(reader.parser.nextElement(false), nullptr);
            EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
        }
        {
            SReader reader(text);
            ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
            PElement* const end = PElement::getEndTagElement();
            PElement* const expected[] = {m_values.get(), m_block.get(), end, end, m_block.get(), end, end, nullptr};
            for (PElement* element : expected)
            {
                EXPECT_EQ(reader.parser.nextElement(true), element);
                EXPECT_EQ(reader.parser.getCurrentElement(), element);
            }
            EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
        }
    }

    TEST_F(XMLParserTest, UnknownElementsAndAttributesAreSkipped)
    {
        const std::string text = document("<UNKNOWNTHING a=\"1\" >\n"
                                          "<XMLTESTVALUES int=\"5\" />\n"
                                          "<XMLTESTBLOCK >\n1 2 3 </XMLTESTBLOCK>\n"
                                          "loose text\n"
                                          "<ALSOUNKNOWN x=\"y\"  />\n"
                                          "</UNKNOWNTHING>\n"
                                          "<XMLTESTVALUES mystery=\"?\" int=\"9\" other=\"1 2\" text=\"kept\" >\n"
                                          "</XMLTESTVALUES>\n");
        SReader reader(text);
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        int32_t value = 0;
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.integer, &value));
        EXPECT_EQ(value, 9);
        const char* kept = nullptr;
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.text, &kept));
        EXPECT_STREQ(kept, "kept");
        EXPECT_EQ(reader.parser.nextElement(true), PElement::getEndTagElement());
        EXPECT_EQ(reader.parser.nextElement(true), PElement::getEndTagElement());
        EXPECT_EQ(reader.parser.nextElement(true), nullptr);
        EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, SelfClosingTagWithoutBlankIsAnUnknownElementSkippedToAMatchingEnd)
    {
        SReader reader(document("<XMLTESTVALUES int=\"1\"/>\n<XMLTESTBLOCK >\n</XMLTESTBLOCK>\n</XMLTESTVALUES>\n<XMLTESTBLOCK />\n"));
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        // The name read is "XMLTESTVALUES" (the "/>" follows a quote): a registered self-closed element.
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        SReader slash(document("<XMLTESTVALUES/>\n<XMLTESTBLOCK >\n</XMLTESTBLOCK>\n</XMLTESTVALUES>\n<XMLTESTBLOCK />\n"));
        ASSERT_EQ(slash.parser.readHeader(), PE_NO_ERROR);
        // "XMLTESTVALUES/" is no registered name: it and everything to the next end tag are skipped.
        EXPECT_EQ(slash.parser.nextElement(false), m_block.get());
        EXPECT_EQ(slash.parser.nextElement(true), PElement::getEndTagElement());
        EXPECT_EQ(slash.parser.nextElement(false), nullptr);
        EXPECT_EQ(slash.parser.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, WhitespaceRunsCountAsOneBlankOutsideQuotes)
    {
        const std::string text = kDeclarationLine +
                                 "\r\n\t <DAZEFILE\t\tversion=\"1\"\r\n>\n\n<XMLTESTVALUES\n  int=\"4\"\ttext=\" a \t b \"\n/>\n"
                                 "<XMLTESTBLOCK>\r\n\t1\t\t2\r\n\r\n3    </XMLTESTBLOCK>   </DAZEFILE>";
        SReader reader(text);
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        int32_t value = 0;
        const char* spaced = nullptr;
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.integer, &value));
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.text, &spaced));
        EXPECT_EQ(value, 4);
        EXPECT_STREQ(spaced, " a \t b ");
        ASSERT_EQ(reader.parser.nextElement(false), m_block.get());
        int32_t values[3] = {};
        ASSERT_EQ(reader.parser.readData(20, values, 3), PE_NO_ERROR);
        EXPECT_EQ(values[0], 1);
        EXPECT_EQ(values[1], 2);
        EXPECT_EQ(values[2], 3);
        EXPECT_EQ(reader.parser.nextElement(false), nullptr);
        EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(XMLParserTest, BlanksAroundTheEqualsSignBreakThePairing)
    {
        // The token "=" becomes the value; the quoted text is taken as the next attribute's name, whose
        // value is what follows directly.
        SReader text(document("<XMLTESTVALUES text = \"int\"\"7\" />\n"));
        ASSERT_EQ(text.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(text.parser.nextElement(false), m_values.get());
        const char* value = nullptr;
        int32_t integer = 0;
        ASSERT_TRUE(text.parser.getAttribute(s_ids.text, &value));
        EXPECT_STREQ(value, "=");
        ASSERT_TRUE(text.parser.getAttribute(s_ids.integer, &integer));
        EXPECT_EQ(integer, 7);

        // For a number the "=" is no value: the element is refused.
        SReader number(document("<XMLTESTVALUES int = \"7\" />\n"));
        ASSERT_EQ(number.parser.readHeader(), PE_NO_ERROR);
        EXPECT_EQ(number.parser.nextElement(false), nullptr);
        EXPECT_EQ(number.parser.getLastResult(), PE_CORRUPT_DATA);
    }

    TEST_F(XMLParserTest, EmptyQuotedValuesAreStored)
    {
        SReader reader(document("<XMLTESTVALUES int=\"\" text=\"\" vector3=\"\" int64=\"\" />\n"));
        ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.parser.nextElement(false), m_values.get());
        int32_t integer = 5;
        int64_t wide = 5;
        const char* text = nullptr;
        float vector[4] = {1, 1, 1, 1};
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.integer, &integer));
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.int64, &wide));
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.text, &text));
        ASSERT_TRUE(reader.parser.getAttribute(s_ids.vector3, vector));
        EXPECT_EQ(integer, 0);
        EXPECT_EQ(wide, 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(vector[0], 0.0f);
        EXPECT_EQ(vector[2], 0.0f);
        EXPECT_FALSE(reader.parser.getAttribute(s_ids.real, vector));
    }

    TEST_F(XMLParserTest, ValuesMustBeWholeNumbersOfTheirType)
    {
        struct SCase
        {
            const char* attributes;
            bool accepted;
        };
        const SCase cases[] = {
            {"int=\"-2147483648\"", true},
            {"int=\"+12\"", true},
            {"int=\"2147483648\"", false},
            {"int=\"12abc\"", false},
            {"int=\"1.5\"", false},
            {"int=\"-\"", false},
            {"int=\" 1\"", false},
            {"int64=\"9223372036854775807\"", true},
            {"int64=\"-9223372036854775808\"", true},
            {"int64=\"9223372036854775808\"", false},
            {"int64=\"99999999999999999999999\"", false},
            {"float=\"1e-3\"", true},
            {"float=\"INF\"", true},
            {"float=\"1e400\"", false},
            {"float=\"1,5\"", false},
            {"float=\"0x10\"", false},
            {"pair=\"1 2\"", true},
            {"pair=\"1\"", false},
            {"pair=\"1 2 3\"", false},
            {"vector3=\"1\t2\n3\"", true},
            {"vector4=\"1 2 3 x\"", false},
        };
        for (const SCase& c : cases)
        {
            SReader reader(document(std::string("<XMLTESTVALUES ") + c.attributes + " />\n"));
            ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR);
            PElement* element = reader.parser.nextElement(false);
            if (c.accepted)
            {
                EXPECT_EQ(element, m_values.get()) << c.attributes;
            }
            else
            {
                EXPECT_EQ(element, nullptr) << c.attributes;
                EXPECT_EQ(reader.parser.getLastResult(), PE_CORRUPT_DATA) << c.attributes;
            }
        }

        const char* badValues[] = {"1x", "2147483648", "--1", "1.0"};
        for (const char* bad : badValues)
        {
            int32_t values[2] = {};
            EXPECT_EQ(readBlock(document(std::string("<XMLTESTBLOCK >\n1 ") + bad + " </XMLTESTBLOCK>\n"), 20, values, 2), PE_CORRUPT_DATA)
                << bad;
        }
    }

    // ---- Header, ends and failures ----

    TEST_F(XMLParserTest, HeaderNeedsTheDeclarationThenTheRoot)
    {
        struct SCase
        {
            std::string text;
            PResult result;
        };
        const SCase cases[] = {
            {document(""), PE_NO_ERROR},
            {"\xEF\xBB\xBF" + document(""), PE_NO_ERROR},
            {"<?xml ?><DAZEFILE>", PE_NO_ERROR},
            {kDeclarationLine + "<XMLTESTBLOCK >\n</XMLTESTBLOCK>\n", PE_CORRUPT_DATA},
            {"<DAZEFILE >\n</DAZEFILE>\n", PE_CORRUPT_DATA},
            {"text first", PE_CORRUPT_DATA},
            {"", PE_CORRUPT_DATA},
            {kDeclarationLine, PE_CORRUPT_DATA},
            {kDeclarationLine + "<DAZEFILE version=\"1", PE_INSUFFICIENT_DATA},
            {"<?xml version=\"1.0", PE_INSUFFICIENT_DATA},
        };
        for (const SCase& c : cases)
        {
            SReader reader(c.text);
            EXPECT_EQ(reader.parser.readHeader(), c.result) << c.text;
        }
    }

    TEST_F(XMLParserTest, TellsACleanEndFromACutOrBrokenOne)
    {
        struct SCase
        {
            std::string text;
            PResult result;
        };
        const SCase cases[] = {
            {document(""), PE_NO_ERROR},
            {document("<XMLTESTVALUES >\n</XMLTESTVALUES>\n") + "\n\t ", PE_NO_ERROR},
            {kDeclarationLine + rootLine(), PE_INSUFFICIENT_DATA},
            {document("<XMLTESTVALUES >\n"), PE_INSUFFICIENT_DATA},
            {document("") + "</DAZEFILE>\n", PE_CORRUPT_DATA},
            {document("stray"), PE_CORRUPT_DATA},
            {document("<UNKNOWN >\n"), PE_INSUFFICIENT_DATA},
            {document("<XMLTESTVALUES text=\"open"), PE_INSUFFICIENT_DATA},
            {document(std::string("<XMLTESTVALUES int=\"1\0\" />\n", 27)), PE_CORRUPT_DATA},
            {document(std::string("<XMLTESTVALUES\0x >\n</XMLTESTVALUES>\n", 36)), PE_CORRUPT_DATA},
        };
        for (const SCase& c : cases)
        {
            SReader reader(c.text);
            ASSERT_EQ(reader.parser.readHeader(), PE_NO_ERROR) << c.text;
            PElement* element = nullptr;
            uint32_t steps = 0;
            do
            {
                element = reader.parser.nextElement(false);
            } while (element != nullptr && ++steps < 100);
            EXPECT_EQ(reader.parser.getLastResult(), c.result) << c.text;
            // Asking again after the end gives the same answer.
            if (c.result == PE_NO_ERROR)
            {
                EXPECT_EQ(reader.parser.nextElement(true), nullptr);
                EXPECT_EQ(reader.parser.getLastResult(), PE_NO_ERROR);
            }
        }
    }

    TEST_F(XMLParserTest, ReadingValuesPastTheEndOrIntoATagFails)
    {
        int32_t values[4] = {};
        SReader cut(kDeclarationLine + rootLine() + "<XMLTESTBLOCK >\n1 2 ");
        ASSERT_EQ(cut.parser.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(cut.parser.nextElement(false), m_block.get());
        EXPECT_EQ(cut.parser.readData(20, values, 4), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(values[0], 1);
        EXPECT_EQ(values[1], 2);
        EXPECT_EQ(values[2], 0);

        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\n1 2 </XMLTESTBLOCK>\n<XMLTESTBLOCK >\n3 4 </XMLTESTBLOCK>\n"), 20, values, 4),
                  PE_CORRUPT_DATA);
        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\n1 2 </XMLTESTBLOCK>\n"), 20, values, 4), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\n1 2 </XMLTESTBLOCK>\n"), 40, values, 2), PE_NULL_POINTER);
        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\n1 2 </XMLTESTBLOCK>\n"), 20, nullptr, 2), PE_NULL_POINTER);
        // "NULL" values are consumed and nothing is stored.
        values[0] = 77;
        EXPECT_EQ(readBlock(document("<XMLTESTBLOCK >\n1 2 </XMLTESTBLOCK>\n"), kNull, values, 2), PE_NO_ERROR);
        EXPECT_EQ(values[0], 77);
    }

    TEST_F(XMLParserTest, TokensAndNestingAreBounded)
    {
        // A token longer than the limit is refused, however long the file (this reads about 1 MiB).
        const std::string huge = document("<XMLTESTVALUES text=\"" + std::string(PXMLParser::kMaxTokenLength + 10, 'q') + "\" />\n");
        SReader longToken(huge);
        ASSERT_EQ(longToken.parser.readHeader(), PE_NO_ERROR);
        EXPECT_EQ(longToken.parser.nextElement(false), nullptr);
        EXPECT_EQ(longToken.parser.getLastResult(), PE_CORRUPT_DATA);

        const uint32_t limit = PXMLParser::kMaxNesting;
        std::string unknown;
        for (uint32_t i = 0; i <= limit; ++i)
            unknown += "<U>";
        SReader deepUnknown(document(unknown));
        ASSERT_EQ(deepUnknown.parser.readHeader(), PE_NO_ERROR);
        EXPECT_EQ(deepUnknown.parser.nextElement(false), nullptr);
        EXPECT_EQ(deepUnknown.parser.getLastResult(), PE_CORRUPT_DATA);

        std::string known;
        for (uint32_t i = 0; i < limit; ++i)
            known += "<XMLTESTBLOCK>";
        SReader deepKnown(document(known));
        ASSERT_EQ(deepKnown.parser.readHeader(), PE_NO_ERROR);
        uint32_t read = 0;
        while (deepKnown.parser.nextElement(false) == m_block.get())
            ++read;
        // The root is open as well: one element fewer fits.
        EXPECT_EQ(read, limit - 1);
        EXPECT_EQ(deepKnown.parser.getLastResult(), PE_CORRUPT_DATA);

        PMemoryStream stream(uint64_t(0), false);
        PXMLParser writer(&stream, nullptr, nullptr);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        uint32_t written = 1;
        while (writer.beginElement(m_block.get()) == PE_NO_ERROR)
            ++written;
        EXPECT_EQ(written, limit);
        EXPECT_EQ(writer.beginElement(m_block.get()), PE_INVALID_VALUE);
    }

    // A document with attributes, nested elements, blocks of several kinds and an empty element, and a
    // reader that checks all of it as object loads do.
    class XMLParserFileTest : public XMLParserTest
    {
    protected:
        std::string writeSample()
        {
            return write(
                [&](PXMLParser& writer)
                {
                    const int32_t answer = 42;
                    const float vector[3] = {1.0f, -2.5f, 0.125f};
                    float floats[10];
                    for (int i = 0; i < 10; ++i)
                        floats[i] = float(i) * 0.5f;
                    const uint8_t bytes[] = {1, 10, 255};
                    ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &answer), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "a b"), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeAttribute(s_ids.vector3, PAT_FLOAT3, vector), PE_NO_ERROR);
                    ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeData(kFloat, floats, 10), PE_NO_ERROR);
                    ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                    ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeData(kChar, "xy\"z", 4), PE_NO_ERROR);
                    ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                    ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &answer), PE_NO_ERROR);
                    ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
                    ASSERT_EQ(writer.beginElement(m_block.get()), PE_NO_ERROR);
                    ASSERT_EQ(writer.writeData(kUChar, bytes, 3), PE_NO_ERROR);
                    ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                    ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
                });
        }

        PResult readSample(PXMLParser& parser)
        {
            PResult result = parser.readHeader();
            if (result != PE_NO_ERROR)
                return result;
            PElement* const end = PElement::getEndTagElement();
            auto expect = [&](bool stopAtEnds, PElement* element)
            {
                PElement* got = parser.nextElement(stopAtEnds);
                if (got == element)
                    return PE_NO_ERROR;
                return parser.getLastResult() != PE_NO_ERROR ? parser.getLastResult() : PE_CORRUPT_DATA;
            };
            int32_t answer = 0;
            float floats[10] = {};
            char chars[4] = {};
            uint8_t bytes[3] = {};
            const char* text = nullptr;
            if ((result = expect(false, m_values.get())) != PE_NO_ERROR)
                return result;
            if (!parser.getAttribute(s_ids.integer, &answer) || answer != 42 || !parser.getAttribute(s_ids.text, &text) ||
                std::strcmp(text, "a b") != 0)
                return PE_CORRUPT_DATA;
            if ((result = expect(false, m_block.get())) != PE_NO_ERROR || (result = parser.readData(kFloat, floats, 10)) != PE_NO_ERROR ||
                (result = expect(true, end)) != PE_NO_ERROR)
                return result;
            if ((result = expect(false, m_block.get())) != PE_NO_ERROR || (result = parser.readData(kChar, chars, 4)) != PE_NO_ERROR ||
                (result = expect(true, end)) != PE_NO_ERROR)
                return result;
            if ((result = expect(false, m_values.get())) != PE_NO_ERROR || (result = expect(true, end)) != PE_NO_ERROR)
                return result;
            if ((result = expect(false, m_block.get())) != PE_NO_ERROR || (result = parser.readData(kUChar, bytes, 3)) != PE_NO_ERROR ||
                (result = expect(true, end)) != PE_NO_ERROR)
                return result;
            if ((result = expect(true, end)) != PE_NO_ERROR)
                return result;
            if (floats[9] != 4.5f || std::memcmp(chars, "xy\"z", 4) != 0 || bytes[2] != 255)
                return PE_CORRUPT_DATA;
            if (parser.nextElement(false) != nullptr)
                return PE_CORRUPT_DATA;
            return parser.getLastResult();
        }
    };

    TEST_F(XMLParserFileTest, SampleReadsBackAndTheParserCanBeReopened)
    {
        const std::string text = writeSample();
        SReader reader(text);
        EXPECT_EQ(readSample(reader.parser), PE_NO_ERROR);
        // A second stream through the same parser starts afresh.
        std::string copy = text;
        PMemoryStream again(copy.data(), copy.size(), false, true);
        reader.parser.close();
        EXPECT_EQ(reader.parser.getStream(), nullptr);
        reader.parser.open(&again, nullptr, nullptr);
        EXPECT_EQ(readSample(reader.parser), PE_NO_ERROR);
    }

    TEST_F(XMLParserFileTest, EveryCutOfTheFileFails)
    {
        const std::string text = writeSample();
        // Only the final line feed may go: everything before it is needed. One parser is reopened on
        // each cut copy.
        PXMLParser parser(nullptr, nullptr, nullptr);
        for (std::size_t length = 0; length + 1 < text.size(); ++length)
        {
            std::string cut = text.substr(0, length);
            PMemoryStream stream(cut.data(), cut.size(), false, true);
            parser.open(&stream, nullptr, nullptr);
            EXPECT_NE(readSample(parser), PE_NO_ERROR) << "cut at " << length;
            parser.close();
        }
        SReader whole(text.substr(0, text.size() - 1));
        EXPECT_EQ(readSample(whole.parser), PE_NO_ERROR);
    }

    TEST_F(XMLParserFileTest, CorruptedBytesNeverCrashOrLoop)
    {
        const std::string text = writeSample();
        const char replacements[] = {'"', '<', '>', '/', ' ', '=', 'x', '\0', '9'};
        uint32_t failures = 0;
        // One parser reopened on each broken copy.
        PXMLParser parser(nullptr, nullptr, nullptr);
        std::string broken = text;
        for (std::size_t at = 0; at < text.size(); ++at)
        {
            for (char replacement : replacements)
            {
                if (text[at] == replacement)
                    continue;
                broken[at] = replacement;
                PMemoryStream stream(broken.data(), broken.size(), false, true);
                parser.open(&stream, nullptr, nullptr);
                if (readSample(parser) != PE_NO_ERROR)
                    ++failures;
                parser.close();
            }
            broken[at] = text[at];
        }
        // Most changes break the structure; some (inside a text value) leave a readable file.
        EXPECT_GT(failures, uint32_t(text.size()));
    }

    TEST_F(XMLParserFileTest, ConcurrentReadersOnTwoThreadsReadTheSameFile)
    {
        const std::string text = writeSample();
        PResult results[2] = {PE_FUNCTION_FAILED, PE_FUNCTION_FAILED};
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
        {
            threads[i] = std::thread(
                [&, i]
                {
                    for (int round = 0; round < 20 && results[i] != PE_CORRUPT_DATA; ++round)
                    {
                        SReader reader(text);
                        results[i] = readSample(reader.parser);
                        if (results[i] != PE_NO_ERROR)
                            break;
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(results[0], PE_NO_ERROR);
        EXPECT_EQ(results[1], PE_NO_ERROR);
    }
}
