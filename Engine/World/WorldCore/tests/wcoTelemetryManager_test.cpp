// The telemetry manager: off at creation, endpoints kept once each.
#include "Engine/World/WorldCore/wcoTelemetryManager.h"

#include <gtest/gtest.h>

namespace wcoTelemetryManager_test
{
    using namespace Korrin;

    TEST(wcoTelemetryManager, SwitchAndEndpointsWithoutRepeats)
    {
        wcoTelemetryManager* telemetry = wcoTelemetryManager::s_create();
        ASSERT_NE(telemetry, nullptr);
        EXPECT_FALSE(telemetry->isEnabled());
        telemetry->setEnabled(true);
        EXPECT_TRUE(wcoTelemetryManager::s_instance->isEnabled());
        EXPECT_FALSE(telemetry->addAnalyticsEndpoint(nullptr));
        EXPECT_FALSE(telemetry->addAnalyticsEndpoint(""));
        EXPECT_TRUE(telemetry->addAnalyticsEndpoint("http://127.0.0.1:9/analytics"));
        EXPECT_FALSE(telemetry->addAnalyticsEndpoint("http://127.0.0.1:9/analytics"));
        EXPECT_EQ(telemetry->getEndpointCount(), 1u);
        EXPECT_STREQ(telemetry->getEndpoint(0), "http://127.0.0.1:9/analytics");
        EXPECT_EQ(telemetry->getEndpoint(1), nullptr);
        wcoTelemetryManager::s_destroy();
        EXPECT_EQ(wcoTelemetryManager::s_instance, nullptr);
    }
}
