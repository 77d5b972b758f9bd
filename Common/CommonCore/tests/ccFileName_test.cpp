// Tests of ccFileName and ccFileNameRef: lower-casing up to the first separator, the formatting
// checks, the ccString equality rules (null only equals null), order, copies and moves.
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// File-local names stay apart from other test sources built in the same unit.
namespace ccFileName_test
{
using namespace CommonCore;

namespace
{
    class FileNameTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a file name leaked or double-freed its text"; }

        int64_t m_live = 0;
    };

    std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string("<null>"); }
}

TEST_F(FileNameTest, SetLowerCasesUpToTheFirstSeparator)
{
    struct Case
    {
        const char* input;
        const char* stored;
    };
    const Case cases[] = {
        {"Town.LVL", "town.lvl"},
        {"Data/Levels/Town.LVL", "data/Levels/Town.LVL"},
        {"C:\\Data\\Town.LVL", "c:\\Data\\Town.LVL"},
        {"ABC\\Def", "abc\\Def"},
        {"/Root", "/Root"},
        {"A Long Mixed-Case NAME.Texture.DDS", "a long mixed-case name.texture.dds"},
        {"already lower", "already lower"},
        {"\xC9T\xC9.dds", "\xC9t\xC9.dds"}, // only A-Z change
    };
    for (const Case& c : cases)
    {
        ccFileName name(c.input);
        EXPECT_EQ(textOf(name.c_str()), textOf(c.stored)) << c.input;
    }
}

TEST_F(FileNameTest, NullAndEmptyTexts)
{
    ccFileName fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.c_str(), nullptr);
    ccFileName fromEmpty("");
    EXPECT_EQ(fromEmpty.c_str(), nullptr); // appending an empty text to a cleared string leaves it null
    ccFileName name("Name");
    name.set(nullptr);
    EXPECT_EQ(name.c_str(), nullptr);
    EXPECT_EQ(ccFileName::emptyFileName.c_str(), nullptr);
    EXPECT_TRUE(ccFileName::emptyFileName.toString().empty());
}

TEST_F(FileNameTest, SetOfItsOwnTextKeepsTheName)
{
    ccFileName shortName("Short.DDS");
    shortName.set(shortName.c_str());
    EXPECT_STREQ(shortName.c_str(), "short.dds");

    ccFileName longName("A/Rather/Long/Path/To/Some/File.DDS");
    longName.set(longName.c_str() + 2);
    EXPECT_STREQ(longName.c_str(), "rather/Long/Path/To/Some/File.DDS");
    longName.set(longName.c_str());
    EXPECT_STREQ(longName.c_str(), "rather/Long/Path/To/Some/File.DDS");
}

TEST_F(FileNameTest, SetReusesOrReplacesTheBufferAsAppendingDoes)
{
    ccFileName name("a_rather_long_texture_name.dds");
    EXPECT_TRUE(name.toString().isLong());
    const char* buffer = name.c_str();
    name.set("Short.DDS");
    // Once long, the string keeps its buffer.
    EXPECT_EQ(name.c_str(), buffer);
    EXPECT_STREQ(name.c_str(), "short.dds");
    EXPECT_EQ(name.toString().len(), 9u);
}

TEST_F(FileNameTest, EqualityFollowsTheStringRules)
{
    ccFileName a("file.dds");
    ccFileName b("FILE.DDS");
    ccFileName nullName;
    ccFileName otherNull;
    ccString emptyString;
    emptyString.forceLen(0); // empty, not null

    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a == "file.dds");
    EXPECT_FALSE(a == "FILE.DDS"); // byte-exact
    EXPECT_TRUE(a == ccString("file.dds"));
    EXPECT_TRUE(a != ccString("file.dd"));

    EXPECT_TRUE(nullName == otherNull);
    EXPECT_TRUE(nullName == static_cast<const char*>(nullptr));
    EXPECT_FALSE(nullName == "");
    EXPECT_TRUE(nullName != "");
    EXPECT_FALSE(nullName == emptyString);
    EXPECT_TRUE(nullName != emptyString);
    EXPECT_FALSE(nullName == a);
    EXPECT_FALSE(a == static_cast<const char*>(nullptr));
}

TEST_F(FileNameTest, OrderIsByteWiseWithNullFirst)
{
    ccFileName a("a.dds");
    ccFileName b("b.dds");
    ccFileName upper("x/Z");
    ccFileName lower("x/a");
    ccFileName nullName;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(upper < lower); // 'Z' (0x5A) before 'a' (0x61) after the separator
    EXPECT_TRUE(nullName < a);
    EXPECT_FALSE(a < nullName);
    EXPECT_FALSE(nullName < nullName);
}

TEST_F(FileNameTest, CopiesKeepTheTextAsItIsAndMovesTakeIt)
{
    ccFileName source("Meshes/Characters/Body.MSH");
    ccFileName copied(source);
    EXPECT_STREQ(copied.c_str(), "meshes/Characters/Body.MSH");
    EXPECT_NE(copied.c_str(), source.c_str());

    ccFileName assigned;
    assigned = source;
    EXPECT_TRUE(assigned == source);

    ccFileName moved(std::move(copied));
    EXPECT_STREQ(moved.c_str(), "meshes/Characters/Body.MSH");
    EXPECT_EQ(copied.c_str(), nullptr); // a long string moves its buffer out

    ccFileName target("old.dds");
    target = std::move(moved);
    EXPECT_STREQ(target.c_str(), "meshes/Characters/Body.MSH");
    EXPECT_EQ(moved.c_str(), nullptr);

    // A short text lives inside the object: it is copied and the source keeps it.
    ccFileName shortSource("a.dds");
    ccFileName shortMoved(std::move(shortSource));
    EXPECT_STREQ(shortMoved.c_str(), "a.dds");
    EXPECT_STREQ(shortSource.c_str(), "a.dds");

    EXPECT_EQ(sizeof(ccFileName), 16u);
}

TEST_F(FileNameTest, ConversionsGiveTheStoredText)
{
    ccFileName name("Name.DDS");
    const char* text = name;
    EXPECT_STREQ(text, "name.dds");
    EXPECT_EQ(&name.toString(), reinterpret_cast<const ccString*>(&name));
    EXPECT_STREQ(name.toString().c_str(), "name.dds");
}

TEST_F(FileNameTest, EnforceFormattingLowerCasesInPlace)
{
    struct Case
    {
        const char* input;
        const char* output;
        bool result;
    };
    const Case cases[] = {
        {"Town.LVL", "town.lvl", true}, {"", "", true}, {"Data/Town.LVL", "data/Town.LVL", false}, {"AB:CD", "ab:CD", false},
        {"AB\\CD", "ab\\CD", false},
    };
    for (const Case& c : cases)
    {
        char buffer[64];
        std::strcpy(buffer, c.input);
        EXPECT_EQ(ccFileName::s_enforceFormatting(buffer), c.result) << c.input;
        EXPECT_STREQ(buffer, c.output) << c.input;
    }
    EXPECT_TRUE(ccFileName::s_enforceFormatting(nullptr));
}

TEST_F(FileNameTest, CheckFormattingAcceptsOnlyBareLowerCaseNames)
{
    struct Case
    {
        const char* text;
        bool result;
    };
    const Case cases[] = {
        {"town.lvl", true},
        {"", true},
        {"name_01$a1.dds", true},
        {"Town.lvl", false},
        {"town.lvL", false},
        {"dir/town", false},
        {"c:town", false},
        {"dir\\town", false},
        // Bytes above 127 are no upper-case letters here.
        {"\xC9t\xE9.dds", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccFileName::s_checkFormatting(c.text), c.result) << c.text;
    EXPECT_TRUE(ccFileName::s_checkFormatting(nullptr));
}

TEST_F(FileNameTest, SkipReportFlagIsAProcessWideSwitch)
{
    EXPECT_FALSE(ccFileName::skipReportIncorrectFormat_forTools);
    ccFileName::skipReportIncorrectFormat_forTools = true;
    EXPECT_TRUE(ccFileName::skipReportIncorrectFormat_forTools);
    ccFileName::skipReportIncorrectFormat_forTools = false;
}

TEST_F(FileNameTest, ReferencesKeepThePointer)
{
    ccFileName name("Name.DDS");
    ccString text("other");
    ccFileNameRef fromName(name);
    ccFileNameRef fromString(text);
    ccFileNameRef fromC("Plain");
    ccFileNameRef fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromName.c_str(), name.c_str());
    EXPECT_EQ(fromString.c_str(), text.c_str());
    EXPECT_STREQ(fromC.c_str(), "Plain");
    EXPECT_EQ(fromNull.c_str(), nullptr);
    EXPECT_EQ(ccFileNameRef(ccFileName::emptyFileName).c_str(), nullptr);

    ccFileNameRef copy(fromName);
    EXPECT_EQ(copy.c_str(), name.c_str());
    copy = fromC;
    const char* converted = copy;
    EXPECT_EQ(converted, fromC.c_str());
    EXPECT_EQ(sizeof(ccFileNameRef), sizeof(const char*));
}

TEST_F(FileNameTest, ReferenceFromALibraryFileNameKeepsItsPointer)
{
    char text[] = "hero_body.pgz";
    ccLibFileName stored;
    stored.m_text = text;
    ccFileNameRef reference(stored);
    EXPECT_EQ(reference.c_str(), text);
    const char* converted = reference;
    EXPECT_EQ(converted, text);

    ccFileNameRef none{ccLibFileName{}};
    EXPECT_EQ(none.c_str(), nullptr);
}

TEST_F(FileNameTest, ChangeExtensionActsOnTheText)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* result;
    };
    const Case cases[] = {
        {"texture.tga", "dds", "texture.dds"}, {"texture.tga", ".dds", "texture.dds"},
        {"texture", "dds", "texture.dds"},     {"texture.tga", "", "texture"},
        {"texture.tga", nullptr, "texture"},   {"levels/town.data.lvl", "bak", "levels/town.data.bak"},
    };
    for (const Case& c : cases)
    {
        ccFileName name(c.name);
        name.changeExtension(c.extension);
        EXPECT_STREQ(name.c_str(), c.result) << c.name;
    }
}

TEST_F(FileNameTest, CopiesDoNotReformatTheText)
{
    // changeExtension does not lower-case, so a name can hold upper case; copies keep it.
    ccFileName name("texture.tga");
    name.changeExtension("DDS");
    ASSERT_STREQ(name.c_str(), "texture.DDS");
    ccFileName copied(name);
    EXPECT_STREQ(copied.c_str(), "texture.DDS");
    ccFileName assigned("x");
    assigned = name;
    EXPECT_STREQ(assigned.c_str(), "texture.DDS");
    EXPECT_FALSE(ccFileName::s_checkFormatting(copied.c_str()));
}
} // namespace ccFileName_test
