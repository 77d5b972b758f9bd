#include "SceneCore/Core/PParser.h"

#include "Common/CommonCore/ccTokenDictionary.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/tests/PValueAttributes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace DAZE;

namespace
{
    // A parser that records what it is asked to write and lets the tests fill its value store as a
    // reading parser does.
    class RecordingParser : public PParser
    {
    public:
        struct SWrite
        {
            int32_t id;
            uint32_t type;
            std::vector<uint8_t> bytes;
        };

        using PParser::clearAttributes;
        using PParser::getValueSlot;
        using PParser::PParser;
        using PParser::setCurrentElement;
        using PParser::storeAttribute;
        using PParser::storeString;

        PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase*) override { return PE_UNSUPPORTED; }
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override
        {
            const auto* bytes = static_cast<const uint8_t*>(value);
            size_t size = 0;
            switch (type)
            {
            case PAT_STRING:
                size = std::strlen(static_cast<const char*>(value));
                break;
            case PAT_INT32:
            case PAT_FLOAT:
                size = 4;
                break;
            case PAT_FLOAT3:
                size = 12;
                break;
            case PAT_FLOAT4:
                size = 16;
                break;
            default:
                size = 8;
                break;
            }
            writes.push_back({id, type, std::vector<uint8_t>(bytes, bytes + size)});
            return PE_NO_ERROR;
        }
        PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult readHeader() override { return PE_NO_ERROR; }
        PElement* nextElement(bool) override { return nullptr; }
        PElement* skipElement() override { return nullptr; }
        bool isBinary() override { return false; }
        PResult writeHeader(uint32_t) override { return PE_NO_ERROR; }
        PResult writeFooter() override { return PE_NO_ERROR; }
        PResult beginElement(PElement*) override { return PE_NO_ERROR; }
        PResult endEmptyElement() override { return PE_NO_ERROR; }
        PResult endElement() override { return PE_NO_ERROR; }
        PResult writeData(uint32_t, const void*, uint32_t) override { return PE_NO_ERROR; }

        std::vector<SWrite> writes;
    };

    template <class T>
    std::vector<uint8_t> bytesOf(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        return std::vector<uint8_t>(bytes, bytes + sizeof(T));
    }

    SceneTest::SValueAttributeIds s_ids;
    int32_t s_text2 = 0;
    auto s_attributes = SceneTest::makeValueAttributes(s_ids, PAttributeDefinition{"text2", &s_text2, PAT_STRING});

    // The test element type lives only while a test runs; the registry's tables are rebuilt around it.
    class ParserTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_element =
                std::make_unique<PElement>("PARSERTESTVALUES", nullptr, nullptr, s_attributes.data(), int32_t(s_attributes.size()), 0);
            ASSERT_EQ(PElement::assignTypeIds(), PE_NO_ERROR);
            ASSERT_EQ(PElement::buildAttributeTable(), PE_NO_ERROR);
        }
        void TearDown() override
        {
            m_element.reset();
            PElement::assignTypeIds();
            PElement::buildAttributeTable();
        }

        std::unique_ptr<PElement> m_element;
        PMemoryStream m_readStream{uint64_t(0), true};
        PMemoryStream m_writeStream{uint64_t(0), false};
    };
}

TEST_F(ParserTest, EveryAttributeGetsAnAlignedSlotOfItsTypesSize)
{
    RecordingParser parser(&m_readStream, nullptr, nullptr);
    EXPECT_EQ(parser.getAttributeIdCount(), PElement::s_getAttributeCount());
    EXPECT_EQ(parser.getValueSlot(0), nullptr);

    struct Case
    {
        int32_t id;
        uintptr_t alignment;
        uintptr_t size;
    };
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
    for (const Case& c :
         {Case{s_ids.integer, 4, 4}, Case{s_ids.text, 1, 4096}, Case{s_ids.real, 4, 4}, Case{s_ids.pair, 8, 8}, Case{s_ids.vector3, 16, 16},
          Case{s_ids.vector4, 16, 16}, Case{s_ids.int64, 8, 8}, Case{s_text2, 1, 4096}, Case{s_ids.link, 1, 4096}})
    {
        auto slot = reinterpret_cast<uintptr_t>(parser.getValueSlot(c.id));
        ASSERT_NE(slot, 0u) << c.id;
        EXPECT_EQ(slot % c.alignment, 0u) << c.id;
        ranges.emplace_back(slot, slot + c.size);
    }
    // The slots never overlap.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_LE(ranges[i - 1].second, ranges[i].first);

    uint32_t alignment = 0;
    uint32_t size = 0;
    // A link is read back as the text it was written as.
    PParser::s_getSlotLayout(PAT_LINK, alignment, size);
    EXPECT_EQ(alignment, 1u);
    EXPECT_EQ(size, 4096u);
    PParser::s_getSlotLayout(99, alignment, size);
    EXPECT_EQ(size, 0u);
    PParser::s_getSlotLayout(PAT_STRING, alignment, size);
    EXPECT_EQ(size, 4096u);
}

TEST_F(ParserTest, AnElementWithoutAttributesAnswersNothing)
{
    RecordingParser parser(&m_readStream, nullptr, nullptr);
    uint8_t out[16] = {};
    for (int32_t id = 0; id <= parser.getAttributeIdCount() + 1; ++id)
        EXPECT_FALSE(parser.getAttribute(id, out)) << id;
}

TEST_F(ParserTest, StoredValuesCopyOutByType)
{
    RecordingParser parser(&m_readStream, nullptr, nullptr);
    const int32_t integer = -5;
    const float real = 1.5f;
    const float pair[2] = {1.0f, 2.0f};
    const float vector3[3] = {3.0f, 4.0f, 5.0f};
    const float vector4[4] = {6.0f, 7.0f, 8.0f, 9.0f};
    const int64_t big = -1234567890123ll;
    struct Case
    {
        int32_t id;
        std::vector<uint8_t> value;
    };
    std::vector<Case> cases = {{s_ids.integer, bytesOf(integer)}, {s_ids.real, bytesOf(real)},       {s_ids.pair, bytesOf(pair)},
                               {s_ids.vector3, bytesOf(vector3)}, {s_ids.vector4, bytesOf(vector4)}, {s_ids.int64, bytesOf(big)}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(parser.storeAttribute(c.id, c.value.data(), uint32_t(c.value.size()))) << c.id;
        std::vector<uint8_t> out(c.value.size() + 4, 0xEE);
        ASSERT_TRUE(parser.getAttribute(c.id, out.data())) << c.id;
        EXPECT_TRUE(std::equal(c.value.begin(), c.value.end(), out.begin())) << c.id;
        // Exactly the type's bytes are copied, no more.
        EXPECT_EQ(out[c.value.size()], 0xEE) << c.id;
    }

    // A value must have the size of its type.
    EXPECT_FALSE(parser.storeAttribute(s_ids.integer, &big, 8));
    EXPECT_FALSE(parser.storeAttribute(s_ids.vector3, vector4, 16));
    // Links and texts have no fixed-size value.
    EXPECT_FALSE(parser.storeAttribute(s_ids.link, &integer, 4));
    EXPECT_FALSE(parser.storeAttribute(s_ids.text, &integer, 4));
    EXPECT_FALSE(parser.getAttribute(s_ids.link, bytesOf(integer).data()));

    // A new element starts with none of them.
    parser.clearAttributes();
    int32_t untouched = 77;
    EXPECT_FALSE(parser.getAttribute(s_ids.integer, &untouched));
    EXPECT_EQ(untouched, 77);
}

TEST_F(ParserTest, TextsLiveInTheirSlotUntilTheNextElement)
{
    RecordingParser parser(&m_readStream, nullptr, nullptr);
    ASSERT_TRUE(parser.storeString(s_ids.text, "hello", 5));
    const char* text = nullptr;
    ASSERT_TRUE(parser.getAttribute(s_ids.text, &text));
    EXPECT_EQ(text, parser.getValueSlot(s_ids.text));
    EXPECT_STREQ(text, "hello");

    parser.clearAttributes();
    ASSERT_TRUE(parser.storeString(s_ids.text, "bye", 3));
    // The earlier pointer now shows the next element's text.
    EXPECT_STREQ(text, "bye");

    // The longest text that fits is 4095 characters; a longer one is refused and stores nothing.
    std::string longest(4095, 'x');
    EXPECT_TRUE(parser.storeString(s_text2, longest.c_str(), longest.size()));
    std::string tooLong(4096, 'y');
    parser.clearAttributes();
    EXPECT_FALSE(parser.storeString(s_text2, tooLong.c_str(), tooLong.size()));
    EXPECT_FALSE(parser.getAttribute(s_text2, &text));
    EXPECT_FALSE(parser.storeString(s_ids.integer, "1", 1));
    // A link's text is kept like a text, for the object's load to hand to the link handler.
    ASSERT_TRUE(parser.storeString(s_ids.link, "base#object", 11));
    ASSERT_TRUE(parser.getAttribute(s_ids.link, &text));
    EXPECT_STREQ(text, "base#object");
    const char* viaAccessor = nullptr;
    ASSERT_TRUE(parser.accessString(s_ids.link, viaAccessor));
    EXPECT_STREQ(viaAccessor, "base#object");
}

TEST_F(ParserTest, AccessorsReadWhileTheStreamIsRead)
{
    RecordingParser parser(&m_readStream, nullptr, nullptr);
    ASSERT_TRUE(parser.isReading());
    struct Case
    {
        int32_t stored;
        bool expected;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}})
    {
        parser.clearAttributes();
        ASSERT_TRUE(parser.storeAttribute(s_ids.integer, &c.stored, 4));
        bool value = !c.expected;
        EXPECT_TRUE(parser.accessBool(s_ids.integer, value));
        EXPECT_EQ(value, c.expected) << c.stored;
    }

    // Absent attributes leave the caller's defaults alone.
    parser.clearAttributes();
    bool flag = true;
    int32_t integer = 9;
    float real = 2.5f;
    const char* text = "default";
    EXPECT_FALSE(parser.accessBool(s_ids.integer, flag));
    EXPECT_FALSE(parser.accessInt(s_ids.integer, integer));
    EXPECT_FALSE(parser.accessFloat(s_ids.real, real));
    EXPECT_FALSE(parser.accessString(s_ids.text, text));
    EXPECT_TRUE(flag);
    EXPECT_EQ(integer, 9);
    EXPECT_EQ(real, 2.5f);
    EXPECT_STREQ(text, "default");

    const float vector3[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_TRUE(parser.storeAttribute(s_ids.vector3, vector3, 12));
    float three[3] = {};
    EXPECT_TRUE(parser.accessFloat3(s_ids.vector3, three));
    EXPECT_EQ(three[2], 3.0f);

    ASSERT_TRUE(parser.storeString(s_ids.text, "name", 4));
    EXPECT_TRUE(parser.accessString(s_ids.text, text));
    EXPECT_STREQ(text, "name");

    // An accessor reads only attributes of its own kind: a 64-bit value never lands in a 32-bit one.
    const int64_t big = 1;
    ASSERT_TRUE(parser.storeAttribute(s_ids.int64, &big, 8));
    int32_t small = 5;
    EXPECT_FALSE(parser.accessInt(s_ids.int64, small));
    EXPECT_EQ(small, 5);
    EXPECT_FALSE(parser.accessFloat(s_ids.integer, real));
    EXPECT_TRUE(parser.writes.empty());
}

TEST_F(ParserTest, AccessorsWriteOtherwise)
{
    RecordingParser parser(&m_writeStream, nullptr, nullptr);
    ASSERT_FALSE(parser.isReading());
    bool yes = true;
    bool no = false;
    uint32_t unsignedValue = 0xFFFFFFFFu;
    float real = 0.25f;
    float three[3] = {1.0f, 2.0f, 3.0f};
    float four[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const char* text = "abc";
    const char* none = nullptr;
    EXPECT_TRUE(parser.accessBool(s_ids.integer, yes));
    EXPECT_TRUE(parser.accessBool(s_ids.integer, no));
    EXPECT_TRUE(parser.accessUInt(s_ids.integer, unsignedValue));
    EXPECT_TRUE(parser.accessFloat(s_ids.real, real));
    EXPECT_TRUE(parser.accessFloat3(s_ids.vector3, three));
    EXPECT_TRUE(parser.accessFloat4(s_ids.vector4, four));
    EXPECT_TRUE(parser.accessString(s_ids.text, text));
    EXPECT_TRUE(parser.accessString(s_ids.text, none));

    ASSERT_EQ(parser.writes.size(), 8u);
    struct Expected
    {
        int32_t id;
        uint32_t type;
        std::vector<uint8_t> bytes;
    };
    const int32_t one = 1;
    const int32_t zero = 0;
    std::vector<Expected> expected = {
        {s_ids.integer, 1, bytesOf(one)},           {s_ids.integer, 1, bytesOf(zero)},
        {s_ids.integer, 1, bytesOf(unsignedValue)}, {s_ids.real, 3, bytesOf(real)},
        {s_ids.vector3, 5, bytesOf(three)},         {s_ids.vector4, 6, bytesOf(four)},
        {s_ids.text, 2, {'a', 'b', 'c'}},           {s_ids.text, 2, {}},
    };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(parser.writes[i].id, expected[i].id) << i;
        EXPECT_EQ(parser.writes[i].type, expected[i].type) << i;
        EXPECT_EQ(parser.writes[i].bytes, expected[i].bytes) << i;
    }
}

TEST_F(ParserTest, OpenAndCloseAttachAndDetach)
{
    RecordingParser parser(nullptr, nullptr, nullptr);
    EXPECT_FALSE(parser.isReading());
    EXPECT_EQ(parser.getPassCount(), 1u);

    auto* database = reinterpret_cast<PDatabase*>(uintptr_t(0x1000));
    auto* handler = reinterpret_cast<PLinkResolverLoadHandler*>(uintptr_t(0x2000));
    parser.setCurrentElement(m_element.get());
    parser.open(&m_readStream, database, handler);
    EXPECT_EQ(parser.getStream(), &m_readStream);
    EXPECT_EQ(parser.getDatabase(), database);
    EXPECT_EQ(parser.getLinkHandler(), handler);
    EXPECT_EQ(parser.getCurrentElement(), nullptr);
    EXPECT_TRUE(parser.isReading());

    parser.setCurrentElement(m_element.get());
    parser.close();
    EXPECT_EQ(parser.getStream(), nullptr);
    EXPECT_EQ(parser.getDatabase(), nullptr);
    EXPECT_EQ(parser.getLinkHandler(), nullptr);
    EXPECT_EQ(parser.getCurrentElement(), nullptr);
}

TEST_F(ParserTest, ParsersHaveAnUnnamedElementTypeUnderTheRoot)
{
    RecordingParser parser(nullptr, nullptr, nullptr);
    EXPECT_EQ(parser.getElement(), &PParser::s_element);
    EXPECT_EQ(PParser::s_element.getName(), nullptr);
    EXPECT_EQ(PParser::s_element.getParent(), &PBase::s_element);
    EXPECT_TRUE(parser.isTypeOf(&PParser::s_element));
    EXPECT_TRUE(parser.isTypeOf(&PBase::s_element));
    EXPECT_FALSE(parser.isTypeOf(&PObject::s_element));
}

TEST(PParserTokens, NamesAndValues)
{
    static const PParser::STokenEntry table[] = {{"NONE", 0}, {"CCW", 1}, {"CW", 2}, {"ALSO_CW", 2}, {nullptr, 7}};
    struct NameCase
    {
        const char* name;
        uint32_t value;
    };
    for (const NameCase& c : {NameCase{"NONE", 0}, NameCase{"CW", 2}, NameCase{"ALSO_CW", 2}, NameCase{"cw", 7}, NameCase{"C", 7},
                              NameCase{"", 7}, NameCase{nullptr, 7}})
        EXPECT_EQ(PParser::s_tokenToValue(table, c.name), c.value) << (c.name != nullptr ? c.name : "(null)");
    EXPECT_STREQ(PParser::s_valueToToken(table, 1), "CCW");
    EXPECT_STREQ(PParser::s_valueToToken(table, 2), "CW");
    EXPECT_STREQ(PParser::s_valueToToken(table, 7), "UNKNOWN");
    EXPECT_EQ(PParser::s_tokenToValue(static_cast<const PParser::STokenEntry*>(nullptr), "CW"), 0u);
    EXPECT_STREQ(PParser::s_valueToToken(static_cast<const PParser::STokenEntry*>(nullptr), 0), "UNKNOWN");
}

TEST(PParserTokens, CommonCoreDictionariesMatchNamesExactly)
{
    using Dictionary = CommonCore::ccTokenDictionaryBase<unsigned int>;
    static const Dictionary table[] = {{"Fast", 1}, {"Slow*", 2}, {nullptr, 9}};
    EXPECT_EQ(PParser::s_tokenToValue(table, "Fast"), 1u);
    // Neither case nor patterns are looked at here.
    EXPECT_EQ(PParser::s_tokenToValue(table, "fast"), 9u);
    EXPECT_EQ(PParser::s_tokenToValue(table, "Slower"), 9u);
    EXPECT_EQ(PParser::s_tokenToValue(table, "Slow*"), 2u);
    EXPECT_STREQ(PParser::s_valueToToken(table, 2), "Slow*");
    EXPECT_STREQ(PParser::s_valueToToken(table, 3), "UNKNOWN");
}
