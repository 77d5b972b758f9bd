// The environment's disk driver: the disk driver under the name "HDD", on the C runtime heap, run and
// destroyed through the file layer's driver interface.
#include "Engine/Appli/AppliMain/amaEnvironmentMediaDriver.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace amaEnvironmentMediaDriver_test
{
    using namespace Korrin;

    TEST(amaEnvironmentMediaDriver, IsTheDiskDriverNamedHDDAndStopsItsThread)
    {
        uioMediaDriver* driver = new amaEnvironmentMediaDriver();
        EXPECT_STREQ(driver->getName(), "HDD");
        EXPECT_TRUE(driver->hasThread());
        ASSERT_NE(dynamic_cast<uioPriorityMediaDriver*>(driver), nullptr);
        ASSERT_EQ(driver->initialize(), 0u);
        ASSERT_EQ(driver->start(), 0u);
        EXPECT_TRUE(driver->isAlive());
        driver->stop();
        driver->waitForStop();
        EXPECT_FALSE(driver->isAlive());
        driver->shutdown();
        delete driver; // the deleting destructor frees it on the C runtime heap
    }
} // namespace amaEnvironmentMediaDriver_test
