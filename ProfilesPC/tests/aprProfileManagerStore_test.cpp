// The store profile managers against the test store plug-in: the store account's identifier and name,
// the login callbacks of GOG and the Epic Games Store, and the per-frame tick.
#include "ProfilesPC/aprProfileManagerStore.h"

#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"
#include "ProfilesPC/aprProfileManagerPC.h"
#include "ProfilesPC/tests/store/aprTestStoreHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace aprProfileManagerStore_test
{
    using namespace Korrin;

    class aprProfileManagerStoreTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_store.ready()) << "the test store plug-in is not beside the test program";
            m_store.record().userId = 76561198000000042ull;
            std::strcpy(m_store.record().userName, "Vexa");
        }
        void TearDown() override { aprProfileManager::s_destroy(); }

        aprProfileManager* create(int32_t kind)
        {
            aprProfileManager* manager = aprProfileManagerPC::s_create(kind, m_store.profile());
            EXPECT_NE(manager, nullptr);
            return manager;
        }

        aprTestStore::Binding m_store;
        aprTestSupport::MainThreadScope m_main;
    };

    TEST_F(aprProfileManagerStoreTest, SteamReadsTheAccountAtOnce)
    {
        aprProfileManager* manager = create(aprProfileManagerPC::kStoreSteam);
        ASSERT_TRUE(manager->initialise());
        EXPECT_EQ(m_store.record().initialiseCalls, 1u);
        EXPECT_FALSE(m_store.record().initialiseHadCallback);
        aprPlayerProfile* user = manager->getLocalUser();
        ASSERT_NE(user, nullptr);
        EXPECT_NE(dynamic_cast<aprPlayerProfileSteam*>(user), nullptr);
        EXPECT_STREQ(user->getUserId(), "76561198000000042");
        EXPECT_STREQ(user->getUserName(), "Vexa");
        EXPECT_EQ(std::u16string(user->getDisplayName()), u"Vexa");
        manager->update();
        manager->update();
        EXPECT_EQ(m_store.record().ticks, 2u);
    }

    TEST_F(aprProfileManagerStoreTest, UserIdsAreWrittenInDecimal)
    {
        struct Case
        {
            uint64_t id;
            const char* text;
        };
        const Case cases[] = {{0, "0"}, {7, "7"}, {1000000, "1000000"}, {18446744073709551615ull, "18446744073709551615"}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            m_store.record().userId = c.id;
            aprSmartPointer<aprPlayerProfile> profile(new aprPlayerProfileSteam(m_store.profile()));
            EXPECT_STREQ(profile->getUserId(), c.text);
        }
        EXPECT_EQ(std::strlen("18446744073709551615"), 20u);
    }

    TEST_F(aprProfileManagerStoreTest, GOGFillsTheUserAfterLogin)
    {
        aprProfileManager* manager = create(aprProfileManagerPC::kStoreGOG);
        ASSERT_TRUE(manager->initialise());
        aprPlayerProfile* user = manager->getLocalUser();
        ASSERT_NE(dynamic_cast<aprPlayerProfileGOG*>(user), nullptr);
        EXPECT_TRUE(m_store.record().initialiseHadCallback);
        // Empty until the login callback has run.
        EXPECT_STREQ(user->getUserId(), "");
        EXPECT_EQ(std::u16string(user->getDisplayName()), u"");
        manager->update();
        EXPECT_STREQ(user->getUserId(), "76561198000000042");
        EXPECT_STREQ(user->getUserName(), "Vexa");
        EXPECT_EQ(std::u16string(user->getDisplayName()), u"Vexa");
    }

    TEST_F(aprProfileManagerStoreTest, EGSFillsTheUserThroughItsLoginCallback)
    {
        aprProfileManager* manager = create(aprProfileManagerPC::kStoreEGS);
        ASSERT_TRUE(manager->initialise());
        EXPECT_EQ(m_store.record().initialiseCalls, 1u);
        EXPECT_FALSE(m_store.record().initialiseHadCallback);
        EXPECT_EQ(m_store.record().setLoginCallbackCalls, 1u);
        aprPlayerProfile* user = manager->getLocalUser();
        ASSERT_NE(dynamic_cast<aprPlayerProfileEGS*>(user), nullptr);
        EXPECT_STREQ(user->getUserName(), "");
        // refreshFromPlatform does nothing for this store.
        user->refreshFromPlatform();
        EXPECT_STREQ(user->getUserName(), "");
        manager->update();
        EXPECT_STREQ(user->getUserId(), "76561198000000042");
        EXPECT_STREQ(user->getUserName(), "Vexa");
        EXPECT_EQ(std::u16string(user->getDisplayName()), u"Vexa");
    }

    TEST_F(aprProfileManagerStoreTest, ManagersWithoutAPluginHaveNothingToCall)
    {
        for (int32_t kind : {0, 1, 2})
        {
            SCOPED_TRACE(kind);
            aprProfileManager* manager = aprProfileManagerPC::s_create(kind, nullptr);
            ASSERT_NE(manager, nullptr);
            EXPECT_TRUE(manager->initialise());
            manager->update();
            ASSERT_NE(manager->getLocalUser(), nullptr);
            EXPECT_STREQ(manager->getLocalUser()->getUserId(), "");
            aprProfileManager::s_destroy();
        }
        EXPECT_EQ(m_store.record().initialiseCalls, 0u);
        EXPECT_EQ(m_store.record().ticks, 0u);
    }

    TEST_F(aprProfileManagerStoreTest, OtherThreadDoesNotTick)
    {
        aprProfileManager* manager = create(aprProfileManagerPC::kStoreSteam);
        manager->initialise();
        std::thread other([manager] { manager->update(); });
        other.join();
        EXPECT_EQ(m_store.record().ticks, 0u);
    }
}
