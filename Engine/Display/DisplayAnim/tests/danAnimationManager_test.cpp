// The animation manager's update-budget modes and its start-up without a library manager.
#include "Engine/Display/DisplayAnim/danAnimationManager.h"

#include <gtest/gtest.h>

namespace danAnimationManager_test
{
    using namespace Korrin;

    TEST(danAnimationManager, BudgetModesGiveTheirFactorsAndUnknownModesAreIgnored)
    {
        const uint32_t saved = danAnimationManager::s_getUpdateBudgetMode();
        struct Case
        {
            uint32_t mode;
            uint32_t kept;
            float factor;
        };
        const Case cases[] = {{0, 0, 1.0f}, {1, 1, 500.0f}, {2, 2, 1000.0f}, {3, 2, 1000.0f}, {0, 0, 1.0f}, {7, 0, 1.0f}};
        for (const Case& c : cases)
        {
            danAnimationManager::s_setUpdateBudgetMode(c.mode);
            EXPECT_EQ(danAnimationManager::s_getUpdateBudgetMode(), c.kept) << c.mode;
            EXPECT_EQ(danAnimationManager::s_getUpdateBudgetFactor(), c.factor) << c.mode;
        }
        danAnimationManager::s_setUpdateBudgetMode(saved);
    }

    TEST(danAnimationManager, StartUpNeedsTheLibraryManager)
    {
        danAnimationManager* manager = danAnimationManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(manager->startUp());
        EXPECT_FALSE(manager->isStartedUp());
        danAnimationManager::s_destroy();
        EXPECT_EQ(danAnimationManager::s_instance, nullptr);
    }
}
