// The start-up export records the game's application type, which the engine's hook then answers.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace amaGameApplication_test
{
TEST(amaGameApplication, InitRecordsTheGameTypeThatTheEngineHookAnswers)
{
    Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
    ASSERT_EQ(CommonCore::getApplicationType(), CommonCore::ccEApplicationType_Tool);
    amaGameApplicationInit();
    EXPECT_EQ(Korrin::amaEnvironmentBootConfig::getApplicationType(), CommonCore::ccEApplicationType_Game);
    EXPECT_EQ(CommonCore::getApplicationType(), 1u);
}

TEST(amaEnvironmentBootConfig, TheApplicationTagIsAnUnsigned32BitField)
{
    Korrin::amaEnvironmentBootConfig::setApplicationTag(0xFFFFFFFEu);
    EXPECT_EQ(CommonCore::getApplicationTag(), 0xFFFFFFFEu);
    Korrin::amaEnvironmentBootConfig::setApplicationTag(0);
    EXPECT_EQ(CommonCore::getApplicationTag(), 0u);
}
} // namespace amaGameApplication_test
