// dreRenderManager: the render manager, created and destroyed by the application. It binds the main
// window to the main view output (session 1000), loads its game-data libraries, adds its engine
// resources, checks them at start-up, runs the final, pipeline and command-list set-ups, keeps the
// full-quality switch and the debug-menu object; its current view output carries the id of the
// session it shows.
#pragma once

#include "Engine/Display/DisplayRender/dreRenderContext.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PCameraNode;
    class PObject;
    class PRenderDevice;
    class PWindow;
}

namespace Platform
{
    struct pltRenderContext;
}

namespace Korrin
{
    class uthTask;
    class urmResourceContext;
    class wcoFrameTime;
    struct wcoSystemFrameTime;

    class KORRIN_API dreViewOutput
    {
    public:
        explicit dreViewOutput(uint32_t sessionId) : m_sessionId(sessionId) {}
        uint32_t getSessionId() const { return m_sessionId; }
        void setSessionId(uint32_t sessionId) { m_sessionId = sessionId; }
        // The view's size in pixels.
        uint32_t getViewWidth() const { return m_viewWidth; }
        uint32_t getViewHeight() const { return m_viewHeight; }
        void setViewSize(uint32_t width, uint32_t height)
        {
            m_viewWidth = width;
            m_viewHeight = height;
        }
        // The window the view output shows into, null when none.
        DAZE::PWindow* getWindow() const { return m_window; }
        void setWindow(DAZE::PWindow* window) { m_window = window; }
        // Set once the scene renderer has prepared the view output.
        bool isPrepared() const { return m_prepared; }
        void setPrepared(bool prepared) { m_prepared = prepared; }
        // The camera the view shows, null when none. The view's render parameters would be updated
        // from a snapshot of it; the view output keeps none yet.
        DAZE::PCameraNode* getCamera() const { return m_camera; }
        void setCamera(DAZE::PCameraNode* camera) { m_camera = camera; }
        // The ids of the camera's level and of its session, kept with the camera: 0 for a camera
        // outside a level and when there is no camera.
        uint32_t getCameraLevelId() const { return m_camera != nullptr ? m_cameraLevelId : 0; }
        uint32_t getCameraSessionId() const { return m_camera != nullptr ? m_cameraSessionId : 0; }
        void setCameraLevel(uint32_t levelId, uint32_t sessionId)
        {
            m_cameraLevelId = levelId;
            m_cameraSessionId = sessionId;
        }
        // The view's debug render options (a bit set; bit 31 locks it), all clear at creation.
        uint32_t& getDebugRenderOptions() { return m_debugRenderOptions; }
        const uint32_t& getDebugRenderOptions() const { return m_debugRenderOptions; }

    private:
        uint32_t m_sessionId;
        uint32_t m_debugRenderOptions = 0;
        uint32_t m_viewWidth = 0;
        uint32_t m_viewHeight = 0;
        DAZE::PWindow* m_window = nullptr;
        DAZE::PCameraNode* m_camera = nullptr;
        uint32_t m_cameraLevelId = 0;
        uint32_t m_cameraSessionId = 0;
        bool m_prepared = false;
    };

    class KORRIN_API dreRenderManager
    {
    public:
        // The session that the main view output shows.
        static constexpr uint32_t kMainSessionId = 1000;
        // The game-data libraries the render manager loads, in order.
        static constexpr uint32_t kLibraryCount = 5;
        static const char* const kLibraries[kLibraryCount];

        static dreRenderManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dreRenderManager* s_create();
        // Destroys the manager and its main view output.
        static void s_destroy();

        dreViewOutput* getCurrentViewOutput() const { return m_currentViewOutput; }
        void setCurrentViewOutput(dreViewOutput* output) { m_currentViewOutput = output; }
        // The view output of the main window; null before a window is bound.
        dreViewOutput* getMainViewOutput() const { return m_mainViewOutput; }
        void setMainViewOutput(dreViewOutput* output) { m_mainViewOutput = output; }
        // Queues a screen quad into one of the render context's draw lists; false for a list number
        // out of range.
        bool queueQuad(dreRenderContext& context, uint32_t list, const dreScreenQuad& quad) { return context.addQuad(list, quad); }
        // The render context into which the start-up frames queue the splash (video steps use list 7).
        dreRenderContext* getSplashRenderContext() { return &m_splashRenderContext; }

        // ---- Start-up ----

        // Binds the window: the main view output (made on first use, session 1000) shows into it with
        // the window's size, and becomes the current view; the render-target manager's back buffer
        // takes the same size. Null does nothing.
        void bindWindow(DAZE::PWindow* window);
        // The view output bound to the window, or null.
        dreViewOutput* getViewOutputFromWindow(const DAZE::PWindow* window) const;
        // Finishes the window set-up after the graphic options were applied: the main view output's
        // size follows the window again. False when no window is bound.
        bool finishWindowSetUp();
        bool isWindowSetUpFinished() const { return m_windowSetUpFinished; }

        // Loads kLibraries through the library manager, each at once; the number that loaded. None
        // without a library manager.
        uint32_t loadLibraries();
        uint32_t getLoadedLibraryCount() const { return m_loadedLibraryCount; }

        // Adds the render manager's engine resources (its default textures) to the locked "engine"
        // context. It has none of its own yet: the context is left as it is.
        void addEngineResources(urmResourceContext* context);
        // The render device the application created for the render manager to render with (null when
        // the platform refused one).
        void setRenderDevice(DAZE::PRenderDevice* device) { m_renderDevice = device; }
        DAZE::PRenderDevice* getRenderDevice() const { return m_renderDevice; }
        // Whether the start-up resources are there: the application gave the manager a render device
        // to hold them (and every resource it added is loaded: it adds none yet). False without one.
        bool checkStartUpResources() const;

        // The final set-up with the device's main context, under the render-device lock; false for a
        // null context.
        bool finalSetUp(Platform::pltRenderContext* context);
        // The render-pipeline set-up; false before the final set-up.
        bool setUpRenderPipeline();
        // The command-list set-up: whether command lists are used ("nocmdlist" clears it) and whether
        // the render-target index is selected in the vertex shader ("nortindexinvs" clears it). False
        // before the render pipeline is set up.
        bool setUpCommandLists(bool useCommandLists, bool renderTargetIndexInVertexShader);
        bool isFinalSetUpDone() const { return m_finalSetUpDone; }
        bool isRenderPipelineSetUp() const { return m_renderPipelineSetUp; }
        bool areCommandListsSetUp() const { return m_commandListsSetUp; }
        bool getUseCommandLists() const { return m_useCommandLists; }
        bool getRenderTargetIndexInVertexShader() const { return m_renderTargetIndexInVertexShader; }
        // Whether rendering runs on the main thread: yes until a render thread exists.
        bool getRunOnMainThread() const { return m_runOnMainThread; }

        // ---- Main camera ----

        // A camera of session 1000 becomes the main view output's camera; nothing for a null camera,
        // a camera of another session, or without a main view output.
        void setMainCamera(DAZE::PCameraNode* camera);
        // With the same test, the main view output's camera becomes null.
        void releaseMainCamera(DAZE::PCameraNode* camera);

        // ---- The start-up frame on the main view (each false without a main view output) ----

        // The main view's render target becomes the current target.
        bool setMainViewRenderTarget();
        // Clears the main view to the colour (red, green, blue, alpha, 0 to 1).
        bool clearMainView(float red, float green, float blue, float alpha);
        // The viewport: from (0, 0), width by height pixels.
        bool setMainViewViewport(uint32_t width, uint32_t height);
        // Presents the main view.
        bool presentMainView();
        // What the start-up frames asked of the main view: clears, presents, the last clear colour and
        // the last viewport.
        uint32_t getMainViewClearCount() const { return m_clearCount; }
        uint32_t getMainViewPresentCount() const { return m_presentCount; }
        const float* getMainViewClearColour() const { return m_clearColour; }
        uint32_t getMainViewViewportWidth() const { return m_viewportWidth; }
        uint32_t getMainViewViewportHeight() const { return m_viewportHeight; }
        bool isMainViewRenderTargetSet() const { return m_mainViewTargetSet; }

        // The device was reset: the render manager's device resources are made again. Counted.
        void onDeviceReset() { ++m_deviceResets; }
        uint32_t getDeviceResetCount() const { return m_deviceResets; }

        // ---- Settings ----

        // Full quality: on at creation; the debug fast mode switches it off.
        void setFullQuality(bool fullQuality) { m_fullQuality = fullQuality; }
        bool getFullQuality() const { return m_fullQuality; }

        // The "DebugMenu" object of the debug manager, given by the application; null before.
        void setDebugMenuObject(DAZE::PObject* object) { m_debugMenuObject = object; }
        DAZE::PObject* getDebugMenuObject() const { return m_debugMenuObject; }

        // ---- Frame ----
        // Window activation: the view output bound to the window becomes the current view. The camera of
        // that view output when it belongs to a level (for the application's editor camera), else null.
        DAZE::PCameraNode* activateWindow(DAZE::PWindow* window);
        // The render pipeline's per-frame refresh (state 2).
        void refreshRenderPipeline() { ++m_pipelineRefreshes; }
        uint32_t getPipelineRefreshCount() const { return m_pipelineRefreshes; }
        // The main session's render tasks (the game only): the held render-start task of the frame
        // rendered last lets that frame's render task start; synchronising also waits for that task,
        // the calling thread running queued tasks meanwhile. Nothing when none is held.
        void releaseRenderStartTask();
        void synchroniseMainSessionRenderTasks();
        bool hasRenderStartTask() const { return m_renderStartTask != nullptr; }
        bool hasPendingRenderTask() const { return m_frameRenderTask != nullptr; }
        // Prepares the session's view outputs for rendering with the session's frame time; the session's
        // after-animate wait, when the frame left it held, is released (the rendering takes it over).
        void prepareSessionViews(uint32_t sessionId, const wcoFrameTime& frameTime);
        // The system frame time of the frame (the render's clock).
        void setSystemFrameTime(double time, double step);
        double getSystemTime() const { return m_systemTime; }
        double getSystemStep() const { return m_systemStep; }
        // Renders the frame with the object viewer and the system frame time: the views, then the
        // device's frame end and a pending frame copy. For the game the frame's render tasks follow a
        // held render-start task (released by the next frame's synchronisation). The device must have
        // begun the frame. Frames rendered so far.
        void renderFrame(void* objectViewer, const wcoSystemFrameTime& systemFrameTime);
        uint32_t getRenderedFrameCount() const { return m_renderedFrames; }
        // The wait-every-frame value (debug property "DEBUG\WaitEveryFrame").
        uint32_t getWaitEveryFrame() const { return m_waitEveryFrame; }
        void setWaitEveryFrame(uint32_t value) { m_waitEveryFrame = value; }
        // Two settings of the main view that the GUI copies each frame: the render ratio and the
        // GUI scale (1.0 at creation).
        float getMainViewRenderRatio() const { return m_renderRatio; }
        void setMainViewRenderRatio(float ratio) { m_renderRatio = ratio; }
        float getMainViewGuiScale() const { return m_guiScale; }
        void setMainViewGuiScale(float scale) { m_guiScale = scale; }

    private:
        DAZE::PRenderDevice* m_renderDevice = nullptr;
        dreRenderManager() = default;
        ~dreRenderManager();

        dreViewOutput* m_currentViewOutput = nullptr;
        dreViewOutput* m_mainViewOutput = nullptr;
        // The main view output made by bindWindow (owned).
        dreViewOutput* m_ownedMainViewOutput = nullptr;
        DAZE::PObject* m_debugMenuObject = nullptr;
        uint32_t m_loadedLibraryCount = 0;
        bool m_windowSetUpFinished = false;
        bool m_finalSetUpDone = false;
        bool m_renderPipelineSetUp = false;
        bool m_commandListsSetUp = false;
        bool m_useCommandLists = true;
        bool m_renderTargetIndexInVertexShader = true;
        bool m_runOnMainThread = true;
        bool m_fullQuality = true;
        dreRenderContext m_splashRenderContext;
        uint32_t m_deviceResets = 0;
        bool m_mainViewTargetSet = false;
        uint32_t m_clearCount = 0;
        uint32_t m_presentCount = 0;
        float m_clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        uint32_t m_viewportWidth = 0;
        uint32_t m_viewportHeight = 0;
        // Frame.
        uint32_t m_pipelineRefreshes = 0;
        uthTask* m_renderStartTask = nullptr;
        uthTask* m_frameRenderTask = nullptr;
        double m_systemTime = 0.0;
        double m_systemStep = 0.0;
        uint32_t m_renderedFrames = 0;
        uint32_t m_waitEveryFrame = 0;
        float m_renderRatio = 1.0f;
        float m_guiScale = 1.0f;
    };
}
