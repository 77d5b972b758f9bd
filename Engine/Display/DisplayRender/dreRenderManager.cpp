// The render manager: its single instance, the window binding and its start-up steps.
#include "Engine/Display/DisplayRender/dreRenderManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/Display/DisplayRender/dreSceneRenderer.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoSystemFrameTime.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PWindow.h"

#include <new>

namespace Korrin
{
    dreRenderManager* dreRenderManager::s_instance = nullptr;

    const char* const dreRenderManager::kLibraries[kLibraryCount] = {
        "cloud_textures.sli",       "default_terrain_materials.sli", "lod_library.sli",
        "split_shadow_library.sli", "texture_streaming_library.sli",
    };

    dreRenderManager* dreRenderManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dreRenderManager();
        return s_instance;
    }

    void dreRenderManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    dreRenderManager::~dreRenderManager()
    {
        // A frame's render tasks still held are let go, so that none is left behind; without the task
        // system (gone first) they can no longer run and are freed as they are.
        if (uthTaskManager::s_getInstance() != nullptr)
            synchroniseMainSessionRenderTasks();
        else
        {
            delete m_frameRenderTask;
            delete m_renderStartTask;
            m_frameRenderTask = nullptr;
            m_renderStartTask = nullptr;
        }
        if (m_currentViewOutput == m_ownedMainViewOutput)
            m_currentViewOutput = nullptr;
        if (m_mainViewOutput == m_ownedMainViewOutput)
            m_mainViewOutput = nullptr;
        delete m_ownedMainViewOutput;
    }

    void dreRenderManager::bindWindow(DAZE::PWindow* window)
    {
        if (window == nullptr)
            return;
        if (m_ownedMainViewOutput == nullptr)
        {
            m_ownedMainViewOutput = new (std::nothrow) dreViewOutput(kMainSessionId);
            if (m_ownedMainViewOutput == nullptr)
                return;
        }
        m_ownedMainViewOutput->setWindow(window);
        m_ownedMainViewOutput->setViewSize(window->getWidth(), window->getHeight());
        m_mainViewOutput = m_ownedMainViewOutput;
        m_currentViewOutput = m_ownedMainViewOutput;
        m_windowSetUpFinished = false;
        if (dreRenderTargetManager* targets = dreRenderTargetManager::s_instance)
            targets->setBackBufferSize(window->getWidth(), window->getHeight());
    }

    dreViewOutput* dreRenderManager::getViewOutputFromWindow(const DAZE::PWindow* window) const
    {
        if (window != nullptr && m_mainViewOutput != nullptr && m_mainViewOutput->getWindow() == window)
            return m_mainViewOutput;
        return nullptr;
    }

    bool dreRenderManager::finishWindowSetUp()
    {
        if (m_mainViewOutput == nullptr || m_mainViewOutput->getWindow() == nullptr)
            return false;
        DAZE::PWindow* window = m_mainViewOutput->getWindow();
        m_mainViewOutput->setViewSize(window->getWidth(), window->getHeight());
        if (dreRenderTargetManager* targets = dreRenderTargetManager::s_instance)
            targets->setBackBufferSize(window->getWidth(), window->getHeight());
        m_windowSetUpFinished = true;
        return true;
    }

    uint32_t dreRenderManager::loadLibraries()
    {
        m_loadedLibraryCount = 0;
        wgaLibraryManager* libraries = wgaLibraryManager::s_instance;
        if (libraries == nullptr)
            return 0;
        for (const char* name : kLibraries)
            if (libraries->loadGameDataLibrary(name))
                ++m_loadedLibraryCount;
        return m_loadedLibraryCount;
    }

    void dreRenderManager::addEngineResources(urmResourceContext* /*context*/)
    {
        // The default textures belong to the renderer's resource set, which is not built yet; nothing
        // is added, and checkStartUpResources has nothing to wait for.
    }

    bool dreRenderManager::checkStartUpResources() const { return m_renderDevice != nullptr; }

    bool dreRenderManager::finalSetUp(Platform::pltRenderContext* context)
    {
        if (context == nullptr)
            return false;
        m_finalSetUpDone = true;
        return true;
    }

    bool dreRenderManager::setUpRenderPipeline()
    {
        if (!m_finalSetUpDone)
            return false;
        m_renderPipelineSetUp = true;
        return true;
    }

    bool dreRenderManager::setUpCommandLists(bool useCommandLists, bool renderTargetIndexInVertexShader)
    {
        if (!m_renderPipelineSetUp)
            return false;
        m_useCommandLists = useCommandLists;
        m_renderTargetIndexInVertexShader = renderTargetIndexInVertexShader;
        m_commandListsSetUp = true;
        return true;
    }

    namespace
    {
        bool isMainSessionCamera(const DAZE::PCameraNode* camera)
        {
            return camera != nullptr && amaSessionManager::s_instance != nullptr &&
                   amaSessionManager::s_instance->getSessionIdFromObject(camera) == dreRenderManager::kMainSessionId;
        }
    }

    void dreRenderManager::setMainCamera(DAZE::PCameraNode* camera)
    {
        if (m_mainViewOutput != nullptr && isMainSessionCamera(camera))
            m_mainViewOutput->setCamera(camera);
    }

    void dreRenderManager::releaseMainCamera(DAZE::PCameraNode* camera)
    {
        if (m_mainViewOutput != nullptr && isMainSessionCamera(camera))
            m_mainViewOutput->setCamera(nullptr);
    }

    bool dreRenderManager::setMainViewRenderTarget()
    {
        if (m_mainViewOutput == nullptr)
            return false;
        m_mainViewTargetSet = true;
        return true;
    }

    bool dreRenderManager::clearMainView(float red, float green, float blue, float alpha)
    {
        if (m_mainViewOutput == nullptr)
            return false;
        m_clearColour[0] = red;
        m_clearColour[1] = green;
        m_clearColour[2] = blue;
        m_clearColour[3] = alpha;
        ++m_clearCount;
        return true;
    }

    bool dreRenderManager::setMainViewViewport(uint32_t width, uint32_t height)
    {
        if (m_mainViewOutput == nullptr)
            return false;
        m_viewportWidth = width;
        m_viewportHeight = height;
        return true;
    }

    bool dreRenderManager::presentMainView()
    {
        if (m_mainViewOutput == nullptr)
            return false;
        ++m_presentCount;
        return true;
    }

    // ---- Frame ----

    DAZE::PCameraNode* dreRenderManager::activateWindow(DAZE::PWindow* window)
    {
        dreViewOutput* view = window != nullptr ? getViewOutputFromWindow(window) : nullptr;
        if (view == nullptr)
            return nullptr;
        m_currentViewOutput = view;
        return view->getCameraLevelId() != 0 ? view->getCamera() : nullptr;
    }

    void dreRenderManager::releaseRenderStartTask()
    {
        uthTask* start = m_renderStartTask;
        m_renderStartTask = nullptr;
        if (start != nullptr)
            start->releaseHold();
    }

    void dreRenderManager::synchroniseMainSessionRenderTasks()
    {
        releaseRenderStartTask();
        uthTask* render = m_frameRenderTask;
        m_frameRenderTask = nullptr;
        if (render == nullptr)
            return;
        uthTaskManager* tasks = uthTaskManager::s_getInstance();
        if (tasks != nullptr && tasks->getCurrentWorker() != nullptr)
            tasks->waitAndHelp(render);
        else
            render->releaseHold();
    }

    void dreRenderManager::prepareSessionViews(uint32_t sessionId, const wcoFrameTime& /*frameTime*/)
    {
        // The rendering of the session no longer needs its animate phase held back: the after-animate
        // wait (when the frame did not wait for it) is let go, so that the tasks after it run and the
        // frame can complete.
        if (wgaFrameManager* frames = wgaFrameManager::s_getInstanceFromSession(sessionId))
            frames->releaseSlot(wgaEFrameSlot_AfterAnimateWait);
        for (dreViewOutput* view : {m_mainViewOutput, m_currentViewOutput})
        {
            if (view != nullptr && view->getSessionId() == sessionId)
                dreSceneRenderer::s_prepareViewOutput(view);
        }
    }

    void dreRenderManager::setSystemFrameTime(double time, double step)
    {
        m_systemTime = time;
        m_systemStep = step;
    }

    void dreRenderManager::renderFrame(void* /*objectViewer*/, const wcoSystemFrameTime& systemFrameTime)
    {
        setSystemFrameTime(systemFrameTime.time, systemFrameTime.step);
        for (dreViewOutput* view : {m_mainViewOutput, m_currentViewOutput})
            if (view != nullptr)
                view->setPrepared(false);
        // The game's frame renders through tasks: they wait for a held start task, which the next
        // frame releases, and the next frame waits for them before it renders again.
        if (CommonCore::getApplicationType() == CommonCore::ccEApplicationType_Game && uthTaskManager::s_getInstance() != nullptr &&
            m_frameRenderTask == nullptr)
        {
            auto* start = new uthBarrierTask("RenderStartTask");
            auto* render = new uthEmptyWaitableTask("RenderFrameTask");
            start->addDependent(render);
            m_renderStartTask = start;
            m_frameRenderTask = render;
        }
        {
            DAZE::PRenderDevice* device = DAZE::PRenderDevice::s_getInstance();
            if (device != nullptr)
                device->endFrame();
        }
        if (dreRenderTargetManager* targets = dreRenderTargetManager::s_instance)
            targets->onFrameRendered();
        ++m_renderedFrames;
    }
}
