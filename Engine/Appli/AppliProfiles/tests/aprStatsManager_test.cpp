// The base statistics manager: fixed answers, the immediate results of its requests and the block.
#include "Engine/Appli/AppliProfiles/aprStatsManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"

#include <gtest/gtest.h>

namespace aprStatsManager_test
{
    using namespace Korrin;

    TEST(aprStatsManager, BaseAnswers)
    {
        aprStatsManager::s_destroy();
        auto* manager = new aprStatsManager();
        EXPECT_EQ(aprStatsManager::s_instance, manager);
        EXPECT_TRUE(manager->initialise());
        manager->update();
        manager->reportValues(nullptr, 1, 2, 3);
        manager->reportSystemSurvey(nullptr);
        EXPECT_FALSE(manager->queryFlag(nullptr));
        EXPECT_EQ(manager->queryValue(nullptr), 0u);
        EXPECT_EQ(manager->getStatsValue(), 0u);
        uint32_t size = 5;
        EXPECT_EQ(manager->getStatsData(size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(manager->clearStatsData(), 0u);
        for (uthAsyncResult* result : {manager->statsRequest1(1, -2, 3, 4), manager->statsRequest2(0, 0, 0, 0)})
        {
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(result->isDone());
            EXPECT_EQ(result->getResult(), 2u);
            result->release();
        }
        aprStatsManager::s_destroy();
        EXPECT_EQ(aprStatsManager::s_instance, nullptr);
    }
}
