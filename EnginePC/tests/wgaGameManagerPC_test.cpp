// The game-module loader: module names by choice and flavour, and a load without a module file, which
// leaves no game interface for anyone.
#include "EnginePC/wgaGameManagerPC.h"

#include "Engine/World/WorldGame/wgaGameManager.h"

#include <gtest/gtest.h>

namespace wgaGameManagerPC_test
{
    using namespace Korrin;

    TEST(wgaGameManagerPC, ModuleNamesFollowTheChoiceAndTheFlavour)
    {
        struct Case
        {
            uint32_t configuration;
            uint32_t choice;
            const char* name;
        };
        const Case cases[] = {
            {3, 0, "GameEmpty.dll"},     {0, 0, "GameEmptyD.dll"},     {1, 0, "GameEmptyDO.dll"},   {2, 0, "GameEmptyP.dll"},
            {0, 1, "GameBrasmoorD.dll"}, {1, 1, "GameBrasmoorDO.dll"}, {2, 1, "GameBrasmoorP.dll"}, {3, 1, "GameBrasmoor.dll"},
            {9, 1, "GameBrasmoor.dll"},  {0, 5, "GameEmpty.dll"},      {2, 5, "GameEmpty.dll"},     {1, 2, "GameEmptyDO.dll"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(wgaGameManagerPC::s_getDLLName(c.configuration, c.choice), c.name) << c.configuration << " " << c.choice;
    }

    TEST(wgaGameManagerPC, WithoutAModuleFileTheLoadFailsAndNoGameInterfaceExists)
    {
        wgaGameManagerPC* loader = wgaGameManagerPC::s_create();
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(wgaGameManagerPC::s_create(), loader);
        EXPECT_EQ(loader->getDLLChoice(), 0u);
        EXPECT_EQ(loader->getDLLConfig(), 3u);
        // The start-up's argument order: flavour, then choice.
        loader->changeDLLConfiguration(2, 1);
        EXPECT_EQ(loader->getGameServerDLLName(), "GameBrasmoorP.dll");
        loader->changeDLLConfiguration(3);
        EXPECT_EQ(loader->getDLLChoice(), 1u);
        EXPECT_EQ(loader->getGameServerDLLName(), "GameBrasmoor.dll");

        EXPECT_FALSE(loader->loadGameServerDLL());
        EXPECT_FALSE(loader->isServerDLLLoaded());
        EXPECT_EQ(loader->getGameInterface(), nullptr);
        EXPECT_EQ(loader->getGameData(), nullptr);
        EXPECT_EQ(wgaGameManager::s_getGameInterface(), nullptr);
        // A second try fails the same way.
        EXPECT_FALSE(loader->loadGameServerDLL());
        wgaGameManagerPC::s_destroy();
        EXPECT_EQ(wgaGameManagerPC::s_instance, nullptr);
    }
}
