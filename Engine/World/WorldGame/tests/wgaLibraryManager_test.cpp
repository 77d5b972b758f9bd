#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <gtest/gtest.h>

TEST(wgaLibraryManager, BinaryLibrariesAreOnUntilSwitchedOff)
{
    EXPECT_TRUE(Korrin::wgaLibraryManager::s_getUseBinaryLibraries());
    Korrin::wgaLibraryManager::setUseBinaryLibraries(false);
    EXPECT_FALSE(Korrin::wgaLibraryManager::s_getUseBinaryLibraries());
    Korrin::wgaLibraryManager::setUseBinaryLibraries(true);
}
