// Tests of ccTagBase over its three text types and of ccTagReference: the crc kept with the text,
// the copy and move rules of the crc, and equality by crc, then text.
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccTag.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

// File-local names stay apart from other test sources built in the same unit.
namespace ccTag_test
{
using namespace CommonCore;

namespace
{
    // CRC-32/BZIP2 one bit at a time, independent of the table-driven code.
    uint32_t referenceCRC(const char* text)
    {
        size_t size = text != nullptr ? std::strlen(text) : 0;
        if (size == 0)
            return 0;
        uint32_t reg = 0xFFFFFFFFu;
        for (size_t i = 0; i < size; ++i)
        {
            reg ^= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 24;
            for (int bit = 0; bit < 8; ++bit)
                reg = (reg & 0x80000000u) != 0 ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
        }
        return ~reg;
    }

    // Two texts whose CRC-32/BZIP2 values are equal (0x04F9A16B).
    const char* const kCollisionA = "aFVwev3CSL";
    const char* const kCollisionB = "0r5lMlm7NH";

    const char* const kLongText = "a tag text that is too long for any inline storage of the three text types";

    template <typename S>
    class TagTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_live = ccTestHost::liveBlocks(); }
        void TearDown() override { EXPECT_EQ(ccTestHost::liveBlocks(), m_live) << "a tag leaked or double-freed its text"; }

        int64_t m_live = 0;
    };

    using TextTypes = ::testing::Types<ccString, ccBufferedString<32>, ccBufferedString<64>>;
    TYPED_TEST_SUITE(TagTest, TextTypes);

    class TagReferenceTest : public TagTest<ccString>
    {
    };
}

TYPED_TEST(TagTest, ConstructionComputesTheCRCOfTheText)
{
    using Tag = ccTagBase<TypeParam>;
    for (const char* text : {"a", "abc", "weights", "MorphTargetWeight2", kLongText})
    {
        Tag fromText(text);
        EXPECT_STREQ(fromText.c_str(), text);
        EXPECT_EQ(fromText.getCRC(), referenceCRC(text)) << text;
        EXPECT_EQ(fromText.len(), std::strlen(text));
        Tag fromString(ccString{text});
        EXPECT_STREQ(fromString.str(), text);
        EXPECT_EQ(fromString.getCRC(), referenceCRC(text)) << text;
    }
    EXPECT_EQ(Tag("abc").getCRC(), 0x648CBB73u);
}

TYPED_TEST(TagTest, EmptyAndNullTextsHaveCRCZero)
{
    using Tag = ccTagBase<TypeParam>;
    Tag byDefault;
    EXPECT_EQ(byDefault.c_str(), nullptr);
    EXPECT_TRUE(byDefault.empty());
    EXPECT_EQ(byDefault.getCRC(), 0u);
    EXPECT_EQ(Tag("").getCRC(), 0u);
    EXPECT_EQ(Tag(static_cast<const char*>(nullptr)).getCRC(), 0u);
    EXPECT_EQ(Tag(ccString{}).getCRC(), 0u);

    Tag tag("something");
    tag = "";
    EXPECT_EQ(tag.getCRC(), 0u);
    EXPECT_TRUE(tag.empty());
    tag.copy("abc", 0);
    EXPECT_EQ(tag.getCRC(), 0u);
}

TYPED_TEST(TagTest, ExplicitCRCIsKeptUnchecked)
{
    using Tag = ccTagBase<TypeParam>;
    Tag tag("abc", 1234u);
    EXPECT_STREQ(tag.c_str(), "abc");
    EXPECT_EQ(tag.getCRC(), 1234u);
    // Copies and assignments carry the crc as it is; they do not recompute it.
    Tag copied(tag);
    EXPECT_EQ(copied.getCRC(), 1234u);
    Tag assigned("xyz");
    assigned = tag;
    EXPECT_STREQ(assigned.c_str(), "abc");
    EXPECT_EQ(assigned.getCRC(), 1234u);
    // Setting a text recomputes it.
    assigned = "abc";
    EXPECT_EQ(assigned.getCRC(), 0x648CBB73u);
}

TYPED_TEST(TagTest, AssigningATagToItselfChangesNothing)
{
    using Tag = ccTagBase<TypeParam>;
    for (const char* text : {"abc", kLongText})
    {
        Tag tag(text, 99u);
        const char* buffer = tag.c_str();
        Tag& alias = tag;
        tag = alias;
        EXPECT_EQ(tag.c_str(), buffer);
        EXPECT_STREQ(tag.c_str(), text);
        EXPECT_EQ(tag.getCRC(), 99u);
        tag = std::move(alias);
        EXPECT_STREQ(tag.c_str(), text);
        EXPECT_EQ(tag.getCRC(), 99u);
    }
}

TYPED_TEST(TagTest, MovesTakeTheCRCAndLeaveAnEmptySource)
{
    using Tag = ccTagBase<TypeParam>;
    for (const char* text : {"abc", kLongText})
    {
        Tag source(text);
        const uint32_t crc = source.getCRC();
        Tag moved(std::move(source));
        EXPECT_STREQ(moved.c_str(), text);
        EXPECT_EQ(moved.getCRC(), crc);
        EXPECT_EQ(source.getCRC(), 0u);
        // The source's text matches its crc of 0: nothing is left behind, short texts included.
        EXPECT_TRUE(source.empty()) << text;

        Tag target("old");
        target = std::move(moved);
        EXPECT_STREQ(target.c_str(), text);
        EXPECT_EQ(target.getCRC(), crc);
        EXPECT_EQ(moved.getCRC(), 0u);
        EXPECT_TRUE(moved.empty()) << text;
        // A moved-from tag is usable again.
        moved = "again";
        EXPECT_EQ(moved.getCRC(), referenceCRC("again"));
    }
}

TYPED_TEST(TagTest, MovingALongTextTakesItsBuffer)
{
    using Tag = ccTagBase<TypeParam>;
    Tag source(kLongText);
    const char* buffer = source.c_str();
    Tag moved(std::move(source));
    EXPECT_EQ(moved.c_str(), buffer);
}

TYPED_TEST(TagTest, CopyHashesTheStoredCharacters)
{
    using Tag = ccTagBase<TypeParam>;
    Tag tag;
    tag.copy("abcdef", 3);
    EXPECT_STREQ(tag.c_str(), "abc");
    EXPECT_EQ(tag.getCRC(), 0x648CBB73u);
    tag.copy("weights");
    EXPECT_EQ(tag.getCRC(), referenceCRC("weights"));
    tag.copy(nullptr, 0);
    EXPECT_EQ(tag.getCRC(), 0u);
}

TYPED_TEST(TagTest, FormatHashesTheFormattedText)
{
    using Tag = ccTagBase<TypeParam>;
    Tag tag;
    tag.format("MorphTargetWeight%d", 2);
    EXPECT_STREQ(tag.c_str(), "MorphTargetWeight2");
    EXPECT_EQ(tag.getCRC(), referenceCRC("MorphTargetWeight2"));

    // At most 1023 characters are kept, and the crc is that of the kept text.
    std::string longText(1500, 'x');
    tag.format("%s", longText.c_str());
    EXPECT_EQ(tag.len(), 1023u);
    EXPECT_EQ(tag.getCRC(), referenceCRC(std::string(1023, 'x').c_str()));
}

TYPED_TEST(TagTest, ClearResetsTheCRC)
{
    using Tag = ccTagBase<TypeParam>;
    Tag tag(kLongText);
    tag.clear();
    EXPECT_TRUE(tag.empty());
    EXPECT_EQ(tag.getCRC(), 0u);
}

TEST_F(TagReferenceTest, DefaultAndTextConstruction)
{
    ccTagReference none;
    EXPECT_EQ(none.c_str(), nullptr);
    EXPECT_EQ(none.getCRC(), 0u);
    EXPECT_TRUE(none.empty());

    const char* text = "weights";
    ccTagReference reference(text);
    EXPECT_EQ(reference.c_str(), text);
    EXPECT_EQ(reference.getCRC(), referenceCRC(text));
    EXPECT_FALSE(reference.empty());

    EXPECT_EQ(ccTagReference("").getCRC(), 0u);
    EXPECT_TRUE(ccTagReference("").empty());
    // A null text is refused gently: crc 0, like the empty text.
    ccTagReference fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.c_str(), nullptr);
    EXPECT_EQ(fromNull.getCRC(), 0u);
}

TEST_F(TagReferenceTest, BuiltFromATagItTakesPointerAndCRC)
{
    ccTagBase<ccString> tag("abc", 7u); // the crc is taken, not recomputed
    ccTagReference reference(tag);
    EXPECT_EQ(reference.c_str(), tag.c_str());
    EXPECT_EQ(reference.getCRC(), 7u);

    ccTagBase<ccString> none;
    ccTagReference fromNone(none);
    EXPECT_EQ(fromNone.c_str(), nullptr);
    EXPECT_EQ(fromNone.getCRC(), 0u);

    ccTagReference copied(reference);
    EXPECT_EQ(copied.c_str(), tag.c_str());
    EXPECT_EQ(copied.getCRC(), 7u);
    ccTagReference assigned;
    assigned = std::move(copied);
    EXPECT_EQ(assigned.c_str(), tag.c_str());
    EXPECT_EQ(assigned.getCRC(), 7u);
    EXPECT_EQ(sizeof(ccTagReference), 16u);
}

TEST_F(TagReferenceTest, EqualityNeedsEqualCRCsAndEqualTexts)
{
    ccTagBase<ccString> tagA("weights");
    ccTagBase<ccString> tagB(ccString{"weights"});
    // Two tags with equal texts are equal (through a reference, which is how tags compare).
    EXPECT_TRUE(ccTagReference(tagA) == tagB);
    EXPECT_FALSE(ccTagReference(tagA) != tagB);
    EXPECT_TRUE(tagB == ccTagReference(tagA));
    EXPECT_TRUE(ccTagReference("weights") == ccTagReference(tagA));

    // Equal crcs, different texts.
    ASSERT_EQ(referenceCRC(kCollisionA), referenceCRC(kCollisionB));
    ccTagReference collisionA(kCollisionA);
    ccTagReference collisionB(kCollisionB);
    EXPECT_EQ(collisionA.getCRC(), collisionB.getCRC());
    EXPECT_FALSE(collisionA == collisionB);
    EXPECT_TRUE(collisionA != collisionB);
    EXPECT_FALSE(collisionA == ccTagBase<ccString>(kCollisionB));

    // Equal texts, different crcs: the crcs decide first.
    ccTagBase<ccString> wrongCRC("weights", 1u);
    EXPECT_FALSE(ccTagReference(tagA) == wrongCRC);
    EXPECT_TRUE(ccTagReference(tagA) != wrongCRC);
}

TEST_F(TagReferenceTest, NullAndEmptyTextsAreEqual)
{
    ccTagBase<ccString> nullTag;
    ccTagBase<ccString> emptyTag("");
    ccTagReference empty("");
    ccTagReference none;
    EXPECT_TRUE(empty == nullTag);
    EXPECT_TRUE(empty == emptyTag);
    EXPECT_TRUE(none == empty);
    EXPECT_TRUE(none == nullTag);
    EXPECT_FALSE(none == ccTagReference("a"));
}

TEST_F(TagReferenceTest, BuiltFromALibraryTagItCopiesPointerAndCRC)
{
    char text[] = "weights";
    ccLibTag stored;
    stored.m_text = text;
    stored.m_crc = 7u; // copied as it is, not recomputed
    ccTagReference reference(stored);
    EXPECT_EQ(reference.c_str(), text);
    EXPECT_EQ(reference.getCRC(), 7u);
    EXPECT_FALSE(reference.empty());

    ccTagReference fromNone{ccLibTag{}};
    EXPECT_EQ(fromNone.c_str(), nullptr);
    EXPECT_EQ(fromNone.getCRC(), 0u);
    EXPECT_TRUE(fromNone.empty());
    EXPECT_EQ(sizeof(ccLibTag), sizeof(ccTagReference));
}

TEST_F(TagReferenceTest, ComparesWithALibraryTag)
{
    char weights[] = "weights";
    char collision[16];
    std::strcpy(collision, kCollisionB);
    char empty[] = "";
    struct Case
    {
        const char* what;
        char* text;
        uint32_t crc;
        const char* referenceText;
        bool equal;
    };
    const Case cases[] = {
        {"equal texts", weights, referenceCRC("weights"), "weights", true},
        {"different texts", weights, referenceCRC("weights"), "weight", false},
        {"equal crcs, different texts", collision, referenceCRC(kCollisionB), kCollisionA, false},
        {"equal texts, different crcs", weights, 1u, "weights", false},
        {"null tag and empty text", nullptr, 0u, "", true},
        {"empty tag and empty text", empty, 0u, "", true},
        {"null tag and a text", nullptr, 0u, "a", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ccLibTag stored;
        stored.m_text = c.text;
        stored.m_crc = c.crc;
        ccTagReference reference(c.referenceText);
        EXPECT_EQ(reference == stored, c.equal);
        EXPECT_EQ(reference != stored, !c.equal);
        EXPECT_EQ(stored == reference, c.equal);
    }
    EXPECT_TRUE(ccTagReference() == ccLibTag{});
}

TEST_F(TagReferenceTest, ToTagCopiesTextAndCRC)
{
    const char* text = kLongText;
    ccTagReference reference(text);
    ccTagBase<ccString> tag = reference.toTag();
    EXPECT_STREQ(tag.c_str(), text);
    EXPECT_NE(tag.c_str(), text);
    EXPECT_EQ(tag.getCRC(), referenceCRC(text));

    ccTagBase<ccString> source("abc", 55u);
    ccTagBase<ccString> back = ccTagReference(source).toTag();
    EXPECT_EQ(back.getCRC(), 55u);

    ccTagBase<ccString> none = ccTagReference().toTag();
    EXPECT_EQ(none.c_str(), nullptr);
    EXPECT_EQ(none.getCRC(), 0u);
}
} // namespace ccTag_test
