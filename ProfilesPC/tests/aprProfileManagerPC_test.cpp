// The profile manager of the PC layer: the class chosen by store kind, and the "PC User" profile made
// from the computer and user names.
#include "ProfilesPC/aprProfileManagerPC.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"
#include "Platform/System/pltSystemInfo.h"
#include "ProfilesPC/aprPlayerProfilePC.h"
#include "ProfilesPC/aprProfileManagerStore.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeinfo>

namespace aprProfileManagerPC_test
{
    using namespace Korrin;

    class aprProfileManagerPCTest : public ::testing::Test
    {
    protected:
        void SetUp() override { Platform::setMachineNamesForTest("DESK", "anna"); }
        void TearDown() override
        {
            aprProfileManager::s_destroy();
            Platform::setMachineNamesForTest(nullptr, nullptr);
        }
        aprTestSupport::MainThreadScope m_main;
    };

    TEST_F(aprProfileManagerPCTest, ClassByStoreKind)
    {
        struct Case
        {
            int32_t kind;
            const std::type_info& type;
        };
        const Case cases[] = {
            {0, typeid(aprProfileManagerSteam)}, {1, typeid(aprProfileManagerEGS)}, {2, typeid(aprProfileManagerGOG)},
            {-1, typeid(aprProfileManagerPC)},   {3, typeid(aprProfileManagerPC)},  {5, typeid(aprProfileManagerPC)},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind);
            aprProfileManager* manager = aprProfileManagerPC::s_create(c.kind, nullptr);
            ASSERT_NE(manager, nullptr);
            EXPECT_EQ(aprProfileManager::s_instance, manager);
            EXPECT_EQ(typeid(*manager), c.type);
            // A second creation while one exists makes nothing.
            EXPECT_EQ(aprProfileManagerPC::s_create(c.kind, nullptr), nullptr);
            aprProfileManager::s_destroy();
            EXPECT_EQ(aprProfileManager::s_instance, nullptr);
        }
    }

    TEST_F(aprProfileManagerPCTest, UnknownStoreKindGivesThePCUser)
    {
        aprProfileManager* manager = aprProfileManagerPC::s_create(5, nullptr);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->getLocalUser(), nullptr);
        EXPECT_TRUE(manager->initialise());
        aprPlayerProfile* user = manager->getLocalUser();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(manager->getLocalUser(7), user);
        EXPECT_NE(dynamic_cast<aprPlayerProfilePC*>(user), nullptr);
        EXPECT_EQ(std::u16string(user->getDisplayName()), u"PC User");
        EXPECT_STREQ(user->getUserId(), "DESK-anna");
        EXPECT_STREQ(user->getUserName(), "DESK-anna");
        EXPECT_EQ(user->getRefCount(), 1u);
        manager->update();
        EXPECT_TRUE(user->isValid());
    }

    TEST_F(aprProfileManagerPCTest, MachineUserTextIsComputerHyphenUser)
    {
        struct Case
        {
            const char* computer;
            const char* user;
            const char* text;
        };
        const Case cases[] = {
            {"DESK", "anna", "DESK-anna"},
            {"", "anna", "-anna"},
            {"BUILD-01", "", "BUILD-01-"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            Platform::setMachineNamesForTest(c.computer, c.user);
            uint64_t before = Platform::machineNameQueryCount();
            aprSmartPointer<aprPlayerProfile> profile(new aprPlayerProfilePC());
            EXPECT_STREQ(profile->getUserId(), c.text);
            // One question for each name.
            EXPECT_EQ(Platform::machineNameQueryCount() - before, 2u);
        }
    }

    // The active profile and the local user each hold a reference; destroying the manager drops both.
    TEST_F(aprProfileManagerPCTest, DestructionDropsLocalUserAndActiveProfile)
    {
        aprProfileManager* manager = aprProfileManagerPC::s_create(-1, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->initialise();
        aprSmartPointer<aprPlayerProfile> held(manager->getLocalUser());
        manager->setActiveProfile(held.get());
        EXPECT_EQ(held->getRefCount(), 3u);
        // The profile held past the manager would use its freed pool: drop it first, as the engine does.
        aprPlayerProfile* raw = held.get();
        held.reset();
        EXPECT_EQ(raw->getRefCount(), 2u);
        aprProfileManager::s_destroy();
        EXPECT_EQ(aprProfileManager::s_instance, nullptr);
    }

    TEST_F(aprProfileManagerPCTest, CreationFromTheEnvironmentWithoutOneIsThePCManager)
    {
        if (amaEnvironment::s_instance != nullptr)
            GTEST_SKIP() << "an environment exists in this program";
        aprProfileManager* manager = aprProfileManagerPC::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(typeid(*manager), typeid(aprProfileManagerPC));
    }

    TEST_F(aprProfileManagerPCTest, OtherThreadCreatesNothing)
    {
        aprProfileManager* made = nullptr;
        std::thread other([&] { made = aprProfileManagerPC::s_create(-1, nullptr); });
        other.join();
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(aprProfileManager::s_instance, nullptr);
    }
}
