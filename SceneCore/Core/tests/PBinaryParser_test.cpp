// The binary scene file: exact bytes of a small file, round trips of every attribute type and of raw
// data in both writing modes and with the string table, skipping of what the program does not
// register, end markers, links written as names, and files cut short or corrupted.
#include "SceneCore/Core/PBinaryParser.h"

#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"
#include "SceneCore/Core/tests/PValueAttributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace PBinaryParser_test
{
    using namespace DAZE;
    using Bytes = std::vector<uint8_t>;

    constexpr uint32_t kFloatType = 0;
    constexpr uint32_t kFloat3Type = 2;
    constexpr uint32_t kUShortType = 12;
    constexpr uint32_t kUCharType = 16;
    constexpr uint32_t kInt4Type = 23;

    SceneTest::SValueAttributeIds s_ids;
    int32_t s_text2 = 0;
    int32_t s_count = 0;
    int32_t s_small = 0;

    auto s_valueAttributes = SceneTest::makeValueAttributes(s_ids, PAttributeDefinition{"text2", &s_text2, PAT_STRING});
    PAttributeDefinition s_groupAttributes[] = {{"count", &s_count, PAT_INT32}};
    PAttributeDefinition s_smallAttributes[] = {{"n", &s_small, PAT_INT32}};

    void appendU32(Bytes& bytes, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(value >> shift));
    }

    void appendText(Bytes& bytes, const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text)); }

    void putU32At(Bytes& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (24 - 8 * i));
    }

    // A reader over a memory stream of its own copy of the bytes.
    struct SBytesReader
    {
        explicit SBytesReader(Bytes file)
            : bytes(std::move(file)), stream(bytes.data(), bytes.size(), false, true), reader(&stream, nullptr, nullptr)
        {
        }
        Bytes bytes;
        PMemoryStream stream;
        PBinaryParser reader;
    };

    // A stream that cannot seek: bytes in, bytes out, nothing else.
    class SequentialStream : public PStream
    {
    public:
        explicit SequentialStream(Bytes content = {}) : m_bytes(std::move(content)) {}
        uint64_t read(void* buffer, uint64_t size) override
        {
            const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_position);
            if (n == 0)
                return 0;
            std::memcpy(buffer, m_bytes.data() + m_position, n);
            m_position += n;
            return n;
        }
        bool skip(uint64_t count) override
        {
            if (count > m_bytes.size() - m_position)
            {
                m_position = m_bytes.size();
                return false;
            }
            m_position += count;
            return true;
        }
        bool write(const void* data, uint64_t size) override
        {
            const auto* bytes = static_cast<const uint8_t*>(data);
            m_bytes.insert(m_bytes.end(), bytes, bytes + size);
            return true;
        }
        PResult peek(void*, uint64_t, uint64_t*) override { return PE_UNSUPPORTED; }
        bool close() override { return true; }
        bool isOpen() override { return true; }
        const Bytes& bytes() const { return m_bytes; }

    private:
        Bytes m_bytes;
        size_t m_position = 0;
    };

    struct SValues
    {
        int32_t integer = -123456;
        float real = 1.5f;
        float pair[2] = {2.25f, -3.5f};
        float vector3[3] = {4.0f, 5.0f, 6.0f};
        float vector4[4] = {7.0f, 8.0f, 9.0f, 10.0f};
        int64_t int64 = int64_t(0x0102030405060708);
        std::string text = "hello";
    };

    struct SMode
    {
        bool singlePass;
        bool stringTable;
    };

    // The test element types live while a test runs; the registry's tables are rebuilt around them.
    class PBinaryParserTest : public SceneTest::SceneFixture
    {
    protected:
        void SetUp() override
        {
            m_values =
                std::make_unique<PElement>("BPTVALUES", nullptr, nullptr, s_valueAttributes.data(), int32_t(s_valueAttributes.size()), 0);
            m_group = std::make_unique<PElement>("BPTGROUP", nullptr, nullptr, s_groupAttributes, 1, 0);
            m_data = std::make_unique<PElement>("BPTDATA", nullptr, nullptr, nullptr, 0, 0);
            m_small = std::make_unique<PElement>("BPTSMALL", nullptr, nullptr, s_smallAttributes, 1, 0);
            SceneFixture::SetUp();
        }
        void TearDown() override
        {
            m_values.reset();
            m_group.reset();
            m_data.reset();
            m_small.reset();
            rebuild();
        }
        static void rebuild()
        {
            PElement::assignTypeIds();
            PElement::buildAttributeTable();
        }

        // Prepares a writer's schema with the given element types.
        static void declare(PBinaryParser& writer, std::initializer_list<PElement*> elements)
        {
            ASSERT_EQ(writer.prepareSchema(), PE_NO_ERROR);
            for (PElement* element : elements)
                ASSERT_EQ(writer.addElementToSchema(element), PE_NO_ERROR);
            ASSERT_EQ(writer.finalizeSchema(), PE_NO_ERROR);
        }

        static void writeValues(PBinaryParser& writer, PElement* element, const SValues& values)
        {
            ASSERT_EQ(writer.beginElement(element), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &values.integer), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, values.text.c_str()), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.real, PAT_FLOAT, &values.real), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.pair, PAT_FLOAT2, values.pair), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.vector3, PAT_FLOAT3, values.vector3), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.vector4, PAT_FLOAT4, values.vector4), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_ids.int64, PAT_INT64, &values.int64), PE_NO_ERROR);
            EXPECT_EQ(writer.writeAttribute(s_text2, PAT_STRING, values.text.c_str()), PE_NO_ERROR);
        }

        // Runs the caller's whole write sequence once per pass, as the savers do.
        template <class Body>
        static void writeFile(PBinaryParser& writer, const Body& body)
        {
            for (uint32_t pass = writer.getPassCount(); pass-- > 0;)
            {
                ASSERT_EQ(writer.writeHeader(pass), PE_NO_ERROR);
                body();
                ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
            }
        }

        // A file of a values element holding a group (two values children) and a data element, then a
        // second top-level values element.
        Bytes writeSample(const SMode& mode)
        {
            PMemoryStream stream(uint64_t(0), false);
            PBinaryParser writer(&stream, nullptr, nullptr);
            writer.open(&stream, nullptr, nullptr);
            writer.setSinglePass(mode.singlePass);
            writer.setStringTableOption(mode.stringTable);
            declare(writer, {m_values.get(), m_group.get(), m_data.get()});
            writeFile(writer, [&] { writeSampleBody(writer); });
            writer.close();
            return Bytes(stream.getBuffer(), stream.getBuffer() + stream.size());
        }

        void writeSampleBody(PBinaryParser& writer)
        {
            SValues first;
            SValues second;
            second.text = "world";
            second.integer = 7;
            writeValues(writer, m_values.get(), first);
            ASSERT_EQ(writer.beginElement(m_group.get()), PE_NO_ERROR);
            const int32_t two = 2;
            ASSERT_EQ(writer.writeAttribute(s_count, PAT_INT32, &two), PE_NO_ERROR);
            writeValues(writer, m_values.get(), first);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            writeValues(writer, m_values.get(), second);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(m_data.get()), PE_NO_ERROR);
            const float floats[6] = {1.0f, -2.0f, 3.5f, 0.25f, 100.0f, -0.125f};
            const uint16_t shorts[3] = {0x0102, 0xA0B0, 7};
            const uint8_t chars[3] = {9, 8, 7};
            ASSERT_EQ(writer.writeData(kFloat3Type, floats, 2), PE_NO_ERROR);
            ASSERT_EQ(writer.writeData(kUShortType, shorts, 3), PE_NO_ERROR);
            ASSERT_EQ(writer.writeData(kUCharType, chars, 3), PE_NO_ERROR);
            ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
            writeValues(writer, m_values.get(), second);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        }

        static void expectValues(PBinaryParser& reader, const SValues& values)
        {
            int32_t integer = 0;
            float real = 0;
            float pair[2] = {};
            float vector3[3] = {};
            float vector4[4] = {};
            int64_t int64 = 0;
            const char* text = nullptr;
            ASSERT_TRUE(reader.getAttribute(s_ids.integer, &integer));
            EXPECT_EQ(integer, values.integer);
            ASSERT_TRUE(reader.getAttribute(s_ids.real, &real));
            EXPECT_EQ(real, values.real);
            ASSERT_TRUE(reader.getAttribute(s_ids.pair, pair));
            EXPECT_EQ(pair[0], values.pair[0]);
            EXPECT_EQ(pair[1], values.pair[1]);
            ASSERT_TRUE(reader.getAttribute(s_ids.vector3, vector3));
            EXPECT_EQ(std::memcmp(vector3, values.vector3, sizeof(vector3)), 0);
            ASSERT_TRUE(reader.getAttribute(s_ids.vector4, vector4));
            EXPECT_EQ(std::memcmp(vector4, values.vector4, sizeof(vector4)), 0);
            ASSERT_TRUE(reader.getAttribute(s_ids.int64, &int64));
            EXPECT_EQ(int64, values.int64);
            ASSERT_TRUE(reader.getAttribute(s_ids.text, &text));
            EXPECT_EQ(std::string(text), values.text);
            ASSERT_TRUE(reader.getAttribute(s_text2, &text));
            EXPECT_EQ(std::string(text), values.text);
            EXPECT_FALSE(reader.getAttribute(s_ids.link, &text));
        }

        // Reads the sample back, checking every value, the data and the end markers.
        void readSample(PStream* stream, bool stringTable)
        {
            PBinaryParser reader(stream, nullptr, nullptr);
            reader.open(stream, nullptr, nullptr);
            reader.setStringTableOption(stringTable);
            ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
            SValues first;
            SValues second;
            second.text = "world";
            second.integer = 7;
            PElement* end = PElement::getEndTagElement();

            ASSERT_EQ(reader.nextElement(true), m_values.get());
            expectValues(reader, first);
            ASSERT_EQ(reader.nextElement(true), m_group.get());
            int32_t count = 0;
            ASSERT_TRUE(reader.getAttribute(s_count, &count));
            EXPECT_EQ(count, 2);
            ASSERT_EQ(reader.nextElement(true), m_values.get());
            expectValues(reader, first);
            ASSERT_EQ(reader.nextElement(true), end);
            ASSERT_EQ(reader.nextElement(true), m_values.get());
            expectValues(reader, second);
            ASSERT_EQ(reader.nextElement(true), end);
            ASSERT_EQ(reader.nextElement(true), end);
            ASSERT_EQ(reader.nextElement(true), m_data.get());
            float floats[6] = {};
            uint16_t shorts[3] = {};
            uint8_t chars[3] = {};
            ASSERT_EQ(reader.readData(kFloat3Type, floats, 2), PE_NO_ERROR);
            EXPECT_EQ(reader.getCurrentElement(), nullptr);
            ASSERT_EQ(reader.readData(kUShortType, shorts, 3), PE_NO_ERROR);
            ASSERT_EQ(reader.readData(kUCharType, chars, 3), PE_NO_ERROR);
            const float expectedFloats[6] = {1.0f, -2.0f, 3.5f, 0.25f, 100.0f, -0.125f};
            EXPECT_EQ(std::memcmp(floats, expectedFloats, sizeof(floats)), 0);
            EXPECT_EQ(shorts[0], 0x0102);
            EXPECT_EQ(shorts[1], 0xA0B0);
            EXPECT_EQ(shorts[2], 7);
            EXPECT_EQ(chars[0], 9);
            EXPECT_EQ(chars[2], 7);
            ASSERT_EQ(reader.nextElement(true), end);
            ASSERT_EQ(reader.nextElement(true), end);
            ASSERT_EQ(reader.nextElement(true), m_values.get());
            expectValues(reader, second);
            ASSERT_EQ(reader.nextElement(true), end);
            EXPECT_EQ(reader.nextElement(true), nullptr);
            EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
            EXPECT_EQ(reader.nextElement(true), nullptr);
            EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        }

        void readSampleBytes(const Bytes& bytes, bool stringTable)
        {
            Bytes copy = bytes;
            PMemoryStream stream(copy.data(), copy.size(), false, true);
            readSample(&stream, stringTable);
        }

        // Reads a whole file as the loader does (data blocks of the data element read, other elements
        // walked); true only when everything was read and the end was clean.
        bool readAll(PStream* stream, bool stringTable, PResult* failure)
        {
            PBinaryParser reader(stream, nullptr, nullptr);
            return readAll(reader, stream, stringTable, failure);
        }

        bool readAll(PBinaryParser& reader, PStream* stream, bool stringTable, PResult* failure)
        {
            reader.open(stream, nullptr, nullptr);
            reader.setStringTableOption(stringTable);
            *failure = reader.readHeader();
            if (*failure != PE_NO_ERROR)
                return false;
            for (int steps = 0; steps < 1000; ++steps)
            {
                PElement* element = reader.nextElement(true);
                if (element == nullptr)
                {
                    *failure = reader.getLastResult();
                    return *failure == PE_NO_ERROR;
                }
                if (element == m_data.get())
                {
                    float floats[6];
                    uint16_t shorts[3];
                    uint8_t chars[3];
                    PResult result = reader.readData(kFloat3Type, floats, 2);
                    if (result == PE_NO_ERROR)
                        result = reader.readData(kUShortType, shorts, 3);
                    if (result == PE_NO_ERROR)
                        result = reader.readData(kUCharType, chars, 3);
                    if (result != PE_NO_ERROR)
                    {
                        *failure = result;
                        return false;
                    }
                }
            }
            *failure = PE_FUNCTION_FAILED;
            return false;
        }

        std::unique_ptr<PElement> m_values;
        std::unique_ptr<PElement> m_group;
        std::unique_ptr<PElement> m_data;
        std::unique_ptr<PElement> m_small;
    };

    TEST_F(PBinaryParserTest, TheParserTypeIsABinaryParserWithoutAName)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser parser(&stream, nullptr, nullptr);
        EXPECT_EQ(parser.getElement(), &PBinaryParser::s_element);
        EXPECT_EQ(PBinaryParser::s_element.getName(), nullptr);
        EXPECT_EQ(PBinaryParser::s_element.getParent(), &PParser::s_element);
        EXPECT_TRUE(parser.isTypeOf(&PParser::s_element));
        EXPECT_TRUE(parser.isTypeOf(&PBinaryParser::s_element));
        EXPECT_TRUE(parser.isBinary());
    }

    TEST_F(PBinaryParserTest, PassCountFollowsTheSinglePassOptionWhichOpenResets)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser parser(&stream, nullptr, nullptr);
        EXPECT_EQ(parser.getPassCount(), 2u);
        parser.setSinglePass(true);
        EXPECT_EQ(parser.getPassCount(), 1u);
        parser.setStringTableOption(true);
        parser.open(&stream, nullptr, nullptr);
        EXPECT_EQ(parser.getPassCount(), 2u);
        // The string-table option is the caller's to keep.
        EXPECT_EQ(parser.m_stringTableOption, 1u);
    }

    TEST_F(PBinaryParserTest, ASmallFileHasTheseExactBytes)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        declare(writer, {m_small.get()});
        EXPECT_EQ(writer.getHeaderSize(), 16u + 12u + 8u + 8u + 1u);
        EXPECT_EQ(writer.getSchemaElementCount(), 1u);
        EXPECT_EQ(writer.getUsedAttributeCount(), 1u);
        const int32_t value = 0x01020304;
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.writeAttribute(s_small, PAT_INT32, &value), PE_NO_ERROR);
        ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);

        Bytes expected;
        appendText(expected, "DAZE");
        appendU32(expected, 61); // file length: everything after this field
        appendU32(expected, 1);  // attribute count
        appendU32(expected, 1);  // element count
        appendU32(expected, 1);  // element number
        appendU32(expected, 8);
        appendText(expected, "BPTSMALL");
        appendU32(expected, 1); // attribute entries
        appendU32(expected, 1); // attribute number
        appendU32(expected, 1);
        appendText(expected, "n");
        appendU32(expected, 1);  // element record: number
        appendU32(expected, 16); // element size
        appendU32(expected, 12); // attribute block size
        appendU32(expected, 1);  // attribute number
        appendU32(expected, 4);  // value size
        appendU32(expected, 0x01020304);
        ASSERT_EQ(expected.size(), 69u);
        EXPECT_EQ(Bytes(stream.getBuffer(), stream.getBuffer() + stream.size()), expected);

        PMemoryStream in(expected.data(), expected.size(), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(false), m_small.get());
        int32_t read = 0;
        ASSERT_TRUE(reader.getAttribute(s_small, &read));
        EXPECT_EQ(read, 0x01020304);
        EXPECT_EQ(reader.nextElement(false), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(PBinaryParserTest, RawDataIsStoredBigEndianPerComponent)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        declare(writer, {m_data.get()});
        const uint16_t shorts[2] = {0x0102, 0x0304};
        const float one = 1.0f;
        const uint8_t chars[3] = {0xAA, 0xBB, 0xCC};
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_data.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.writeData(kUShortType, shorts, 2), PE_NO_ERROR);
        ASSERT_EQ(writer.writeData(kFloatType, &one, 1), PE_NO_ERROR);
        ASSERT_EQ(writer.writeData(kUCharType, chars, 3), PE_NO_ERROR);
        ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
        ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        const Bytes bytes(stream.getBuffer(), stream.getBuffer() + stream.size());
        // The record ends the file: number, size 4 + 11, attribute block 0, then the data.
        const Bytes record = {0, 0, 0, 1, 0, 0, 0, 15, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00, 0xAA, 0xBB, 0xCC};
        ASSERT_GE(bytes.size(), record.size());
        EXPECT_EQ(Bytes(bytes.end() - record.size(), bytes.end()), record);
    }

    TEST_F(PBinaryParserTest, EveryModeRoundTripsEveryAttributeTypeAndData)
    {
        const SMode modes[] = {{true, false}, {false, false}, {true, true}, {false, true}};
        for (const SMode& mode : modes)
        {
            SCOPED_TRACE(testing::Message() << "single pass " << mode.singlePass << ", string table " << mode.stringTable);
            readSampleBytes(writeSample(mode), mode.stringTable);
        }
    }

    TEST_F(PBinaryParserTest, TwoPassesWriteTheSameBytesAsOneAndNeedNoSeeking)
    {
        for (bool stringTable : {false, true})
        {
            const Bytes single = writeSample({true, stringTable});
            EXPECT_EQ(writeSample({false, stringTable}), single);

            SequentialStream sequential;
            PBinaryParser writer(&sequential, nullptr, nullptr);
            writer.open(&sequential, nullptr, nullptr);
            writer.setStringTableOption(stringTable);
            declare(writer, {m_values.get(), m_group.get(), m_data.get()});
            writeFile(writer, [&] { writeSampleBody(writer); });
            EXPECT_EQ(sequential.bytes(), single);
        }
        // One pass needs to seek back to its size fields.
        SequentialStream sequential;
        PBinaryParser writer(&sequential, nullptr, nullptr);
        writer.open(&sequential, nullptr, nullptr);
        writer.setSinglePass(true);
        declare(writer, {m_small.get()});
        EXPECT_EQ(writer.writeHeader(0), PE_FUNCTION_FAILED);
    }

    TEST_F(PBinaryParserTest, APassThatWritesOtherContentThanItsMeasureFails)
    {
        SequentialStream sequential;
        PBinaryParser writer(&sequential, nullptr, nullptr);
        writer.open(&sequential, nullptr, nullptr);
        declare(writer, {m_small.get()});
        int32_t value = 1;
        ASSERT_EQ(writer.writeHeader(1), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        EXPECT_TRUE(sequential.bytes().empty());
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.writeAttribute(s_small, PAT_INT32, &value), PE_FUNCTION_FAILED);
    }

    TEST_F(PBinaryParserTest, SequentialStreamsReadPlainFiles)
    {
        SequentialStream stream(writeSample({true, false}));
        readSample(&stream, false);
        // The string table is reached by seeking.
        SequentialStream tabled(writeSample({true, true}));
        PBinaryParser reader(&tabled, nullptr, nullptr);
        reader.setStringTableOption(true);
        EXPECT_EQ(reader.readHeader(), PE_FUNCTION_FAILED);
    }

    TEST_F(PBinaryParserTest, WithoutStopsEndsArePassedSilently)
    {
        SBytesReader sample(writeSample({true, false}));
        PBinaryParser& reader = sample.reader;
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        std::vector<PElement*> seen;
        for (PElement* element = reader.nextElement(false); element != nullptr; element = reader.nextElement(false))
        {
            seen.push_back(element);
            // Raw data is content too: the reader moves past it by reading it.
            uint8_t data[33];
            if (element == m_data.get())
            {
                ASSERT_EQ(reader.readData(kUCharType, data, 33), PE_NO_ERROR);
            }
        }
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        const std::vector<PElement*> expected = {m_values.get(), m_group.get(), m_values.get(),
                                                 m_values.get(), m_data.get(),  m_values.get()};
        EXPECT_EQ(seen, expected);
    }

    TEST_F(PBinaryParserTest, SkipElementPassesChildrenAndDataAndReturnsTheNextItem)
    {
        SBytesReader sample(writeSample({true, false}));
        PBinaryParser& reader = sample.reader;
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(true), m_values.get());
        ASSERT_EQ(reader.nextElement(true), m_group.get());
        // The group and its two children: next comes the data element.
        ASSERT_EQ(reader.skipElement(), m_data.get());
        float floats[3];
        ASSERT_EQ(reader.readData(kFloat3Type, floats, 1), PE_NO_ERROR);
        // The rest of the data and the element's end; then the first value element's end.
        EXPECT_EQ(reader.skipElement(), PElement::getEndTagElement());
        ASSERT_EQ(reader.nextElement(true), m_values.get());
        SValues second;
        second.text = "world";
        second.integer = 7;
        expectValues(reader, second);
        EXPECT_EQ(reader.skipElement(), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
    }

    TEST_F(PBinaryParserTest, ReadingMoreDataThanTheElementHoldsFailsAndReadingGoesOn)
    {
        SBytesReader sample(writeSample({true, false}));
        PBinaryParser& reader = sample.reader;
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(false), m_values.get());
        ASSERT_EQ(reader.nextElement(false), m_group.get());
        ASSERT_EQ(reader.skipElement(), m_data.get());
        float floats[12];
        uint8_t bytesOut[4];
        EXPECT_EQ(reader.readData(kFloat3Type, floats, 4), PE_INSUFFICIENT_DATA);
        EXPECT_EQ(reader.readData(kFloat3Type, nullptr, 1), PE_NULL_POINTER);
        EXPECT_EQ(reader.readData(40, bytesOut, 1), PE_NULL_POINTER);
        EXPECT_EQ(reader.readData(kFloat3Type, floats, 2), PE_NO_ERROR);
        EXPECT_EQ(reader.skipElement(), PElement::getEndTagElement());
    }

    TEST_F(PBinaryParserTest, UnknownElementTypesAndAttributesAreSkippedBySize)
    {
        int32_t keptId = 0;
        int32_t droppedId = 0;
        int32_t changedId = 0;
        int32_t widenedId = 0;
        PAttributeDefinition oldAttributes[] = {{"kept", &keptId, PAT_INT32},
                                                {"dropped", &droppedId, PAT_STRING},
                                                {"changed", &changedId, PAT_INT32},
                                                {"widened", &widenedId, PAT_FLOAT3}};
        auto old = std::make_unique<PElement>("BPTEVOLVING", nullptr, nullptr, oldAttributes, 4, 0);
        auto gone = std::make_unique<PElement>("BPTGONE", nullptr, nullptr, s_groupAttributes, 0, 0);
        rebuild();

        PMemoryStream out(uint64_t(0), false);
        {
            PBinaryParser writer(&out, nullptr, nullptr);
            writer.open(&out, nullptr, nullptr);
            writer.setSinglePass(true);
            declare(writer, {old.get(), gone.get(), m_small.get()});
            const int32_t kept = 11;
            const int32_t changed = 12;
            const float widened[3] = {1.0f, 2.0f, 3.0f};
            const int32_t small = 5;
            ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(gone.get()), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(s_small, PAT_INT32, &small), PE_NO_ERROR);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.endElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(old.get()), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(droppedId, PAT_STRING, "gone"), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(changedId, PAT_INT32, &changed), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(widenedId, PAT_FLOAT3, widened), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(keptId, PAT_INT32, &kept), PE_NO_ERROR);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(s_small, PAT_INT32, &small), PE_NO_ERROR);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        }

        // The program changes: "BPTGONE" is no longer registered, "dropped" is gone, "changed" is now
        // a pair and "widened" four floats.
        old.reset();
        gone.reset();
        int32_t newKept = 0;
        int32_t newChanged = 0;
        int32_t newWidened = 0;
        PAttributeDefinition newAttributes[] = {
            {"widened", &newWidened, PAT_FLOAT4}, {"changed", &newChanged, PAT_FLOAT2}, {"kept", &newKept, PAT_INT32}};
        auto evolved = std::make_unique<PElement>("BPTEVOLVING", nullptr, nullptr, newAttributes, 3, 0);
        rebuild();

        PMemoryStream in(out.getBuffer(), out.size(), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(true), evolved.get());
        int32_t kept = 0;
        float pair[2] = {};
        float widened[4] = {-1, -1, -1, -1};
        EXPECT_TRUE(reader.getAttribute(newKept, &kept));
        EXPECT_EQ(kept, 11);
        EXPECT_FALSE(reader.getAttribute(newChanged, pair));
        ASSERT_TRUE(reader.getAttribute(newWidened, widened));
        EXPECT_EQ(widened[0], 1.0f);
        EXPECT_EQ(widened[2], 3.0f);
        EXPECT_EQ(widened[3], 0.0f);
        ASSERT_EQ(reader.nextElement(true), PElement::getEndTagElement());
        ASSERT_EQ(reader.nextElement(true), m_small.get());
        ASSERT_EQ(reader.nextElement(true), PElement::getEndTagElement());
        EXPECT_EQ(reader.nextElement(true), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        evolved.reset();
    }

    TEST_F(PBinaryParserTest, TheSchemaListsEveryAttributeOfAnAddedTypeOnce)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        ASSERT_EQ(writer.prepareSchema(), PE_NO_ERROR);
        ASSERT_EQ(writer.addElementToSchema(m_values.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.addElementToSchema(m_values.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.addElement(m_small.get()), PE_NO_ERROR);
        EXPECT_EQ(writer.addElementToSchema(nullptr), PE_NULL_POINTER);
        EXPECT_EQ(writer.addElementToSchema(&PBinaryParser::s_element), PE_INVALID_VALUE);
        ASSERT_EQ(writer.finalizeSchema(), PE_NO_ERROR);
        EXPECT_EQ(writer.getSchemaElementCount(), 2u);
        EXPECT_EQ(writer.getUsedAttributeCount(), 10u);
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        EXPECT_EQ(stream.size(), writer.getHeaderSize());
        const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
        // Sorted by name: "BPTSMALL" is number 1, "BPTVALUES" number 2; attribute numbers follow
        // registration order.
        EXPECT_EQ(text.find("BPTSMALL"), 24u);
        for (const char* name : {"int", "text", "float", "pair", "vector3", "vector4", "link", "int64", "text2", "n"})
            EXPECT_NE(text.find(name), std::string::npos) << name;
    }

    TEST_F(PBinaryParserTest, PObjectDeclaresItsElementsThroughTheParser)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        ASSERT_EQ(writer.prepareSchema(), PE_NO_ERROR);
        ASSERT_EQ(PObject::addToSchema(&writer), PE_NO_ERROR);
        ASSERT_EQ(writer.finalizeSchema(), PE_NO_ERROR);
        EXPECT_EQ(writer.getSchemaElementCount(), 2u);
    }

    TEST_F(PBinaryParserTest, WriterRefusesWhatItCannotWriteSoundly)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        declare(writer, {m_values.get(), m_data.get()});
        const int32_t value = 1;
        const float floats[2] = {};
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, &value), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.endElement(), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.writeData(kFloatType, floats, 1), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.beginElement(m_small.get()), PE_FUNCTION_FAILED);
        EXPECT_EQ(writer.beginElement(nullptr), PE_NULL_POINTER);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_INT32, nullptr), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeAttribute(s_small, PAT_INT32, &value), PE_FUNCTION_FAILED);
        // Types without an encoding, and types the registered attribute would not read back.
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_LINK, &value), PE_INSUFFICIENT_INFORMATION);
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, 9, &value), PE_INSUFFICIENT_INFORMATION);
        EXPECT_EQ(writer.writeAttribute(s_ids.integer, PAT_FLOAT, &value), PE_INSUFFICIENT_INFORMATION);
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_INT32, &value), PE_INSUFFICIENT_INFORMATION);
        // Texts the reader's slot cannot hold.
        const std::string longText(4096, 'x');
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, longText.c_str()), PE_INVALID_VALUE);
        EXPECT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, longText.substr(1).c_str()), PE_NO_ERROR);
        EXPECT_EQ(writer.writeData(40, floats, 1), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeData(kFloatType, nullptr, 1), PE_NULL_POINTER);
        EXPECT_EQ(writer.writeFooter(), PE_CORRUPT_DATA);
        EXPECT_EQ(writer.endElement(), PE_NO_ERROR);
        // Declaring more after finalizing, without finalizing again.
        EXPECT_EQ(writer.writeFooter(), PE_NO_ERROR);
        ASSERT_EQ(writer.addElementToSchema(m_small.get()), PE_NO_ERROR);
        EXPECT_EQ(writer.writeHeader(0), PE_FUNCTION_FAILED);
    }

    TEST_F(PBinaryParserTest, TheStringTableHoldsEachTextOnceAndCutsOnlyAtTheSlot)
    {
        PMemoryStream stream(uint64_t(0), false);
        PBinaryParser writer(&stream, nullptr, nullptr);
        writer.open(&stream, nullptr, nullptr);
        writer.setSinglePass(true);
        writer.setStringTableOption(true);
        declare(writer, {m_values.get()});
        const std::string full(4096, 'y');
        ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, "same"), PE_NO_ERROR);
        ASSERT_EQ(writer.writeAttribute(s_text2, PAT_STRING, "same"), PE_NO_ERROR);
        ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
        ASSERT_EQ(writer.writeAttribute(s_ids.text, PAT_STRING, full.c_str()), PE_NO_ERROR);
        EXPECT_EQ(writer.writeAttribute(s_text2, PAT_STRING, (full + "z").c_str()), PE_INVALID_VALUE);
        ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
        ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);

        // The table: offset and size fields after the schema point at count 2, "same", the long text.
        const Bytes bytes(stream.getBuffer(), stream.getBuffer() + stream.size());
        const size_t fields = size_t(writer.getHeaderSize()) - 16;
        uint64_t offset = 0;
        uint64_t size = 0;
        for (int i = 0; i < 8; ++i)
        {
            offset = (offset << 8) | bytes[fields + i];
            size = (size << 8) | bytes[fields + 8 + i];
        }
        EXPECT_EQ(size, 4u + 4u + 4u + 4u + 4096u);
        EXPECT_EQ(offset + size, bytes.size());
        EXPECT_EQ(Bytes(bytes.begin() + long(offset), bytes.begin() + long(offset) + 12),
                  (Bytes{0, 0, 0, 2, 0, 0, 0, 4, 's', 'a', 'm', 'e'}));

        PMemoryStream in(stream.getBuffer(), stream.size(), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        reader.setStringTableOption(true);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        const char* text = nullptr;
        ASSERT_EQ(reader.nextElement(false), m_values.get());
        ASSERT_TRUE(reader.getAttribute(s_text2, &text));
        EXPECT_STREQ(text, "same");
        ASSERT_EQ(reader.nextElement(false), m_values.get());
        ASSERT_TRUE(reader.getAttribute(s_ids.text, &text));
        EXPECT_EQ(std::string(text), full.substr(0, 4095));
        EXPECT_FALSE(reader.getAttribute(s_text2, &text));
        EXPECT_EQ(reader.nextElement(false), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);

        // Read without the option the file is not understood, and never read as a success.
        PMemoryStream plain(stream.getBuffer(), stream.size(), false, true);
        PResult failure = PE_NO_ERROR;
        EXPECT_FALSE(readAll(&plain, false, &failure));
        EXPECT_TRUE(failure == PE_CORRUPT_DATA || failure == PE_INSUFFICIENT_DATA) << failure;
    }

    TEST_F(PBinaryParserTest, LinksAreWrittenAsNamesAndReadBackAsTexts)
    {
        PDatabase own("own.db");
        PDatabase other("other.db");
        PDatabase unnamed(nullptr);
        PObject* local = make(own, "local");
        PObject* remote = make(other, "remote");
        PObject* transient = make(own, "temporary");
        PObject* stray = make(unnamed, "stray");
        ASSERT_NE(local, nullptr);
        ASSERT_NE(remote, nullptr);
        ASSERT_NE(transient, nullptr);
        ASSERT_NE(stray, nullptr);
        transient->setIsTransient(true);

        for (bool stringTable : {false, true})
        {
            SCOPED_TRACE(stringTable ? "string table" : "plain");
            PMemoryStream stream(uint64_t(0), false);
            PBinaryParser writer(&stream, &own, nullptr);
            writer.open(&stream, &own, nullptr);
            writer.setSinglePass(true);
            writer.setStringTableOption(stringTable);
            declare(writer, {m_values.get()});
            PObject* target = nullptr;
            PLinkProxy<PObject> proxy(&target);
            ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
            const std::vector<std::pair<PObject*, std::string>> cases = {
                {local, "#local"}, {remote, "other.db#remote"}, {transient, ""}, {nullptr, ""}};
            for (const auto& entry : cases)
            {
                target = entry.first;
                ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
                // The link attribute and a text attribute written as a link read back alike.
                ASSERT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy), PE_NO_ERROR);
                ASSERT_EQ(writer.writeLinkAttribute(s_ids.text, PAT_LINK, &proxy), PE_NO_ERROR);
                ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            }
            ASSERT_EQ(writer.beginElement(m_values.get()), PE_NO_ERROR);
            target = stray;
            EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy), PE_NOT_FOUND);
            EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_STRING, &proxy), PE_INSUFFICIENT_INFORMATION);
            EXPECT_EQ(writer.writeLinkAttribute(s_ids.integer, PAT_LINK, &proxy), PE_INSUFFICIENT_INFORMATION);
            EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, nullptr), PE_NULL_POINTER);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            EXPECT_EQ(writer.writeLinkAttribute(s_ids.link, PAT_LINK, &proxy), PE_CORRUPT_DATA);
            ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);

            if (!stringTable)
            {
                // The transient target: a value of length 1 holding one zero byte.
                const std::string bytes(reinterpret_cast<const char*>(stream.getBuffer()), stream.size());
                EXPECT_NE(bytes.find(std::string("\0\0\0\5\0\0\0\1\0", 9)), std::string::npos);
            }

            PMemoryStream in(stream.getBuffer(), stream.size(), false, true);
            PBinaryParser reader(&in, &own, nullptr);
            reader.setStringTableOption(stringTable);
            ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
            for (const auto& entry : cases)
            {
                ASSERT_EQ(reader.nextElement(false), m_values.get());
                const char* text = nullptr;
                ASSERT_TRUE(reader.accessString(s_ids.link, text));
                EXPECT_EQ(std::string(text), entry.second);
                ASSERT_TRUE(reader.getAttribute(s_ids.text, &text));
                EXPECT_EQ(std::string(text), entry.second);
            }
            ASSERT_EQ(reader.nextElement(false), m_values.get());
            EXPECT_EQ(reader.nextElement(false), nullptr);
            EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        }
        delete stray;
        delete transient;
        delete remote;
        delete local;
    }

    TEST_F(PBinaryParserTest, FilesCutAtEveryPointFailCleanly)
    {
        // Every cut of two files of about a kilobyte, read through two kinds of stream: about three
        // thousand short reads, one parser reused for all of them.
        for (const SMode& mode : {SMode{true, false}, SMode{true, true}})
        {
            const Bytes whole = writeSample(mode);
            PResult failure = PE_FUNCTION_FAILED;
            {
                Bytes copy = whole;
                PMemoryStream stream(copy.data(), copy.size(), false, true);
                ASSERT_TRUE(readAll(&stream, mode.stringTable, &failure)) << failure;
            }
            PBinaryParser reader(nullptr, nullptr, nullptr);
            for (size_t cut = 0; cut < whole.size(); ++cut)
            {
                Bytes copy(whole.begin(), whole.begin() + long(cut));
                PMemoryStream stream(copy.data(), copy.size(), false, true);
                const bool read = readAll(reader, &stream, mode.stringTable, &failure);
                EXPECT_TRUE(!read && (failure == PE_INSUFFICIENT_DATA || failure == PE_CORRUPT_DATA))
                    << "cut at " << cut << " of " << whole.size() << ", string table " << mode.stringTable << ": " << failure;
                if (!mode.stringTable)
                {
                    // A stream that cannot tell its size finds the cut while reading the elements.
                    SequentialStream sequential(copy);
                    const bool readSequentially = readAll(reader, &sequential, false, &failure);
                    EXPECT_TRUE(!readSequentially && (failure == PE_INSUFFICIENT_DATA || failure == PE_CORRUPT_DATA))
                        << "cut at " << cut << " of " << whole.size() << ", sequential: " << failure;
                }
            }
        }
    }

    TEST_F(PBinaryParserTest, CorruptedNumbersAndSizesAreCorruptData)
    {
        // Offsets into the 69 bytes of the small file (see ASmallFileHasTheseExactBytes).
        struct SCase
        {
            const char* what;
            size_t offset;
            uint32_t value;
            bool inHeader;
        };
        const SCase cases[] = {
            {"magic", 0, 0x44415A46, true},
            {"file length below the counts", 4, 4, true},
            {"attribute count beyond the file", 8, 0x40000000, true},
            {"element count beyond the file", 12, 0x40000000, true},
            {"schema element number 0", 16, 0, true},
            {"schema element number above the count", 16, 2, true},
            {"schema name longer than any name", 20, 5000, true},
            {"schema name beyond the file", 20, 900, true},
            {"attribute entries beyond the file", 32, 1000, true},
            {"schema attribute number 0", 36, 0, true},
            {"schema attribute number above the count", 36, 2, true},
            {"element number 0", 45, 0, false},
            {"element number above the schema", 45, 2, false},
            {"element size beyond the file", 49, 17, false},
            {"element size below its fields", 49, 3, false},
            {"attribute block beyond the element", 53, 13, false},
            {"attribute number 0", 57, 0, false},
            {"attribute number above the schema", 57, 2, false},
            {"value size beyond the attribute block", 61, 5, false},
        };
        PMemoryStream stream(uint64_t(0), false);
        {
            PBinaryParser writer(&stream, nullptr, nullptr);
            writer.open(&stream, nullptr, nullptr);
            writer.setSinglePass(true);
            declare(writer, {m_small.get()});
            const int32_t value = 0x01020304;
            ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
            ASSERT_EQ(writer.beginElement(m_small.get()), PE_NO_ERROR);
            ASSERT_EQ(writer.writeAttribute(s_small, PAT_INT32, &value), PE_NO_ERROR);
            ASSERT_EQ(writer.endEmptyElement(), PE_NO_ERROR);
            ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        }
        const Bytes good(stream.getBuffer(), stream.getBuffer() + stream.size());
        ASSERT_EQ(good.size(), 69u);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            Bytes bytes = good;
            putU32At(bytes, c.offset, c.value);
            PMemoryStream in(bytes.data(), bytes.size(), false, true);
            PBinaryParser reader(&in, nullptr, nullptr);
            const PResult header = reader.readHeader();
            if (c.inHeader)
            {
                EXPECT_EQ(header, PE_CORRUPT_DATA);
                EXPECT_EQ(reader.nextElement(true), nullptr);
                EXPECT_EQ(reader.getLastResult(), PE_CORRUPT_DATA);
                continue;
            }
            ASSERT_EQ(header, PE_NO_ERROR);
            EXPECT_EQ(reader.nextElement(true), nullptr);
            EXPECT_EQ(reader.getLastResult(), PE_CORRUPT_DATA);
            // A failure stays: the reader never goes on past it.
            EXPECT_EQ(reader.nextElement(true), nullptr);
            EXPECT_EQ(reader.skipElement(), nullptr);
            EXPECT_EQ(reader.getLastResult(), PE_CORRUPT_DATA);
        }
    }

    TEST_F(PBinaryParserTest, TextValuesThatBreakTheirBoundsAreCorruptData)
    {
        // A values element carrying one text attribute, built by hand around the writer's schema.
        PMemoryStream stream(uint64_t(0), false);
        {
            PBinaryParser writer(&stream, nullptr, nullptr);
            writer.open(&stream, nullptr, nullptr);
            writer.setSinglePass(true);
            declare(writer, {m_values.get()});
            ASSERT_EQ(writer.writeHeader(0), PE_NO_ERROR);
            ASSERT_EQ(writer.writeFooter(), PE_NO_ERROR);
        }
        const Bytes header(stream.getBuffer(), stream.getBuffer() + stream.size());
        const uint32_t textNumber = 2; // "text" is the second registered attribute of the type
        auto build = [&](uint32_t declaredLength, uint32_t actualLength, uint32_t valueSize)
        {
            Bytes bytes = header;
            appendU32(bytes, 1);
            appendU32(bytes, 4 + 8 + valueSize);
            appendU32(bytes, 8 + valueSize);
            appendU32(bytes, textNumber);
            appendU32(bytes, valueSize);
            appendU32(bytes, declaredLength);
            bytes.insert(bytes.end(), actualLength, 'q');
            putU32At(bytes, 4, uint32_t(bytes.size() - 8));
            return bytes;
        };
        struct SCase
        {
            const char* what;
            uint32_t declared;
            uint32_t actual;
            uint32_t valueSize;
            PResult expected;
        };
        const SCase cases[] = {
            {"a full slot", 4095, 4095, 4099, PE_NO_ERROR},
            {"one byte more than a slot", 4096, 4096, 4100, PE_CORRUPT_DATA},
            {"a length beyond the value", 10, 4, 8, PE_CORRUPT_DATA},
            {"a value too small for its length", 0, 0, 3, PE_CORRUPT_DATA},
        };
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            Bytes bytes = build(c.declared, c.actual, c.valueSize);
            if (c.valueSize < 4)
            {
                bytes.resize(bytes.size() - (4 - c.valueSize));
                putU32At(bytes, 4, uint32_t(bytes.size() - 8));
            }
            PMemoryStream in(bytes.data(), bytes.size(), false, true);
            PBinaryParser reader(&in, nullptr, nullptr);
            ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
            PElement* element = reader.nextElement(true);
            EXPECT_EQ(reader.getLastResult(), c.expected);
            if (c.expected == PE_NO_ERROR)
            {
                ASSERT_EQ(element, m_values.get());
                const char* text = nullptr;
                ASSERT_TRUE(reader.getAttribute(s_ids.text, &text));
                EXPECT_EQ(std::strlen(text), 4095u);
            }
            else
            {
                EXPECT_EQ(element, nullptr);
            }
        }
    }

    TEST_F(PBinaryParserTest, CorruptedStringTablesAreRefused)
    {
        const Bytes whole = writeSample({true, true});
        // The two u64 fields follow the schema; the table ends the file.
        PMemoryStream probe(uint64_t(0), false);
        PBinaryParser sizer(&probe, nullptr, nullptr);
        sizer.setStringTableOption(true);
        declare(sizer, {m_values.get(), m_group.get(), m_data.get()});
        const size_t fields = size_t(sizer.getHeaderSize()) - 16;
        uint64_t offset = 0;
        for (int i = 0; i < 8; ++i)
            offset = (offset << 8) | whole[fields + i];
        struct SCase
        {
            const char* what;
            size_t at;
            uint32_t value;
            PResult expected;
        };
        const SCase cases[] = {
            {"offset inside the elements", fields + 4, 100, PE_CORRUPT_DATA},
            {"offset beyond the file", fields + 4, 0x7FFFFFFF, PE_INSUFFICIENT_DATA},
            {"size beyond the file", fields + 12, 0x7FFFFFFF, PE_INSUFFICIENT_DATA},
            {"size below the count", fields + 12, 3, PE_CORRUPT_DATA},
            {"count beyond the table", size_t(offset), 1000, PE_CORRUPT_DATA},
            {"string longer than a table entry", size_t(offset) + 4, 5000, PE_CORRUPT_DATA},
            {"string beyond the table", size_t(offset) + 4, 500, PE_CORRUPT_DATA},
            // "hello" and "world": 13 bytes fit what follows the first length, not the texts' room.
            {"string over the later strings' lengths", size_t(offset) + 4, 13, PE_CORRUPT_DATA},
        };
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(c.what);
            Bytes bytes = whole;
            putU32At(bytes, c.at, c.value);
            PMemoryStream in(bytes.data(), bytes.size(), false, true);
            PBinaryParser reader(&in, nullptr, nullptr);
            reader.setStringTableOption(true);
            EXPECT_EQ(reader.readHeader(), c.expected);
        }
        // An index outside the table.
        Bytes bytes = whole;
        putU32At(bytes, size_t(offset), 1);
        putU32At(bytes, fields + 12, 4 + 4 + 5);
        PMemoryStream in(bytes.data(), bytes.size() - (whole.size() - size_t(offset) - 13), false, true);
        PBinaryParser reader(&in, nullptr, nullptr);
        reader.setStringTableOption(true);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        // The first elements use "hello" (index 0); the first "world" (index 1) stops reading.
        int elements = 0;
        while (reader.nextElement(true) != nullptr)
            ++elements;
        EXPECT_EQ(elements, 4);
        EXPECT_EQ(reader.getLastResult(), PE_CORRUPT_DATA);
    }

    TEST_F(PBinaryParserTest, ReadingNeedsAHeaderAndOpenForgetsThePreviousFile)
    {
        SBytesReader sample(writeSample({true, false}));
        PBinaryParser& reader = sample.reader;
        EXPECT_EQ(reader.nextElement(true), nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NOT_INITIALIZED);
        reader.open(&sample.stream, nullptr, nullptr);
        EXPECT_EQ(reader.getLastResult(), PE_NO_ERROR);
        ASSERT_EQ(reader.readHeader(), PE_NO_ERROR);
        ASSERT_EQ(reader.nextElement(true), m_values.get());
        reader.close();
        EXPECT_EQ(reader.getCurrentElement(), nullptr);
        EXPECT_EQ(reader.getStream(), nullptr);
    }
}
