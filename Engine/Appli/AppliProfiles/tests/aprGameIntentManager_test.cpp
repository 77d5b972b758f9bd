// The game-intent manager of the PC: never an intent, so the splash always plays.
#include "Engine/Appli/AppliProfiles/aprGameIntentManager.h"

#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"

#include <gtest/gtest.h>

#include <thread>

namespace aprGameIntentManager_test
{
    using namespace Korrin;

    TEST(aprGameIntentManager, NeverHasALaunchIntent)
    {
        aprTestSupport::MainThreadScope main;
        aprGameIntentManager* manager = aprGameIntentManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(aprGameIntentManager::s_instance, manager);
        EXPECT_FALSE(manager->initialise());
        wcoFrameTime frameTime;
        manager->update(frameTime);
        EXPECT_FALSE(manager->hasLaunchIntent());
        for (wgaEventReceiver* r = wgaEventListener::s_getFirst(); r != nullptr; r = r->getNext())
            EXPECT_NE(r, manager);
        aprGameIntentManager::s_destroy();
        EXPECT_EQ(aprGameIntentManager::s_instance, nullptr);
    }

    TEST(aprGameIntentManager, OtherThreadCreatesNothing)
    {
        aprTestSupport::MainThreadScope main;
        aprGameIntentManager* made = nullptr;
        std::thread other([&] { made = aprGameIntentManager::s_create(); });
        other.join();
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(aprGameIntentManager::s_instance, nullptr);
    }
}
