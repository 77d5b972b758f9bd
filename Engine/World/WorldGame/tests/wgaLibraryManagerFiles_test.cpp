// The engine's own library manager: game-data libraries found through the path resolver, loaded once,
// and the answers for a missing or malformed library.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprDirectory.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace wgaLibraryManagerFiles_test
{
    using namespace Korrin;

    constexpr CommonCore::ccLibVersionRange kAnyVersion = {0, 0, 0};

    struct TitleLibrary
    {
        CommonCore::ccLibString title;
    };

    CommonCore::ccLibType s_titleLibraryType("wgaSvcTitleLibrary", "wgaSvcTitleLibrary", sizeof(TitleLibrary), nullptr, nullptr, 0,
                                             kAnyVersion, nullptr, nullptr, nullptr, nullptr);
    CommonCore::ccLibField s_titleLibraryTitle(&s_titleLibraryType, "title", &CommonCore::ccLibFieldTypeString::s_instance, nullptr,
                                               nullptr, offsetof(TitleLibrary, title), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr,
                                               0);

    class EngineLibraries : public uprTestData::ResolverTest
    {
    protected:
        void SetUp() override
        {
            ResolverTest::SetUp();
            m_folder.makeFolder("data");
            m_folder.write("data/svc_title.sli", "<wgaSvcTitleLibrary title=\"Loaded\"/>\n");
            m_folder.write("data/svc_broken.sli", "<wgaSvcTitleLibrary title=\"Loaded\"");
            auto* source = new uprDirectory(100, &m_fileSystem, "<data>");
            ASSERT_EQ(source->addDirectory("data"), DAZE::PE_NO_ERROR);
            uprPathResolver::registerSource(source);
            wgaLibraryManager::setUseBinaryLibraries(false);
        }
        void TearDown() override
        {
            wgaLibraryManager::s_destroy();
            wgaLibraryManager::setUseBinaryLibraries(true);
            ResolverTest::TearDown();
        }
    };

    TEST_F(EngineLibraries, ALibraryLoadsOnceThroughThePathResolver)
    {
        wgaLibraryManager* manager = wgaLibraryManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(wgaLibraryManager::s_create(), manager);
        EXPECT_EQ(wgaLibraryManager::s_getInstance(), manager);
        EXPECT_TRUE(wgaLibraryManager::s_libraryExists("svc_title.sli"));
        ASSERT_TRUE(manager->loadGameDataLibrary("svc_title.sli"));
        ASSERT_EQ(manager->getInstances().size(), 1u);
        const auto* root = static_cast<const TitleLibrary*>(manager->getInstances()[0].m_data);
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->title.c_str(), "Loaded");
        // Asked again, it is not loaded a second time.
        EXPECT_TRUE(manager->loadGameDataLibrary("svc_title.sli"));
        EXPECT_EQ(manager->getInstances().size(), 1u);
    }

    TEST_F(EngineLibraries, MissingAndMalformedLibrariesFail)
    {
        wgaLibraryManager* manager = wgaLibraryManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_FALSE(wgaLibraryManager::s_libraryExists("svc_missing.sli"));
        EXPECT_FALSE(wgaLibraryManager::s_libraryExists(nullptr));
        EXPECT_FALSE(manager->loadGameDataLibrary("svc_missing.sli"));
        EXPECT_FALSE(manager->loadGameDataLibrary(""));
        EXPECT_FALSE(manager->loadGameDataLibrary(nullptr));
        EXPECT_TRUE(wgaLibraryManager::s_libraryExists("svc_broken.sli"));
        EXPECT_FALSE(manager->loadGameDataLibrary("svc_broken.sli"));
        EXPECT_TRUE(manager->getInstances().empty());
        wgaLibraryManager::s_destroy();
        EXPECT_EQ(wgaLibraryManager::s_instance, nullptr);
        EXPECT_EQ(wgaLibraryManager::s_getInstance(), nullptr);
    }
}
