// Tests of voice audio words: phrase timing, appending, growth and ownership of the phonemes.
#include "Common/CommonCore/ccVoiceAudioWords.h"

#include "Common/CommonCore/tests/ccTestHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace ccVoiceAudioWords_test
{
using namespace CommonCore;

namespace
{
    class ccVoiceAudioWordsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ccTestHost::reset();
            m_liveBefore = ccTestHost::liveBlocks();
        }
        void TearDown() override
        {
            ccTestHost::failNextAllocations(0);
            EXPECT_EQ(ccTestHost::liveBlocks(), m_liveBefore);
        }

        int64_t m_liveBefore = 0;
    };

    ccSVoiceAudioWord* addWordWith(ccVoiceAudioPhrase& phrase, float start, float end, std::initializer_list<const char*> phonemes)
    {
        ccSVoiceAudioWord* word = addWord(phrase);
        if (word == nullptr)
            return nullptr;
        word->start = start;
        word->end = end;
        for (const char* p : phonemes)
            word->phonemes.push_back(ccStaticString<3>(p));
        return word;
    }
}

TEST_F(ccVoiceAudioWordsTest, WordLayout)
{
    EXPECT_EQ(offsetof(ccSVoiceAudioWord, phonemes), 0u);
    EXPECT_EQ(offsetof(ccSVoiceAudioWord, start), sizeof(ccVector<ccStaticString<3>>));
    EXPECT_EQ(offsetof(ccSVoiceAudioWord, end), offsetof(ccSVoiceAudioWord, start) + 4);
    EXPECT_EQ(sizeof(ccStaticString<3>), 4u);
}

TEST_F(ccVoiceAudioWordsTest, EmptyPhraseReportsMinusOne)
{
    ccVoiceAudioPhrase phrase;
    EXPECT_EQ(getStartTime(phrase), -1.0f);
    EXPECT_EQ(getEndTime(phrase), -1.0f);
    EXPECT_EQ(getDuration(phrase), -1.0f);
}

TEST_F(ccVoiceAudioWordsTest, PhraseTiming)
{
    ccVoiceAudioPhrase phrase;
    addWordWith(phrase, 1.5f, 2.0f, {"HH"});
    EXPECT_EQ(getStartTime(phrase), 1.5f);
    EXPECT_EQ(getEndTime(phrase), 2.0f);
    EXPECT_EQ(getDuration(phrase), 0.5f);

    addWordWith(phrase, 2.25f, 3.75f, {"EH", "L"});
    EXPECT_EQ(getStartTime(phrase), 1.5f);
    EXPECT_EQ(getEndTime(phrase), 3.75f);
    EXPECT_EQ(getDuration(phrase), 2.25f);
}

TEST_F(ccVoiceAudioWordsTest, AddWordAppendsAnEmptyWord)
{
    ccVoiceAudioPhrase phrase;
    ccSVoiceAudioWord* word = addWord(phrase);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(phrase.size(), 1u);
    EXPECT_EQ(word, &phrase[0]);
    EXPECT_TRUE(word->phonemes.empty());
    EXPECT_EQ(word->start, 0.0f);
    EXPECT_EQ(word->end, 0.0f);
    EXPECT_EQ(phrase.capacity(), 8u);

    // The word array is tagged with the word type's name.
    std::vector<ccTestHost::Allocation> allocations = ccTestHost::allocations();
    ASSERT_EQ(allocations.size(), 1u);
    EXPECT_EQ(allocations[0].tag, ccTypeName<ccSVoiceAudioWord>::name_());
    EXPECT_NE(allocations[0].tag.find("ccSVoiceAudioWord"), std::string::npos);
    EXPECT_EQ(allocations[0].size, 8 * sizeof(ccSVoiceAudioWord));
}

TEST_F(ccVoiceAudioWordsTest, NinthWordGrowsToSixteenAndKeepsPhonemes)
{
    ccVoiceAudioPhrase phrase;
    const char* names[8] = {"AA", "AE", "AH", "AO", "AW", "AY", "B", "CH"};
    for (int i = 0; i < 8; ++i)
        addWordWith(phrase, float(i), float(i) + 0.5f, {names[i], "ZZZ", "x"});
    EXPECT_EQ(phrase.capacity(), 8u);
    const ccSVoiceAudioWord* oldArray = phrase.data();
    const ccStaticString<3>* firstPhonemes = phrase[0].phonemes.data();

    ASSERT_NE(addWordWith(phrase, 8.0f, 9.0f, {"D"}), nullptr);
    EXPECT_EQ(phrase.capacity(), 16u);
    EXPECT_EQ(phrase.size(), 9u);
    EXPECT_NE(phrase.data(), oldArray);
    // The phoneme arrays moved with their words: same blocks, same texts.
    EXPECT_EQ(phrase[0].phonemes.data(), firstPhonemes);
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_EQ(phrase[i].phonemes.size(), 3u);
        EXPECT_STREQ(phrase[i].phonemes[0].c_str(), names[i]);
        EXPECT_STREQ(phrase[i].phonemes[1].c_str(), "ZZZ");
        EXPECT_STREQ(phrase[i].phonemes[2].c_str(), "x");
        EXPECT_EQ(phrase[i].start, float(i));
    }
    EXPECT_STREQ(phrase[8].phonemes[0].c_str(), "D");
    EXPECT_EQ(getDuration(phrase), 9.0f);
}

TEST_F(ccVoiceAudioWordsTest, PhonemesHoldThreeCharacters)
{
    ccVoiceAudioPhrase phrase;
    addWordWith(phrase, 0.0f, 1.0f, {"ABCD"});
    EXPECT_STREQ(phrase[0].phonemes[0].c_str(), "ABC");
}

TEST_F(ccVoiceAudioWordsTest, PhrasesAppendAndMoveIn)
{
    ccVoiceAudioPhraseList phrases;
    ccVoiceAudioPhrase* first = addPhrase(phrases);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->empty());
    addWordWith(*first, 0.0f, 0.4f, {"S"});

    ccVoiceAudioPhrase source;
    addWordWith(source, 1.0f, 1.25f, {"OW", "K"});
    const ccSVoiceAudioWord* sourceWords = source.data();
    ccVoiceAudioPhrase* moved = addPhrase(phrases, std::move(source));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(phrases.size(), 2u);
    EXPECT_EQ(moved->data(), sourceWords) << "the word array changes hands, nothing is copied";
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.capacity(), 0u);
    EXPECT_EQ(getStartTime(phrases[1]), 1.0f);
    EXPECT_STREQ(phrases[1][0].phonemes[1].c_str(), "K");
    EXPECT_EQ(getEndTime(phrases[0]), 0.4f);
}

TEST_F(ccVoiceAudioWordsTest, ReserveSetsTheExactCapacity)
{
    ccVoiceAudioPhraseList phrases;
    EXPECT_TRUE(phrases.reserve(3));
    EXPECT_EQ(phrases.capacity(), 3u);
    EXPECT_TRUE(phrases.reserve(2));
    EXPECT_EQ(phrases.capacity(), 3u) << "never shrinks";

    ccVoiceAudioPhrase* phrase = addPhrase(phrases);
    addWordWith(*phrase, 0.0f, 1.0f, {"M"});
    EXPECT_EQ(phrase->capacity(), 8u);
    EXPECT_TRUE(phrase->reserve(20));
    EXPECT_EQ(phrase->capacity(), 20u);
    EXPECT_STREQ((*phrase)[0].phonemes[0].c_str(), "M");
}

TEST_F(ccVoiceAudioWordsTest, FailedGrowthLeavesEverythingUnchanged)
{
    ccVoiceAudioPhrase phrase;
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(addWord(phrase), nullptr);
    EXPECT_TRUE(phrase.empty());
    EXPECT_EQ(getStartTime(phrase), -1.0f);

    ccVoiceAudioPhraseList phrases;
    ccVoiceAudioPhrase source;
    addWordWith(source, 2.0f, 3.0f, {"N"});
    ccTestHost::failNextAllocations(1);
    EXPECT_EQ(addPhrase(phrases, std::move(source)), nullptr);
    EXPECT_EQ(source.size(), 1u) << "the source keeps its words";
    EXPECT_TRUE(phrases.empty());
}

TEST_F(ccVoiceAudioWordsTest, DestroyingALineFreesEveryArray)
{
    {
        ccVoiceAudioPhraseList phrases;
        for (int p = 0; p < 3; ++p)
        {
            ccVoiceAudioPhrase* phrase = addPhrase(phrases);
            for (int w = 0; w < 10; ++w)
                addWordWith(*phrase, float(w), float(w + 1), {"AA", "B"});
        }
        EXPECT_GT(ccTestHost::liveBlocks(), m_liveBefore + 30);
    }
    EXPECT_EQ(ccTestHost::liveBlocks(), m_liveBefore);
}
} // namespace ccVoiceAudioWords_test
