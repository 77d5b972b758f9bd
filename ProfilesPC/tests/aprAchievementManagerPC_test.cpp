// The achievement managers of the PC layer: the class by store kind, and unlocking through the test
// store plug-in with the identifier of the game's dictionary.
#include "ProfilesPC/aprAchievementManagerPC.h"

#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"
#include "ProfilesPC/tests/store/aprTestStoreHost.h"

#include <gtest/gtest.h>

#include <thread>
#include <typeinfo>
#include <vector>

namespace aprAchievementManagerPC_test
{
    using namespace Korrin;
    using Dictionary = aprAchievementManager::AchievementDictionary;

    const Dictionary kDictionary[] = {{"FIRST_STEPS", 10}, {"DRAGON_SLAYER", 11}, {nullptr, 0}};

    class aprAchievementManagerPCTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_store.ready()) << "the test store plug-in is not beside the test program";
            aprAchievementManager::s_setAchievementDictionary(kDictionary);
        }
        void TearDown() override
        {
            aprAchievementManager::s_destroy();
            aprAchievementManager::s_setAchievementDictionary(nullptr);
        }
        aprTestStore::Binding m_store;
        aprTestSupport::MainThreadScope m_main;
    };

    TEST_F(aprAchievementManagerPCTest, StoreManagersUnlockThroughThePlugin)
    {
        struct Case
        {
            int32_t kind;
            const std::type_info& type;
            bool reachesStore;
        };
        const Case cases[] = {{0, typeid(aprAchievementManagerSteam), true},
                              {1, typeid(aprAchievementManagerEGS), true},
                              {2, typeid(aprAchievementManagerGOG), true},
                              {-1, typeid(aprAchievementManagerPC), false},
                              {7, typeid(aprAchievementManagerPC), false}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            m_store.record().unlockCount = 0;
            aprAchievementManager* manager = aprAchievementManagerPC::s_create(c.kind, m_store.profile());
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(typeid(*manager), c.type);
            EXPECT_EQ(aprAchievementManagerPC::s_create(c.kind, nullptr), nullptr);
            EXPECT_TRUE(manager->initialise());
            manager->unlockAchievement(nullptr, 11);
            // An id the dictionary does not hold unlocks nothing.
            manager->unlockAchievement(nullptr, 99);
            if (c.reachesStore)
            {
                ASSERT_EQ(m_store.record().unlockCount, 1u);
                EXPECT_STREQ(m_store.record().unlocked[0], "DRAGON_SLAYER");
            }
            else
            {
                EXPECT_EQ(m_store.record().unlockCount, 0u);
            }
            // The name key is the same for every class.
            std::vector<char16_t> key(aprAchievementManager::kNameKeyCapacity);
            manager->getAchievementNameKey(nullptr, 10, key.data());
            EXPECT_EQ(std::u16string(key.data()), u"#SERVICECONFIG_ACH_FIRST_STEPS_NAME");
            aprAchievementManager::s_destroy();
        }
    }

    TEST_F(aprAchievementManagerPCTest, OtherThreadUnlocksNothing)
    {
        aprAchievementManager* manager = aprAchievementManagerPC::s_create(1, m_store.profile());
        ASSERT_NE(manager, nullptr);
        std::thread other([manager] { manager->unlockAchievement(nullptr, 10); });
        other.join();
        EXPECT_EQ(m_store.record().unlockCount, 0u);
        manager->unlockAchievement(nullptr, 10);
        EXPECT_EQ(m_store.record().unlockCount, 1u);
    }

    TEST_F(aprAchievementManagerPCTest, NoStoreAndNoPluginReturnAtOnce)
    {
        aprAchievementManager* manager = aprAchievementManagerPC::s_create(0, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->unlockAchievement(nullptr, 10);
        EXPECT_EQ(m_store.record().unlockCount, 0u);
    }
}
