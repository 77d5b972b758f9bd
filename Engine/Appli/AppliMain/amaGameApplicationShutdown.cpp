// The orderly shutdown: the sessions end, the application's resource contexts are unloaded and every
// manager that the start-up created is destroyed, in about the reverse order of creation, before the
// environment releases its file systems. It runs only when the end-process flag is clear.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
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
#include "Engine/Display/DisplayRender/dreRender2D.h"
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
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "EnginePC/wgaGameManagerPC.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWin32Application.h"
#include "SceneCore/Extra/DAZEExtra.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        // Unloads and destroys one resource context of the application, waiting for the unload.
        void unloadAndDestroyContext(uint32_t& context)
        {
            if (context == 0)
                return;
            urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
            if (uthAsyncResult* unload = resources.unloadContext(context, false))
            {
                unload->wait();
                unload->release();
            }
            resources.destroyContext(context);
            context = 0;
        }
    }

    void amaGameApplication::recordDestruction(const char* name) { m_shutdownDestructionLog.push_back(name); }

    void amaGameApplication::shutdownApplication()
    {
        m_shutdownDestructionLog.clear();

        // A run that ends while the asynchronous start-up still works (the window closed during the
        // splash) first lets it finish: it is creating the managers destroyed below. The main thread
        // then takes the main-thread identity back, as the post-start-up would have.
        if (finishStartupOperation())
            g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID();

        // 1. The sessions, last first, each after the game's completion call.
        if (amaSessionManager* sessions = amaSessionManager::s_instance)
            sessions->destroyAllSessions();
        recordDestruction("sessions");

        // 2. The application is shutting down.
        kriEvent event{};
        event.kind = 3;
        event.subKind = 1;
        wgaEventListener::s_sendEvent(event);

        // 3. The resource layer stops deferring unloads and lets its synchronous loading context go.
        urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
        resources.stopDeferringUnloads();
        resources.unloadSynchronousLoadingContext();

        // 4. The "global" context, then the common level resources.
        unloadAndDestroyContext(m_globalContext);
        recordDestruction("global context");
        unloadCommonLevelResources();
        recordDestruction("common level contexts");

        // 5. The splash renderer when it still exists, and the main window.
        delete m_splashRenderer;
        m_splashRenderer = nullptr;
        releaseMainWindow();
        recordDestruction("main window");

        // 6. Prefabs, the gamepad library and the reflection manager.
        wacPrefabUtils::s_unregisterElementClasses();
        winpInputProsperoLibWrapper::s_shutdown();
        wcoReflectionManager::terminate();
        wcoReflectionManager::s_destroy();
        recordDestruction("wcoReflectionManager");

        // 7. The optional sound components, each only when it exists.
        if (autWwiseAuthoringAPI* authoring = autWwiseAuthoringAPI::s_instance)
        {
            authoring->shutdown();
            autWwiseAuthoringAPI::s_destroy();
            recordDestruction("autWwiseAuthoringAPI");
        }
        if (aumAudioManager* audio = aumAudioManager::s_instance)
        {
            audio->shutdown();
            aumAudioManager::s_destroy();
            recordDestruction("aumAudioManager");
        }
        if (aueWwiseEngine* soundEngine = aueWwiseEngine::s_instance)
        {
            soundEngine->shutdown();
            aueWwiseEngine::s_destroy();
            recordDestruction("aueWwiseEngine");
        }

        // 8. The game module goes early: its destroy entry point runs before the render manager goes.
        wcoTelemetryManager::s_destroy();
        recordDestruction("wcoTelemetryManager");
        wgaGameManagerPC::s_destroy();
        recordDestruction("wgaGameManagerPC");
        amaSessionManager::s_destroy();
        recordDestruction("amaSessionManager");
        dreShaderDebugPass::s_destroy();
        recordDestruction("dreShaderDebugPass");
        cdCommonDisplay::s_destroy();
        recordDestruction("cdCommonDisplay");
        wedStatsManager::s_destroy();
        recordDestruction("wedStatsManager");
        DAZE::PAsyncCaptureTexturePool::s_destroy();
        recordDestruction("PAsyncCaptureTexturePool");
        dtoDebugDrawManager::s_destroy();
        recordDestruction("dtoDebugDrawManager");
        dreThumbnailManager::s_destroy();
        recordDestruction("dreThumbnailManager");
        amaPickerManager::s_destroy();
        recordDestruction("amaPickerManager");
        aprGameIntentManager::s_destroy();
        recordDestruction("aprGameIntentManager");
        aprActivityManager::s_destroy();
        recordDestruction("aprActivityManager");
        aprAchievementManager::s_destroy();
        recordDestruction("aprAchievementManager");
        aprStatsManager::s_destroy();
        recordDestruction("aprStatsManager");
        aprSaveManager::s_destroy();
        recordDestruction("aprSaveManager");

        // 9. The GUI manager lets its resources go on the main thread, then goes.
        if (gumGuiManager* gui = gumGuiManager::s_instance)
            gui->releaseResources();
        gumGuiManager::s_destroy();
        recordDestruction("gumGuiManager");

        // 10. The rest of the engine's managers.
        dviVideoPlayerManager::s_destroy();
        recordDestruction("dviVideoPlayerManager");
        dinTextManager::s_destroy();
        recordDestruction("dinTextManager");
        wcoLocManager::s_destroy();
        recordDestruction("wcoLocManager");
        smaSoundManager::s_destroy();
        recordDestruction("smaSoundManager");
        danBoneTemplateManager::s_destroy();
        recordDestruction("danBoneTemplateManager");
        danAnimationManager::s_destroy();
        recordDestruction("danAnimationManager");
        wgaAnimationLoader::s_destroy();
        recordDestruction("wgaAnimationLoader");
        dpaParticleManager::s_destroy();
        m_particleManager = nullptr;
        recordDestruction("dpaParticleManager");
        wgaOcclusionManager::s_destroy();
        recordDestruction("wgaOcclusionManager");
        dreRenderManager::s_destroy();
        recordDestruction("dreRenderManager");
        dreRenderTargetManager::s_destroy();
        recordDestruction("dreRenderTargetManager");
        dreGraphicOptions::s_destroy();
        recordDestruction("dreGraphicOptions");
        wacEntityManager::s_destroy();
        recordDestruction("wacEntityManager");
        wgaLevelManager::s_destroy();
        recordDestruction("wgaLevelManager");
        phPhysicsManager::s_destroy();
        recordDestruction("phPhysicsManager");
        winpTriggerHapticFeedbackManager::s_destroy();
        recordDestruction("winpTriggerHapticFeedbackManager");
        winpVibrationManager::s_destroy();
        recordDestruction("winpVibrationManager");
        wgaLibraryManager::s_destroy();
        recordDestruction("wgaLibraryManager");
        amaApplicationManager::s_destroy();
        recordDestruction("amaApplicationManager");
        urmLinkResolver::s_terminate();
        recordDestruction("urmLinkResolver");

        // 11. The engine interface: the launcher's terminate then finds none and only deletes the
        // application.
        kriDestroyEngineInterface();
        recordDestruction("kriKorrinInterface");

        // 12. The "engine" context.
        unloadAndDestroyContext(m_engineContext);
        recordDestruction("engine context");

        // 13. The profile manager outlives every profile document of the save manager.
        aprProfileManager::s_destroy();
        recordDestruction("aprProfileManager");

        // 14. The render platform: Streamline, the device, texture streaming and the device memory.
        if (DAZE::PWin32Application* platform = getPlatform(); platform != nullptr && platform->isStreamlineInitialized())
            platform->shutdownStreamline();
        setRenderDevice(nullptr);
        recordDestruction("render device");
        DAZE::PTextureStreamingManager::s_destroy();
        recordDestruction("PTextureStreamingManager");
        DAZE::PTextureStreamingManager::s_destroyTexturePoolLock();
        recordDestruction("texture pool lock");
        DAZE::PDeviceMemoryAllocator::s_destroyAllocatorLists();
        recordDestruction("PDeviceMemoryAllocator");

        // 15. Databases nobody unloaded are unloaded here and named in the log.
        m_shutdownLeftoverDatabases = unloadLeftoverDatabases();

        // 16. The platform object, the log file output and the environment's file systems.
        setPlatform(nullptr);
        recordDestruction("platform");
        if (wcoLogManager* log = wcoLogManager::s_instance)
            log->setFileLogs(false);
        if (amaEnvironment* environment = amaEnvironment::s_instance)
            environment->releaseFileSystems();
        recordDestruction("environment file systems");
    }

    uint32_t amaGameApplication::unloadLeftoverDatabases()
    {
        // The scene core's own internal database and the resource layer's internal database belong
        // to their modules, which end them with the core.
        const uint32_t internal =
            DAZE::PDatabase::s_getInternalDatabasePointerIfAny() != nullptr ? DAZE::PDatabase::s_getInternalDatabase() : 0;
        const uint32_t resourceInternal = urmResourceManager::s_utilityResourceManager.getInternalDatabaseId();
        CommonCore::ccVector<uint32_t> leftovers;
        for (uint32_t id = DAZE::PLinkResolver::getNextDatabaseID(0); id != 0; id = DAZE::PLinkResolver::getNextDatabaseID(id))
            if (id != internal && id != resourceInternal)
                leftovers.push_back(id);
        uint32_t unloaded = 0;
        for (uint32_t id : leftovers)
        {
            const DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(id);
            if (database == nullptr)
                continue;
            char line[512];
            std::snprintf(line, sizeof(line), "Shutdown: the database \"%s\" (id %u) was not unloaded by its owner; unloading it now.",
                          database->getName() != nullptr ? database->getName() : "", id);
            if (wcoLogManager* log = wcoLogManager::s_instance)
                log->writeText(line, 0);
            if (DAZE::Extra::unloadDatabaseAndDependencies(id, false) == DAZE::PE_NO_ERROR)
                ++unloaded;
        }
        return unloaded;
    }
}
