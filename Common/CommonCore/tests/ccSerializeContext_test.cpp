// Tests of ccSerializeContext: values moved through memory streams in the binary form (layout, round
// trips, short reads), values read from XML attributes, texts and child elements, and child contexts.
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/CommonCore/ccSerializeContext.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccSerializeContext_test
{
using namespace CommonCore;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;
using Context = ccSerializeContext;

namespace
{
    const ccTokenDictionaryBase<unsigned int> kSpeeds[] = {{"Stopped", 0}, {"Slow", 1}, {"Fast", 2}, {nullptr, 0}};
    const char* const kColours[] = {"Red", "Green", "Blue"};

    class ccSerializeContextTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveAtStart = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_liveAtStart) << "a block leaked"; }
        int64_t m_liveAtStart = 0;
    };

    std::vector<uint8_t> bytesOf(const ccMemoryStream& stream)
    {
        return std::vector<uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getSize());
    }

    ccXmlElement* addElement(ccXmlNode* parent, const char* name, const char* text = nullptr)
    {
        ccXmlElement* element = new ccXmlElement(name);
        EXPECT_TRUE(parent->appendChild(element));
        if (text != nullptr)
        {
            EXPECT_TRUE(element->addText(text));
        }
        return element;
    }

    Matrix4 sampleMatrix()
    {
        Matrix4 matrix;
        for (int column = 0; column < 4; ++column)
            matrix.setCol(column, Vector4(float(column * 4 + 1), float(column * 4 + 2), float(column * 4 + 3), float(column * 4 + 4)));
        return matrix;
    }

    // Every kind of value, moved in one fixed order.
    struct SValues
    {
        Vector3 position;
        Vector4 colour;
        Matrix4 transform;
        bool visible = false;
        int32_t offset = 0;
        uint32_t count = 0;
        float scale = 0.0f;
        ccString name;
        ccFileName file;
        uint32_t colourIndex = 0;
        uint32_t speed = 0;

        bool serialize(Context& context)
        {
            bool ok = context.serializeVector3("position", position);
            ok = context.serializeVector4("colour", colour) && ok;
            ok = context.serializeMatrix4("transform", transform) && ok;
            ok = context.serializeBool("visible", visible) && ok;
            ok = context.serializeInt("offset", offset) && ok;
            ok = context.serializeInt("count", count) && ok;
            ok = context.serializeFloat("scale", scale) && ok;
            ok = context.serializeString("name", name) && ok;
            ok = context.serializeFileName("file", file) && ok;
            ok = context.serializeTokenIndex("colourIndex", colourIndex, kColours, 3) && ok;
            ok = context.serializeTokenValue("speed", speed, kSpeeds) && ok;
            return ok;
        }
    };

    // Records the context it was handed and reads or writes two values through it.
    class SRecorder : public ccSerializable
    {
    public:
        bool serialize(ccSerializeContext& context) override
        {
            ++m_calls;
            m_direction = context.getDirection();
            m_format = context.getFormat();
            m_document = context.getDocument();
            m_element = context.getCurrentElement();
            m_stream = context.getStream();
            m_classId = context.getClassId().c_str() != nullptr ? context.getClassId().c_str() : "";
            bool ok = context.serializeInt("id", m_id);
            return context.serializeString("label", m_label) && ok;
        }

        int m_calls = 0;
        uint32_t m_direction = 99;
        uint32_t m_format = 99;
        ccXmlNode* m_document = nullptr;
        ccXmlNode* m_element = nullptr;
        ccMemoryStream* m_stream = nullptr;
        std::string m_classId;
        int32_t m_id = 0;
        ccString m_label;
    };
}

// ---- Construction ----

TEST_F(ccSerializeContextTest, ConstructorsSetTheFields)
{
    Context empty;
    EXPECT_EQ(empty.getDirection(), 0u);
    EXPECT_EQ(empty.getFormat(), 0u);
    EXPECT_EQ(empty.getDocument(), nullptr);
    EXPECT_EQ(empty.getCurrentElement(), nullptr);
    EXPECT_EQ(empty.getStream(), nullptr);
    EXPECT_TRUE(empty.getClassId().isEmpty());

    ccMemoryStream stream;
    char classId[] = "BinaryClass";
    Context binary(Context::EDirection_Write, Context::EFormat_Binary, &stream, classId);
    classId[0] = 'X';
    EXPECT_EQ(binary.getDirection(), 1u);
    EXPECT_EQ(binary.getStream(), &stream);
    EXPECT_STREQ(binary.getClassId().c_str(), "BinaryClass") << "the class id text is copied";

    ccXmlDocument document(ccFileName("layout.xml"));
    ccXmlElement* root = addElement(&document, "Root");
    Context onDocument(Context::EDirection_Read, Context::EFormat_Xml, &document, "Layout", nullptr);
    EXPECT_EQ(onDocument.getFormat(), 1u);
    EXPECT_EQ(onDocument.getDocument(), &document);
    EXPECT_EQ(onDocument.getCurrentElement(), &document) << "no element: the document is current";
    Context onRoot(Context::EDirection_Read, Context::EFormat_Xml, &document, "Layout", root);
    EXPECT_EQ(onRoot.getCurrentElement(), root);
}

TEST_F(ccSerializeContextTest, DestroyDeletesTheDocumentThenTheContext)
{
    ccXmlDocument* document = new ccXmlDocument(ccFileName("file.xml"));
    addElement(document, "Root", "text");
    Context* context = new Context(Context::EDirection_Read, Context::EFormat_Xml, document, "Class", nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ccTestHost::allocations().back().file, "Common/CommonCore/ccSerializeContext");
    Context::s_destroy(context);
    Context::s_destroy(nullptr);
    // TearDown checks that the document, its element and the context are all gone.
}

// ---- Binary form ----

TEST_F(ccSerializeContextTest, BinaryLayoutIsLittleEndianWithoutPadding)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    int32_t integer = 0x01020304;
    bool flag = true;
    float one = 1.0f;
    ccString text("ab");
    Vector3 vector(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(writer.serializeInt("i", integer));
    ASSERT_TRUE(writer.serializeBool("b", flag));
    ASSERT_TRUE(writer.serializeFloat("f", one));
    ASSERT_TRUE(writer.serializeString("s", text));
    ASSERT_TRUE(writer.serializeVector3("v", vector));
    const std::vector<uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01,                                                 // int
        0x01,                                                                   // bool
        0x00, 0x00, 0x80, 0x3F,                                                 // 1.0f
        0x03, 0x00, 0x00, 0x00, 'a',  'b',  0x00,                               // n = 3, text, terminator
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, // x, y, z only
    };
    EXPECT_EQ(bytesOf(stream), expected);
}

TEST_F(ccSerializeContextTest, ValueSizesInTheBinaryForm)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    SValues values;
    uint32_t before = 0;
    auto grew = [&]()
    {
        uint32_t now = stream.getSize();
        uint32_t grown = now - before;
        before = now;
        return grown;
    };
    uint32_t index = 1;
    writer.serializeVector3("v3", values.position);
    EXPECT_EQ(grew(), 12u);
    writer.serializeVector4("v4", values.colour);
    EXPECT_EQ(grew(), 16u);
    writer.serializeMatrix4("m", values.transform);
    EXPECT_EQ(grew(), 64u);
    writer.serializeBool("b", values.visible);
    EXPECT_EQ(grew(), 1u);
    writer.serializeInt("i", values.offset);
    EXPECT_EQ(grew(), 4u);
    writer.serializeInt("u", values.count);
    EXPECT_EQ(grew(), 4u);
    writer.serializeFloat("f", values.scale);
    EXPECT_EQ(grew(), 4u);
    writer.serializeTokenIndex("t", index, kColours, 3);
    EXPECT_EQ(grew(), 4u);
    writer.serializeTokenValue("t", index, kSpeeds);
    EXPECT_EQ(grew(), 4u);
    ccString empty;
    writer.serializeString("s", empty);
    EXPECT_EQ(grew(), 5u) << "an empty string is n = 1 and its terminator";
    ccFileName file("data.xml");
    writer.serializeFileName("n", file);
    EXPECT_EQ(grew(), 4u + 9u);
}

TEST_F(ccSerializeContextTest, BinaryRoundTripOfEveryValue)
{
    SValues written;
    written.position = Vector3(1.5f, -2.0f, 3.25f);
    written.colour = Vector4(0.1f, 0.2f, 0.3f, 0.4f);
    written.transform = sampleMatrix();
    written.visible = true;
    written.offset = -123456;
    written.count = 0xFEDCBA98;
    written.scale = 0.75f;
    written.name = "A name long enough to be stored on the heap";
    written.file = "textures/stone.dds";
    written.colourIndex = 2;
    written.speed = 1;

    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "Values");
    ASSERT_TRUE(written.serialize(writer));

    stream.seek(0);
    SValues read;
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "Values");
    ASSERT_TRUE(read.serialize(reader));
    EXPECT_EQ(read.position.getX(), 1.5f);
    EXPECT_EQ(read.position.getY(), -2.0f);
    EXPECT_EQ(read.position.getZ(), 3.25f);
    EXPECT_EQ(read.colour.getW(), 0.4f);
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(read.transform.getElem(column, row), written.transform.getElem(column, row));
    }
    EXPECT_TRUE(read.visible);
    EXPECT_EQ(read.offset, -123456);
    EXPECT_EQ(read.count, 0xFEDCBA98u);
    EXPECT_EQ(read.scale, 0.75f);
    EXPECT_STREQ(read.name.c_str(), "A name long enough to be stored on the heap");
    EXPECT_STREQ(read.file.c_str(), "textures/stone.dds");
    EXPECT_EQ(read.colourIndex, 2u);
    EXPECT_EQ(read.speed, 1u);
    EXPECT_EQ(stream.getPosition(), stream.getSize()) << "the reader took exactly what the writer wrote";
}

TEST_F(ccSerializeContextTest, EmptyStringTakesFiveBytesAndReadsBackEmpty)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    ccString empty;
    ASSERT_TRUE(writer.serializeString("s", empty));
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{1, 0, 0, 0, 0}));

    stream.seek(0);
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    ccString value("previous");
    EXPECT_TRUE(reader.serializeString("s", value));
    EXPECT_TRUE(value.isEmpty());
}

TEST_F(ccSerializeContextTest, StoredLengthZeroReadsEmptyAndFails)
{
    ccMemoryStream stream;
    uint32_t zero = 0;
    stream.write(&zero, 4);
    stream.write(&zero, 4);
    stream.seek(0);
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    ccString value("previous");
    EXPECT_FALSE(reader.serializeString("s", value));
    EXPECT_TRUE(value.isEmpty());
    ccFileName file("old.dds");
    EXPECT_FALSE(reader.serializeFileName("f", file));
    EXPECT_EQ(file.c_str(), nullptr);
}

// A read that asks for more bytes than were written answers false and leaves the value.
TEST_F(ccSerializeContextTest, ShortBinaryReadsFail)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    int32_t written = 7;
    ASSERT_TRUE(writer.serializeInt("i", written));
    stream.seek(0);

    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    Vector3 vector(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(reader.serializeVector3("v", vector));
    EXPECT_EQ(vector.getX(), 9.0f);
    EXPECT_EQ(stream.getPosition(), 0u);
    Matrix4 matrix = sampleMatrix();
    EXPECT_FALSE(reader.serializeMatrix4("m", matrix));
    EXPECT_EQ(matrix.getElem(3, 3), 16.0f);

    int32_t value = 0;
    EXPECT_TRUE(reader.serializeInt("i", value));
    EXPECT_EQ(value, 7);
    struct Case
    {
        const char* what;
        bool (*read)(Context&);
    } cases[] = {
        {"bool",
         [](Context& c)
         {
             bool v = true;
             return c.serializeBool("b", v) || !v;
         }},
        {"int",
         [](Context& c)
         {
             int32_t v = 5;
             return c.serializeInt("i", v) || v != 5;
         }},
        {"unsigned",
         [](Context& c)
         {
             uint32_t v = 5;
             return c.serializeInt("u", v) || v != 5;
         }},
        {"float",
         [](Context& c)
         {
             float v = 5.0f;
             return c.serializeFloat("f", v) || v != 5.0f;
         }},
        {"vector4",
         [](Context& c)
         {
             Vector4 v(5.0f);
             return c.serializeVector4("v", v) || v.getW() != 5.0f;
         }},
        {"token index",
         [](Context& c)
         {
             uint32_t v = 5;
             return c.serializeTokenIndex("t", v, kColours, 3) || v != 5;
         }},
        {"token value",
         [](Context& c)
         {
             uint32_t v = 5;
             return c.serializeTokenValue("t", v, kSpeeds) || v != 5;
         }},
        {"string",
         [](Context& c)
         {
             ccString v("kept");
             return c.serializeString("s", v) || !v.equals("kept");
         }},
        {"file name",
         [](Context& c)
         {
             ccFileName v("kept.dds");
             return c.serializeFileName("f", v) || v != "kept.dds";
         }},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.read(reader)) << c.what << " read past the end";
}

TEST_F(ccSerializeContextTest, StringLongerThanTheBytesLeftFails)
{
    ccMemoryStream stream;
    const uint8_t bytes[] = {200, 0, 0, 0, 'a', 'b', 'c'};
    stream.write(bytes, sizeof(bytes));
    stream.seek(0);
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    ccString value("kept");
    ccTestHost::reset();
    EXPECT_FALSE(reader.serializeString("s", value));
    EXPECT_STREQ(value.c_str(), "kept");
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "the string is not sized for a count that is not there";
}

TEST_F(ccSerializeContextTest, BinaryBoolReadsAnyNonZeroByteAsTrue)
{
    ccMemoryStream stream;
    const uint8_t bytes[] = {0, 1, 2, 255};
    stream.write(bytes, sizeof(bytes));
    stream.seek(0);
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    const bool expected[] = {false, true, true, true};
    for (bool want : expected)
    {
        bool value = !want;
        ASSERT_TRUE(reader.serializeBool("b", value));
        EXPECT_EQ(value, want);
    }
}

TEST_F(ccSerializeContextTest, NullNameOrNothingToWorkOnFails)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    int32_t value = 1;
    EXPECT_FALSE(writer.serializeInt(nullptr, value));
    EXPECT_EQ(stream.getSize(), 0u);

    Context nothing;
    EXPECT_FALSE(nothing.serializeInt("i", value));
    ccString text("x");
    EXPECT_FALSE(nothing.serializeString("s", text));
    EXPECT_FALSE(nothing.hasElement("x"));

    // A binary context over a null stream.
    Context noStream(Context::EDirection_Write, Context::EFormat_Binary, nullptr, "C");
    float number = 1.0f;
    EXPECT_FALSE(noStream.serializeFloat("f", number));
}

TEST_F(ccSerializeContextTest, BinaryWriteFailsWhenTheStreamCannotGrow)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "C");
    int32_t value = 3;
    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(writer.serializeInt("i", value));
    EXPECT_EQ(stream.getSize(), 0u);
}

TEST_F(ccSerializeContextTest, BinaryObjectsShareTheStream)
{
    ccMemoryStream stream;
    Context writer(Context::EDirection_Write, Context::EFormat_Binary, &stream, "Outer");
    int32_t before = 11;
    ASSERT_TRUE(writer.serializeInt("before", before));
    SRecorder written;
    written.m_id = 42;
    written.m_label = "inner";
    EXPECT_TRUE(writer.serializeObject(&written));
    EXPECT_EQ(written.m_calls, 1);
    EXPECT_EQ(written.m_direction, 1u);
    EXPECT_EQ(written.m_format, 0u);
    EXPECT_EQ(written.m_stream, &stream);
    EXPECT_EQ(written.m_document, nullptr);
    EXPECT_EQ(written.m_element, nullptr);
    EXPECT_EQ(written.m_classId, "Outer");
    int32_t after = 12;
    ASSERT_TRUE(writer.serializeInt("after", after));

    stream.seek(0);
    Context reader(Context::EDirection_Read, Context::EFormat_Binary, &stream, "Outer");
    int32_t value = 0;
    ASSERT_TRUE(reader.serializeInt("before", value));
    EXPECT_EQ(value, 11);
    SRecorder read;
    EXPECT_TRUE(reader.serializeObject(&read, false));
    EXPECT_EQ(read.m_direction, 0u);
    EXPECT_EQ(read.m_id, 42);
    EXPECT_STREQ(read.m_label.c_str(), "inner");
    ASSERT_TRUE(reader.serializeInt("after", value));
    EXPECT_EQ(value, 12);

    // The object's answer is the call's answer: nothing is left to read.
    SRecorder past;
    EXPECT_FALSE(reader.serializeObject(&past));
    EXPECT_FALSE(reader.serializeObject(nullptr));
}

// ---- XML form ----

namespace
{
    class ccSerializeContextXmlTest : public ccSerializeContextTest
    {
    protected:
        void SetUp() override
        {
            ccSerializeContextTest::SetUp();
            m_document = new ccXmlDocument(ccFileName("values.xml"));
            m_root = addElement(m_document, "Values");
            const char* attributes[][2] = {
                {"position", "1; 2; 3"},  {"colour", "0.5, 0.25, 1, 0"},
                {"visible", "true"},      {"offset", "-12"},
                {"count", "-1"},          {"scale", "2.5"},
                {"name", "Stone wall"},   {"file", "Textures/Stone.dds"},
                {"colourIndex", "Green"}, {"speed", "Fast"},
                {"bad", "not a number"},
            };
            for (const auto& attribute : attributes)
                EXPECT_TRUE(m_root->addAttribute(attribute[0], attribute[1]));
            EXPECT_TRUE(m_root->addAttribute("transform", "1; 2; 3; 4; 5; 6; 7; 8; 9; 10; 11; 12; 13; 14; 15; 16"));
            addElement(m_root, "position", "4; 5; 6");
            addElement(m_root, "visible", "false");
            addElement(m_root, "offset", "34");
            addElement(m_root, "scale", "0.5");
            addElement(m_root, "name", "Child text");
            addElement(m_root, "colourIndex", "Blue");
            addElement(m_root, "speed", "Slow");
            ccXmlElement* nested = addElement(m_root, "Nested");
            addElement(nested, "Deep", "77");
            addElement(m_root, "[value]", "Red");
        }
        void TearDown() override
        {
            delete m_document;
            ccSerializeContextTest::TearDown();
        }

        Context reader(ccXmlNode* element)
        {
            return Context(Context::EDirection_Read, Context::EFormat_Xml, m_document, "Values", element);
        }

        ccXmlDocument* m_document = nullptr;
        ccXmlElement* m_root = nullptr;
    };
}

TEST_F(ccSerializeContextXmlTest, AttributeFormReadsEveryValue)
{
    ccSerializeContext context(Context::EDirection_Read, Context::EFormat_Xml, m_document, "Values", m_root);
    SValues values;
    ASSERT_TRUE(values.serialize(context));
    EXPECT_EQ(values.position.getX(), 1.0f);
    EXPECT_EQ(values.position.getZ(), 3.0f);
    EXPECT_EQ(values.colour.getY(), 0.25f);
    // Matrix texts list the rows one after the other.
    EXPECT_EQ(values.transform.getElem(1, 0), 2.0f);
    EXPECT_EQ(values.transform.getElem(0, 1), 5.0f);
    EXPECT_EQ(values.transform.getElem(3, 3), 16.0f);
    EXPECT_TRUE(values.visible);
    EXPECT_EQ(values.offset, -12);
    EXPECT_EQ(values.count, 0xFFFFFFFFu) << "unsigned values are read as signed 32-bit integers";
    EXPECT_EQ(values.scale, 2.5f);
    EXPECT_STREQ(values.name.c_str(), "Stone wall");
    EXPECT_STREQ(values.file.c_str(), "textures/Stone.dds");
    EXPECT_EQ(values.colourIndex, 1u);
    EXPECT_EQ(values.speed, 2u);
}

TEST_F(ccSerializeContextXmlTest, ChildElementFormReadsChildTexts)
{
    ccSerializeContext context(Context::EDirection_Read, Context::EFormat_Xml, m_document, "Values", m_root);
    const auto child = Context::EValueForm_ChildElement;
    Vector3 position;
    EXPECT_TRUE(context.serializeVector3("position", position, child));
    EXPECT_EQ(position.getY(), 5.0f);
    bool visible = true;
    EXPECT_TRUE(context.serializeBool("VISIBLE", visible, child)) << "element names compare without case";
    EXPECT_FALSE(visible);
    int32_t offset = 0;
    EXPECT_TRUE(context.serializeInt("offset", offset, child));
    EXPECT_EQ(offset, 34);
    float scale = 0.0f;
    EXPECT_TRUE(context.serializeFloat("scale", scale, child));
    EXPECT_EQ(scale, 0.5f);
    ccString name;
    EXPECT_TRUE(context.serializeString("name", name, child));
    EXPECT_STREQ(name.c_str(), "Child text");
    uint32_t index = 0;
    EXPECT_TRUE(context.serializeTokenIndex("colourIndex", index, kColours, 3, child));
    EXPECT_EQ(index, 2u);
    uint32_t speed = 0;
    EXPECT_TRUE(context.serializeTokenValue("speed", speed, kSpeeds, child));
    EXPECT_EQ(speed, 1u);
    // A path reaches a deeper element.
    int32_t deep = 0;
    EXPECT_TRUE(context.serializeInt("Nested/Deep", deep, child));
    EXPECT_EQ(deep, 77);
    // A missing child element answers false and leaves the value.
    int32_t missing = 5;
    EXPECT_FALSE(context.serializeInt("count", missing, child));
    EXPECT_FALSE(context.serializeInt("Nested/Missing", missing, child));
    EXPECT_EQ(missing, 5);
}

TEST_F(ccSerializeContextXmlTest, ValueNameReadsTheElementText)
{
    ccXmlElement* vector = addElement(m_root, "Vector", "1; 2; 3");
    Context context = reader(vector);
    Vector3 value;
    EXPECT_TRUE(context.serializeVector3("[value]", value));
    EXPECT_EQ(value.getX(), 1.0f);
    EXPECT_EQ(value.getY(), 2.0f);
    EXPECT_EQ(value.getZ(), 3.0f);
    Vector3 again;
    EXPECT_TRUE(context.serializeVector3("[value]", again, Context::EValueForm_ChildElement)) << "both forms read the text";
    EXPECT_EQ(again.getZ(), 3.0f);
    // The name is matched exactly.
    EXPECT_FALSE(context.serializeVector3("[VALUE]", value));

    ccXmlElement* colour = addElement(m_root, "Colour", "Green");
    Context colourContext = reader(colour);
    uint32_t index = 0;
    EXPECT_TRUE(colourContext.serializeTokenIndex("[value]", index, kColours, 3));
    EXPECT_EQ(index, 1u);
}

TEST_F(ccSerializeContextXmlTest, TokenIndexChildFormAlwaysLooksForAChildElement)
{
    Context context = reader(m_root);
    uint32_t index = 9;
    // The root has no text of its own; its child element named "[value]" holds "Red".
    EXPECT_TRUE(context.serializeTokenIndex("[value]", index, kColours, 3, Context::EValueForm_ChildElement));
    EXPECT_EQ(index, 0u);
    // Other values read the root's own text with that name, and the root has none.
    ccString text("kept");
    EXPECT_FALSE(context.serializeString("[value]", text, Context::EValueForm_ChildElement));
    EXPECT_STREQ(text.c_str(), "kept");
}

TEST_F(ccSerializeContextXmlTest, FailedReadsLeaveTheValue)
{
    Context context = reader(m_root);
    struct Case
    {
        const char* what;
        bool (*read)(Context&);
    } cases[] = {
        {"missing attribute",
         [](Context& c)
         {
             int32_t v = 5;
             return c.serializeInt("absent", v) || v != 5;
         }},
        {"unparsable int",
         [](Context& c)
         {
             int32_t v = 5;
             return c.serializeInt("bad", v) || v != 5;
         }},
        {"unparsable float",
         [](Context& c)
         {
             float v = 5.0f;
             return c.serializeFloat("bad", v) || v != 5.0f;
         }},
        {"unparsable vector",
         [](Context& c)
         {
             Vector3 v(5.0f);
             return c.serializeVector3("bad", v) || v.getX() != 5.0f;
         }},
        {"unparsable bool",
         [](Context& c)
         {
             bool v = true;
             return c.serializeBool("bad", v) || !v;
         }},
        {"unknown token",
         [](Context& c)
         {
             uint32_t v = 5;
             return c.serializeTokenIndex("bad", v, kColours, 3) || v != 5;
         }},
        {"unknown value",
         [](Context& c)
         {
             uint32_t v = 5;
             return c.serializeTokenValue("bad", v, kSpeeds) || v != 5;
         }},
        {"missing string",
         [](Context& c)
         {
             ccString v("kept");
             return c.serializeString("absent", v) || !v.equals("kept");
         }},
        {"null name",
         [](Context& c)
         {
             int32_t v = 5;
             return c.serializeInt(nullptr, v) || v != 5;
         }},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.read(context)) << c.what;
}

TEST_F(ccSerializeContextXmlTest, WritingThroughXmlFailsAndWritesNothing)
{
    Context writer(Context::EDirection_Write, Context::EFormat_Xml, m_document, "Values", m_root);
    SValues values;
    values.name = "new";
    EXPECT_FALSE(values.serialize(writer));
    for (const char* name : {"position", "colour", "transform", "visible", "offset", "count", "scale", "name", "file"})
    {
        ccXmlAttribute* attribute = m_root->findAttribute(name);
        ASSERT_NE(attribute, nullptr) << name;
    }
    EXPECT_STREQ(m_root->findAttribute("name")->getText(), "Stone wall");
    EXPECT_EQ(m_root->findAttribute("absent"), nullptr);
    // Each value operation answers false on its own too.
    int32_t value = 1;
    EXPECT_FALSE(writer.serializeInt("offset", value));
    EXPECT_FALSE(writer.serializeInt("offset", value, Context::EValueForm_ChildElement));
    EXPECT_FALSE(writer.serializeString("[value]", values.name));
    EXPECT_FALSE(writer.hasElement("position")) << "hasElement is for XML reads only";
}

TEST_F(ccSerializeContextXmlTest, ObjectsReadTheFirstChildElement)
{
    ccXmlElement* item = addElement(m_document, "Other");
    static_cast<void>(item);
    Context onDocument = reader(nullptr);
    SRecorder recorder;
    // From the document, the first child element is the root element, whatever its name.
    EXPECT_FALSE(onDocument.serializeObject(&recorder)) << "the root has no id or label attribute";
    EXPECT_EQ(recorder.m_calls, 1);
    EXPECT_EQ(recorder.m_element, m_root);
    EXPECT_EQ(recorder.m_document, m_document);
    EXPECT_EQ(recorder.m_direction, 0u);
    EXPECT_EQ(recorder.m_format, 1u);
    EXPECT_EQ(recorder.m_stream, nullptr);
    EXPECT_EQ(recorder.m_classId, "Values");

    ccXmlElement* holder = addElement(m_root, "Holder");
    ccXmlElement* first = addElement(holder, "Anything");
    EXPECT_TRUE(first->addAttribute("id", "8"));
    EXPECT_TRUE(first->addAttribute("label", "first"));
    ccXmlElement* second = addElement(holder, "Second");
    EXPECT_TRUE(second->addAttribute("id", "9"));
    Context onHolder = reader(holder);
    SRecorder read;
    EXPECT_TRUE(onHolder.serializeObject(&read));
    EXPECT_EQ(read.m_element, first);
    EXPECT_EQ(read.m_id, 8);
    EXPECT_STREQ(read.m_label.c_str(), "first");
}

TEST_F(ccSerializeContextXmlTest, ObjectOnAnElementWithoutChildElementsFails)
{
    ccXmlElement* leaf = addElement(m_root, "Leaf", "text only");
    Context context = reader(leaf);
    SRecorder recorder;
    EXPECT_FALSE(context.serializeObject(&recorder));
    EXPECT_EQ(recorder.m_calls, 0);
    EXPECT_FALSE(context.serializeObject(nullptr));
}

TEST_F(ccSerializeContextXmlTest, ObjectsInXmlWriteDoNothing)
{
    Context writer(Context::EDirection_Write, Context::EFormat_Xml, m_document, "Values", m_root);
    SRecorder recorder;
    EXPECT_TRUE(writer.serializeObject(&recorder));
    EXPECT_EQ(recorder.m_calls, 0);
    EXPECT_FALSE(writer.serializeObject(nullptr));
}

TEST_F(ccSerializeContextXmlTest, HasElementLooksAtChildElements)
{
    Context context = reader(m_root);
    EXPECT_TRUE(context.hasElement("Nested"));
    EXPECT_TRUE(context.hasElement("nested"));
    EXPECT_FALSE(context.hasElement("Deep")) << "only direct children count";
    EXPECT_FALSE(context.hasElement("absent"));
    EXPECT_FALSE(context.hasElement(nullptr));

    ccMemoryStream stream;
    Context binary(Context::EDirection_Read, Context::EFormat_Binary, &stream, "C");
    EXPECT_FALSE(binary.hasElement("Nested"));
}
} // namespace ccSerializeContext_test
