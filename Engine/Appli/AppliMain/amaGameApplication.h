// The application object and the engine library's two exports through which the launcher runs the
// game: amaGameApplicationInit builds and starts the engine, amaGameApplicationRun pumps the window
// messages and runs the frames until the application stops, then shuts it down.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldCore/wcoSystemFrameTime.h"
#include "SceneCore/Core/PGameApplication.h"

#include <cstdint>

namespace DAZE
{
    class PCameraNode;
}

// The engine's thread identities: the main thread (services that are not thread-safe compare their
// caller with it), the render thread and the audio thread. The application's constructor sets all
// three to the constructing thread.
extern KORRIN_API uint32_t g_mainThreadID;
extern KORRIN_API uint32_t g_renderThreadID;
extern KORRIN_API uint32_t g_audioThreadID;

// Records the game's application type (1) and the four names in the boot configuration, reads the
// boot configuration, splits every argument at blanks into the argument list and starts the engine
// with it. Null arguments (and a null array) are skipped.
KORRIN_API void amaGameApplicationInit(const char* applicationName, const char* applicationFullName, const char* applicationTag,
                                       const char* userDocFolderName, const char* const* arguments, int32_t count);
// Pumps the window messages and runs the application's frames while its update returns true, then
// ends the run through PGameApplication::shutdown (not immediate). 0 when it returns after a
// started run; with the end-process flag set (the shipped configuration) the process ends inside
// with exit code 0. When the engine did not start (no application, or its init failed) it writes a
// message to the error output and returns kExitStartFailed without entering the loop.
KORRIN_API int32_t amaGameApplicationRun();

namespace Korrin
{
    // The exit code of a run whose start-up failed.
    constexpr int32_t kExitStartFailed = 1;

    // The application states.
    enum amaEApplicationState : uint32_t
    {
        amaEApplicationState_Constructed = 0,
        amaEApplicationState_AsyncInit = 1,
        amaEApplicationState_Running = 2,
    };

    // One pending window resize.
    struct amaWindowResizeInfos
    {
        DAZE::PWindow* window;
        uint32_t width;
        uint32_t height;
    };

    class KORRIN_API amaGameApplication : public DAZE::PGameApplication
    {
    public:
        // The engine's version text.
        static constexpr const char* kVersionText = "0.01.7596";
        // The main window's name.
        static constexpr const char16_t* kMainWindowName = u"Main";

        static amaGameApplication* s_getInstance();

        // Splits one text of the command line into arguments at blanks (character 32): a blank at
        // position 1 or later ends an argument; a remaining text without a blank, or one that starts
        // with a blank, is one argument whole. An empty text gives one empty argument.
        static void s_splitArguments(const char* text, CommonCore::ccVector<CommonCore::ccString>& arguments);

        // Takes the thread identities, creates the early services (environment, log and error
        // managers), reads "boot/appconfig.txt", applies its lines, the arguments and the platform
        // defaults, copies the tool and end-process flags and sets the window title.
        explicit amaGameApplication(const CommonCore::ccVector<CommonCore::ccString>& arguments);
        // Frees the flags word; destroys the error manager, the log manager and the environment.
        ~amaGameApplication() override;

        // The start-up on the main thread. False when the scene core fails to initialise; nothing after
        // that step exists then (in particular no main window).
        bool init(void* parentWindow);
        // True once init has succeeded.
        bool isInitialized() const { return m_initialized; }

        void removeWindow(DAZE::PWindow* window) override;
        void onActivate(DAZE::PWindow* activeWindow) override;
        bool update() override;
        void shutdownApplication() override;
        void setWindowResizeNeeded(DAZE::PWindow* window, uint32_t width, uint32_t height) override;
        void onVisibilityChanged(DAZE::PWindow* window) override;
        void onHIDDeviceEvent() override;

        // Stores the new state; leaving state 1 belongs to the asynchronous start-up's end.
        void setState(uint32_t state) { m_state = state; }
        uint32_t getState() const { return m_state; }

        wcoSystemFrameTime& getSystemFrameTime() { return m_systemFrameTime; }
        const wcoSystemFrameTime& getSystemFrameTime() const { return m_systemFrameTime; }

        uint32_t* getFlags() { return m_flags; }
        double getStartTime() const { return m_startTime; }
        float getFrameDelta() const { return m_frameDelta; }
        void setFixedFrameDelta(float delta) { m_fixedFrameDelta = delta; }
        bool getHidDeviceChanged() const { return m_hidDeviceChanged; }
        DAZE::PWindow* getVisibilityChangedWindow() const { return m_visibilityChangedWindow; }
        const CommonCore::ccVector<amaWindowResizeInfos>& getWindowResizeTable() const { return m_windowResizes; }
        DAZE::PCameraNode* getEditorCamera() const { return m_editorCamera; }
        void setEditorCamera(DAZE::PCameraNode* camera) { m_editorCamera = camera; }

    private:
        uint32_t m_state = amaEApplicationState_Constructed;
        uint32_t m_splashShaderDatabase = 0;
        uint32_t m_loadingTextDatabase = 0;
        uint32_t m_loadingAnimationDatabase = 0;
        CommonCore::ccVector<uint32_t> m_splashImageDatabases;
        CommonCore::ccVector<uint32_t> m_splashSoundDatabases;
        bool m_hidDeviceChanged = false;
        CommonCore::ccVector<uint32_t> m_commonLevelContexts;
        uint32_t m_engineContext = 0;
        uint32_t m_globalContext = 0;
        wcoSystemFrameTime m_systemFrameTime;
        uint32_t* m_flags = nullptr;
        double m_startTime = 0.0;
        double m_lastFrameTime = 0.0;
        float m_frameDelta = 0.0f;
        float m_fixedFrameDelta = 0.0f;
        bool m_triggerSyncRequested = false;
        DAZE::PCameraNode* m_editorCamera = nullptr;
        bool m_debugCaptureRequested = false;
        bool m_debugFastMode = false;
        bool m_waitRenderToEndFrame = true;
        bool m_waitFullAnimateBeforeRender = true;
        CommonCore::ccVector<amaWindowResizeInfos> m_windowResizes;
        DAZE::PWindow* m_visibilityChangedWindow = nullptr;
        bool m_initialized = false;
    };
}
