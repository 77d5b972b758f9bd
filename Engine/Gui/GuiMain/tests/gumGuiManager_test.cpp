// The GUI manager's start-up steps: they act only on the thread that holds the main-thread identity,
// and the skin needs its two databases.
#include "Engine/Gui/GuiMain/gumGuiManager.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

#include <gtest/gtest.h>

#include <thread>

namespace gumGuiManager_test
{
    using namespace Korrin;

    TEST(gumGuiManager, StepsRunOnlyWhileHoldingTheMainThreadIdentity)
    {
        const uint32_t savedMain = g_mainThreadID;
        gumGuiManager* gui = gumGuiManager::s_create();
        ASSERT_NE(gui, nullptr);

        // The start-up thread holds the identity: the main thread's calls are skipped.
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID() + 1;
        EXPECT_FALSE(gui->addEngineResources(nullptr));
        EXPECT_FALSE(gui->buildFontDatabase());
        EXPECT_FALSE(gui->loadSkin());
        EXPECT_FALSE(gui->isFontDatabaseBuilt());

        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        EXPECT_TRUE(gui->addEngineResources(nullptr));
        EXPECT_TRUE(gui->buildFontDatabase());
        EXPECT_TRUE(gui->isFontDatabaseBuilt());
        // No data is mounted: neither skin database is found.
        EXPECT_FALSE(gui->loadSkin());
        EXPECT_FALSE(gui->isSkinLoaded());
        EXPECT_EQ(gui->getSkinDatabaseId(), 0u);
        EXPECT_EQ(gui->getSkinAtlasDatabaseId(), 0u);

        gumGuiManager::s_destroy();
        EXPECT_EQ(gumGuiManager::s_instance, nullptr);
        g_mainThreadID = savedMain;
    }

    TEST(gumGuiManager, AnotherThreadBuildsNoFontDatabase)
    {
        const uint32_t savedMain = g_mainThreadID;
        g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();
        gumGuiManager* gui = gumGuiManager::s_create();
        bool built = true;
        std::thread other([&] { built = gui->buildFontDatabase(); });
        other.join();
        EXPECT_FALSE(built);
        EXPECT_FALSE(gui->isFontDatabaseBuilt());
        gumGuiManager::s_destroy();
        g_mainThreadID = savedMain;
    }
}
