// Tests of ccXmlElement: attribute and text lists, typed reads with their result codes (0, 1, 2, 3, 5, 7),
// copies, matching children and the %NAME% substitution of attribute values.
#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/tests/ccTestHost.h"
#include "Platform/Vectormath/Vectormath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccXmlElement_test
{
using namespace CommonCore;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

namespace
{
    class XmlElementTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override
        {
            ccTestHost::failNextAllocations(0);
            EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "an element leaked or was freed twice";
        }

        int64_t m_live = 0;
    };

    const ccTokenDictionaryBase<unsigned int> kColours[] = {{"Red", 1}, {"Green", 2}, {nullptr, 99}};

    std::string attributeNames(const ccXmlElement& element)
    {
        std::string names;
        for (const ccXmlAttribute* attribute = element.getFirstAttribute(); attribute != nullptr; attribute = attribute->getNextAttribute())
            names += attribute->getName();
        return names;
    }

    std::string attributeText(const ccXmlElement& element, const char* name)
    {
        const ccXmlAttribute* attribute = element.findAttribute(name);
        if (attribute == nullptr)
            return "<missing>";
        return attribute->getText() != nullptr ? attribute->getText() : "<null>";
    }
}

TEST_F(XmlElementTest, AttributesKeepInsertionOrderAndRefuseDuplicates)
{
    ccXmlElement element("element");
    EXPECT_TRUE(element.addAttribute("a", "1"));
    EXPECT_TRUE(element.addAttribute("b", "2"));
    EXPECT_TRUE(element.addAttribute("c", nullptr));
    EXPECT_FALSE(element.addAttribute("A", "again"));
    EXPECT_FALSE(element.addAttribute(nullptr, "x"));
    EXPECT_EQ(attributeNames(element), "abc");
    EXPECT_EQ(attributeText(element, "B"), "2");
    EXPECT_EQ(attributeText(element, "c"), "<null>");
    EXPECT_EQ(element.findAttribute(nullptr), nullptr);

    EXPECT_TRUE(element.removeAttribute("B"));
    EXPECT_FALSE(element.removeAttribute("b"));
    EXPECT_EQ(attributeNames(element), "ac");
    EXPECT_EQ(element.getFirstAttribute()->getNextAttribute(), element.getLastAttribute());
    EXPECT_EQ(element.getLastAttribute()->getPreviousAttribute(), element.getFirstAttribute());
    EXPECT_TRUE(element.removeAttribute("a"));
    EXPECT_TRUE(element.removeAttribute("c"));
    EXPECT_EQ(element.getFirstAttribute(), nullptr);
    EXPECT_EQ(element.getLastAttribute(), nullptr);

    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(element.addAttribute("d", "4"));
    EXPECT_EQ(element.getFirstAttribute(), nullptr);
}

TEST_F(XmlElementTest, TextIsOneItemJoinedWithNewlines)
{
    ccXmlElement element("element");
    EXPECT_EQ(element.getText(), nullptr);
    EXPECT_FALSE(element.addText(nullptr));
    EXPECT_TRUE(element.addText("first"));
    EXPECT_TRUE(element.addText("second"));
    EXPECT_STREQ(element.getText(), "first\nsecond");
    EXPECT_EQ(element.getFirstText(), element.getLastText());
    EXPECT_NE(element.findText("first\nsecond"), nullptr);
    EXPECT_EQ(element.findText("FIRST\nsecond"), nullptr);
    EXPECT_FALSE(element.removeText("first"));
    EXPECT_TRUE(element.removeText(nullptr));
    EXPECT_EQ(element.getFirstText(), nullptr);
    EXPECT_EQ(element.getLastText(), nullptr);
    EXPECT_FALSE(element.removeText(nullptr));

    // Removing the only text by its value empties the list.
    element.addText("only");
    EXPECT_TRUE(element.removeText("only"));
    EXPECT_EQ(element.getFirstText(), nullptr);
    EXPECT_EQ(element.getText(), nullptr);

    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(element.addText("lost"));
}

TEST_F(XmlElementTest, AttributeReadsReportMissingAndUnparsableValues)
{
    ccXmlElement element("element");
    element.addAttribute("Count", "12");
    element.addAttribute("bad", "twelve");
    element.addAttribute("flag", " TRUE ");

    int32_t count = -1;
    EXPECT_EQ(element.getAttributeValue("count", count), 0u);
    EXPECT_EQ(count, 12);
    count = -1;
    EXPECT_EQ(element.getAttributeValue("missing", count), 1u);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(element.getAttributeValue("bad", count), 5u);
    EXPECT_EQ(element.getAttributeValue(nullptr, count), 7u);
    bool flag = false;
    EXPECT_EQ(element.getAttributeValue("flag", flag), 0u);
    EXPECT_TRUE(flag);
}

TEST_F(XmlElementTest, EveryAttributeReadForm)
{
    ccXmlElement element("element");
    element.addAttribute("text", "Some Text");
    element.addAttribute("file", "Dir\\File.XML");
    element.addAttribute("float", "2.5");
    element.addAttribute("v3", "1; 2; 3");
    element.addAttribute("v4", "1; 2; 3; 4");
    element.addAttribute("m", "1;0;0;0;0;1;0;0;0;0;1;0;5;6;7;1");
    element.addAttribute("quality", "High");
    element.addAttribute("colour", "green");

    ccString text;
    EXPECT_EQ(element.getAttributeValue("text", text), 0u);
    EXPECT_STREQ(text.c_str(), "Some Text");
    ccFileName file;
    EXPECT_EQ(element.getAttributeValue("file", file), 0u);
    EXPECT_TRUE(file == ccFileName("Dir\\File.XML"));
    char buffer[10] = {};
    EXPECT_EQ(element.getAttributeValue("text", buffer, 10), 0u);
    EXPECT_STREQ(buffer, "Some Text");
    EXPECT_EQ(element.getAttributeValue("text", buffer, 9), 7u);
    float number = 0.0f;
    EXPECT_EQ(element.getAttributeValue("float", number), 0u);
    EXPECT_FLOAT_EQ(number, 2.5f);
    Vector3 v3(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(element.getAttributeValue("v3", v3), 0u);
    EXPECT_FLOAT_EQ(v3.getZ(), 3.0f);
    Vector4 v4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(element.getAttributeValue("v4", v4), 0u);
    EXPECT_FLOAT_EQ(v4.getW(), 4.0f);
    EXPECT_EQ(element.getAttributeValue("text", v4), 5u);
    Matrix4 m = Matrix4::identity();
    EXPECT_EQ(element.getAttributeValue("m", m), 0u);
    const char* const names[] = {"Low", "High"};
    uint32_t index = 9;
    EXPECT_EQ(element.getAttributeValue("quality", names, 2, index), 0u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(element.getAttributeValue("text", names, 2, index), 3u);
    EXPECT_EQ(element.getAttributeValue("quality", nullptr, 2, index), 7u);
    uint32_t colour = 0;
    EXPECT_EQ(element.getAttributeValue("colour", kColours, colour), 0u);
    EXPECT_EQ(colour, 2u);
    EXPECT_EQ(element.getAttributeValue("text", kColours, colour), 3u);
    EXPECT_EQ(colour, 99u);
    EXPECT_EQ(element.getAttributeValue("none", kColours, colour), 1u);
}

TEST_F(XmlElementTest, TextReadsNeedAText)
{
    ccXmlElement empty("empty");
    int32_t number = 3;
    EXPECT_EQ(empty.getTextValue(number), 2u);
    EXPECT_EQ(number, 3);
    ccString text("kept");
    EXPECT_EQ(empty.getTextValue(text), 2u);
    EXPECT_STREQ(text.c_str(), "kept");

    struct Case
    {
        const char* text;
        uint32_t boolCode;
        uint32_t intCode;
        uint32_t floatCode;
        uint32_t vector2Code;
    };
    const Case cases[] = {
        {" true ", 0, 5, 5, 5},
        {"42", 5, 0, 0, 5},
        {"1.5; 2", 5, 5, 0, 0},
        {"1,5", 5, 5, 5, 0},
    };
    for (const Case& c : cases)
    {
        ccXmlElement element("element");
        element.addText(c.text);
        bool b = false;
        int32_t i = 0;
        float f = 0.0f;
        Vector2f v2;
        EXPECT_EQ(element.getTextValue(b), c.boolCode) << c.text;
        EXPECT_EQ(element.getTextValue(i), c.intCode) << c.text;
        EXPECT_EQ(element.getTextValue(f), c.floatCode) << c.text;
        EXPECT_EQ(element.getTextValue(v2), c.vector2Code) << c.text;
    }

    ccXmlElement element("element");
    element.addText("Red");
    uint32_t colour = 0;
    EXPECT_EQ(element.getTextValue(kColours, colour), 0u);
    EXPECT_EQ(colour, 1u);
    const char* const names[] = {"Blue", "Red"};
    uint32_t index = 0;
    EXPECT_EQ(element.getTextValue(names, 2, index), 0u);
    EXPECT_EQ(index, 1u);
    char buffer[4] = {};
    EXPECT_EQ(element.getTextValue(buffer, 4), 0u);
    EXPECT_STREQ(buffer, "Red");
    ccFileName file;
    EXPECT_EQ(element.getTextValue(file), 0u);
    EXPECT_TRUE(file == "red");
    Vector3 v3(0.0f, 0.0f, 0.0f);
    Vector4 v4(0.0f, 0.0f, 0.0f, 0.0f);
    Matrix4 m = Matrix4::identity();
    EXPECT_EQ(element.getTextValue(v3), 5u);
    EXPECT_EQ(element.getTextValue(v4), 5u);
    EXPECT_EQ(element.getTextValue(m), 5u);
    EXPECT_EQ(empty.getTextValue(v3), 2u);
}

TEST_F(XmlElementTest, CopyListsAttributesInReverseOrder)
{
    ccXmlElement element("element");
    element.addAttribute("a", "1");
    element.addAttribute("b", "2");
    element.addAttribute("c", "3");
    element.addText("text");

    ccXmlNode* copy = element.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(attributeNames(*copy->asElement()), "cba");
    EXPECT_EQ(attributeText(*copy->asElement(), "b"), "2");
    EXPECT_STREQ(copy->asElement()->getText(), "text");
    delete copy;

    // Copying into an element keeps the target's own attributes and joins the texts.
    ccXmlElement target("target");
    target.addAttribute("B", "own");
    target.addText("own text");
    EXPECT_TRUE(element.copyFrom(&target));
    EXPECT_EQ(attributeNames(target), "Bca");
    EXPECT_EQ(attributeText(target, "b"), "own");
    EXPECT_STREQ(target.getText(), "own text\ntext");
    EXPECT_STREQ(target.getName(), "element");
}

TEST_F(XmlElementTest, FindChildMatchingComparesTheNamedAttributeExactly)
{
    ccXmlElement parent("parent");
    auto add = [&](const char* name, const char* id)
    {
        ccXmlElement* child = new ccXmlElement(name);
        if (id != nullptr)
            child->addAttribute("id", id);
        parent.appendChild(child);
        return child;
    };
    add("Item", nullptr);
    ccXmlElement* other = add("item", "2");
    ccXmlElement* wanted = add("Item", "2");
    add("Item", "3");

    ccXmlElement templateElement("Item");
    templateElement.addAttribute("ID", "2");
    EXPECT_EQ(parent.findChildMatching(&templateElement, "id"), wanted);
    EXPECT_NE(parent.findChildMatching(&templateElement, "id"), other);

    ccXmlElement noAttribute("Item");
    EXPECT_EQ(parent.findChildMatching(&noAttribute, "id"), nullptr);
    ccXmlElement caseDiffers("Item");
    caseDiffers.addAttribute("id", "x2");
    EXPECT_EQ(parent.findChildMatching(&caseDiffers, "id"), nullptr);
    EXPECT_EQ(parent.findChildMatching(nullptr, "id"), nullptr);
}

TEST_F(XmlElementTest, SubstitutionOfAttributeValues)
{
    struct Case
    {
        const char* value;
        bool success;
        const char* result;
    };
    const Case cases[] = {
        {"a%X%b", true, "a1b"},
        {"%X%%Y%", true, "12"},
        {"%X%", true, "1"},
        {"a%b c%d", true, "a%b c%d"},
        {"100%", true, "100%"},
        {"% NOPE %", true, "% NOPE %"},
        {"%%", true, "%%"},
        {"a%%b", true, "a%%b"},
        {"%X%Y%", true, "1Y%"},
        {"a%X%b%c", true, "a1b%c"},
        {"%FILENAME%.dds", true, "Weapon_Sword.dds"},
        {"%NOPE%", false, "%NOPE%"},
        {"x%X%y%NOPE%", false, "x%X%y%NOPE%"},
        {"plain", true, "plain"},
    };
    for (const Case& c : cases)
    {
        ccXmlElement parent("parent");
        parent.addStringVariable("X", "1");
        ccXmlElement* element = new ccXmlElement("element");
        parent.appendChild(element);
        element->addStringVariable("Y", "2");
        element->setSourceFile("Data/Weapons/Weapon_Sword.xml");
        element->addAttribute("value", c.value);
        EXPECT_EQ(element->substituteVariables(), c.success) << c.value;
        EXPECT_EQ(attributeText(*element, "value"), c.result) << c.value;
    }
}

TEST_F(XmlElementTest, SubstitutionStopsAtTheFirstUnknownName)
{
    ccXmlElement element("element");
    element.addStringVariable("X", "1");
    element.addAttribute("first", "%X%");
    element.addAttribute("second", "%NOPE%");
    element.addAttribute("third", "%X%");
    EXPECT_FALSE(element.substituteVariables());
    EXPECT_EQ(attributeText(element, "first"), "1");
    EXPECT_EQ(attributeText(element, "second"), "%NOPE%");

    // Expansion still reports the failure.
    EXPECT_FALSE(element.expand());
}

TEST_F(XmlElementTest, LongSubstitutionsAreKeptWhole)
{
    std::string value(300, 'v');
    ccXmlElement element("element");
    element.addStringVariable("LONG", value.c_str());
    element.addAttribute("a", "[%LONG%]");
    EXPECT_TRUE(element.substituteVariables());
    EXPECT_EQ(attributeText(element, "a"), "[" + value + "]");
}
} // namespace ccXmlElement_test
