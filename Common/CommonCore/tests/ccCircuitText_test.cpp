// Tests of the dialog text classes: language texts, text lines and text blocks.
#include "Common/CommonCore/ccCircuitText.h"
#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ccCircuitText_test
{
using namespace CommonCore;

namespace
{
    apiObjectHandle handle(uintptr_t value) { return reinterpret_cast<apiObjectHandle>(value); }

    std::u16string text(const ccUniString& value) { return value.c_str() == nullptr ? std::u16string() : std::u16string(value.c_str()); }

    class ccCircuitTextTest : public ::testing::Test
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

    ccStaticArray<ccCircuitLangTexts, 2> genderTexts()
    {
        ccStaticArray<ccCircuitLangTexts, 2> texts;
        texts[0].getRefTexts().push_back(ccUniString(u"Il est parti", 12));
        texts[0].getRefVersions().push_back(3);
        texts[0].getRefPendingNewVersions().push_back(true);
        texts[1].getRefTexts().push_back(ccUniString(u"Elle est partie", 15));
        texts[1].getRefVersions().push_back(4);
        texts[1].getRefPendingNewVersions().push_back(false);
        return texts;
    }
}

TEST_F(ccCircuitTextTest, DefaultsAreEmptyAndZero)
{
    ccCircuitLangTexts texts;
    EXPECT_TRUE(texts.getTexts().empty());
    EXPECT_TRUE(texts.getVersions().empty());
    EXPECT_TRUE(texts.getPendingNewVersions().empty());

    ccCircuitTextLine line;
    EXPECT_TRUE(line.getType().isEmpty());
    EXPECT_TRUE(line.getSpeaker().empty());
    EXPECT_TRUE(line.getLocKey().isEmpty());
    EXPECT_TRUE(line.getGenderTexts()[0].getTexts().empty());
    EXPECT_TRUE(line.getGenderTexts()[1].getTexts().empty());
    EXPECT_TRUE(line.getAnnotationTranslator().isEmpty());
    EXPECT_TRUE(line.getAnnotationDesigner().isEmpty());
    EXPECT_TRUE(line.getToDo().isEmpty());
    EXPECT_TRUE(line.getHyperLinks().isEmpty());
    EXPECT_EQ(line.getErrorFlags(), 0);
    EXPECT_EQ(line.getHandle(), apiLibObjectHandle{});
    EXPECT_EQ(line.getObserverHandle(), nullptr);

    ccCircuitTextBlock block;
    EXPECT_TRUE(block.getName().isEmpty());
    EXPECT_TRUE(block.getTypeName().isEmpty());
    EXPECT_EQ(block.getHandle(), nullptr);
    EXPECT_TRUE(block.getLines().empty());
}

TEST_F(ccCircuitTextTest, LineHoldsEveryField)
{
    const apiLibObjectHandle libraryHandle{{0x1122334455667788ull, 0x99aabbccddeeff00ull}};
    ccCircuitTextLine line("Dialog", u"Narrateur", "dlg_001", genderTexts(), "Keep it short", "Sad tone", "Record again", "link:quest_4",
                           0x5, libraryHandle, handle(0x42));
    EXPECT_STREQ(line.getType().c_str(), "Dialog");
    EXPECT_EQ(text(line.getSpeaker()), u"Narrateur");
    EXPECT_STREQ(line.getLocKey().c_str(), "dlg_001");
    ASSERT_EQ(line.getGenderTexts()[0].getTexts().size(), 1u);
    EXPECT_EQ(text(line.getGenderTexts()[0].getTexts()[0]), u"Il est parti");
    EXPECT_EQ(line.getGenderTexts()[0].getVersions()[0], 3);
    EXPECT_TRUE(line.getGenderTexts()[0].getPendingNewVersions()[0]);
    EXPECT_EQ(text(line.getGenderTexts()[1].getTexts()[0]), u"Elle est partie");
    EXPECT_FALSE(line.getGenderTexts()[1].getPendingNewVersions()[0]);
    EXPECT_STREQ(line.getAnnotationTranslator().c_str(), "Keep it short");
    EXPECT_STREQ(line.getAnnotationDesigner().c_str(), "Sad tone");
    EXPECT_STREQ(line.getToDo().c_str(), "Record again");
    EXPECT_STREQ(line.getHyperLinks().c_str(), "link:quest_4");
    EXPECT_EQ(line.getErrorFlags(), 5);
    EXPECT_EQ(line.getHandle(), libraryHandle);
    EXPECT_EQ(line.getObserverHandle(), handle(0x42));

    ccCircuitTextLine silent("Dialog", nullptr, "dlg_002", genderTexts(), "", "", "", "", 0, apiLibObjectHandle{}, nullptr);
    EXPECT_TRUE(silent.getSpeaker().empty());
}

TEST_F(ccCircuitTextTest, BlocksCopyTheirLinesDeeply)
{
    ccVector<ccCircuitTextLine> lines;
    lines.push_back(ccCircuitTextLine("Dialog", u"Guard", "dlg_010", genderTexts(), "", "", "", "", 0, apiLibObjectHandle{}, nullptr));
    ccCircuitTextBlock block("Intro", "Conversation", handle(9), lines);
    lines.clear();
    EXPECT_STREQ(block.getName().c_str(), "Intro");
    EXPECT_STREQ(block.getTypeName().c_str(), "Conversation");
    EXPECT_EQ(block.getHandle(), handle(9));
    ASSERT_EQ(block.getLines().size(), 1u);
    EXPECT_EQ(text(block.getLines()[0].getSpeaker()), u"Guard");

    ccCircuitTextBlock copy(block);
    ASSERT_EQ(copy.getLines().size(), 1u);
    EXPECT_NE(copy.getLines()[0].getSpeaker().c_str(), block.getLines()[0].getSpeaker().c_str());
    EXPECT_EQ(text(copy.getLines()[0].getGenderTexts()[1].getTexts()[0]), u"Elle est partie");
}
} // namespace ccCircuitText_test
