// The physics manager's clothing switch and its post-start-up results.
#include "Engine/Physic/phPhysicsManager.h"

#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <gtest/gtest.h>

namespace phPhysicsManager_test
{
    using namespace Korrin;

    TEST(phPhysicsManager, ClothingSwitchIsKeptBeforeTheManagerExists)
    {
        ASSERT_EQ(phPhysicsManager::s_instance, nullptr);
        const bool saved = phPhysicsManager::getEnableClothing();
        phPhysicsManager::setEnableClothing(false);
        EXPECT_FALSE(phPhysicsManager::getEnableClothing());
        phPhysicsManager::setEnableClothing(true);
        EXPECT_TRUE(phPhysicsManager::getEnableClothing());
        phPhysicsManager::setEnableClothing(saved);
    }

    TEST(phPhysicsManager, PostStartUpNeedsALibraryManagerAndAcceptsAMissingLibrary)
    {
        phPhysicsManager* physics = phPhysicsManager::s_create();
        ASSERT_NE(physics, nullptr);
        EXPECT_EQ(physics->postStartUp(), 2);
        EXPECT_FALSE(physics->isStartedUp());
        // No data is mounted: the material library is absent and the defaults stay.
        ASSERT_NE(wgaLibraryManager::s_create(), nullptr);
        EXPECT_FALSE(wgaLibraryManager::s_libraryExists(phPhysicsManager::kMaterialLibrary));
        EXPECT_EQ(physics->postStartUp(), 0);
        EXPECT_TRUE(physics->isStartedUp());
        wgaLibraryManager::s_destroy();
        phPhysicsManager::s_destroy();
        EXPECT_EQ(phPhysicsManager::s_instance, nullptr);
        EXPECT_EQ(wgaLibraryManager::s_instance, nullptr);
    }
}
