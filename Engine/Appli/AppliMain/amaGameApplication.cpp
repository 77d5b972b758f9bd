// The application object: its construction and destruction, the start-up on the main thread with
// the boot splash, the asynchronous start-up and the post-start-up, the frame, and the engine's start
// and run exports.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonDisplay/cdCommonDisplay.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaAsyncInitApplication.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaElementPools.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaPickerManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Appli/AppliMain/awiRenderSplashImage.h"
#include "Engine/Appli/AppliMain/awiRenderSplashVideo.h"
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
#include "Engine/Display/DisplayRender/dreSceneRenderer.h"
#include "Engine/Display/DisplayRender/dreShaderDebugPass.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"
#include "Engine/Display/DisplayTool/dtoPixManager.h"
#include "Engine/Display/DisplayTool/dtoRenderDocManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayerManager.h"
#include "Engine/Gui/GuiMain/gumGuiManager.h"
#include "Engine/Physic/phPhysicsManager.h"
#include "Engine/Sound/SoundMain/smaRandomSoundBankItem.h"
#include "Engine/Sound/SoundMain/smaSoundManager.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldActor/wacPrefabUtils.h"
#include "Engine/World/WorldCore/wcoCrashReport.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Engine/World/WorldCore/wcoReflectionManager.h"
#include "Engine/World/WorldCore/wcoTelemetryManager.h"
#include "Engine/World/WorldEditor/wedStatsManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"
#include "Engine/World/WorldInput/winpInputProsperoLibWrapper.h"
#include "Engine/World/WorldInput/winpTriggerHapticFeedbackManager.h"
#include "Engine/World/WorldInput/winpVibrationManager.h"
#include "EnginePC/amaEnvironmentPC.h"
#include "EnginePC/wgaGameManagerPC.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Thread/pltThread.h"
#include "Platform/Window/pltWindow.h"
#include "ProfilesPC/aprAchievementManagerPC.h"
#include "ProfilesPC/aprProfileManagerPC.h"
#include "ProfilesPC/aprSaveManagerPC.h"
#include "ProfilesPC/aprStatsManagerPC.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PAsyncCaptureTexturePool.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PDeviceMemoryAllocator.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PError.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceLock.h"
#include "SceneCore/Core/PTexture.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWin32Application.h"
#include "SceneCore/Core/PWindow.h"
#include "SceneCore/Extra/DAZEExtra.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

uint32_t g_mainThreadID = 0;
uint32_t g_renderThreadID = 0;
uint32_t g_audioThreadID = 0;

bool Korrin::amaIsMainThread() { return DAZE::DAZEOS::getCurrentThreadID() == g_mainThreadID; }

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccVector;

    namespace
    {
        double nowSeconds() { return double(Platform::performanceCounter()) / double(Platform::performanceFrequency()); }

        uint32_t currentThread() { return DAZE::DAZEOS::getCurrentThreadID(); }

        // The error callback of the scene core when no error manager has set one: the message goes to
        // a log that writes nothing, so it is dropped.
        bool fallbackErrorCallback(const char*, CommonCore::ccEErrorCategory, const char*, uint32_t, const char*, bool*, bool*)
        {
            return false;
        }

        // The task system's threads: the main entry and up to 16 normal and 16 slow workers, each with
        // a context of its own.
        constexpr uint32_t kMaxWorkers = 16;
        uthSThreadContext s_mainThreadContext;
        uthSThreadContext s_workerContexts[2 * kMaxWorkers];

        // Sends an engine event of a kind and sub-kind with zeroed arguments.
        void sendEngineEvent(uint32_t kind, uint32_t subKind)
        {
            kriEvent event{};
            event.kind = kind;
            event.subKind = subKind;
            wgaEventListener::s_sendEvent(event);
        }

        gcoGameInterface* gameInterface() { return wgaGameManager::s_getGameInterface(); }

        bool isEmptyName(const CommonCore::ccFileName& name) { return name.c_str() == nullptr || name.c_str()[0] == 0; }

        // An empty string reads as the empty text, never as null.
        const char* textOf(const ccString& text) { return text.c_str() != nullptr ? text.c_str() : ""; }
    }

    amaGameApplication* amaGameApplication::s_getInstance() { return static_cast<amaGameApplication*>(PGameApplication::s_getInstance()); }

    void amaGameApplication::s_splitArguments(const char* text, ccVector<ccString>& arguments)
    {
        for (;;)
        {
            const char* blank = text;
            while (*blank != 0 && *blank != ' ')
                ++blank;
            if (*blank == 0 || blank == text)
            {
                arguments.push_back(ccString(text));
                return;
            }
            arguments.push_back(ccString(text, uint32_t(blank - text)));
            text = blank + 1;
        }
    }

    // ---- Construction and destruction ----

    amaGameApplication::amaGameApplication(const ccVector<ccString>& arguments)
    {
        uint32_t thread = currentThread();
        g_mainThreadID = thread;
        g_renderThreadID = thread;
        g_audioThreadID = thread;

        // The log-file names, the process-wide error handling and the scene core's memory accounting
        // (with its exit registration) come before any engine object.
        amaEnvironmentPC::s_createSessionNames();
        wcoCrashReport::s_install();
        DAZE::PMemoryManager::s_initialize();
        DAZE::PMemoryManager::s_registerExitHandler();
        amaEnvironmentPC::s_create();
        wcoLogManager::s_create();
        if (wcoLogManager::s_instance != nullptr)
            wcoLogManager::s_instance->setFileLogs(true);
        wcoErrorManager::s_create();

        amaApplicationConfig* config = amaEnvironment::s_instance->getConfig();
        config->readConfigFile();
        config->applyConfigLines();
        config->applyCommandLine(arguments);
        config->applyPlatformDefaults();

        dtoRenderDocManager::s_create();
        dtoPixManager::s_create();

        setTool(amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool);
        setEndProcess(config->endProcessAtExit != 0);

        // One UTF-16 unit per byte.
        std::u16string title;
        for (const char* p = amaEnvironmentBootConfig::getApplicationFullName(); *p != 0; ++p)
            title.push_back(char16_t(static_cast<unsigned char>(*p)));
        setWindowTitle(title);

        m_flags = new uint32_t(0);
        // The random sound item is ordered after its siblings in the listable table (once per process).
        DAZE::PElement::addPlacedLast(&smaRandomSoundBankItem::s_element);

        // The file layer and the path resolver, then the region configuration and the store plug-in.
        uioUtilityFileIO::s_initialize();
        uprPathResolver::s_initialize();
        if (amaEnvironment* environment = amaEnvironment::s_instance)
        {
            environment->readRegionConfig();
            environment->bindStoreProfile();
            // The password reaches only the store profile's credential operation.
            if (pieProfileAPI* profile = environment->getStoreProfile(); profile != nullptr && !config->authPassword.isEmpty())
                profile->setExchangeCode(config->authPassword);
            environment->passCrashReportSettings();
        }

        if (wcoErrorManager::s_instance != nullptr)
            wcoErrorManager::s_instance->setFormatter(kVersionText);
    }

    bool amaGameApplication::finishStartupOperation()
    {
        if (m_asyncInit == nullptr)
            return false;
        m_asyncInit->wait();
        m_asyncInit->release();
        m_asyncInit = nullptr;
        return true;
    }

    amaGameApplication::~amaGameApplication()
    {
        // The start-up thread works on this object until its body has run to its end.
        finishStartupOperation();
        delete m_flags;
        m_flags = nullptr;
        for (awiRenderSplash* step : m_splashSteps)
            delete step;
        m_splashSteps.clear();
        releaseMainWindow();
        dtoRenderDocManager::s_destroy();
        dtoPixManager::s_destroy();
        wcoErrorManager::s_destroy();
        wcoLogManager::s_destroy();
        wcoCrashReport::s_uninstall();
        amaEnvironment::s_destroy();
        DAZE::PMemoryManager::s_withdrawExitHandler();
    }

    // ---- Start-up on the main thread ----

    uint32_t amaGameApplication::s_loadBootDatabase(const char* folder, const char* fileName)
    {
        if (fileName == nullptr || fileName[0] == 0)
            return 0;
        // A boot file already loaded (the splash shows "splash4.pgz" several times) is that database.
        if (const uint32_t loaded = DAZE::PLinkResolver::findDatabaseByName(fileName))
            return loaded;
        return s_loadDiskDatabase(folder, fileName, uioFileSystem::kMaxTransfer - 1);
    }

    uint32_t amaGameApplication::s_loadDiskDatabase(const char* folder, const char* fileName, uint64_t maxBytes)
    {
        if (fileName == nullptr || fileName[0] == 0 || amaEnvironment::s_instance == nullptr)
            return 0;
        uioFileSystem* fileSystem = amaEnvironment::s_instance->getWorkingFileSystem();
        if (fileSystem == nullptr)
            return 0;

        // Read whole from the disk of the working folder, not through the data sources.
        std::string path = std::string(folder) + "/" + fileName;
        uioSRequestDescriptor request;
        uioFileHandle* handle = nullptr;
        if (uioUtilityFileIO::s_openFileSync(request, fileSystem, path.c_str(), uioUtilityFileIO::MODE_READ, false, &handle) != 0 ||
            handle == nullptr)
            return 0;
        uint64_t size = 0;
        uint64_t read = 0;
        std::vector<uint8_t> bytes;
        bool ok = uioUtilityFileIO::s_getFileSize(handle, &size) == 0 && size != 0 && size <= maxBytes;
        if (ok)
        {
            bytes.resize(size);
            ok = uioUtilityFileIO::s_readFileSync(request, handle, bytes.data(), size, 0, &read) == 0 && read == size;
        }
        uioUtilityFileIO::s_closeFileSync(request, handle);
        if (!ok)
            return 0;

        // Through the registered stream filters (the boot files may be compressed).
        DAZE::PStream* stream = new DAZE::PMemoryStream(fileName, path.c_str(), bytes.data(), size, false, true);
        stream = DAZE::PStream::s_applyFilters(stream, 0);
        if (stream == nullptr)
            return 0;
        DAZE::PResult result = DAZE::PE_NO_ERROR;
        uint32_t id = DAZE::PLinkResolver::createDatabase(fileName, path.c_str(), &result);
        // A file that does not load leaves no database behind (the resolver unloads it).
        if (result != DAZE::PE_NO_ERROR || DAZE::PLinkResolver::loadIntoDatabase(id, stream) != DAZE::PE_NO_ERROR)
            id = 0;
        DAZE::PStream::s_closeAndDelete(&stream);
        return id;
    }

    bool amaGameApplication::init(void* parentWindow)
    {
        m_startTime = nowSeconds();
        if (DAZE::PError::getCallback() == nullptr)
            DAZE::PError::setCallback(&fallbackErrorCallback);

        if (DAZE::initializeCore() != 0)
            return false;
        DAZE::Extra::registerElementTypes();

        Platform::setCurrentThreadName(kMainThreadName);

        amaEnvironment* environment = amaEnvironment::s_instance;
        if (environment == nullptr || !environment->initialise())
            return false;

        DAZE::Extra::setStartUpFlag(true);
        std::srand(uint32_t(std::time(nullptr)));
        setUpElementPools();

        DAZE::PTextureStreamingManager::s_createTexturePoolLock();
        DAZE::PTextureStreamingManager::s_create();

        DAZE::PDatabase::s_setCurrentVersion(kVersionText, 5, "36");

        amaApplicationConfig* config = environment->getConfig();
        if (amaIsMainThread())
        {
            if (dtoRenderDocManager* renderDoc = dtoRenderDocManager::s_instance)
                renderDoc->initialise();
            if (dtoPixManager* pix = dtoPixManager::s_instance)
                pix->initialise();
        }

        dreRenderTargetManager::s_create();
        dreRenderManager::s_create();
        if (!urmLinkResolver::s_isInitialized())
            urmLinkResolver::s_initialize();

        // Direct3D 12 for the game; adapters enumerated at once unless the third enumeration flag is
        // on, or the first is on while the second is off.
        const bool enumerateAdapters =
            !(config->adapterEnumeration[2] != 0 || (config->adapterEnumeration[0] != 0 && config->adapterEnumeration[1] == 0));
        setPlatform(new DAZE::PWin32Application(config->notTool != 0, enumerateAdapters));
        DAZE::PDeviceMemoryAllocator::s_createAllocatorLists();

        setRenderDevice(getPlatform()->createRenderDevice(config->deviceFlags[0] != 0, config->deviceFlags[1] != 0, config->dred != 0));
        // The render manager renders with this device; without one its start-up check fails.
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            renderManager->setRenderDevice(getRenderDevice());
        wgaOcclusionManager::s_create();
        s_installLevelHooks();

        config->apply();
        setDebugFastMode(config->debugFastModeDefault != 0);

        dreGraphicOptions::s_create();
        DAZE::PRenderDevice* device = getRenderDevice();
        cdCommonDisplay::s_setVertexShaderRenderTargetIndex(device != nullptr && device->canSelectRenderTargetIndexInVertexShader());
        const bool renderDocAttached =
            dtoRenderDocManager::s_instance != nullptr && dtoRenderDocManager::s_instance->isCaptureToolAttached();
        urmLinkResolver::s_setResourceCreationOnLoadingThreads(device != nullptr && device->supportsResourceCreationOnLoadingThreads() &&
                                                               !renderDocAttached);

        startTaskSystem();

        // The player-facing PC services.
        if (aprProfileManager* profiles = aprProfileManagerPC::s_create())
            profiles->initialise();
        aprSaveManagerPC::s_create();
        aprStatsManagerPC::s_create();
        aprAchievementManagerPC::s_create();
        aprActivityManager::s_create();
        aprGameIntentManager::s_create();
        if (amaIsMainThread())
        {
            if (aprSaveManager::s_instance != nullptr)
                aprSaveManager::s_instance->initialise();
            if (aprStatsManager::s_instance != nullptr)
                aprStatsManager::s_instance->initialise();
            if (aprAchievementManager::s_instance != nullptr)
                aprAchievementManager::s_instance->initialise();
            if (aprGameIntentManager::s_instance != nullptr)
                aprGameIntentManager::s_instance->initialise();
        }

        if (DAZE::PTextureStreamingManager* streaming = DAZE::PTextureStreamingManager::s_instance)
            streaming->setStreamingEnabled(config->noStreamingTexture == 0);

        if (wcoTelemetryManager* telemetry = wcoTelemetryManager::s_create())
        {
            telemetry->setEnabled(config->telemetryEnabled != 0);
            telemetry->addAnalyticsEndpoint(environment->getAnalyticsKey());
        }

        aueWwiseEngine::s_create();
        aumAudioManager::s_create();
        autWwiseAuthoringAPI::s_create();

        DAZE::PWindow* window = getPlatform()->createMainWindow(device, nullptr, parentWindow, kMainWindowName);
        if (window != nullptr)
        {
            addWindow(window);
            postInitWindow(window, true);
        }

        if (isTool())
            if (kriKorrinInterface* engineInterface = kriGetKorrinInterface_Unchecked())
                engineInterface->getGraphicsSettingsInterface()->setToolValue(6);

        m_asyncInit = new amaAsyncInitApplication(this);
        m_initialized = true;

        if (config->batchRun != 0)
        {
            m_asyncInit->runSynchronously();
            m_asyncInit->release();
            m_asyncInit = nullptr;
            shutdown(true);
            return true;
        }

        if (!isTool())
        {
            setState(amaEApplicationState_AsyncInit);
            if (m_asyncInit->start(0, uthAsyncOperation::PRIORITY_NORMAL) != DAZE::PE_NO_ERROR)
                Platform::writeErrorOutput("Brasmoor: the start-up thread could not be created; the start-up ran on the main thread.\n");
        }
        else
        {
            m_asyncInit->runSynchronously();
            postInit();
            setState(amaEApplicationState_Running);
        }
        return true;
    }

    void amaGameApplication::startTaskSystem()
    {
        // The task system measures its help time on the scene core's timer, which runs from here on.
        DAZE::DAZEOS::initializeTimer();
        uint32_t physicalCores = 0;
        uint32_t logicalProcessors = 0;
        DAZE::DAZEOS::getProcessorCounts(&physicalCores, &logicalProcessors);
        const uint32_t normalWorkers = std::clamp(logicalProcessors > 0 ? logicalProcessors - 1 : 0u, 2u, kMaxWorkers);
        const uint32_t slowWorkers = std::clamp(logicalProcessors, 3u, kMaxWorkers);

        uthSWorkerThreadDesc workers[2 * kMaxWorkers] = {};
        for (uint32_t i = 0; i < normalWorkers; ++i)
            workers[i] = uthSWorkerThreadDesc{&s_workerContexts[i], 0};
        for (uint32_t i = 0; i < slowWorkers; ++i)
            workers[normalWorkers + i] = uthSWorkerThreadDesc{&s_workerContexts[normalWorkers + i], 1};
        uthSExternalThreadDesc mainEntry{currentThread(), "main thread", &s_mainThreadContext, nullptr, nullptr};
        // Every record may take tasks: the main entry and all workers.
        uthSTaskManagerConfig config{normalWorkers + slowWorkers, workers, 1, &mainEntry, int32_t(1 + normalWorkers + slowWorkers)};

        uthTaskManager* manager = uthTaskManager::s_create();
        if (manager == nullptr || manager->initialize(config) != DAZE::PE_NO_ERROR)
            Platform::writeErrorOutput("Brasmoor: the task system could not start all of its threads.\n");
        uthTaskManager::s_setParallelJobCount(std::max(normalWorkers, 2u) - 1);
    }

    void amaGameApplication::setDebugFastMode(bool fastMode)
    {
        m_debugFastMode = fastMode;
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            renderManager->setFullQuality(!fastMode);
        dreSceneRenderer::s_setFullQuality(!fastMode);
        danAnimationManager::s_setUpdateBudgetMode(fastMode ? 0 : 2);
        phPhysicsManager::setEnableClothing(!fastMode);
    }

    void amaGameApplication::postInitWindow(DAZE::PWindow* window, bool firstTime)
    {
        if (window == nullptr)
            return;
        window->setTitle(getWindowTitle().c_str());
        if (getMainWindow() != window)
            setMainWindow(window);
        dreRenderManager* renderManager = dreRenderManager::s_instance;
        if (renderManager != nullptr)
            renderManager->bindWindow(window);
        if (dreGraphicOptions* options = dreGraphicOptions::s_instance)
            options->applyToWindow(window);
        if (renderManager != nullptr)
            renderManager->finishWindowSetUp();
        if (!firstTime)
            return;

        DAZE::PRenderDevice* device = getRenderDevice();
        {
            DAZE::PRenderDeviceLock lock(currentThread());
            if (device != nullptr)
                device->beginCommandList(device->getMainContext());
            if (renderManager != nullptr)
                dreSceneRenderer::s_prepareViewOutput(renderManager->getViewOutputFromWindow(window));
            if (device != nullptr)
                device->endCommandList(device->getMainContext());
        }

        m_splashShaderDatabase = s_loadBootDatabase(kSplashShaderFolder, kSplashShaderFile);
        if (m_splashShaderDatabase != 0)
        {
            DAZE::PRenderDeviceLock lock(currentThread());
            auto* renderer = new dreRender2D();
            if (renderer->initialise(this, "splashRenderer", kSplashTechnique, m_splashShaderDatabase) == DAZE::PE_NO_ERROR)
                m_splashRenderer = renderer;
            else
                delete renderer;
        }

        m_loadingAnimationDatabase = s_loadBootDatabase(kSplashTextureFolder, kLoadingAnimationFile);

        // The camera of the video steps, in the scene core's internal database.
        const uint32_t internal = DAZE::PDatabase::s_getInternalDatabase();
        if (DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(internal, false))
        {
            DAZE::PResult result = DAZE::PE_NO_ERROR;
            DAZE::PObject* camera = database->createObject(&DAZE::PCameraNode::s_element, kSplashVideoCameraName, &result);
            if (camera != nullptr && database->addObject(camera) == DAZE::PE_NO_ERROR)
                m_splashVideoCamera = static_cast<DAZE::PCameraNode*>(camera);
            else
                delete camera;
            DAZE::PLinkResolver::releaseWriteLock(database);
        }

        // The boot splash: steps 1 to 6 unless the game-intent manager skips them; the held last step.
        bool skipSplash = false;
        if (aprGameIntentManager* intents = aprGameIntentManager::s_instance)
        {
            updateGameIntents();
            skipSplash = intents->hasLaunchIntent();
        }
        if (!skipSplash)
        {
            addSplashImage("splash0.pgz", 1.0f, 2.5f, 1.0f);
            addSplashImage("splash4.pgz", 0.0f, 0.0f, 1.0f);
            addSplashImage("splash1.pgz", 0.0f, 2.5f, 1.0f);
            addSplashImage("splash4.pgz", 0.0f, 1.0f, 0.0f);
            addSplashVideo("boot_vid_nvidia", false);
            addSplashImage("splash4.pgz", 0.0f, 0.5f, 0.0f);
        }
        addSplashImage("splash4.pgz", awiRenderSplashImage::kHold, awiRenderSplashImage::kHold, 0.0f);

        if (wcoErrorManager* errors = wcoErrorManager::s_instance)
            errors->recordAdapterInformation();
    }

    void amaGameApplication::addSplashImage(const char* textureName, float fadeIn, float fadeOutAt, float fadeOut)
    {
        if (textureName == nullptr || textureName[0] == 0)
            return;
        const uint32_t database = s_loadBootDatabase(kSplashTextureFolder, textureName);
        if (database == 0)
            return;
        if (DAZE::PDatabase* locked = DAZE::PLinkResolver::writeLock(database, false))
        {
            locked->forEachObjectOfType(
                &DAZE::PTexture::s_element,
                [](DAZE::PObject* object, void*)
                {
                    DAZE::Extra::bindTexture(static_cast<DAZE::PTexture*>(object));
                    return false;
                },
                nullptr);
            DAZE::PLinkResolver::releaseWriteLock(locked);
        }
        DAZE::PRenderDeviceLock lock(currentThread());
        m_splashSteps.push_back(new awiRenderSplashImage(this, getRenderDevice(), database, fadeIn, fadeOutAt, fadeOut, m_splashRenderer));
        m_splashImageDatabases.push_back(database);
    }

    void amaGameApplication::addSplashVideo(const char* videoName, bool withSound)
    {
        if (videoName == nullptr || videoName[0] == 0)
            return;
        dreRenderManager* renderManager = dreRenderManager::s_instance;
        dreViewOutput* view = renderManager != nullptr ? renderManager->getMainViewOutput() : nullptr;
        m_splashSteps.push_back(new awiRenderSplashVideo(view, renderManager != nullptr ? renderManager->getSplashRenderContext() : nullptr,
                                                         m_splashVideoCamera, videoName, withSound ? videoName : ""));
        if (withSound)
        {
            char name[256];
            std::snprintf(name, sizeof(name), "trk_%s.pgz", videoName);
            if (uint32_t track = s_loadBootDatabase(kSplashSoundTrackFolder, name))
                m_splashSoundDatabases.push_back(track);
            std::snprintf(name, sizeof(name), "bk_%s.pgz", videoName);
            if (uint32_t bank = s_loadBootDatabase(kSplashSoundBankFolder, name))
                m_splashSoundDatabases.push_back(bank);
        }
    }

    // ---- The start-up frames ----

    bool amaGameApplication::renderStartup()
    {
        uthTaskManager::s_helpForMilliseconds(kStartupHelpMilliseconds);

        const double now = awiRenderSplash::s_now();
        if (m_previousStartupFrame >= 0.0)
            m_splashStepElapsed += now - m_previousStartupFrame;
        m_previousStartupFrame = now;

        const amaApplicationConfig* config = amaEnvironment::s_instance != nullptr ? amaEnvironment::s_instance->getConfig() : nullptr;
        DAZE::PRenderDevice* device = getRenderDevice();
        dreRenderManager* renderManager = dreRenderManager::s_instance;
        // A headless window is always shown and never minimised; a closed one shows nothing.
        const bool visible = getMainWindow() != nullptr && !getMainWindow()->isClosed();
        bool ended = false;
        {
            DAZE::PRenderDeviceLock lock(currentThread());
            const bool drawing = visible && device != nullptr && device->beginFrame();
            if (drawing && renderManager != nullptr)
            {
                renderManager->setMainViewRenderTarget();
                renderManager->clearMainView(0.0f, 0.0f, 0.0f, 1.0f);
                if (dreRenderTargetManager* targets = dreRenderTargetManager::s_instance)
                    renderManager->setMainViewViewport(targets->getBackBufferWidth(), targets->getBackBufferHeight());
            }

            const uint32_t stepCount = m_splashSteps.size();
            const bool onLastStep = stepCount == 0 || m_currentSplashStep + 1 >= stepCount;
            // Without the splash renderer no step advances, so the held last step would never become
            // current: the start-up then ends as soon as the operation is done.
            const bool splashRuns = m_splashRenderer != nullptr && stepCount != 0;
            if (!m_startupEndDetected && m_asyncInit != nullptr && m_asyncInit->isDone())
            {
                if ((config != nullptr && config->quickBoot != 0) || !splashRuns)
                {
                    m_startupEndDetected = true;
                    ended = true;
                }
                else if (onLastStep)
                {
                    m_startupEndDetected = true;
                    m_endFadeStart = now;
                }
            }

            if (splashRuns)
            {
                m_splashRenderer->resetPools();
                awiRenderSplashFrame frame;
                frame.hasSplashShader = true;
                for (;;)
                {
                    const uint32_t current = m_currentSplashStep;
                    awiRenderSplash* step = m_splashSteps[current];
                    if (current + 1 < stepCount && step->getState() == awiRenderSplash::FullyShown && m_preparedSplashStep != current + 1)
                    {
                        m_splashSteps[current + 1]->prepare();
                        m_preparedSplashStep = current + 1;
                    }
                    step->tick(frame);
                    // A video that could not be opened has no player and would hold the splash for
                    // ever: the application stops it.
                    if (step->getKind() == 1 && step->getState() == awiRenderSplash::Started &&
                        static_cast<awiRenderSplashVideo*>(step)->getPlayer() == nullptr)
                        step->finish();
                    if (step->getState() == awiRenderSplash::Finished && current + 1 < stepCount)
                    {
                        m_currentSplashStep = current + 1;
                        m_splashStepElapsed = 0.0;
                        continue;
                    }
                    break;
                }

                if (m_currentSplashStep + 1 >= stepCount)
                {
                    float alpha = float(std::min(m_splashStepElapsed, 1.0));
                    if (m_endFadeStart >= 0.0)
                    {
                        const double fade = std::min((now - m_endFadeStart) / kEndFadeSeconds, 1.0);
                        if (fade >= 1.0)
                            ended = true;
                        alpha = std::min(alpha, float(1.0 - fade));
                    }
                    drawLoadingOverlay(std::max(alpha, 0.0f));
                }
            }

            if (drawing)
            {
                if (renderManager != nullptr)
                    renderManager->presentMainView();
                device->endFrame();
            }
        }

        if (ended)
            setState(amaEApplicationState_Running);
        return true;
    }

    void amaGameApplication::drawLoadingOverlay(float alpha)
    {
        if (m_splashRenderer == nullptr)
            return;
        uint32_t screenHeight = 0;
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            if (const dreViewOutput* view = renderManager->getMainViewOutput())
                screenHeight = view->getViewHeight();
        uint32_t screenWidth = 0;
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            if (const dreViewOutput* view = renderManager->getMainViewOutput())
                screenWidth = view->getViewWidth();
        if (screenWidth == 0 || screenHeight == 0)
            return;
        const float scale = float(screenHeight) / kLayoutHeight;

        struct SQuad
        {
            uint32_t database;
            float left;
            float centreY;
            bool animated;
        };
        const SQuad quads[2] = {{m_loadingAnimationDatabase, kLoadingAnimationLeft, kLoadingAnimationCentreY, true},
                                {getLoadingTextDatabase(), kLoadingTextLeft, kLoadingTextCentreY, false}};
        for (const SQuad& quad : quads)
        {
            if (quad.database == 0)
                continue;
            DAZE::PDatabaseReadLock lock(quad.database, false);
            DAZE::PDatabase* database = lock.getDatabase();
            if (database == nullptr)
                continue;
            DAZE::PTexture* texture = nullptr;
            database->forEachObjectOfType(
                &DAZE::PTexture::s_element,
                [](DAZE::PObject* object, void* context)
                {
                    *static_cast<DAZE::PTexture**>(context) = static_cast<DAZE::PTexture*>(object);
                    return false;
                },
                &texture);
            if (texture == nullptr || texture->getWidth() == 0 || texture->getHeight() == 0)
                continue;
            const float textureWidth = float(texture->getWidth());
            const float textureHeight = float(texture->getHeight());
            // The animation shows one square frame of its strip, 6 frames a second; the text its whole texture.
            float u0 = 0.0f;
            float u1 = 1.0f;
            float width = textureWidth;
            if (quad.animated)
            {
                const uint32_t frames = std::max(1u, uint32_t(textureWidth / textureHeight));
                const uint32_t frame = uint32_t(m_splashStepElapsed * double(kLoadingAnimationFramesPerSecond)) % frames;
                u0 = float(frame) / float(frames);
                u1 = float(frame + 1) / float(frames);
                width = textureHeight;
            }
            const float left = quad.left * scale / float(screenWidth);
            const float right = (quad.left + width) * scale / float(screenWidth);
            const float top = (quad.centreY - textureHeight / 2.0f) * scale / float(screenHeight);
            const float bottom = (quad.centreY + textureHeight / 2.0f) * scale / float(screenHeight);
            dreRender2DItem item{};
            item.textures[0] = texture;
            item.setRectangle(left, top, right, bottom, u0, 0.0f, u1, 1.0f, 1.0f, 1.0f, 1.0f, alpha);
            m_splashRenderer->prepareInstance(item, 0);
        }
    }

    // ---- The asynchronous start-up ----

    void amaGameApplication::failStartup(const char* what)
    {
        m_startupFailed.store(true, std::memory_order_release);
        char message[256];
        std::snprintf(message, sizeof(message), "The engine's start-up failed: %s. The game is not started and the run ends.", what);
        bool enabled = true;
        CommonCore::errorMsg(CommonCore::ccEErrorType_Error, CommonCore::ccEErrorCategory_Engine, __FILE__, __LINE__, __func__, nullptr,
                             message, enabled, nullptr);
    }

    void amaGameApplication::asyncInitBody()
    {
        g_mainThreadID = currentThread();
        amaEnvironment* environment = amaEnvironment::s_instance;
        amaApplicationConfig* config = environment->getConfig();

        // Data folders and languages.
        if (!environment->mountDataFolders())
        {
            failStartup("the game data could not be mounted");
            return;
        }
        environment->getStoreLanguage();
        ccString textLanguage = config->language;
        if (textLanguage.isEmpty())
            environment->chooseAvailableLanguage(textLanguage);
        environment->setTextLanguage(textOf(textLanguage));
        ccString voiceLanguage = config->voice;
        if (voiceLanguage.isEmpty())
            voiceLanguage = environment->getVoiceForLanguage(textOf(environment->getTextLanguage()));
        environment->setVoiceLanguage(textOf(voiceLanguage));

        // The loading text of the splash, in the text language, when its file is on disk.
        char loadingText[128];
        std::snprintf(loadingText, sizeof(loadingText), kLoadingTextFormat, textOf(environment->getTextLanguage()));
        m_loadingTextDatabase.store(s_loadBootDatabase(kSplashTextureFolder, loadingText), std::memory_order_release);

        if (!environment->mountLanguageFolders())
        {
            failStartup("the language data could not be mounted");
            return;
        }
        if (environment->getUsePacks() && !environment->mountLibraryPack())
        {
            failStartup("the library pack could not be mounted");
            return;
        }

        // The engine's managers, in their fixed order.
        amaApplicationManager::s_create();
        recordCreation("amaApplicationManager");
        wgaLibraryManager::s_create();
        recordCreation("wgaLibraryManager");
        winpVibrationManager::s_create();
        recordCreation("winpVibrationManager");
        winpTriggerHapticFeedbackManager::s_create();
        recordCreation("winpTriggerHapticFeedbackManager");
        phPhysicsManager::s_create();
        recordCreation("phPhysicsManager");
        wgaLevelManager::s_create();
        recordCreation("wgaLevelManager");
        wacEntityManager::s_create();
        recordCreation("wacEntityManager");
        wgaGameManagerPC::s_create();
        recordCreation("wgaGameManagerPC");
        dpaParticleManager::s_create();
        recordCreation("dpaParticleManager");
        wgaAnimationLoader::s_create();
        recordCreation("wgaAnimationLoader");
        danAnimationManager::s_create();
        recordCreation("danAnimationManager");
        danBoneTemplateManager::s_create();
        recordCreation("danBoneTemplateManager");
        wcoLocManager::s_create();
        recordCreation("wcoLocManager");
        dinTextManager::s_create();
        recordCreation("dinTextManager");
        dviVideoPlayerManager::s_create();
        recordCreation("dviVideoPlayerManager");
        gumGuiManager::s_create();
        recordCreation("gumGuiManager");
        amaPickerManager::s_create();
        recordCreation("amaPickerManager");
        dreThumbnailManager::s_create();
        recordCreation("dreThumbnailManager");
        dtoDebugDrawManager::s_create();
        recordCreation("dtoDebugDrawManager");
        DAZE::PAsyncCaptureTexturePool::s_create();
        recordCreation("PAsyncCaptureTexturePool");
        wedStatsManager::s_create();
        recordCreation("wedStatsManager");
        cdCommonDisplay::s_create();
        recordCreation("cdCommonDisplay");
        dreShaderDebugPass::s_create();
        recordCreation("dreShaderDebugPass");
        amaSessionManager::s_create();
        recordCreation("amaSessionManager");

        // The sound engine: a component whose start-up fails is destroyed.
        if (aueWwiseEngine* soundEngine = aueWwiseEngine::s_instance; soundEngine != nullptr && !soundEngine->initialise())
            aueWwiseEngine::s_destroy();
        if (aumAudioManager* audio = aumAudioManager::s_instance; audio != nullptr && !audio->initialise())
            aumAudioManager::s_destroy();
        if (autWwiseAuthoringAPI* authoring = autWwiseAuthoringAPI::s_instance; authoring != nullptr && !authoring->initialise())
            autWwiseAuthoringAPI::s_destroy();

        m_particleManager = dpaParticleManager::s_instance;
        dreRenderManager* renderManager = dreRenderManager::s_instance;
        if (renderManager != nullptr)
            renderManager->loadLibraries();

        // The "engine" resource context.
        urmResourceManager& resources = urmResourceManager::s_utilityResourceManager;
        m_engineContext = resources.createContext("engine");
        if (urmResourceContext* context = resources.lockContext(m_engineContext))
        {
            if (renderManager != nullptr)
                renderManager->addEngineResources(context);
            if (gumGuiManager* gui = gumGuiManager::s_instance; gui != nullptr && amaIsMainThread())
                gui->addEngineResources(context);
            if (m_particleManager != nullptr)
                m_particleManager->addEngineResources(context);
            if (dinTextManager* text = dinTextManager::s_instance)
                text->addEngineResources(context);
            dreRender2D::addResources(context);
            if (wgaAnimationLoader* animations = wgaAnimationLoader::s_instance)
                animations->addEngineResources(context);
            resources.unlockContext(context);
        }
        if (uthAsyncResult* load = resources.loadContext(m_engineContext, uioEPriority(1), true, false))
        {
            load->wait();
            load->release();
        }

        if (gumGuiManager* gui = gumGuiManager::s_instance; gui != nullptr && amaIsMainThread())
            gui->buildFontDatabase();

        // A start-up that cannot render or simulate ends here: no libraries, no game module.
        if (renderManager == nullptr || !renderManager->checkStartUpResources())
        {
            failStartup("the render manager's start-up resources did not load");
            return;
        }

        wgaLibraryManager* libraries = wgaLibraryManager::s_instance;
        for (const char* library : {"globalsettings.sli", "streaming_library.sli", "morphers_lookat_library.sli"})
            if (libraries != nullptr)
                libraries->loadGameDataLibrary(library);

        phPhysicsManager* physics = phPhysicsManager::s_instance;
        if (physics == nullptr || physics->postStartUp() != 0)
        {
            failStartup("the physics start-up failed");
            return;
        }

        wgaGameManagerPC* gameManager = wgaGameManagerPC::s_instance;
        if (gameManager != nullptr)
            gameManager->changeDLLConfiguration(config->gameModuleFlavour, config->gameKind);

        if (m_particleManager != nullptr)
            m_particleManager->startUp();
        if (danAnimationManager* animation = danAnimationManager::s_instance)
            animation->startUp();

        if (smaSoundManager* sound = smaSoundManager::s_instance; sound != nullptr && !sound->startUp(config->soundLibraryOption != 0))
            smaSoundManager::s_destroy();

        // The languages of the localisation.
        if (wcoLocManager* loc = wcoLocManager::s_instance)
        {
            const ccVector<amaRegionLanguage>& languages = environment->getRegionLanguages();
            loc->setLanguageCount(languages.size());
            for (uint32_t i = 0; i < languages.size(); ++i)
            {
                const bool current = languages[i].text == environment->getTextLanguage();
                const amaSourceList* sources = environment->getLanguageSources(i);
                const bool available = current || (sources != nullptr && sources->size() != 0);
                loc->registerLanguage(textOf(languages[i].text), current, available);
            }
        }

        {
            DAZE::PRenderDeviceLock lock(currentThread());
            if (dinTextManager* text = dinTextManager::s_instance)
                text->buildDebugFonts();
            if (gumGuiManager* gui = gumGuiManager::s_instance; gui != nullptr && amaIsMainThread())
                gui->loadSkin();
        }

        if (wedStatsManager* stats = wedStatsManager::s_instance)
            stats->loadLibrary();

        sendEngineEvent(3, 0);

        // The debug menu object in the internal database.
        const uint32_t internal = DAZE::PDatabase::s_getInternalDatabase();
        if (DAZE::PElement* debugMenuType = DAZE::PElement::tokeniseElement("DEBUGMANAGER"))
            if (DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(internal, false))
            {
                DAZE::PObject* object = database->createObject(debugMenuType, "DebugMenu", nullptr);
                if (object != nullptr && database->addObject(object) == DAZE::PE_NO_ERROR)
                    m_debugMenuObject = object;
                else
                    delete object;
                DAZE::PLinkResolver::releaseWriteLock(database);
            }
        if (renderManager != nullptr)
            renderManager->setDebugMenuObject(m_debugMenuObject);

        // The game module.
        if (gameManager != nullptr)
        {
            gameManager->setKorrinInterface(kriGetKorrinInterface_Unchecked());
            gameManager->loadGameServerDLL();
        }

        winpInputProsperoLibWrapper::s_initialize();
        if (wcoReflectionManager* reflection = wcoReflectionManager::s_create())
            reflection->init();
        wacPrefabUtils::s_registerElementClasses();

        if (gcoGameInterface* game = gameInterface())
            game->loadCustomEnums();

        for (const char* library : {"library_input_calibration.sli", "library_input_engine.sli", "library_playinput_game.sli"})
            if (libraries != nullptr)
                libraries->loadGameDataLibrary(library);

        if (gcoGameInterface* game = gameInterface())
        {
            if (config->callOptionsHook != 0)
                game->flagSessionForLibraryLoad();
            game->loadGameLibraries(config->editorLevelMode);
        }
        if (!isTool())
            if (amaCameraManager* camera = amaCameraManager::s_getInstanceFromSession(amaSessionManager::kMainSessionId))
                camera->setMainCameraMode(ECameraMode(3));

        if (config->locCheck != 0)
            if (wcoLocManager* loc = wcoLocManager::s_instance)
                loc->checkKeys();
        uprPathResolver::refresh();

        // The "global" resource context.
        m_globalContext = resources.createContext("global");
        aumAudioManager* audio = aumAudioManager::s_instance;
        if (urmResourceContext* context = resources.lockContext(m_globalContext))
        {
            if (wgaAnimationLoader* animations = wgaAnimationLoader::s_instance)
                animations->addGlobalResources(context);
            if (audio != nullptr)
                audio->addGlobalResources(context);
            if (gcoGameInterface* game = gameInterface())
                game->collectPreloadResources(context);
            resources.unlockContext(context);
        }
        if (uthAsyncResult* load = resources.loadContext(m_globalContext, uioEPriority(1), true, false))
        {
            load->wait();
            load->release();
        }
        if (audio != nullptr)
            audio->postEvent("music_init");

        // The resources every level shares (the game only).
        if (!isTool() && environment->getUseCommonLevelResources() && loadCommonLevelResources())
            bindCommonLevelResources();
    }

    void amaGameApplication::postInit()
    {
        g_mainThreadID = currentThread();
        amaApplicationConfig* config = amaEnvironment::s_instance->getConfig();

        if (config->locCheck != 0)
            shutdown(true);

        if (!hasStartupFailed())
        {
            dreRenderManager* renderManager = dreRenderManager::s_instance;
            DAZE::PRenderDevice* device = getRenderDevice();
            if (renderManager != nullptr)
            {
                {
                    DAZE::PRenderDeviceLock lock(currentThread());
                    renderManager->finalSetUp(device != nullptr ? device->getMainContext() : nullptr);
                }
                renderManager->setUpRenderPipeline();
                DAZE::PRenderDeviceLock lock(currentThread());
                renderManager->setUpCommandLists(config->noCmdList == 0, config->noRtIndexInVs == 0);
            }

            if (smaSoundManager* sound = smaSoundManager::s_instance)
            {
                if (!sound->lateStartUp())
                    smaSoundManager::s_destroy();
                else if (config->noMusic != 0)
                    sound->setMusicMuted(true);
            }

            if (winpVibrationManager* vibrations = winpVibrationManager::s_instance)
                vibrations->setDisabled(config->noVibrations != 0);

            {
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                loadFirstLevel();
            }

            if (winpVibrationManager* vibrations = winpVibrationManager::s_instance)
                vibrations->start();
            if (winpTriggerHapticFeedbackManager* haptics = winpTriggerHapticFeedbackManager::s_instance)
                haptics->start();

            {
                amaThreadSessionContext session(amaSessionManager::kMainSessionId);
                if (gcoGameInterface* game = gameInterface())
                    game->setGameStateFlag(!isEmptyName(config->levelToLoad) && !isTool());
            }
        }

        tearDownSplash();

        if (m_asyncInit != nullptr)
        {
            m_asyncInit->release();
            m_asyncInit = nullptr;
        }

        if (uthTaskManager* tasks = uthTaskManager::s_getInstance())
            tasks->setHooks(&amaSessionManager::s_taskBeginHook, &amaSessionManager::s_taskEndHook);

        // A failed start-up ends the run: the frame loop stops at its next update.
        if (hasStartupFailed())
            setQuitRequested(true);
    }

    void amaGameApplication::tearDownSplash()
    {
        for (awiRenderSplash* step : m_splashSteps)
            delete step;
        m_splashSteps.clear();
        m_currentSplashStep = 0;
        delete m_splashRenderer;
        m_splashRenderer = nullptr;
        if (const uint32_t loadingText = m_loadingTextDatabase.exchange(0))
            DAZE::Extra::unloadDatabaseAndDependencies(loadingText, true);
        for (uint32_t* database : {&m_splashShaderDatabase, &m_loadingAnimationDatabase})
        {
            if (*database != 0)
                DAZE::Extra::unloadDatabaseAndDependencies(*database, true);
            *database = 0;
        }
        for (uint32_t database : m_splashImageDatabases)
            DAZE::Extra::unloadDatabaseAndDependencies(database, true);
        for (uint32_t database : m_splashSoundDatabases)
            DAZE::Extra::unloadDatabaseAndDependencies(database, true);
        m_splashImageDatabases.clear();
        m_splashSoundDatabases.clear();
    }

    void amaGameApplication::setState(uint32_t state)
    {
        if (m_state == amaEApplicationState_AsyncInit)
            postInit();
        else if (kriKorrinInterface* engineInterface = kriGetKorrinInterface_Unchecked())
            engineInterface->getWindowInterface()->onApplicationStateChanged(m_state != 0, 0, 0);
        m_state = state;
    }

    // ---- Windows and frame ----

    void amaGameApplication::removeWindow(DAZE::PWindow* window)
    {
        PGameApplication::removeWindow(window);
        if (m_visibilityChangedWindow == window)
            m_visibilityChangedWindow = nullptr;
        for (uint32_t i = 0; i < m_windowResizes.size(); ++i)
        {
            if (m_windowResizes[i].window == window)
            {
                m_windowResizes.removeAtSwap(i);
                break;
            }
        }
    }

    void amaGameApplication::onActivate(DAZE::PWindow* activeWindow)
    {
        PGameApplication::onActivate(activeWindow);
        // The active window's view output becomes the current view; its camera, when it belongs to a
        // level, is the one the free-camera tools steer.
        if (activeWindow == nullptr)
            return;
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            if (DAZE::PCameraNode* camera = renderManager->activateWindow(activeWindow))
                m_editorCamera = camera;
    }

    void amaGameApplication::setWindowResizeNeeded(DAZE::PWindow* window, uint32_t width, uint32_t height)
    {
        for (amaWindowResizeInfos& resize : m_windowResizes)
        {
            if (resize.window == window)
            {
                resize.width = width;
                resize.height = height;
                return;
            }
        }
        if (m_windowResizes.size() == m_windowResizes.capacity())
            m_windowResizes.reserve(m_windowResizes.capacity() == 0 ? 1 : m_windowResizes.capacity() * 2);
        m_windowResizes.push_back(amaWindowResizeInfos{window, width, height});
    }

    void amaGameApplication::onVisibilityChanged(DAZE::PWindow* window) { m_visibilityChangedWindow = window; }

    void amaGameApplication::onKeyDown(uint32_t character)
    {
        if (winpInputManager* input = winpInputManager::s_getInstance())
            if (winpKeyboard* keyboard = input->getKeyboard())
                keyboard->onCharacter(character);
    }

    void amaGameApplication::onInputLanguageChanged(uint32_t /*language*/)
    {
        if (winpInputManager* input = winpInputManager::s_getInstance())
            if (winpKeyboard* keyboard = input->getKeyboard())
                keyboard->onInputLanguageChanged();
        sendEngineEvent(3, 15);
    }

    void amaGameApplication::onHIDDeviceEvent() { m_hidDeviceChanged = true; }

    void amaGameApplication::onDisplayChanged() { sendEngineEvent(7, 12); }

    void amaGameApplication::onDeviceReset()
    {
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            renderManager->onDeviceReset();
    }

    wcoFrameTime& amaGameApplication::getFrameTime() { return *amaSessionManager::getThreadCurrentSessionFrameTime(); }

    wcoFrameTime* amaGameApplication::getFrameTimePtr() { return amaSessionManager::getThreadCurrentSessionFrameTime(); }

    wgaGameManagerPC* amaGameApplication::getGameManager() { return wgaGameManagerPC::s_instance; }
}

void amaGameApplicationInit(const char* applicationName, const char* applicationFullName, const char* applicationTag,
                            const char* userDocFolderName, const char* const* arguments, int32_t count)
{
    Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
    Korrin::amaEnvironmentBootConfig::setApplicationNames(applicationName, applicationFullName, applicationTag, userDocFolderName);
    Korrin::kriPreInitEngine();
    CommonCore::ccVector<CommonCore::ccString> list;
    list.reserve(8);
    for (int32_t i = 0; arguments != nullptr && i < count; ++i)
        if (arguments[i] != nullptr)
            Korrin::amaGameApplication::s_splitArguments(arguments[i], list);
    Korrin::kriInitEngine(nullptr, list);
    // The list may hold a password: its texts are cleared before the memory is handed back.
    for (CommonCore::ccString& argument : list)
        if (char* buffer = argument.getBuffer(); argument.c_str() != nullptr)
            for (char* p = buffer; *p != 0; ++p)
                *p = 0;
}

int32_t amaGameApplicationRun()
{
    Korrin::amaGameApplication* application = Korrin::amaGameApplication::s_getInstance();
    if (application == nullptr || !application->isInitialized())
    {
        Platform::writeErrorOutput("Brasmoor: the engine did not start (its start-up failed); the run ends without a frame.\n");
        return Korrin::kExitStartFailed;
    }
    for (;;)
    {
        Platform::pltMessage message{};
        while (Platform::peekMessage(&message, true))
        {
            Platform::translateMessage(&message);
            Platform::dispatchMessage(&message);
        }
        if (!application->update())
            break;
    }
    // A start-up that ended early was reported; its run ends through the orderly shutdown with the
    // start failure's exit code instead of passing for a finished run.
    if (application->hasStartupFailed())
    {
        application->shutdownApplication();
        return Korrin::kExitStartFailed;
    }
    application->shutdown(false);
    return 0;
}
