// The orderly shutdown: what a started tool host destroys and in which order, that nothing the start-up
// made remains afterwards, that the end-process flag decides whether it runs, and that databases left
// loaded are unloaded and counted.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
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
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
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

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace amaGameApplicationShutdown_test
{
    using Korrin::amaGameApplication;

    // A tool host (its start-up runs synchronously inside init) in a run folder and documents folder
    // of the test's own.
    // The shutdown leaves the task system running (the frame loop has ended, nothing queues work): the
    // fixture's take-down stops it, then the scene core, before the launcher's end deletes the application.
    class Shutdown : public amaTestToolHost::ToolHostTest
    {
    protected:
        static std::vector<std::string> log(const amaGameApplication* application)
        {
            std::vector<std::string> names;
            for (const char* name : application->getShutdownDestructionLog())
                names.push_back(name);
            return names;
        }
    };

    // The order of the orderly shutdown on this platform (the sound components failed their start-up
    // and are gone already, so their steps are skipped).
    const std::vector<std::string> kDestructionOrder = {"sessions",
                                                        "global context",
                                                        "common level contexts",
                                                        "main window",
                                                        "wcoReflectionManager",
                                                        "wcoTelemetryManager",
                                                        "wgaGameManagerPC",
                                                        "amaSessionManager",
                                                        "dreShaderDebugPass",
                                                        "cdCommonDisplay",
                                                        "wedStatsManager",
                                                        "PAsyncCaptureTexturePool",
                                                        "dtoDebugDrawManager",
                                                        "dreThumbnailManager",
                                                        "amaPickerManager",
                                                        "aprGameIntentManager",
                                                        "aprActivityManager",
                                                        "aprAchievementManager",
                                                        "aprStatsManager",
                                                        "aprSaveManager",
                                                        "gumGuiManager",
                                                        "dviVideoPlayerManager",
                                                        "dinTextManager",
                                                        "wcoLocManager",
                                                        "smaSoundManager",
                                                        "danBoneTemplateManager",
                                                        "danAnimationManager",
                                                        "wgaAnimationLoader",
                                                        "dpaParticleManager",
                                                        "wgaOcclusionManager",
                                                        "dreRenderManager",
                                                        "dreRenderTargetManager",
                                                        "dreGraphicOptions",
                                                        "wacEntityManager",
                                                        "wgaLevelManager",
                                                        "phPhysicsManager",
                                                        "winpTriggerHapticFeedbackManager",
                                                        "winpVibrationManager",
                                                        "wgaLibraryManager",
                                                        "amaApplicationManager",
                                                        "urmLinkResolver",
                                                        "kriKorrinInterface",
                                                        "engine context",
                                                        "aprProfileManager",
                                                        "render device",
                                                        "PTextureStreamingManager",
                                                        "texture pool lock",
                                                        "PDeviceMemoryAllocator",
                                                        "platform",
                                                        "environment file systems"};

    TEST_F(Shutdown, DestroysEveryStartupManagerInOrderAndLeavesNothingBehind)
    {
        const uint32_t engineContext = m_application->getEngineContext();
        const uint32_t globalContext = m_application->getGlobalContext();
        ASSERT_NE(engineContext, 0u);
        ASSERT_NE(globalContext, 0u);
        Korrin::urmResourceManager& resources = Korrin::urmResourceManager::s_utilityResourceManager;
        const uint32_t contextsBefore = resources.getContextCount();

        m_application->shutdownApplication();

        EXPECT_EQ(log(m_application), kDestructionOrder);
        // The game module goes before the render manager.
        const std::vector<std::string> order = log(m_application);
        EXPECT_LT(std::find(order.begin(), order.end(), "wgaGameManagerPC"), std::find(order.begin(), order.end(), "dreRenderManager"));

        // Every singleton the start-up made is gone.
        EXPECT_EQ(Korrin::amaSessionManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dreShaderDebugPass::s_instance, nullptr);
        EXPECT_EQ(Korrin::cdCommonDisplay::s_instance, nullptr);
        EXPECT_EQ(Korrin::wedStatsManager::s_instance, nullptr);
        EXPECT_EQ(DAZE::PAsyncCaptureTexturePool::s_instance, nullptr);
        EXPECT_EQ(Korrin::dreThumbnailManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::amaPickerManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::gumGuiManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dviVideoPlayerManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dinTextManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wcoLocManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::smaSoundManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::danBoneTemplateManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::danAnimationManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wgaAnimationLoader::s_instance, nullptr);
        EXPECT_EQ(Korrin::dpaParticleManager::s_instance, nullptr);
        EXPECT_EQ(m_application->getParticleManager(), nullptr);
        EXPECT_EQ(Korrin::wgaOcclusionManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dreRenderManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dreRenderTargetManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::dreGraphicOptions::s_instance, nullptr);
        EXPECT_EQ(Korrin::wacEntityManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wgaLevelManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::phPhysicsManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::winpTriggerHapticFeedbackManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::winpVibrationManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wgaLibraryManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wgaGameManagerPC::s_instance, nullptr);
        EXPECT_EQ(Korrin::wcoTelemetryManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::wcoReflectionManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprGameIntentManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprActivityManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprAchievementManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprStatsManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprSaveManager::s_instance, nullptr);
        EXPECT_EQ(Korrin::aprProfileManager::s_instance, nullptr);
        EXPECT_EQ(DAZE::PTextureStreamingManager::s_instance, nullptr);
        EXPECT_EQ(DAZE::PTextureStreamingManager::s_getTexturePoolLock(), nullptr);
        EXPECT_EQ(DAZE::PDeviceMemoryAllocator::s_allocatorLists, nullptr);
        EXPECT_FALSE(Korrin::urmLinkResolver::s_isInitialized());
        // The engine interface is gone: the launcher's terminate then only deletes the application.
        EXPECT_EQ(Korrin::kriGetKorrinInterface_Unchecked(), nullptr);
        // The platform objects, the window and the contexts.
        EXPECT_EQ(m_application->getRenderDevice(), nullptr);
        EXPECT_EQ(m_application->getPlatform(), nullptr);
        EXPECT_EQ(m_application->getMainWindow(), nullptr);
        EXPECT_EQ(m_application->getEngineContext(), 0u);
        EXPECT_EQ(m_application->getGlobalContext(), 0u);
        EXPECT_EQ(m_application->getCommonLevelContexts().size(), 0u);
        EXPECT_EQ(resources.getContextCount(), contextsBefore - 2) << "the engine and global contexts were destroyed";
        EXPECT_EQ(resources.lockContext(engineContext), nullptr);
        EXPECT_EQ(resources.lockContext(globalContext), nullptr);
        // No database but the two modules' own internal ones is left registered.
        std::vector<std::string> left;
        for (uint32_t id = DAZE::PLinkResolver::getNextDatabaseID(0); id != 0; id = DAZE::PLinkResolver::getNextDatabaseID(id))
            if (id != DAZE::PDatabase::s_getInternalDatabase() && id != resources.getInternalDatabaseId())
                left.push_back(DAZE::PLinkResolver::findDatabase(id)->getName());
        EXPECT_EQ(left, std::vector<std::string>{});
        // The state is left as it was.
        EXPECT_EQ(m_application->getState(), 2u);
    }

    // With the end-process flag clear, the run's end goes through the orderly shutdown.
    TEST_F(Shutdown, AClearedEndProcessFlagRunsTheOrderlyShutdown)
    {
        m_application->setEndProcess(false);
        m_application->shutdown(false);
        EXPECT_EQ(log(m_application), kDestructionOrder);
        EXPECT_EQ(Korrin::kriGetKorrinInterface_Unchecked(), nullptr);
    }

    // A database that its owner did not unload is unloaded by the shutdown and counted.
    TEST_F(Shutdown, ADatabaseLeftLoadedIsUnloadedAndCounted)
    {
        DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
        const uint32_t id = DAZE::PLinkResolver::createDatabase("forgotten.pgz", "", &result);
        ASSERT_EQ(result, DAZE::PE_NO_ERROR);
        ASSERT_NE(DAZE::PLinkResolver::findDatabase(id), nullptr);
        m_application->shutdownApplication();
        EXPECT_EQ(DAZE::PLinkResolver::findDatabase(id), nullptr);
        EXPECT_GE(m_application->getShutdownLeftoverDatabases(), 1u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabaseByName("forgotten.pgz"), 0u);
    }
}
