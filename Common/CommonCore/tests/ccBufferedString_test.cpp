// Tests of ccBufferedString: the layout with its inline array, the choice between inline array
// and exact heap buffers, deep copies and moves, editing and formatting, including own-text edits.
#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// File-local names stay apart from other test sources built in the same unit.
namespace ccBufferedString_test
{
using namespace CommonCore;

namespace
{
    const char* const kFile = "Common/CommonCore/ccBufferedString";

    class BufferedStringTest : public ::testing::Test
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

    // Opens the protected storage decision to the tests.
    template <uint32_t N>
    class Probe : public ccBufferedString<N>
    {
    public:
        using ccBufferedString<N>::ccBufferedString;
        using ccBufferedString<N>::operator=;
        bool reserveBytes(uint32_t bytes) { return this->internalReserve(bytes); }
        const char* inlineArray() const { return reinterpret_cast<const char*>(this) + 16; }
    };

    template <uint32_t N>
    const char* inlineOf(const ccBufferedString<N>& s)
    {
        return reinterpret_cast<const char*>(&s) + 16;
    }

    std::string text(const ccBufferedStringBase& s) { return s.c_str() ? std::string(s.c_str(), s.len()) : std::string("<null>"); }

    std::string letters(size_t count)
    {
        std::string result;
        for (size_t i = 0; i < count; ++i)
            result += static_cast<char>('a' + i % 26);
        return result;
    }

    struct Fields
    {
        const char* buffer;
        uint32_t length;
        uint32_t capacity;
    };

    Fields fields(const ccBufferedStringBase& s)
    {
        Fields f;
        std::memcpy(&f.buffer, &s, sizeof(f.buffer));
        std::memcpy(&f.length, reinterpret_cast<const char*>(&s) + 8, 4);
        std::memcpy(&f.capacity, reinterpret_cast<const char*>(&s) + 12, 4);
        return f;
    }
}

// ---- Layout ----

TEST_F(BufferedStringTest, LayoutIsPointerLengthCapacityThenInlineArray)
{
    static_assert(sizeof(ccBufferedString<8>) == 24);
    static_assert(sizeof(ccBufferedString<32>) == 48);
    static_assert(sizeof(ccBufferedString<100>) == 120);
    static_assert(sizeof(ccBufferedString<512>) == 528);

    ccBufferedString<32> s;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s);
    for (size_t i = 0; i < sizeof(s); ++i)
        EXPECT_EQ(bytes[i], 0u) << "byte " << i;
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.getBufsize(), 0u);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.isEmpty());

    s = "abc";
    Fields f = fields(s);
    EXPECT_EQ(f.buffer, inlineOf(s));
    EXPECT_EQ(f.length, 4u);
    EXPECT_EQ(f.capacity, 4u);
    EXPECT_EQ(s.getBufsize(), 4u);
    EXPECT_STREQ(inlineOf(s), "abc");
}

TEST_F(BufferedStringTest, InlineArrayHoldsNMinusOneCharacters)
{
    ccBufferedString<8> s;
    s = letters(7).c_str();
    EXPECT_EQ(s.c_str(), inlineOf(s));
    EXPECT_TRUE(ccTestHost::allocations().empty());
    s = letters(8).c_str();
    EXPECT_NE(s.c_str(), inlineOf(s));
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 9u);
    EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::String);
    EXPECT_EQ(allocations[0].tag, "String");
    EXPECT_EQ(allocations[0].file, kFile);
    EXPECT_EQ(text(s), letters(8));
    EXPECT_EQ(s.getBufsize(), 9u);
}

TEST_F(BufferedStringTest, HeapBuffersFollowThe1024Threshold)
{
    const struct
    {
        size_t length;
        ccTestHost::Heap heap;
        const char* tag;
    } cases[] = {
        {1022, ccTestHost::Heap::String, "String"},
        {1023, ccTestHost::Heap::General, "StringLarge"},
        {4000, ccTestHost::Heap::General, "StringLarge"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        ccTestHost::reset();
        {
            ccBufferedString<32> s(letters(c.length).c_str());
            auto allocations = ccTestHost::allocations();
            ASSERT_EQ(allocations.size(), 1u);
            EXPECT_EQ(allocations[0].size, c.length + 1);
            EXPECT_EQ(allocations[0].heap, c.heap);
            EXPECT_EQ(allocations[0].tag, c.tag);
            EXPECT_EQ(allocations[0].file, kFile);
        }
        auto frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0].heap, c.heap);
        EXPECT_EQ(frees[0].file, kFile);
    }
}

// ---- Copy ----

TEST_F(BufferedStringTest, CopyOfNullOrZeroCountLeavesNoStorage)
{
    for (int action = 0; action < 3; ++action)
    {
        SCOPED_TRACE(action);
        ccBufferedString<8> s(letters(20).c_str());
        ccTestHost::reset();
        if (action == 0)
            s.copy(nullptr, 5);
        else if (action == 1)
            s.copy("abc", 0);
        else
            s = "";
        Fields f = fields(s);
        EXPECT_EQ(f.buffer, nullptr);
        EXPECT_EQ(f.length, 0u);
        EXPECT_EQ(f.capacity, 0u);
        EXPECT_EQ(ccTestHost::frees().size(), 1u) << "the heap buffer is released";
    }
}

TEST_F(BufferedStringTest, CopyTakesExactlyTheCountAndAnExactBuffer)
{
    ccBufferedString<8> s;
    s.copy("abcdef", 3);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(s.getBufsize(), 4u);
    s.copy("0123456789abcdef", 12);
    EXPECT_EQ(text(s), "0123456789ab");
    EXPECT_EQ(s.getBufsize(), 13u);
    ccTestHost::reset();
    s.copy("xy", 2);
    EXPECT_EQ(s.c_str(), inlineOf(s)) << "a text that fits goes back to the inline array";
    ASSERT_EQ(ccTestHost::frees().size(), 1u);
}

TEST_F(BufferedStringTest, CopyingTheOwnTextOrAPieceOfIt)
{
    struct Case
    {
        size_t length;
        size_t offset;
        size_t count;
    };
    const Case cases[] = {
        {5, 0, 5}, {5, 1, 3},       // inline
        {40, 0, 40}, {40, 5, 30},   // heap to a new heap buffer
        {40, 10, 4},                // heap to the inline array
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.offset << " " << c.count);
        std::string t = letters(c.length);
        ccBufferedString<8> s(t.c_str());
        s.copy(s.c_str() + c.offset, static_cast<uint32_t>(c.count));
        EXPECT_EQ(text(s), t.substr(c.offset, c.count));
    }
    ccBufferedString<8> self(letters(30).c_str());
    self = self;
    EXPECT_EQ(text(self), letters(30));
}

TEST_F(BufferedStringTest, CopiesAreDeepAndNeverPointIntoTheSource)
{
    for (size_t length : {3u, 30u})
    {
        SCOPED_TRACE(length);
        auto* source = new ccBufferedString<8>(letters(length).c_str());
        ccBufferedString<8> constructed(*source);
        ccBufferedString<8> assigned;
        assigned = *source;
        EXPECT_NE(constructed.c_str(), source->c_str());
        EXPECT_NE(assigned.c_str(), source->c_str());
        if (length < 8)
        {
            EXPECT_EQ(constructed.c_str(), inlineOf(constructed));
            EXPECT_EQ(assigned.c_str(), inlineOf(assigned));
        }
        delete source;
        EXPECT_EQ(text(constructed), letters(length));
        EXPECT_EQ(text(assigned), letters(length));
    }
}

TEST_F(BufferedStringTest, MovesTakeHeapBuffersAndCopyInlineText)
{
    ccBufferedString<8> heapSource(letters(20).c_str());
    const char* heap = heapSource.c_str();
    ccTestHost::reset();
    ccBufferedString<8> fromHeap(std::move(heapSource));
    EXPECT_EQ(fromHeap.c_str(), heap);
    EXPECT_EQ(fields(heapSource).buffer, nullptr);
    EXPECT_EQ(heapSource.len(), 0u);
    EXPECT_TRUE(ccTestHost::allocations().empty());

    auto* inlineSource = new ccBufferedString<8>("abc");
    ccBufferedString<8> fromInline(std::move(*inlineSource));
    EXPECT_EQ(fromInline.c_str(), inlineOf(fromInline));
    delete inlineSource;
    EXPECT_EQ(text(fromInline), "abc");

    ccBufferedString<8> target(letters(30).c_str());
    target = std::move(fromHeap);
    EXPECT_EQ(target.c_str(), heap);
    ccBufferedString<8> inlineTarget(letters(30).c_str());
    inlineTarget = std::move(fromInline);
    EXPECT_EQ(inlineTarget.c_str(), inlineOf(inlineTarget));
    EXPECT_EQ(text(inlineTarget), "abc");
}

TEST_F(BufferedStringTest, MovingAStringIntoItselfKeepsItsText)
{
    for (size_t length : {3u, 30u})
    {
        ccBufferedString<8> s(letters(length).c_str());
        ccBufferedString<8>& alias = s;
        s = std::move(alias);
        EXPECT_EQ(text(s), letters(length));
    }
}

TEST_F(BufferedStringTest, AssignmentAcrossInlineSizes)
{
    ccBufferedString<64> wide(letters(40).c_str());
    ccBufferedString<8> narrow;
    narrow = static_cast<const ccBufferedStringBase&>(wide);
    EXPECT_EQ(text(narrow), letters(40));
    EXPECT_NE(narrow.c_str(), wide.c_str());
    wide = static_cast<const ccBufferedStringBase&>(narrow);
    EXPECT_EQ(wide.c_str(), inlineOf(wide));
}

// ---- Storage reservation ----

TEST_F(BufferedStringTest, InternalReserveChoosesInlineOrExactHeap)
{
    Probe<8> s;
    s = "abc";
    ccTestHost::reset();
    EXPECT_TRUE(s.reserveBytes(4)) << "the length field already reaches it";
    EXPECT_EQ(s.getBufsize(), 4u);
    EXPECT_TRUE(s.reserveBytes(8));
    EXPECT_EQ(s.c_str(), s.inlineArray());
    EXPECT_EQ(s.getBufsize(), 8u);
    EXPECT_TRUE(ccTestHost::allocations().empty());

    EXPECT_TRUE(s.reserveBytes(9));
    EXPECT_NE(s.c_str(), s.inlineArray());
    EXPECT_EQ(s.getBufsize(), 9u);
    EXPECT_EQ(text(s), "abc");
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 9u);
    EXPECT_TRUE(ccTestHost::frees().empty()) << "the inline array is never freed";

    EXPECT_TRUE(s.reserveBytes(2000));
    EXPECT_EQ(ccTestHost::allocations()[1].heap, ccTestHost::Heap::General);
    ASSERT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(ccTestHost::frees()[0].heap, ccTestHost::Heap::String) << "freed by its capacity of 9";
    EXPECT_EQ(text(s), "abc");
}

TEST_F(BufferedStringTest, FailedReservationReturnsFalseAndChangesNothing)
{
    Probe<8> s("abcdefghij");
    Fields before = fields(s);
    ccTestHost::failNextAllocations(1);
    EXPECT_FALSE(s.reserveBytes(100));
    Fields after = fields(s);
    EXPECT_EQ(after.buffer, before.buffer);
    EXPECT_EQ(after.length, before.length);
    EXPECT_EQ(after.capacity, before.capacity);
    ccTestHost::failNextAllocations(1);
    s += "klm";
    EXPECT_EQ(text(s), "abcdefghij");
    ccTestHost::failNextAllocations(0);
}

TEST_F(BufferedStringTest, ReserveOnAnEmptyStringStillReadsEmpty)
{
    ccBufferedString<8> s;
    s.reserve(100);
    ASSERT_NE(s.c_str(), nullptr);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.len(), 0u);
    EXPECT_EQ(s.getBufsize(), 101u);
    s += "abc";
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(ccTestHost::allocations().size(), 1u);
}

// ---- Appending ----

TEST_F(BufferedStringTest, AppendGrowsThroughTheInlineArrayThenExactly)
{
    ccBufferedString<8> s;
    s.peq("ab", 2);
    EXPECT_EQ(s.getBufsize(), 3u) << "length + count + the terminator of an empty string";
    s.peq("cdefg", 5);
    EXPECT_EQ(s.c_str(), inlineOf(s));
    EXPECT_EQ(s.getBufsize(), 8u);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    s += 'h';
    s += "ij";
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 2u);
    EXPECT_EQ(allocations[0].size, 9u);
    EXPECT_EQ(allocations[1].size, 11u);
    EXPECT_EQ(text(s), "abcdefghij");
    s.peq("zzz", 0);
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(text(s), "abcdefghij");
}

TEST_F(BufferedStringTest, AppendingTheOwnTextReadsItAfterGrowth)
{
    for (size_t length : {3u, 5u, 20u})
    {
        SCOPED_TRACE(length);
        std::string t = letters(length);
        ccBufferedString<8> s(t.c_str());
        s += s;
        EXPECT_EQ(text(s), t + t);
        ccBufferedString<8> piece(t.c_str());
        piece.peq(piece.c_str() + 1, static_cast<uint32_t>(length - 1));
        EXPECT_EQ(text(piece), t + t.substr(1));
    }
}

// ---- Editing ----

TEST_F(BufferedStringTest, InsertRemoveAndReplace)
{
    ccBufferedString<8> s("abc");
    s.insert(1, "XY");
    EXPECT_EQ(text(s), "aXYbc");
    s.insert(99, "0123456789");
    EXPECT_EQ(text(s), "aXYbc0123456789");
    EXPECT_EQ(s.getBufsize(), 16u);
    s.insert(0, nullptr);
    s.insert(0, "");
    EXPECT_EQ(s.len(), 15u);
    s.remove(1, 2);
    EXPECT_EQ(text(s), "abc0123456789");
    s.remove(3, 99);
    EXPECT_EQ(text(s), "abc");
    s.replace('b', 'B');
    EXPECT_EQ(text(s), "aBc");

    ccBufferedString<8> empty;
    empty.insert(5, "hi");
    EXPECT_EQ(text(empty), "hi");
    ccBufferedString<8> none;
    none.remove(0, 3);
    none.replace('a', 'b');
    EXPECT_EQ(none.c_str(), nullptr);
}

TEST_F(BufferedStringTest, InsertingTheOwnText)
{
    const struct
    {
        size_t length;
        uint32_t position;
        size_t offset;
    } cases[] = {{3, 1, 0}, {3, 2, 1}, {6, 4, 2}, {20, 3, 0}, {20, 10, 15}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " @" << c.position << " from " << c.offset);
        std::string t = letters(c.length);
        ccBufferedString<8> s(t.c_str());
        s.insert(c.position, s.c_str() + c.offset);
        std::string expected = t;
        expected.insert(c.position, t.substr(c.offset));
        EXPECT_EQ(text(s), expected);
    }
}

TEST_F(BufferedStringTest, ReplaceSubstring)
{
    const struct
    {
        const char* start;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"a<b>", "<", "&lt;", "a&lt;b>"},
        {"abc", "", "x", "abc"},
        {"abab", "ab", "", ""},
        {"xyz", "q", "r", "xyz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        ccBufferedString<8> s(c.start);
        s.replace(c.from, c.to);
        EXPECT_EQ(text(s), c.expected);
    }
    ccBufferedString<8> own("ab-ab");
    own.replace("-", own.c_str());
    EXPECT_EQ(text(own), "abab-abab");
}

TEST_F(BufferedStringTest, ForceLenResizeClearAndDestroy)
{
    ccBufferedString<8> s("abcdef");
    s.forceLen(2);
    EXPECT_EQ(text(s), "ab");
    EXPECT_EQ(std::strlen(s.c_str()), 2u);
    s.resize(20);
    EXPECT_EQ(s.len(), 20u);
    EXPECT_EQ(std::memcmp(s.c_str(), "ab", 2), 0);
    EXPECT_EQ(s.c_str()[20], 0);
    const char* buffer = s.c_str();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.c_str(), buffer) << "clear keeps the storage";
    EXPECT_STREQ(s.c_str(), "");
    ccTestHost::reset();
    s.destroy();
    EXPECT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(fields(s).buffer, nullptr);
    EXPECT_EQ(s.getBufsize(), 0u);

    ccBufferedString<8> inlineText("abc");
    inlineText.destroy();
    EXPECT_EQ(ccTestHost::frees().size(), 1u) << "the inline array is never freed";
}

// ---- Formatting ----

TEST_F(BufferedStringTest, FormatKeepsAtMost1023Characters)
{
    ccBufferedString<32> s;
    s.format("%s#%d", "id", 7);
    EXPECT_EQ(text(s), "id#7");
    EXPECT_EQ(s.c_str(), inlineOf(s));
    ccTestHost::reset();
    std::string big = letters(2000);
    s.format("%s", big.c_str());
    EXPECT_EQ(text(s), big.substr(0, 1023));
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 1024u);
    EXPECT_EQ(ccTestHost::allocations()[0].heap, ccTestHost::Heap::General);
    s.format("<%s>", s.c_str());
    EXPECT_EQ(text(s), "<" + big.substr(0, 1022)) << "the closing mark falls beyond 1023 characters";
}

// ---- Comparison and search ----

TEST_F(BufferedStringTest, ComparisonsFollowTheNullRule)
{
    ccBufferedString<8> null;
    ccBufferedString<8> empty;
    empty.forceLen(0);
    ccBufferedString<8> abc("abc");
    ccBufferedString<32> abcWide("abc");
    EXPECT_TRUE(null == static_cast<const char*>(nullptr));
    EXPECT_FALSE(null == "");
    EXPECT_TRUE(empty == "");
    EXPECT_FALSE(null == empty);
    EXPECT_TRUE(abc == abcWide);
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc.equalsI("ABC"));
    EXPECT_TRUE(null < "a");
    EXPECT_TRUE(abc < "abd");
    ccBufferedString<8> ab("ab");
    EXPECT_TRUE(ab.prefixEquals("abc"));
    EXPECT_FALSE(ab.startWith("abc"));
    EXPECT_TRUE(abc.startWithI("AB"));
    ccBufferedString<8> c("c");
    EXPECT_FALSE(c.endWith("abc"));
    EXPECT_FALSE(c.endWithI("abc"));
    EXPECT_TRUE(abc.endWithI("BC"));
    EXPECT_FALSE(null.prefixEquals("a"));
}

TEST_F(BufferedStringTest, Searches)
{
    ccBufferedString<8> s("axbx");
    EXPECT_EQ(s.indexOf('x'), 1);
    EXPECT_EQ(s.indexOf('x', 2), 3);
    EXPECT_EQ(s.indexOf('x', 4), -1);
    EXPECT_EQ(s.indexOf("bx"), 2);
    EXPECT_EQ(s.indexOfAny("bx", 2), 2);
    EXPECT_EQ(s.lastIndexOf('x'), 3);
    EXPECT_EQ(s.lastIndexOf('\0'), 4);
    EXPECT_EQ(s.lastIndexOfAny("ab"), 2);
    EXPECT_EQ(s.lastIndexOfAny("q"), -1);
    EXPECT_EQ(ccBufferedString<8>("aaa").lastIndexOf("aa"), 1);
    ccBufferedString<8> null;
    EXPECT_EQ(null.indexOf('a'), -1);
    EXPECT_EQ(null.lastIndexOf('a'), -1);
    EXPECT_EQ(null.lastIndexOf("a"), -1);
    s[0] = 'A';
    EXPECT_EQ(s[0], 'A');
}
} // namespace ccBufferedString_test
