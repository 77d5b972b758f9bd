// Tests of ccUniString: general-heap buffers tagged "W_String", exact growth, formatting through
// the narrow printer, deep copies, and edits that read the string's own text.
#include "Common/CommonCore/ccUniString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace CommonCore;

namespace
{
    const char* const kFile = "Common/CommonCore/ccUniString";

    class UniStringTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_live = ccTestHost::liveBlocks();
        }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a string leaked or double-freed a buffer"; }

        int64_t m_live = 0;
    };

    std::u16string text(const ccUniString& s) { return s.c_str() ? std::u16string(s.c_str(), s.len()) : std::u16string(u"<null>"); }

    std::u16string letters(size_t count)
    {
        std::u16string result;
        for (size_t i = 0; i < count; ++i)
            result += static_cast<char16_t>(u'a' + i % 26);
        return result;
    }
}

TEST_F(UniStringTest, DefaultIsEmptyWithoutBuffer)
{
    static_assert(sizeof(ccUniString) == 16);
    ccUniString s;
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.getCapacity(), 0u);
    EXPECT_TRUE(s.empty());
}

TEST_F(UniStringTest, AssignAllocatesExactlyFromTheGeneralHeap)
{
    for (uint32_t count : {1u, 5u, 600u})
    {
        SCOPED_TRACE(count);
        ccTestHost::reset();
        {
            std::u16string t = letters(count);
            ccUniString s(t.c_str(), count);
            EXPECT_EQ(text(s), t);
            EXPECT_EQ(s.c_str()[count], 0);
            EXPECT_EQ(s.getCapacity(), count + 1);
            auto allocations = ccTestHost::allocations();
            ASSERT_EQ(allocations.size(), 1u);
            EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General) << "wide text never uses the string heap";
            EXPECT_EQ(allocations[0].size, (count + 1) * 2u);
            EXPECT_EQ(allocations[0].tag, "W_String");
            EXPECT_EQ(allocations[0].file, kFile);
        }
        auto frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0].heap, ccTestHost::Heap::General);
        EXPECT_EQ(frees[0].file, kFile);
    }
}

TEST_F(UniStringTest, AssignReplacesTheBufferAndEmptyTextDropsIt)
{
    ccUniString s(u"hello world", 11);
    ccTestHost::reset();
    s.assign(u"hi", 2);
    EXPECT_EQ(text(s), u"hi");
    EXPECT_EQ(s.getCapacity(), 3u) << "a new buffer of exactly count + 1 units";
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    s.assign(u"abc", 0);
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.getCapacity(), 0u);
    s.assign(u"abc", 3);
    s.assign(nullptr, 3);
    EXPECT_EQ(s.c_str(), nullptr);
}

TEST_F(UniStringTest, AssigningAPieceOfTheOwnText)
{
    std::u16string t = letters(12);
    ccUniString s(t.c_str(), 12);
    s.assign(s.c_str() + 4, 5);
    EXPECT_EQ(text(s), t.substr(4, 5));
    s = s;
    EXPECT_EQ(text(s), t.substr(4, 5));
}

TEST_F(UniStringTest, AppendGrowsExactly)
{
    ccUniString s;
    s.append(u"abc", 3);
    EXPECT_EQ(s.getCapacity(), 4u);
    s.append(u"de", 2);
    EXPECT_EQ(s.getCapacity(), 6u);
    EXPECT_EQ(text(s), u"abcde");
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[0].size, 8u);
    EXPECT_EQ(allocations[1].size, 12u);
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    s.append(u"xyz", 0);
    s.append(nullptr, 2);
    EXPECT_EQ(text(s), u"abcde");
}

TEST_F(UniStringTest, AppendingTheOwnText)
{
    for (size_t length : {1u, 9u})
    {
        std::u16string t = letters(length);
        ccUniString s(t.c_str(), static_cast<uint32_t>(length));
        s.append(s.c_str(), s.len());
        EXPECT_EQ(text(s), t + t);
    }
}

TEST_F(UniStringTest, ReserveAllocatesExactlyAndOnlyWhenTheTextIsShorter)
{
    ccUniString s(u"abc", 3);
    ccTestHost::reset();
    s.reserve(4);
    s.reserve(2);
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "the length field already reaches it";
    s.reserve(10);
    EXPECT_EQ(s.getCapacity(), 10u);
    EXPECT_EQ(text(s), u"abc");
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 20u);
    ccTestHost::reset();
    s.append(u"defghi", 6);
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "appends within the reserved room";
    EXPECT_EQ(text(s), u"abcdefghi");

    ccUniString empty;
    empty.reserve(8);
    ASSERT_NE(empty.c_str(), nullptr);
    EXPECT_EQ(empty.c_str()[0], 0) << "reserved room of an empty string reads as an empty text";
    EXPECT_EQ(empty.len(), 0u);
}

TEST_F(UniStringTest, ForceLenSetsLengthAndTerminator)
{
    ccUniString s(u"abcdef", 6);
    s.forceLen(3);
    EXPECT_EQ(text(s), u"abc");
    EXPECT_EQ(s.c_str()[3], 0);
    s.forceLen(8);
    EXPECT_EQ(s.len(), 8u);
    EXPECT_EQ(s.c_str()[8], 0);
    EXPECT_EQ(s.c_str()[0], u'a');
}

TEST_F(UniStringTest, FormatWidensEachByteIntoANewExactBuffer)
{
    ccUniString s;
    s.reserve(100);
    ccTestHost::reset();
    s.format("%s %d \xE9", "level", 42);
    EXPECT_EQ(text(s), u"level 42 \u00E9");
    EXPECT_EQ(s.getCapacity(), 11u) << "exactly the length + 1, even when the old buffer was larger";
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 22u);
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
}

TEST_F(UniStringTest, FormatKeepsAtMost1023Units)
{
    std::string big(3000, 'q');
    ccUniString s;
    s.format("%s", big.c_str());
    EXPECT_EQ(s.len(), 1023u);
    EXPECT_EQ(text(s), std::u16string(1023, u'q'));
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 2048u);
}

TEST_F(UniStringTest, CopiesAreDeepAndMovesTakeTheBuffer)
{
    ccUniString source(u"wide", 4);
    ccUniString copied(source);
    EXPECT_NE(copied.c_str(), source.c_str());
    EXPECT_EQ(text(copied), u"wide");
    ccUniString assigned(u"x", 1);
    assigned = source;
    EXPECT_NE(assigned.c_str(), source.c_str());
    EXPECT_EQ(text(assigned), u"wide");
    const ccUniString emptySource;
    ccUniString emptyCopy(emptySource);
    EXPECT_EQ(emptyCopy.c_str(), nullptr);

    const char16_t* buffer = source.c_str();
    ccTestHost::reset();
    ccUniString moved(std::move(source));
    EXPECT_EQ(moved.c_str(), buffer);
    EXPECT_EQ(source.c_str(), nullptr);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.c_str(), buffer);
    EXPECT_EQ(moved.c_str(), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    EXPECT_EQ(ccTestHost::frees().size(), 1u) << "the assigned string's old buffer";
}

TEST_F(UniStringTest, DestroyFreesTheBuffer)
{
    ccUniString s(u"abc", 3);
    ccTestHost::reset();
    s.destroy();
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
}
