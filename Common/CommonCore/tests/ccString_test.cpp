// Tests of ccString: the 16-byte layout, the heap decisions, exact growth, editing, formatting,
// the null rule of comparisons and the searches, including edits that read the string's own text.
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccString_test
{
using namespace CommonCore;

namespace
{
    const char* const kFile = "Common/CommonCore/ccString";

    // Every test must leave as many live blocks as it found.
    class StringTest : public ::testing::Test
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

    struct Raw
    {
        uint8_t bytes[16];
        uint32_t header32() const
        {
            uint32_t value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
        uint32_t capacity() const
        {
            uint32_t value;
            std::memcpy(&value, bytes + 4, 4);
            return value;
        }
        const char* pointer() const
        {
            const char* value;
            std::memcpy(&value, bytes + 8, sizeof(value));
            return value;
        }
        bool allZero() const
        {
            for (uint8_t b : bytes)
            {
                if (b != 0)
                    return false;
            }
            return true;
        }
    };

    Raw raw(const ccString& s)
    {
        Raw r;
        std::memcpy(r.bytes, &s, sizeof(r.bytes));
        return r;
    }

    std::string text(const ccString& s) { return s.c_str() ? std::string(s.c_str(), s.len()) : std::string("<null>"); }

    std::string letters(size_t count)
    {
        std::string result;
        for (size_t i = 0; i < count; ++i)
            result += static_cast<char>('a' + i % 26);
        return result;
    }
}

// ---- Layout ----

TEST_F(StringTest, ConstantsAndSize)
{
    EXPECT_EQ(sizeof(ccString), 16u);
    EXPECT_EQ(ccString::SHORT_STRING_MAX_LEN, 14u);
    EXPECT_EQ(ccString::SHORT_STRING_MAX_LEN_WITH_ZERO, 15u);
}

TEST_F(StringTest, DefaultIsAllZeroShortAndNull)
{
    ccString s;
    EXPECT_TRUE(raw(s).allZero());
    EXPECT_EQ(s.c_str(), nullptr);
    EXPECT_EQ(s.str(), nullptr);
    EXPECT_EQ(static_cast<const char*>(s), nullptr);
    EXPECT_EQ(s.len(), 0u);
    EXPECT_TRUE(s.isShort());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.getCapacity(), 15u);
    EXPECT_NE(s.getBuffer(), nullptr);
}

TEST_F(StringTest, ShortFormStoresHeaderAndCharactersInline)
{
    for (size_t length : {1u, 3u, 13u, 14u})
    {
        SCOPED_TRACE(length);
        std::string t = letters(length);
        ccString s(t.c_str());
        Raw r = raw(s);
        EXPECT_EQ(r.bytes[0], (length + 1) << 1);
        EXPECT_EQ(std::memcmp(r.bytes + 1, t.data(), length), 0);
        EXPECT_EQ(r.bytes[1 + length], 0);
        EXPECT_EQ(s.c_str(), reinterpret_cast<const char*>(&s) + 1);
        EXPECT_EQ(s.len(), length);
        EXPECT_TRUE(s.isShort());
    }
    EXPECT_TRUE(ccTestHost::allocations().empty()) << "short strings never touch the heap";
}

TEST_F(StringTest, LongFormStoresHeaderCapacityAndPointer)
{
    std::string t = letters(15);
    ccString s(t.c_str());
    Raw r = raw(s);
    EXPECT_EQ(r.header32(), (16u << 1) | 1u);
    EXPECT_EQ(r.capacity(), 16u);
    EXPECT_EQ(r.pointer(), s.c_str());
    EXPECT_TRUE(s.isLong());
    EXPECT_EQ(s.getCapacity(), 16u);
    EXPECT_EQ(text(s), t);
}

struct HeapCase
{
    size_t length;
    ccTestHost::Heap heap;
    const char* tag;
};

TEST_F(StringTest, BufferHeapAndTagFollowThe1024Threshold)
{
    const HeapCase cases[] = {
        {15, ccTestHost::Heap::String, "String"},
        {1022, ccTestHost::Heap::String, "String"},
        {1023, ccTestHost::Heap::General, "StringLarge"},
        {5000, ccTestHost::Heap::General, "StringLarge"},
    };
    for (const HeapCase& c : cases)
    {
        SCOPED_TRACE(c.length);
        ccTestHost::reset();
        std::string t = letters(c.length);
        {
            ccString s(t.c_str());
            auto allocations = ccTestHost::allocations();
            ASSERT_EQ(allocations.size(), 1u);
            EXPECT_EQ(allocations[0].heap, c.heap);
            EXPECT_EQ(allocations[0].size, c.length + 1) << "no spare room";
            EXPECT_EQ(allocations[0].tag, c.tag);
            EXPECT_EQ(allocations[0].file, kFile);
            EXPECT_GT(allocations[0].line, 0u);
            EXPECT_EQ(text(s), t);
        }
        auto frees = ccTestHost::frees();
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0].heap, c.heap) << "freed on the heap chosen by the capacity";
        EXPECT_EQ(frees[0].file, kFile);
    }
}

TEST_F(StringTest, InternalAllocateAndFreeDecideBySize)
{
    const struct
    {
        uint32_t size;
        ccTestHost::Heap heap;
    } cases[] = {{1, ccTestHost::Heap::String}, {1023, ccTestHost::Heap::String}, {1024, ccTestHost::Heap::General}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        ccTestHost::reset();
        char* block = ccString::s_internalAllocate(c.size);
        ASSERT_NE(block, nullptr);
        ccString::s_internalFree(block, c.size);
        auto allocations = ccTestHost::allocations();
        auto frees = ccTestHost::frees();
        ASSERT_EQ(allocations.size(), 1u);
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(allocations[0].heap, c.heap);
        EXPECT_EQ(allocations[0].size, c.size);
        EXPECT_EQ(frees[0].heap, c.heap);
        EXPECT_EQ(frees[0].block, block);
    }
}

// ---- Null and empty ----

TEST_F(StringTest, CopyOfEmptyOrNullTextAndClearMakeTheStringNull)
{
    for (bool startLong : {false, true})
    {
        for (int action = 0; action < 4; ++action)
        {
            SCOPED_TRACE(testing::Message() << "long " << startLong << " action " << action);
            ccString s(startLong ? letters(40).c_str() : "abc");
            const char* heapBuffer = startLong ? s.c_str() : nullptr;
            switch (action)
            {
            case 0: s.copy(""); break;
            case 1: s.copy(nullptr); break;
            case 2: s.clear(); break;
            default: s.reset(); break;
            }
            EXPECT_EQ(s.c_str(), nullptr);
            EXPECT_EQ(s.len(), 0u);
            EXPECT_TRUE(s.isEmpty());
            if (startLong)
            {
                // The heap buffer and its capacity are kept, its first byte cleared.
                EXPECT_TRUE(s.isLong());
                EXPECT_EQ(s.getBuffer(), heapBuffer);
                EXPECT_EQ(s.getCapacity(), 41u);
                EXPECT_EQ(s.getBuffer()[0], 0);
                EXPECT_EQ(raw(s).header32(), 1u);
            }
            else
            {
                EXPECT_TRUE(raw(s).allZero());
            }
        }
    }
}

TEST_F(StringTest, ForceLenZeroAndRemovingEverythingGiveAnEmptyNotNullString)
{
    ccString byForceLen("abc");
    byForceLen.forceLen(0);
    ccString byRemove("abc");
    byRemove.remove(0, 3);
    ccString null;
    for (const ccString* s : {&byForceLen, &byRemove})
    {
        ASSERT_NE(s->c_str(), nullptr);
        EXPECT_STREQ(s->c_str(), "");
        EXPECT_EQ(s->len(), 0u);
        EXPECT_TRUE(s->isEmpty());
        EXPECT_FALSE(*s == null) << "empty and null differ";
        EXPECT_TRUE(*s != null);
        EXPECT_TRUE(*s == "");
        EXPECT_FALSE(*s == static_cast<const char*>(nullptr));
    }
    EXPECT_TRUE(byForceLen == byRemove);
    EXPECT_TRUE(null == ccString());
    EXPECT_TRUE(null == static_cast<const char*>(nullptr));
    EXPECT_FALSE(null == "");
    EXPECT_EQ(raw(byForceLen).bytes[0], 2u) << "stored length + 1 = 1";
}

// ---- Copy ----

TEST_F(StringTest, ExplicitLengthCopiesExactlyThatManyBytes)
{
    ccString cut("abcdef", 3);
    EXPECT_EQ(text(cut), "abc");
    ccString withZero("ab\0cd", 5);
    EXPECT_EQ(withZero.len(), 5u);
    EXPECT_EQ(std::memcmp(withZero.c_str(), "ab\0cd", 6), 0);
    ccString longWithZero;
    longWithZero.copy("0123456789\0abcdefgh", 19);
    EXPECT_EQ(longWithZero.len(), 19u);
    EXPECT_EQ(longWithZero.c_str()[11], 'a');
}

TEST_F(StringTest, CopyingTheOwnTextChangesNothing)
{
    std::string t = letters(30);
    ccString s(t.c_str());
    ccTestHost::reset();
    const char* before = s.c_str();
    s.copy(s.c_str());
    s = s.c_str();
    s = s;
    EXPECT_EQ(s.c_str(), before);
    EXPECT_EQ(text(s), t);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    EXPECT_TRUE(ccTestHost::frees().empty());
}

TEST_F(StringTest, CopyingAPieceOfTheOwnTextGivesThatPiece)
{
    struct Case
    {
        size_t length;
        size_t offset;
        uint32_t count;
    };
    const Case cases[] = {
        {10, 0, 4},                     // a shorter piece from the start: the string is cut, not left alone
        {10, 3, ccString::WHOLE_TEXT},  // inline, overlapping
        {40, 0, 5},                     // long, from the start
        {40, 7, ccString::WHOLE_TEXT},  // long, overlapping, buffer reused
        {40, 20, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.offset << " " << c.count);
        std::string t = letters(c.length);
        ccString s(t.c_str());
        s.copy(s.c_str() + c.offset, c.count);
        std::string expected = c.count == ccString::WHOLE_TEXT ? t.substr(c.offset) : t.substr(c.offset, c.count);
        EXPECT_EQ(text(s), expected);
    }
}

TEST_F(StringTest, LongStringReusesItsBufferAndNeverReturnsInline)
{
    ccString s(letters(30).c_str());
    const char* buffer = s.c_str();
    ccTestHost::reset();
    s = "short";
    EXPECT_TRUE(s.isLong());
    EXPECT_EQ(s.c_str(), buffer);
    EXPECT_EQ(s.getCapacity(), 31u);
    EXPECT_EQ(raw(s).header32(), (6u << 1) | 1u);
    s = letters(30).c_str();
    EXPECT_EQ(s.c_str(), buffer);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    // A text that no longer fits: the old buffer goes, the new one is exact.
    s = letters(31).c_str();
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 32u);
    ASSERT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(ccTestHost::frees()[0].block, buffer);
    EXPECT_EQ(s.getCapacity(), 32u);
}

TEST_F(StringTest, CopyConstructionAndAssignmentAreDeep)
{
    ccString longText(letters(20).c_str());
    ccString copied(longText);
    EXPECT_NE(copied.c_str(), longText.c_str());
    EXPECT_TRUE(copied == longText);
    ccString assigned;
    assigned = longText;
    EXPECT_NE(assigned.c_str(), longText.c_str());
    EXPECT_TRUE(assigned == longText);
    ccString emptyText("x");
    emptyText.remove(0, 1);
    ccString fromEmpty(emptyText);
    EXPECT_EQ(fromEmpty.c_str(), nullptr) << "copying an empty text gives a null string";
}

// ---- Move ----

TEST_F(StringTest, MoveFromLongTakesTheBufferAndLeavesTheSourceNull)
{
    ccString source(letters(20).c_str());
    const char* buffer = source.c_str();
    ccTestHost::reset();
    ccString target(std::move(source));
    EXPECT_EQ(target.c_str(), buffer);
    EXPECT_EQ(target.getCapacity(), 21u);
    EXPECT_TRUE(raw(source).allZero());
    EXPECT_EQ(source.c_str(), nullptr);
    ccString assigned("abc");
    assigned = std::move(target);
    EXPECT_EQ(assigned.c_str(), buffer);
    EXPECT_EQ(target.c_str(), nullptr);
    EXPECT_TRUE(ccTestHost::allocations().empty());
}

TEST_F(StringTest, MoveFromShortCopiesAndKeepsTheSource)
{
    ccString source("hello");
    ccString target(std::move(source));
    EXPECT_EQ(text(target), "hello");
    EXPECT_EQ(text(source), "hello");
    EXPECT_NE(target.c_str(), source.c_str());
}

TEST_F(StringTest, MoveIntoALongStringFreesItsBuffer)
{
    ccString target(letters(40).c_str());
    const char* old = target.c_str();
    ccTestHost::reset();
    target = ccString("abc");
    ASSERT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(ccTestHost::frees()[0].block, old);
    EXPECT_EQ(text(target), "abc");
    EXPECT_TRUE(target.isShort());
}

TEST_F(StringTest, MovingAStringIntoItselfKeepsItsText)
{
    for (size_t length : {5u, 40u})
    {
        ccString s(letters(length).c_str());
        ccString& alias = s;
        s = std::move(alias);
        EXPECT_EQ(text(s), letters(length));
    }
}

// ---- Lifetime ----

TEST_F(StringTest, DestroyFreesAndZeroes)
{
    ccString s(letters(2000).c_str());
    ccTestHost::reset();
    s.destroy();
    EXPECT_TRUE(raw(s).allZero());
    ASSERT_EQ(ccTestHost::frees().size(), 1u);
    EXPECT_EQ(ccTestHost::frees()[0].heap, ccTestHost::Heap::General);
    s.destroy();
    EXPECT_EQ(ccTestHost::frees().size(), 1u) << "a destroyed string owns nothing";
}

TEST_F(StringTest, InitDefaultZeroesWithoutFreeingAndReleaseFreesWithoutZeroing)
{
    ccString s(letters(20).c_str());
    char* buffer = s.getBuffer();
    uint32_t capacity = s.getCapacity();
    int64_t live = ccTestHost::liveBlocks();
    s.initDefault();
    EXPECT_TRUE(raw(s).allZero());
    EXPECT_EQ(ccTestHost::liveBlocks(), live);
    ccString::s_internalFree(buffer, capacity);

    ccString r(letters(20).c_str());
    Raw before = raw(r);
    r.release();
    EXPECT_EQ(ccTestHost::liveBlocks(), live - 1);
    EXPECT_EQ(std::memcmp(before.bytes, raw(r).bytes, 16), 0);
    r.initDefault();
}

TEST_F(StringTest, HeapFlagSettersFlipOnlyBitZero)
{
    ccString s("abc");
    s.setAsLong();
    EXPECT_EQ(raw(s).bytes[0], (4u << 1) | 1u);
    EXPECT_TRUE(s.isLong());
    s.setAsShort();
    EXPECT_EQ(raw(s).bytes[0], 4u << 1);
    EXPECT_EQ(text(s), "abc");
}

// ---- Growth ----

TEST_F(StringTest, ReserveGrowsExactlyAndKeepsTheText)
{
    ccString s("abc");
    s.reserve(14);
    EXPECT_TRUE(s.isShort());
    EXPECT_TRUE(ccTestHost::allocations().empty());
    s.reserve(15);
    EXPECT_TRUE(s.isLong());
    EXPECT_EQ(s.getCapacity(), 16u);
    EXPECT_EQ(text(s), "abc");
    s.reserve(10);
    EXPECT_EQ(s.getCapacity(), 16u) << "never shrinks";
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 16u);

    ccString null;
    null.reserve(30);
    EXPECT_TRUE(null.isLong());
    EXPECT_EQ(null.c_str(), nullptr) << "reserving room does not give a null string a text";
}

TEST_F(StringTest, AppendingUpToTheCapacityDoesNotReallocateThenGrowsExactly)
{
    ccString s("abc");
    s.reserve(30); // capacity 31
    ccTestHost::reset();
    while (s.len() < 30)
        s += 'x';
    EXPECT_EQ(s.getCapacity(), 31u);
    EXPECT_TRUE(ccTestHost::allocations().empty());
    s += 'y';
    auto allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].size, 32u);
    EXPECT_EQ(s.getCapacity(), 32u);
    EXPECT_EQ(s.len(), 31u);
    s += 'z';
    s += 'z';
    allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 3u) << "growth is exact: every further append reallocates";
    EXPECT_EQ(allocations[1].size, 33u);
    EXPECT_EQ(allocations[2].size, 34u);
    EXPECT_EQ(ccTestHost::frees().size(), 3u);
}

TEST_F(StringTest, ShortToLongByAppendingAllocatesExactly)
{
    ccString s(letters(14).c_str());
    s += 'o';
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 16u);
    EXPECT_EQ(text(s), letters(14) + "o");
}

TEST_F(StringTest, ForceLenAndResizeSetTheLengthAndTerminator)
{
    ccString s("abcdef");
    s.forceLen(3);
    EXPECT_EQ(text(s), "abc");
    EXPECT_EQ(std::strlen(s.c_str()), 3u);
    s.resize(20);
    EXPECT_EQ(s.len(), 20u);
    EXPECT_EQ(std::memcmp(s.c_str(), "abc", 3), 0) << "growing keeps the text";
    EXPECT_EQ(s.c_str()[20], 0);
    EXPECT_EQ(s.getCapacity(), 21u);
}

// ---- Appending ----

TEST_F(StringTest, AppendOperatorsPrintAndAppend)
{
    ccString s("v");
    s += 'c';
    s += -42;
    s += 4000000000u;
    s += 1.5f;
    s += "txt";
    s += static_cast<const char*>(nullptr);
    s += ccString();
    s += ccString("S");
    EXPECT_EQ(text(s), "vc-424000000000" "1.500000" "txtS");
}

TEST_F(StringTest, PeqAndAppendCopyExactCounts)
{
    ccString s;
    s.peq("abc", 0);
    EXPECT_EQ(s.c_str(), nullptr) << "a count of 0 does nothing, even on a null string";
    s.peq("abcdef", 2);
    EXPECT_EQ(text(s), "ab");
    const char* range = "0123456789";
    s.append(range + 2, range + 5);
    EXPECT_EQ(text(s), "ab234");
    s.peq("x\0y", 3);
    EXPECT_EQ(s.len(), 8u);
}

TEST_F(StringTest, AppendingAStringToItselfDoublesIt)
{
    for (size_t length : {3u, 7u, 10u, 20u, 600u})
    {
        SCOPED_TRACE(length);
        std::string t = letters(length);
        ccString s(t.c_str());
        s += s;
        EXPECT_EQ(text(s), t + t);
    }
}

TEST_F(StringTest, AppendingAPieceOfTheOwnTextReadsItAfterGrowth)
{
    struct Case
    {
        size_t length;
        size_t offset;
        uint32_t count;
    };
    const Case cases[] = {
        {10, 0, 10}, // inline text moving to the heap
        {10, 4, 5},
        {20, 2, 3},  // heap buffer reallocated and freed
        {30, 0, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.offset << " " << c.count);
        std::string t = letters(c.length);
        ccString s(t.c_str());
        s.peq(s.c_str() + c.offset, c.count);
        EXPECT_EQ(text(s), t + t.substr(c.offset, c.count));
        ccString viaRange(t.c_str());
        viaRange.append(viaRange.c_str() + c.offset, viaRange.c_str() + c.offset + c.count);
        EXPECT_EQ(text(viaRange), t + t.substr(c.offset, c.count));
        ccString viaText(t.c_str());
        viaText += viaText.c_str() + c.offset;
        EXPECT_EQ(text(viaText), t + t.substr(c.offset));
    }
}

TEST_F(StringTest, FreeOperatorsBuildANewString)
{
    ccString left("ab");
    EXPECT_EQ(text(left + "cd"), "abcd");
    EXPECT_EQ(text(left + 'c'), "abc");
    EXPECT_EQ(text(left + -7), "ab-7");
    EXPECT_EQ(text(left + 7u), "ab7");
    EXPECT_EQ(text(left + ccString("yz")), "abyz");
    EXPECT_EQ(text(ccString(letters(20).c_str()) + letters(20).c_str()), letters(20) + letters(20));
    EXPECT_EQ(text(left), "ab");
}

// ---- Formatting ----

TEST_F(StringTest, FormatPrintsIntoTheString)
{
    ccString s;
    s.format("%s$%i", "name", 12);
    EXPECT_EQ(text(s), "name$12");
    s.format("%sWorker%i", "Slow", 3);
    EXPECT_EQ(text(s), "SlowWorker3");
    s.format("%s", "");
    EXPECT_EQ(s.c_str(), nullptr) << "an empty result is copied like any empty text";
}

TEST_F(StringTest, FormatKeepsAtMost1023Characters)
{
    for (size_t length : {1023u, 1024u, 3000u})
    {
        SCOPED_TRACE(length);
        ccTestHost::reset();
        std::string t = letters(length);
        ccString s;
        s.format("%s", t.c_str());
        EXPECT_EQ(text(s), t.substr(0, 1023));
        auto allocations = ccTestHost::allocations();
        ASSERT_EQ(allocations.size(), 1u);
        EXPECT_EQ(allocations[0].size, 1024u);
        EXPECT_EQ(allocations[0].heap, ccTestHost::Heap::General);
        EXPECT_EQ(allocations[0].tag, "StringLarge");
    }
}

TEST_F(StringTest, FormatMayReadTheOwnText)
{
    ccString s(letters(20).c_str());
    s.format("[%s]", s.c_str());
    EXPECT_EQ(text(s), "[" + letters(20) + "]");
}

// ---- Insert, remove, replace ----

struct InsertCase
{
    const char* start;
    uint32_t position;
    const char* inserted;
    const char* expected;
};

TEST_F(StringTest, InsertPlacesTheTextAtTheClampedPosition)
{
    const InsertCase cases[] = {
        {"abc", 0, "X", "Xabc"},
        {"abc", 1, "XY", "aXYbc"},
        {"abc", 3, "X", "abcX"},
        {"abc", 99, "X", "abcX"},
        {"abc", 1, "", "abc"},
        {"0123456789", 5, "ABCD", "01234ABCD56789"},                   // stays inline at 14
        {"0123456789", 5, "ABCDE", "01234ABCDE56789"},                 // moves to the heap
        {"0123456789abcdefghij", 20, "!", "0123456789abcdefghij!"},   // long, reallocates
    };
    for (const InsertCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " @" << c.position << " " << c.inserted);
        ccString s(c.start);
        s.insert(c.position, c.inserted);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.len(), std::strlen(c.expected));
        EXPECT_EQ(s.isShort(), std::strlen(c.expected) <= 14 && std::strlen(c.start) <= 14);
    }
}

TEST_F(StringTest, InsertAllocatesExactlyOrUsesTheRoomItHas)
{
    ccString s("0123456789");
    s.insert(5, "ABCDE");
    ASSERT_EQ(ccTestHost::allocations().size(), 1u);
    EXPECT_EQ(ccTestHost::allocations()[0].size, 16u);
    EXPECT_EQ(s.getCapacity(), 16u);
    s.reserve(40);
    ccTestHost::reset();
    s.insert(0, "----");
    EXPECT_TRUE(ccTestHost::allocations().empty());
    EXPECT_EQ(text(s), "----01234ABCDE56789");

    ccString unchanged("abc");
    unchanged.insert(1, nullptr);
    EXPECT_EQ(text(unchanged), "abc");
}

TEST_F(StringTest, InsertingTheOwnTextGivesTheExpectedText)
{
    struct Case
    {
        size_t length;
        size_t reserve; // 0: none
        uint32_t position;
        size_t sourceOffset;
    };
    const Case cases[] = {
        {6, 0, 2, 0},  {6, 0, 1, 3},  {6, 0, 4, 2}, {6, 0, 0, 5}, {4, 0, 2, 1},  // inline, fitting
        {20, 64, 2, 0}, {20, 64, 10, 5}, {20, 64, 3, 12},                          // heap with room
        {20, 0, 7, 3},  {10, 0, 4, 0},                                             // reallocating
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " reserve " << c.reserve << " @" << c.position << " from " << c.sourceOffset);
        std::string t = letters(c.length);
        ccString s(t.c_str());
        if (c.reserve != 0)
            s.reserve(static_cast<uint32_t>(c.reserve));
        s.insert(c.position, s.c_str() + c.sourceOffset);
        std::string expected = t;
        expected.insert(c.position, t.substr(c.sourceOffset));
        EXPECT_EQ(text(s), expected);
    }
}

TEST_F(StringTest, RemoveCutsUpToTheEnd)
{
    const struct
    {
        uint32_t position;
        uint32_t count;
        const char* expected;
    } cases[] = {{1, 2, "adef"}, {4, 99, "abcd"}, {6, 1, "abcdef"}, {0, 6, ""}, {0, 0, "abcdef"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.count);
        ccString s("abcdef");
        s.remove(c.position, c.count);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(std::strlen(s.c_str()), s.len());
    }
    ccString null;
    null.remove(0, 3);
    EXPECT_EQ(null.c_str(), nullptr);
}

TEST_F(StringTest, ReplaceCharacter)
{
    ccString s("a.b.c");
    s.replace('.', '/');
    EXPECT_EQ(text(s), "a/b/c");
    ccString null;
    null.replace('a', 'b');
    EXPECT_EQ(null.c_str(), nullptr);
}

struct ReplaceCase
{
    const char* start;
    const char* from;
    const char* to;
    const char* expected;
};

TEST_F(StringTest, ReplaceSubstringLeftToRightWithoutRescanning)
{
    const ReplaceCase cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"hello world", "o", "0", "hell0 w0rld"},
        {"a&b&c", "&", "&amp;", "a&amp;b&amp;c"},
        {"abc", "", "x", "abc"},
        {"abc", nullptr, "x", "abc"},
        {"abcabc", "bc", "", "aa"},
        {"aaa", "a", "", ""},
        {"xyz", "q", "r", "xyz"},
        {"abab", "ab", "ba", "baba"},
        {"<tag attr='1'>", "<", "&lt;", "&lt;tag attr='1'>"},
        {"0123456789abcdef0123", "0", "zero", "zero123456789abcdefzero123"},
    };
    for (const ReplaceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << (c.from ? c.from : "<null>") << " -> " << c.to);
        ccString s(c.start);
        s.replace(c.from, c.to);
        EXPECT_EQ(text(s), c.expected);
    }
}

TEST_F(StringTest, ReplaceWithTextsTakenFromTheStringItself)
{
    ccString s("abcabc");
    s.replace(s.c_str() + 3, "x");
    EXPECT_EQ(text(s), "xx");
    ccString t("ab-ab");
    t.replace("-", t.c_str());
    EXPECT_EQ(text(t), "abab-abab");
    ccString u(letters(30).c_str());
    u.replace(u.c_str() + 26, u.c_str() + 20);
    // "abcd" becomes "uvwxyzabcd" twice; the scan goes on after each inserted text.
    EXPECT_EQ(text(u), "uvwxyz" + letters(26) + "uvwxyzabcd");
}

// ---- Comparison ----

TEST_F(StringTest, EqualityFollowsTheNullRule)
{
    ccString null;
    ccString empty("x");
    empty.remove(0, 1);
    ccString abc("abc");
    ccString withZero("ab\0c", 4);
    ccString ab("ab");
    EXPECT_TRUE(null == null);
    EXPECT_FALSE(null == empty);
    EXPECT_FALSE(empty == null);
    EXPECT_TRUE(empty == empty);
    EXPECT_TRUE(abc == ccString("abc"));
    EXPECT_FALSE(abc == ccString("abd"));
    EXPECT_FALSE(abc == ab);
    EXPECT_FALSE(withZero == ab) << "string equality compares the lengths first";
    EXPECT_TRUE(withZero == "ab") << "text equality is strcmp";
    EXPECT_TRUE(abc.equals("abc"));
    EXPECT_FALSE(abc.equals(nullptr));
    EXPECT_TRUE(null.equals(nullptr));
    EXPECT_FALSE(null.equals(""));
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE("abc" == abc);
}

TEST_F(StringTest, CaseInsensitiveEqualityIsAsciiOnly)
{
    ccString hello("HeLLo");
    EXPECT_TRUE(hello.equalsI("hello"));
    EXPECT_TRUE(hello.equalsI(ccString("HELLO")));
    EXPECT_FALSE(hello.equalsI("hellp"));
    EXPECT_FALSE(hello.equalsI(ccString("hell")));
    EXPECT_FALSE(ccString("\xC9").equalsI("\xE9")) << "bytes above 127 are not folded";
    EXPECT_TRUE(ccString("[@]").equalsI("[@]"));
    EXPECT_FALSE(ccString("[").equalsI("{")) << "only letters are folded";
    ccString null;
    EXPECT_TRUE(null.equalsI(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(null.equalsI(ccString()));
    EXPECT_FALSE(null.equalsI(""));
    EXPECT_FALSE(hello.equalsI(static_cast<const char*>(nullptr)));
}

TEST_F(StringTest, OrderIsBytewiseWithNullFirst)
{
    ccString null;
    ccString empty("x");
    empty.remove(0, 1);
    EXPECT_TRUE(null < "a");
    EXPECT_TRUE(null < "");
    EXPECT_FALSE(null < static_cast<const char*>(nullptr));
    EXPECT_FALSE(ccString("a") < static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty < "a");
    EXPECT_FALSE(empty < "");
    EXPECT_TRUE(ccString("abc") < "abd");
    EXPECT_FALSE(ccString("abd") < "abc");
    EXPECT_TRUE(ccString("ab") < "abc");
    EXPECT_FALSE(ccString("abc") < "abc");
    EXPECT_TRUE(ccString("a") < "\x80") << "bytes compare unsigned";
    EXPECT_FALSE(ccString("\x80") < "a");
    EXPECT_TRUE(ccString("a") < ccString("b"));
}

struct AffixCase
{
    const char* string; // null: a null string
    const char* text;
    bool prefixEquals;
    bool prefixEqualsI;
    bool startWith;
    bool startWithI;
    bool endWith;
    bool endWithI;
};

TEST_F(StringTest, PrefixStartAndEndTests)
{
    const AffixCase cases[] = {
        {"ab", "abc", true, true, false, false, false, false},
        {"abc", "ab", true, true, true, true, false, false},
        {"c", "abc", false, false, false, false, false, false},
        {"abc", "bc", false, false, false, false, true, true},
        {"abc", "BC", false, false, false, false, false, true},
        {"Hello", "HE", false, true, false, true, false, false},
        {"Hello", "hello world", false, true, false, false, false, false},
        {"abc", "", true, true, true, true, true, true},
        {"", "anything", true, true, false, false, false, false},
        {"abc", "abc", true, true, true, true, true, true},
        {nullptr, "a", false, false, false, false, false, false},
        {"abc", nullptr, false, false, false, false, false, false},
    };
    for (const AffixCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.string ? c.string : "<null>") << " / " << (c.text ? c.text : "<null>"));
        ccString s;
        if (c.string != nullptr)
        {
            s = "x";
            s.remove(0, 1);
            s += c.string;
        }
        EXPECT_EQ(s.prefixEquals(c.text), c.prefixEquals);
        EXPECT_EQ(s.prefixEqualsI(c.text), c.prefixEqualsI);
        EXPECT_EQ(s.startWith(c.text), c.startWith);
        EXPECT_EQ(s.startWithI(c.text), c.startWithI);
        EXPECT_EQ(s.endWith(c.text), c.endWith);
        EXPECT_EQ(s.endWithI(c.text), c.endWithI);
    }
}

// ---- Searches ----

TEST_F(StringTest, IndexOfCharacterAndText)
{
    ccString s("axbx");
    EXPECT_EQ(s.indexOf('x'), 1);
    EXPECT_EQ(s.indexOf('x', 2), 3);
    EXPECT_EQ(s.indexOf('x', 4), -1) << "start at the length";
    EXPECT_EQ(s.indexOf('q'), -1);
    EXPECT_EQ(s.indexOf('\0'), -1);
    EXPECT_EQ(ccString().indexOf('a'), -1);

    ccString h("hello hello");
    EXPECT_EQ(h.indexOf("llo"), 2);
    EXPECT_EQ(h.indexOf("llo", 3), 8);
    EXPECT_EQ(h.indexOf("llo", 9), -1);
    EXPECT_EQ(h.indexOf("hello hello!"), -1);
    EXPECT_EQ(h.indexOf("o", 99), -1);
    EXPECT_EQ(ccString().indexOf("a"), -1);
}

TEST_F(StringTest, IndexOfAny)
{
    ccString s("a,b;c");
    EXPECT_EQ(s.indexOfAny(",;"), 1);
    EXPECT_EQ(s.indexOfAny(",;", 2), 3);
    EXPECT_EQ(s.indexOfAny(",;", 4), -1);
    EXPECT_EQ(s.indexOfAny("xyz"), -1);
    EXPECT_EQ(ccString().indexOfAny("a"), -1);
}

TEST_F(StringTest, LastIndexOf)
{
    ccString s("axbx");
    EXPECT_EQ(s.lastIndexOf('x'), 3);
    EXPECT_EQ(s.lastIndexOf('a'), 0);
    EXPECT_EQ(s.lastIndexOf('q'), -1);
    EXPECT_EQ(s.lastIndexOf('\0'), 4) << "the terminator is looked at first";
    EXPECT_EQ(ccString().lastIndexOf('a'), -1);

    EXPECT_EQ(ccString("aaa").lastIndexOf("aa"), 1) << "occurrences may overlap";
    EXPECT_EQ(ccString("abcabc").lastIndexOf("bc"), 4);
    EXPECT_EQ(ccString("abc").lastIndexOf("abc"), 0);
    EXPECT_EQ(ccString("abc").lastIndexOf("x"), -1);
    EXPECT_EQ(ccString().lastIndexOf("x"), -1);
}

TEST_F(StringTest, LastIndexOfAnyNeverMatchesTheTerminator)
{
    ccString s("a,b;c");
    EXPECT_EQ(s.lastIndexOfAny(",;"), 3);
    EXPECT_EQ(s.lastIndexOfAny("a"), 0);
    EXPECT_EQ(s.lastIndexOfAny("xyz"), -1);
    EXPECT_EQ(ccString().lastIndexOfAny("a"), -1);
}

TEST_F(StringTest, IndexingReadsAndWritesCharacters)
{
    ccString s(letters(20).c_str());
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[static_cast<size_t>(19)], 't');
    s[1] = 'B';
    const ccString& constant = s;
    EXPECT_EQ(constant[1u], 'B');
}

TEST_F(StringTest, FailedAllocationLeavesTheStringUnchanged)
{
    ccString s("abc");
    ccTestHost::failNextAllocations(1);
    s = letters(30).c_str();
    EXPECT_EQ(text(s), "abc");
    ccTestHost::failNextAllocations(1);
    s += letters(30).c_str();
    EXPECT_EQ(text(s), "abc");
    ccTestHost::failNextAllocations(0);
}
} // namespace ccString_test
