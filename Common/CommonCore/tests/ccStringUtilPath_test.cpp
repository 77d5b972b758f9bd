// Tests of the ccStringUtil path functions: normalisation, file-name parts, path tests and salts.
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStringUtilPath_test
{
using namespace CommonCore;

namespace
{
    constexpr uint32_t NF = ccStringUtil::NOT_FOUND;
    const char* const kNull = nullptr;

    std::string text(const ccString& s) { return s.c_str() != nullptr ? std::string(s.c_str(), s.len()) : std::string(); }
    std::u16string text(const ccUniString& s) { return s.c_str() != nullptr ? std::u16string(s.c_str(), s.len()) : std::u16string(); }
    ccUniString uni(const char16_t* s) { return ccUniString(s, static_cast<uint32_t>(std::char_traits<char16_t>::length(s))); }

    struct Case
    {
        const char* in;
        const char* out;
    };

    // Runs an in-place ccString function over a table of cases.
    template <typename Function>
    void expectEach(const Case* begin, const Case* end, Function function)
    {
        for (const Case* c = begin; c != end; ++c)
        {
            ccString s(c->in);
            function(s);
            EXPECT_EQ(text(s), c->out) << (c->in != nullptr ? c->in : "(null)");
        }
    }
}

// ---- Normalisation ----

TEST(StringUtilPath, NormalizePathLowersAndUsesSlashes)
{
    const Case cases[] = {
        {"C:\\Data\\Maps\\Town.LVL", "c:/data/maps/town.lvl"},
        {"Data/Levels\\\\X", "data/levels//x"},
        {"already/normal", "already/normal"},
        {"\xC9T\xC9", "\xC9t\xC9"}, // only ASCII letters change
        {"", ""},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::normalizePath(s); });

    ccUniString u = uni(u"Data\\\u00C9t\u00E9\\A");
    ccStringUtil::normalizePath(u);
    EXPECT_EQ(text(u), u"data/\u00C9t\u00E9/a");
}

TEST(StringUtilPath, SeparatorOnlyForms)
{
    ccString s("C:\\Data\\Maps");
    ccStringUtil::normalizePathNoLowercase(s);
    EXPECT_EQ(text(s), "C:/Data/Maps");
    s = "A\\B";
    ccStringUtil::normalizeSeparators(s);
    EXPECT_EQ(text(s), "A/B");

    char buffer[] = "X\\Y\\z";
    ccStringUtil::normalizeSeparators(buffer);
    EXPECT_STREQ(buffer, "X/Y/z");
    char16_t wide[] = u"X\\Y";
    ccStringUtil::normalizeSeparators(wide);
    EXPECT_EQ(std::u16string(wide), u"X/Y");
    ccUniString u = uni(u"P\\Q");
    ccStringUtil::normalizeSeparators(u);
    EXPECT_EQ(text(u), u"P/Q");
}

TEST(StringUtilPath, NormalizeDirectoryEndsWithOneSlash)
{
    const Case cases[] = {
        {"C:\\Data\\Maps", "c:/data/maps/"}, {"C:\\Data\\Maps\\", "c:/data/maps/"}, {"data/", "data/"}, {"", "/"}, {kNull, "/"},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::normalizeDirectory(s); });

    const Case keepCase[] = {
        {"C:\\Data\\Maps", "C:/Data/Maps/"},
        {"Data/", "Data/"},
        {"", "/"},
    };
    expectEach(std::begin(keepCase), std::end(keepCase), [](ccString& s) { ccStringUtil::normalizeDirectoryNoLowercase(s); });
}

// ---- File names ----

TEST(StringUtilPath, GetFileNameLowerCases)
{
    const Case cases[] = {
        {"Data/Levels/Town.LVL", "town.lvl"},
        {"C:\\Data\\Town.LVL", "town.lvl"},
        {"Town.LVL", "town.lvl"},
        {"dir/", ""},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::getFileName(s); });

    ccUniString u = uni(u"Data\\Levels\\Town.LVL");
    ccStringUtil::getFileName(u);
    EXPECT_EQ(text(u), u"town.lvl");
}

TEST(StringUtilPath, GetFileNameWithoutExtensionKeepsCase)
{
    const Case cases[] = {
        {"Data/Levels/Town.LVL", "Town"},
        {"C:\\Data\\Archive.tar.gz", "Archive.tar"},
        {"Town", "Town"},
        {"Data\\Town", "Town"},
        {".hidden", ""},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::getFileNameWithoutExtension(s); });

    ccUniString u = uni(u"Data/Levels/Town.LVL");
    ccStringUtil::getFileNameWithoutExtension(u);
    EXPECT_EQ(text(u), u"Town");
    ccUniString plain = uni(u"Town");
    ccStringUtil::getFileNameWithoutExtension(plain);
    EXPECT_EQ(text(plain), u"Town");
}

// The buffer form used to copy size characters and write the terminator at buffer[size].
TEST(StringUtilPath, GetFileNameWithoutExtensionIntoABufferStaysWithinIt)
{
    struct BufferCase
    {
        const char* path;
        uint32_t size;
        const char* out;
        bool result;
    };
    const BufferCase cases[] = {
        {"Data/Levels/Town.lvl", 16, "Town", true},
        {"Data\\Archive.tar.gz", 16, "Archive", true}, // cut at the first '.' of the name
        {"Town.lvl", 5, "Town", true},                 // exactly fits: four characters and the terminator
        {"Town.lvl", 4, "Tow", false},                 // one short: cut, terminated inside the buffer
        {"Town", 1, "", false},
        {"Data/.hidden", 16, "", false},
        {"dir/", 16, "", false},
        {"", 16, "", false},
    };
    for (const BufferCase& c : cases)
    {
        char buffer[20];
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(ccStringUtil::getFileNameWithoutExtension(c.path, buffer, c.size), c.result) << c.path << " / " << c.size;
        EXPECT_STREQ(buffer, c.out) << c.path << " / " << c.size;
        EXPECT_EQ(buffer[c.size], '#') << c.path << " / " << c.size;
    }
    char untouched = '#';
    EXPECT_FALSE(ccStringUtil::getFileNameWithoutExtension("Town.lvl", &untouched, 0));
    EXPECT_EQ(untouched, '#');
}

TEST(StringUtilPath, Extensions)
{
    // The ccString form keeps the dot, the C-string form points after it.
    const Case cases[] = {
        {"name.dds", ".dds"},
        {"a.b.c", ".c"},
        {"name", "name"},
        {"Dir/Name.DDS", ".DDS"},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::getExtension(s); });
    EXPECT_STREQ(ccStringUtil::getExtension("name.dds"), "dds");
    EXPECT_STREQ(ccStringUtil::getExtension("name."), "");
    EXPECT_EQ(ccStringUtil::getExtension("name"), nullptr);
    EXPECT_EQ(ccStringUtil::getExtension(kNull), nullptr);

    const Case unsalted[] = {
        {"name.dds$A1", ".dds"},
        {"name.dds", ".dds"},
        {"dir/name.tga$7", ".tga"},
    };
    expectEach(std::begin(unsalted), std::end(unsalted), [](ccString& s) { ccStringUtil::getExtensionWithoutSalt(s); });
}

TEST(StringUtilPath, ChangeExtension)
{
    struct ChangeCase
    {
        const char* path;
        const char* extension;
        const char* out;
    };
    const ChangeCase cases[] = {
        {"name.dds", "png", "name.png"}, {"name.dds", ".png", "name.png"}, // no doubled dot
        {"name", "png", "name.png"},                                       // a name without a dot gets one
        {"name.dds", "", "name"},        {"name.dds", nullptr, "name"},    {"a.b.c", "x", "a.b.x"},
    };
    for (const ChangeCase& c : cases)
    {
        ccString s(c.path);
        ccStringUtil::changeExtension(s, c.extension);
        EXPECT_EQ(text(s), c.out) << c.path;
    }

    ccUniString u = uni(u"name.dds");
    ccStringUtil::changeExtension(u, u"png");
    EXPECT_EQ(text(u), u"name.png");
    ccStringUtil::changeExtension(u, u".tga");
    EXPECT_EQ(text(u), u"name.tga");
    ccStringUtil::changeExtension(u, u"");
    EXPECT_EQ(text(u), u"name");
    ccStringUtil::changeExtension(u, nullptr);
    EXPECT_EQ(text(u), u"nameNULL Pointer");
}

TEST(StringUtilPath, RemoveExtension)
{
    ccString s("dir/name.tar.gz");
    ccStringUtil::removeExtension(s);
    EXPECT_EQ(text(s), "dir/name.tar");
    ccUniString u = uni(u"name.dds");
    ccStringUtil::removeExtension(u);
    EXPECT_EQ(text(u), u"name");
    char buffer[] = "name.dds";
    ccStringUtil::removeExtension(buffer);
    EXPECT_STREQ(buffer, "name");
    char plain[] = "name";
    ccStringUtil::removeExtension(plain);
    EXPECT_STREQ(plain, "name");
}

TEST(StringUtilPath, GetDirectory)
{
    const Case cases[] = {
        {"Data\\Levels\\Town.lvl", "data/levels/"},
        {"data/", "data/"},
        {"town.lvl", ""},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::getDirectory(s); });

    ccUniString u = uni(u"Data\\Town.lvl");
    ccStringUtil::getDirectory(u);
    EXPECT_EQ(text(u), u"data/");
    ccUniString none = uni(u"Town.lvl");
    ccStringUtil::getDirectory(none);
    EXPECT_EQ(text(none), u"");
}

// ---- Path tests ----

TEST(StringUtilPath, SeparatorsDrivesAndAbsolutePaths)
{
    EXPECT_EQ(ccStringUtil::countSeparators("a/b\\c/"), 3u);
    EXPECT_EQ(ccStringUtil::countSeparators(kNull), 0u);

    EXPECT_EQ(ccStringUtil::getDriveLetter("c:/data"), 'c');
    EXPECT_EQ(ccStringUtil::getDriveLetter(ccString("D:\\x")), 'D');
    EXPECT_EQ(ccStringUtil::getDriveLetter("data/x"), 0);
    EXPECT_EQ(ccStringUtil::getDriveLetter(kNull), 0);

    EXPECT_TRUE(ccStringUtil::isAbsolutePath("c:/data"));
    EXPECT_TRUE(ccStringUtil::isAbsolutePath(ccString("c:x")));
    EXPECT_FALSE(ccStringUtil::isAbsolutePath("data/x"));
    EXPECT_FALSE(ccStringUtil::isAbsolutePath(""));
    EXPECT_FALSE(ccStringUtil::isAbsolutePath(ccString()));
}

TEST(StringUtilPath, IsValidPath)
{
    struct ValidCase
    {
        const char* path;
        bool valid;
    };
    const ValidCase cases[] = {
        {"c:/data", true}, {"data/a?b", false}, {"c:/a:b", false}, {"a*b", false}, {"a\"b", false}, {"a<b", false},
        {"a>b", false},    {"a|b", false},      {"c:data", true},  {"", true},     {"c:", true},    {"x?:/y", true},
    };
    for (const ValidCase& c : cases)
    {
        EXPECT_EQ(ccStringUtil::isValidPath(c.path), c.valid) << c.path;
        EXPECT_EQ(ccStringUtil::isValidPath(ccString(c.path)), c.valid) << c.path;
    }
}

TEST(StringUtilPath, PathContainsNormalisesBothSides)
{
    char path[] = "Data\\Levels\\Town.LVL";
    EXPECT_TRUE(ccStringUtil::pathContains(path, ccString("LEVELS\\town")));
    EXPECT_STREQ(path, "data/levels/town.lvl"); // the path is normalised in place
    EXPECT_TRUE(ccStringUtil::pathContains(path, ccString("/town.lvl")));
    EXPECT_FALSE(ccStringUtil::pathContains(path, ccString("levels\\x")));
    EXPECT_FALSE(ccStringUtil::pathContains(path, ccString("data/levels/town.lvl/")));
    EXPECT_TRUE(ccStringUtil::pathContains(path, ccString()));
    EXPECT_FALSE(ccStringUtil::pathContains(nullptr, ccString("a")));
}

// ---- Salts ----

TEST(StringUtilSalt, GetSaltIndex)
{
    struct SaltCase
    {
        const char* text;
        uint32_t index;
    };
    const SaltCase cases[] = {
        {"name$A1", 4}, {"name.dds$A1", 8}, {"name$", 4}, {"$", 0}, {"a$B$C", 3},  {"name$abc", NF}, {"a$B$c", NF},
        {"a$1.x", NF},  {"name$A1/x", NF},  {"name", NF}, {"", NF}, {nullptr, NF}, {"a$ZZ9", 1},
    };
    for (const SaltCase& c : cases)
        EXPECT_EQ(ccStringUtil::getSaltIndex(c.text), c.index) << (c.text != nullptr ? c.text : "(null)");
}

TEST(StringUtilSalt, RemoveAndCopyWithoutSalt)
{
    const Case cases[] = {
        {"name$abc", "name$abc"}, // lower-case letters are no salt
        {"name$", "name"},
        {"tex.dds$A1", "tex.dds"},
        {"tex.dds", "tex.dds"},
    };
    expectEach(std::begin(cases), std::end(cases), [](ccString& s) { ccStringUtil::removeSalt(s); });

    char buffer[] = "mesh$0F";
    ccStringUtil::removeSalt(buffer);
    EXPECT_STREQ(buffer, "mesh");

    ccString out("previous");
    ccStringUtil::copyWithoutSalt(out, "texture$9");
    EXPECT_EQ(text(out), "texture");
    ccStringUtil::copyWithoutSalt(out, "plain$x");
    EXPECT_EQ(text(out), "plain$x");
    ccStringUtil::copyWithoutSalt(out, kNull);
    EXPECT_EQ(out.c_str(), nullptr);

    ccString own("a long texture name$A1");
    ccStringUtil::copyWithoutSalt(own, own.c_str());
    EXPECT_EQ(text(own), "a long texture name");
}

TEST(StringUtilSalt, IsEqualWithoutSalt)
{
    struct EqualCase
    {
        const char* a;
        const char* b;
        bool equal;
    };
    const EqualCase cases[] = {
        {"tex$A1", "tex$B2", true},
        {"tex$A1", "tex", true},
        {"tex", "tex$A1", true},
        {"tex", "tex", true},
        {"tex", "tey", false},
        {"tex$1", "texx$1", false}, // salts at different positions
        // A salted name never equals a longer unsalted one that only starts the same way.
        {"abc$1", "abcdef", false},
        {"abcdef", "abc$1", false},
        {"name$abc", "name", false},
        {nullptr, "a", false},
        {"a", nullptr, false},
        {nullptr, nullptr, true},
    };
    for (const EqualCase& c : cases)
        EXPECT_EQ(ccStringUtil::isEqualWithoutSalt(c.a, c.b), c.equal)
            << (c.a != nullptr ? c.a : "(null)") << " / " << (c.b != nullptr ? c.b : "(null)");
}
} // namespace ccStringUtilPath_test
