// Tests of ccStaticString: inline size, cutting to N characters and the null text.
#include "Common/CommonCore/ccStaticString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccStaticString_test
{
using namespace CommonCore;

TEST(StaticString, HoldsNPlusOneCharactersInline)
{
    static_assert(sizeof(ccStaticString<3>) == 4);
    static_assert(sizeof(ccStaticString<64>) == 65);
    static_assert(sizeof(ccStaticString<128>) == 129);
    static_assert(ccStaticString<64>::getMaxLen() == 64);
    ccStaticString<3> s;
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(static_cast<const void*>(s.c_str()), static_cast<const void*>(&s));
}

TEST(StaticString, AssignmentCutsToNCharacters)
{
    ccTestHost::reset();
    const struct
    {
        const char* assigned;
        const char* expected;
    } cases[] = {
        {nullptr, ""}, {"", ""}, {"a", "a"}, {"ab", "ab"}, {"abc", "abc"}, {"abcd", "abc"}, {"abcdefghij", "abc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.assigned ? c.assigned : "<null>");
        ccStaticString<3> s("zzz");
        s = c.assigned;
        EXPECT_STREQ(s.c_str(), c.expected);
        EXPECT_EQ(s.len(), std::string(c.expected).size());
    }
    EXPECT_TRUE(ccTestHost::allocations().empty());
}

TEST(StaticString, ReadsNoFurtherThanNCharacters)
{
    // An unterminated array of exactly N characters: reading past it would be caught by the sanitizer.
    const char exact[3] = {'x', 'y', 'z'};
    ccStaticString<3> s;
    s = exact;
    EXPECT_STREQ(s.c_str(), "xyz");
}

TEST(StaticString, AssigningAPieceOfTheOwnText)
{
    ccStaticString<64> s("name.ext");
    s = s.c_str() + 5;
    EXPECT_STREQ(s.c_str(), "ext");
    s = s.c_str();
    EXPECT_STREQ(s.c_str(), "ext");
}
} // namespace ccStaticString_test
