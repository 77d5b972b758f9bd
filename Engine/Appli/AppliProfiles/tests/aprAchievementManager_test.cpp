// The base achievement manager: nothing is unlocked, and the name key of an achievement is built from
// its upper-cased identifier and cut to the caller's 129-unit buffer.
#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aprAchievementManager_test
{
    using namespace Korrin;
    using Dictionary = aprAchievementManager::AchievementDictionary;

    std::string narrow(const char16_t* text)
    {
        std::string out;
        for (; *text != 0; ++text)
            out += char(*text);
        return out;
    }

    class aprAchievementManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { aprAchievementManager::s_setAchievementDictionary(m_dictionary); }
        void TearDown() override { aprAchievementManager::s_setAchievementDictionary(nullptr); }

        // 200 letters: longer than any key the buffer holds.
        std::string m_long = std::string(200, 'q');
        Dictionary m_dictionary[5] = {{"FIRST_BLOOD", 1}, {"MixedCase_Id", 2}, {"", 3}, {m_long.c_str(), 4}, {nullptr, 0}};
        aprAchievementManager m_manager;
    };

    TEST_F(aprAchievementManagerTest, NameKeys)
    {
        struct Case
        {
            uint32_t id;
            std::string key;
        };
        const Case cases[] = {
            {1, "#SERVICECONFIG_ACH_FIRST_BLOOD_NAME"},
            {2, "#SERVICECONFIG_ACH_MIXEDCASE_ID_NAME"},
            {3, "#SERVICECONFIG_ACH__NAME"},
            {9, ""},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.id);
            std::vector<char16_t> buffer(aprAchievementManager::kNameKeyCapacity, u'#');
            m_manager.getAchievementNameKey(nullptr, c.id, buffer.data());
            EXPECT_EQ(narrow(buffer.data()), c.key);
        }
    }

    // The key of a long identifier is cut to 128 units and a terminator: the buffer is exactly 129 units,
    // which the address sanitizer guards.
    TEST_F(aprAchievementManagerTest, LongNameKeyStaysInItsBuffer)
    {
        EXPECT_EQ(aprAchievementManager::kNameKeyCapacity, 129u);
        std::vector<char16_t> buffer(aprAchievementManager::kNameKeyCapacity, u'#');
        m_manager.getAchievementNameKey(nullptr, 4, buffer.data());
        std::string key = narrow(buffer.data());
        ASSERT_EQ(key.size(), 128u);
        EXPECT_EQ(key, "#SERVICECONFIG_ACH_" + std::string(128 - 19, 'Q'));
        EXPECT_EQ(buffer[128], 0);
    }

    TEST_F(aprAchievementManagerTest, BaseManagerDoesNothing)
    {
        EXPECT_EQ(aprAchievementManager::s_instance, &m_manager);
        EXPECT_TRUE(m_manager.initialise());
        m_manager.update();
        m_manager.unlockAchievement(nullptr, 1);
        EXPECT_FALSE(m_manager.queryFlag());
        EXPECT_STREQ(aprAchievementManager::s_findIdentifier(1), "FIRST_BLOOD");
        EXPECT_EQ(aprAchievementManager::s_findIdentifier(7), nullptr);
        aprAchievementManager::s_setAchievementDictionary(nullptr);
        EXPECT_EQ(aprAchievementManager::s_findIdentifier(1), nullptr);
    }
}
