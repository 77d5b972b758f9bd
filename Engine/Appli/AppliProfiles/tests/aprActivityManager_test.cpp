// The activity manager: the text the game sets and reads back, and its single instance.
#include "Engine/Appli/AppliProfiles/aprActivityManager.h"

#include "Engine/World/WorldGame/wgaEventListener.h"

#include <gtest/gtest.h>

namespace aprActivityManager_test
{
    using namespace Korrin;

    TEST(aprActivityManager, TextNeedsAnOwnerAndEmptyReadsAsNull)
    {
        aprActivityManager* manager = aprActivityManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(aprActivityManager::s_create(), manager);
        int owner = 0;
        EXPECT_EQ(manager->getActivityText(&owner), nullptr);
        manager->setActivityText(&owner, "Chapter 2");
        EXPECT_STREQ(manager->getActivityText(&owner), "Chapter 2");
        EXPECT_EQ(manager->getActivityText(nullptr), nullptr);
        // A null owner leaves the text as it was.
        manager->setActivityText(nullptr, "ignored");
        EXPECT_STREQ(manager->getActivityText(&owner), "Chapter 2");
        manager->setActivityText(&owner, "");
        EXPECT_EQ(manager->getActivityText(&owner), nullptr);
        EXPECT_TRUE(manager->initialise());
        manager->activityHook5(nullptr, nullptr, 3);
        aprActivityManager::s_destroy();
        EXPECT_EQ(aprActivityManager::s_instance, nullptr);
    }

    TEST(aprActivityManager, IsLinkedIntoNoListenerList)
    {
        aprActivityManager* manager = aprActivityManager::s_create();
        for (wgaEventReceiver* r = wgaEventListener::s_getFirst(); r != nullptr; r = r->getNext())
            EXPECT_NE(r, manager);
        aprActivityManager::s_destroy();
    }
}
