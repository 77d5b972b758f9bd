// Shared by the application's tests: a run folder and documents folder of the test's own (the run
// folder holds the empty packs a game mounts), the tool host started in it as an embedding tool starts
// the engine, and the take-down of what the start-up makes.
#pragma once

#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaPickerManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"
#include "Engine/Appli/AppliProfiles/aprActivityManager.h"
#include "Engine/Appli/AppliProfiles/aprGameIntentManager.h"
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/Appli/AppliProfiles/aprSaveManager.h"
#include "Engine/Appli/AppliProfiles/aprStatsManager.h"
#include "Engine/Audio/AudioEngine/aueWwiseEngine.h"
#include "Engine/Audio/AudioManager/aumAudioManager.h"
#include "Engine/Audio/AudioTool/autWwiseAuthoringAPI.h"
#include "Engine/Display/DisplayAnim/danAnimationManager.h"
#include "Engine/Display/DisplayAnim/danBoneTemplateManager.h"
#include "Engine/Display/DisplayInterface/dinTextManager.h"
#include "Engine/Display/DisplayParticle/dpaParticleManager.h"
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/Display/DisplayRender/dreShaderDebugPass.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayerManager.h"
#include "Engine/Gui/GuiMain/gumGuiManager.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldActor/wacPrefabUtils.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "EnginePC/wgaGameManagerPC.h"
#include "Platform/Shell/pltShellFolder.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTextureStreamingManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace amaTestToolHost
{
    // A registered, fully loaded database holding one object of each given type under its name.
    inline uint32_t makeLoadedDatabase(const char* name, const std::vector<std::pair<DAZE::PElement*, std::string>>& objects)
    {
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        const uint32_t id = DAZE::PLinkResolver::createDatabase(name, "", &result);
        EXPECT_EQ(result, DAZE::PE_NO_ERROR) << name;
        DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
        EXPECT_NE(database, nullptr);
        if (database == nullptr)
            return id;
        for (const auto& [element, objectName] : objects)
        {
            DAZE::PObject* object = database->createObject(element, objectName.c_str(), &result);
            EXPECT_NE(object, nullptr) << objectName;
            if (object != nullptr)
            {
                EXPECT_EQ(database->addObject(object), DAZE::PE_NO_ERROR);
            }
        }
        database->setFullyLoaded();
        DAZE::PLinkResolver::releaseWriteLock(database);
        return id;
    }

    // What the start-up makes and the orderly shutdown would take down again: a test that does not run
    // the shutdown takes it down itself, in about the reverse order of creation, so that every test
    // starts from nothing.
    inline void destroyStartupServices(Korrin::amaGameApplication* application)
    {
        if (application != nullptr)
        {
            Korrin::urmResourceManager& resources = Korrin::urmResourceManager::s_utilityResourceManager;
            for (uint32_t context : {application->getGlobalContext(), application->getEngineContext()})
            {
                if (context == 0)
                    continue;
                if (Korrin::uthAsyncResult* unload = resources.unloadContext(context, false))
                {
                    unload->wait();
                    unload->release();
                }
                resources.destroyContext(context);
            }
        }
        if (Korrin::amaSessionManager* sessions = Korrin::amaSessionManager::s_instance)
            sessions->destroyAllSessions();
        Korrin::amaSessionManager::s_destroy();
        Korrin::dreShaderDebugPass::s_destroy();
        Korrin::cdCommonDisplay::s_destroy();
        Korrin::wedStatsManager::s_destroy();
        DAZE::PAsyncCaptureTexturePool::s_destroy();
        Korrin::dtoDebugDrawManager::s_destroy();
        Korrin::dreThumbnailManager::s_destroy();
        Korrin::amaPickerManager::s_destroy();
        Korrin::gumGuiManager::s_destroy();
        Korrin::dviVideoPlayerManager::s_destroy();
        Korrin::dinTextManager::s_destroy();
        Korrin::wcoLocManager::s_destroy();
        Korrin::danBoneTemplateManager::s_destroy();
        Korrin::danAnimationManager::s_destroy();
        Korrin::wgaAnimationLoader::s_destroy();
        Korrin::dpaParticleManager::s_destroy();
        Korrin::wgaGameManagerPC::s_destroy();
        Korrin::wacEntityManager::s_destroy();
        Korrin::wgaLevelManager::s_destroy();
        Korrin::phPhysicsManager::s_destroy();
        Korrin::winpTriggerHapticFeedbackManager::s_destroy();
        Korrin::winpVibrationManager::s_destroy();
        Korrin::wgaLibraryManager::s_destroy();
        Korrin::amaApplicationManager::s_destroy();
        Korrin::wacPrefabUtils::s_unregisterElementClasses();
        Korrin::wcoReflectionManager::s_destroy();
        Korrin::winpInputProsperoLibWrapper::s_shutdown();
        Korrin::smaSoundManager::s_destroy();
        Korrin::autWwiseAuthoringAPI::s_destroy();
        Korrin::aumAudioManager::s_destroy();
        Korrin::aueWwiseEngine::s_destroy();
        Korrin::wcoTelemetryManager::s_destroy();
        Korrin::aprGameIntentManager::s_destroy();
        Korrin::aprActivityManager::s_destroy();
        Korrin::aprAchievementManager::s_destroy();
        Korrin::aprStatsManager::s_destroy();
        Korrin::aprSaveManager::s_destroy();
        Korrin::aprProfileManager::s_destroy();
        Korrin::uthTaskManager::s_destroy();
        Korrin::dreGraphicOptions::s_destroy();
        Korrin::wgaOcclusionManager::s_destroy();
        Korrin::dreRenderManager::s_destroy();
        Korrin::dreRenderTargetManager::s_destroy();
        DAZE::PTextureStreamingManager::s_destroy();
        DAZE::PTextureStreamingManager::s_destroyTexturePoolLock();
        DAZE::PDeviceMemoryAllocator::s_destroyAllocatorLists();
    }

    // A documents folder and a run folder of the test's own; the run folder is the current folder while
    // the test runs and holds, unless the fixture asks for a bare one, the empty packs a game mounts.
    class RunFolderTest : public ::testing::Test
    {
    protected:
        explicit RunFolderTest(bool withPacks = true) : m_withPacks(withPacks) {}

        // The application makes its folders under the test's documents folder, never the user's.
        void SetUp() override
        {
            setenv(Platform::kDocumentsOverrideVariable, m_documents.path().c_str(), 1);
            char here[4096];
            ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
            m_previousFolder = here;
            if (m_withPacks)
            {
                m_run.makeFolder("packs");
                for (const char* pack : {"data", "datalev_initial", "datapc_initial", "datapchighres", "loc_eng_data", "loc_eng_voices"})
                    writePack(pack);
            }
            ASSERT_EQ(chdir(m_run.path().c_str()), 0);
        }

        void TearDown() override
        {
            EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
            unsetenv(Platform::kDocumentsOverrideVariable);
        }

        void writePack(const std::string& base) const
        {
            uprTestData::Pack pack = uprTestData::pack({});
            m_run.write("packs/" + base + ".spk", pack.pack);
            m_run.write("packs/" + base + ".stc", pack.table);
        }

        uioTestFolder m_documents;
        uioTestFolder m_run;
        std::string m_previousFolder;

    private:
        bool m_withPacks;
    };

    // A tool host started in the test's run folder: its start-up runs synchronously inside init and ends
    // in state 2 with the main session made.
    class ToolHostTest : public RunFolderTest
    {
    protected:
        explicit ToolHostTest(bool withPacks = true) : RunFolderTest(withPacks) {}

        void SetUp() override
        {
            RunFolderTest::SetUp();
            if (HasFatalFailure())
                return;
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
            Korrin::amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor Full", "ZANDREL", "Brasmoor");
            Korrin::kriPreInitEngine();
            CommonCore::ccVector<CommonCore::ccString> arguments;
            Korrin::kriInitEngine(nullptr, arguments);
            m_application = Korrin::amaGameApplication::s_getInstance();
            ASSERT_NE(m_application, nullptr);
            ASSERT_EQ(m_application->getState(), 2u);
        }

        // The orderly shutdown of the started host as the tool type ends it, with no game module called.
        void shutDownAsTool()
        {
            Korrin::wgaGameManager::s_setGameInterface(nullptr);
            if (m_application != nullptr)
            {
                m_application->setTool(true);
                m_application->shutdownApplication();
            }
        }

        // What the fixture's own take-down leaves (the task system, the scene core, the engine) goes,
        // the next test starts as a game again, and the test's folders are left.
        void TearDown() override
        {
            Korrin::uthTaskManager::s_destroy();
            DAZE::terminateCore();
            Korrin::kriTerminateEngine();
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            RunFolderTest::TearDown();
        }

        Korrin::amaGameApplication* m_application = nullptr;
    };
}
