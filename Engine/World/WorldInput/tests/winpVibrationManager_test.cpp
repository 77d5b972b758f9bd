// The vibration and trigger haptic-feedback managers: their switch and start act only on the thread
// that holds the main-thread identity.
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <thread>

namespace winpVibrationManager_test
{
    using namespace Korrin;

    template <class Manager>
    void checkOnMainThreadOnly()
    {
        const uint32_t savedMain = g_mainThreadID;
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        Manager* manager = Manager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(manager->isDisabled());
        EXPECT_FALSE(manager->isStarted());

        // Another thread holds the identity (the start-up thread, say): nothing changes here.
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID() + 1;
        manager->setDisabled(true);
        EXPECT_FALSE(manager->start());
        EXPECT_FALSE(manager->isDisabled());
        EXPECT_FALSE(manager->isStarted());

        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        manager->setDisabled(true);
        EXPECT_TRUE(manager->isDisabled());
        EXPECT_TRUE(manager->start());
        EXPECT_TRUE(manager->isStarted());
        Manager::s_destroy();
        EXPECT_EQ(Manager::s_instance, nullptr);
        g_mainThreadID = savedMain;
    }

    TEST(winpVibrationManager, SwitchAndStartOnlyOnTheMainThread) { checkOnMainThreadOnly<winpVibrationManager>(); }

    TEST(winpVibrationManager, TriggerHapticsSwitchAndStartOnlyOnTheMainThread)
    {
        checkOnMainThreadOnly<winpTriggerHapticFeedbackManager>();
    }

    TEST(winpVibrationManager, StartFromAWorkerThreadIsRefused)
    {
        const uint32_t savedMain = g_mainThreadID;
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        winpVibrationManager* manager = winpVibrationManager::s_create();
        bool started = true;
        std::thread worker([&] { started = manager->start(); });
        worker.join();
        EXPECT_FALSE(started);
        EXPECT_FALSE(manager->isStarted());
        winpVibrationManager::s_destroy();
        g_mainThreadID = savedMain;
    }

    TEST(winpVibrationManager, NoGamepadLibraryOnLinux)
    {
        EXPECT_FALSE(winpInputProsperoLibWrapper::s_initialize());
        EXPECT_FALSE(winpInputProsperoLibWrapper::s_isInitialized());
        winpInputProsperoLibWrapper::s_shutdown();
        EXPECT_FALSE(winpInputProsperoLibWrapper::s_isInitialized());
    }
}
