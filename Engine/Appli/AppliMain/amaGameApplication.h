// The application object and the engine library's two exports through which the launcher runs the
// game: amaGameApplicationInit builds and starts the engine, amaGameApplicationRun pumps the window
// messages and runs the frames until the application stops, then shuts it down.
#pragma once

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "Engine/World/WorldCore/wcoSystemFrameTime.h"
#include "SceneCore/Core/PGameApplication.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace DAZE
{
    class PCameraNode;
    class PDatabase;
    class PNode;
    class PObject;
}

namespace Vectormath::Aos
{
    class Vector4;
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

    class amaAsyncInitApplication;
    class amaObjectViewer;
    class awiRenderSplash;
    class dpaParticleManager;
    class dreRender2D;
    class dreViewOutput;
    class wcoFrameTime;
    class wgaGameManagerPC;

    class KORRIN_API amaGameApplication : public DAZE::PGameApplication
    {
    public:
        // The engine's version text.
        static constexpr const char* kVersionText = "0.01.7596";
        // The main window's name.
        static constexpr const char16_t* kMainWindowName = u"Main";
        // The name the main thread is given.
        static constexpr const char* kMainThreadName = "Main";
        // Boot files of the splash.
        static constexpr const char* kSplashShaderFolder = "boot/datapc/shaders";
        static constexpr const char* kSplashShaderFile = "unl_splash.pgz";
        static constexpr const char* kSplashTechnique = "splashrender2D";
        static constexpr const char* kSplashTextureFolder = "boot/data/textures";
        static constexpr const char* kLoadingAnimationFile = "loadinganim.pgz";
        static constexpr const char* kLoadingTextFormat = "splash_loading_text_%s.pgz";
        static constexpr const char* kSplashSoundTrackFolder = "boot/data/sound/tracks";
        static constexpr const char* kSplashSoundBankFolder = "boot/data/sound/banks";
        static constexpr const char* kSplashVideoCameraName = "SplashVideoCamera";
        // The start-up frame: the end fade and the loading overlay (laid out for a 1080-high screen).
        static constexpr double kEndFadeSeconds = 1.0;
        static constexpr float kLayoutHeight = 1080.0f;
        static constexpr float kLoadingAnimationFramesPerSecond = 6.0f;
        static constexpr float kLoadingAnimationLeft = 118.0f;
        static constexpr float kLoadingAnimationCentreY = 968.0f;
        static constexpr float kLoadingTextLeft = 176.0f;
        static constexpr float kLoadingTextCentreY = 973.0f;
        // The main-thread share of the task system in each start-up frame.
        static constexpr float kStartupHelpMilliseconds = 10.0f;

        static amaGameApplication* s_getInstance();

        // Splits one text of the command line into arguments at blanks (character 32): a blank at
        // position 1 or later ends an argument; a remaining text without a blank, or one that starts
        // with a blank, is one argument whole. An empty text gives one empty argument.
        static void s_splitArguments(const char* text, CommonCore::ccVector<CommonCore::ccString>& arguments);

        // Takes the thread identities, creates the early services (environment, log and error
        // managers), reads "boot/appconfig.txt", applies its lines, the arguments and the platform
        // defaults, creates the capture-tool bridges, copies the tool and end-process flags, sets the
        // window title and binds the region configuration and the store plug-in.
        explicit amaGameApplication(const CommonCore::ccVector<CommonCore::ccString>& arguments);
        // Frees the flags word and every queued splash step; destroys the capture-tool bridges, the
        // error manager, the log manager and the environment.
        ~amaGameApplication() override;

        // ---- Start-up ----

        // The start-up on the main thread. False when the scene core or the environment fails to
        // initialise; nothing after that step exists then (in particular no main window).
        bool init(void* parentWindow);
        // True once init has succeeded.
        bool isInitialized() const { return m_initialized; }
        // Binds the window as the main window and, the first time, queues the boot splash.
        void postInitWindow(DAZE::PWindow* window, bool firstTime);
        // Loads a splash image from the splash texture folder and queues its step; nothing for a null
        // or empty name or an image that does not load.
        void addSplashImage(const char* textureName, float fadeIn, float fadeOutAt, float fadeOut);
        // Queues a video step; with sound also loads its sound track and bank.
        void addSplashVideo(const char* videoName, bool withSound);
        // The frame in state 1: the splash, and the end of the start-up once the asynchronous
        // operation is done. True.
        bool renderStartup();
        // The asynchronous body (run by the start-up operation).
        void asyncInitBody();
        // The post-start-up on the main thread (run when the application leaves state 1; by init for
        // the tool type).
        void postInit();
        // Waits for a start-up operation that still runs and releases it; true when there was one.
        bool finishStartupOperation();
        // When the current state is 1, runs the post-start-up first; otherwise tells the engine
        // interface's window service about the change. Then stores the state.
        void setState(uint32_t state);
        uint32_t getState() const { return m_state; }

        // True when the asynchronous start-up ended early (a render or physics start-up failure, or data
        // that could not be mounted): the failure has been reported, the game was not started and the
        // run loop ends.
        bool hasStartupFailed() const { return m_startupFailed.load(std::memory_order_acquire); }
        // The start-up's record of the engine managers it created, in creation order.
        const CommonCore::ccVector<const char*>& getStartupCreationLog() const { return m_startupCreationLog; }

        // ---- Frame and windows ----

        void removeWindow(DAZE::PWindow* window) override;
        void onActivate(DAZE::PWindow* activeWindow) override;
        bool update() override;
        void shutdownApplication() override;
        void setWindowResizeNeeded(DAZE::PWindow* window, uint32_t width, uint32_t height) override;
        void onVisibilityChanged(DAZE::PWindow* window) override;
        // The character goes to the keyboard of the calling session's input manager.
        void onKeyDown(uint32_t character) override;
        // The keyboard of the calling session's input manager is told; then the engine event 3/15.
        void onInputLanguageChanged(uint32_t language) override;
        void onHIDDeviceEvent() override;
        // The engine event 7/12 (the display toggled between windowed and full screen).
        void onDisplayChanged() override;
        // The render manager's reset handling.
        void onDeviceReset() override;

        // ---- Services ----

        wcoSystemFrameTime& getSystemFrameTime() { return m_systemFrameTime; }
        const wcoSystemFrameTime& getSystemFrameTime() const { return m_systemFrameTime; }
        // The frame time of the calling thread's current session; the reference form needs a current
        // session, the pointer form is null without one.
        wcoFrameTime& getFrameTime();
        wcoFrameTime* getFrameTimePtr();
        // The game-module loader.
        wgaGameManagerPC* getGameManager();

        uint32_t* getFlags() { return m_flags; }
        double getStartTime() const { return m_startTime; }
        float getFrameDelta() const { return m_frameDelta; }
        void setFixedFrameDelta(float delta) { m_fixedFrameDelta = delta; }
        bool getHidDeviceChanged() const { return m_hidDeviceChanged; }
        DAZE::PWindow* getVisibilityChangedWindow() const { return m_visibilityChangedWindow; }
        const CommonCore::ccVector<amaWindowResizeInfos>& getWindowResizeTable() const { return m_windowResizes; }
        DAZE::PCameraNode* getEditorCamera() const { return m_editorCamera; }
        void setEditorCamera(DAZE::PCameraNode* camera) { m_editorCamera = camera; }
        bool getDebugFastMode() const { return m_debugFastMode; }
        // The debug fast mode and what it switches: the full-quality switches of the render manager and
        // the scene renderer (off in fast mode), the animation update budget (mode 0 in fast mode, else
        // 2) and the clothing simulation (off in fast mode).
        void setDebugFastMode(bool fastMode);

        amaAsyncInitApplication* getAsyncInit() const { return m_asyncInit; }
        uint32_t getSplashShaderDatabase() const { return m_splashShaderDatabase; }
        uint32_t getLoadingTextDatabase() const { return m_loadingTextDatabase.load(std::memory_order_acquire); }
        uint32_t getLoadingAnimationDatabase() const { return m_loadingAnimationDatabase; }
        dreRender2D* getSplashRenderer() const { return m_splashRenderer; }
        const CommonCore::ccVector<awiRenderSplash*>& getSplashSteps() const { return m_splashSteps; }
        DAZE::PCameraNode* getSplashVideoCamera() const { return m_splashVideoCamera; }
        const CommonCore::ccVector<uint32_t>& getSplashImageDatabases() const { return m_splashImageDatabases; }
        const CommonCore::ccVector<uint32_t>& getSplashSoundDatabases() const { return m_splashSoundDatabases; }
        DAZE::PObject* getDebugMenuObject() const { return m_debugMenuObject; }
        dpaParticleManager* getParticleManager() const { return m_particleManager; }
        uint32_t getEngineContext() const { return m_engineContext; }
        uint32_t getGlobalContext() const { return m_globalContext; }
        const CommonCore::ccVector<uint32_t>& getCommonLevelContexts() const { return m_commonLevelContexts; }
        // The index of the current splash step in the start-up frames.
        uint32_t getCurrentSplashStep() const { return m_currentSplashStep; }

    private:
        // Loads a database from a boot folder on disk through the scene core's link resolver; its id,
        // 0 when the file is absent or does not load. A boot file already loaded is that database.
        static uint32_t s_loadBootDatabase(const char* folder, const char* fileName);
        // Reads folder/fileName whole from the working folder's disk (at most maxBytes; an empty file
        // is none), through the registered stream filters, into a new database of that name; its id, 0
        // when the file is absent, too large or does not load (no database is left behind then).
        static uint32_t s_loadDiskDatabase(const char* folder, const char* fileName, uint64_t maxBytes);
        // Configures and starts the task system: the main entry and the normal and slow workers.
        void startTaskSystem();
        // Reports a failure of the asynchronous start-up and marks it failed.
        void failStartup(const char* what);
        // The splash and its databases are destroyed and unloaded.
        void tearDownSplash();
        // Draws the loading animation and text with that alpha.
        void drawLoadingOverlay(float alpha);
        void recordCreation(const char* name) { m_startupCreationLog.push_back(name); }

        uint32_t m_state = amaEApplicationState_Constructed;
        amaAsyncInitApplication* m_asyncInit = nullptr;
        uint32_t m_splashShaderDatabase = 0;
        // Set by the start-up thread while the main thread draws the splash.
        std::atomic<uint32_t> m_loadingTextDatabase{0};
        uint32_t m_loadingAnimationDatabase = 0;
        dreRender2D* m_splashRenderer = nullptr;
        CommonCore::ccVector<awiRenderSplash*> m_splashSteps;
        DAZE::PCameraNode* m_splashVideoCamera = nullptr;
        CommonCore::ccVector<uint32_t> m_splashImageDatabases;
        CommonCore::ccVector<uint32_t> m_splashSoundDatabases;
        // The object viewer bound to the debug menu object; none is made while its class does not exist.
        amaObjectViewer* m_objectViewer = nullptr;
        DAZE::PObject* m_debugMenuObject = nullptr;
        dpaParticleManager* m_particleManager = nullptr;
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
        // Set through the engine interface, taken by the gameplay task on a worker thread.
        std::atomic<bool> m_triggerSyncRequested{false};
        DAZE::PCameraNode* m_editorCamera = nullptr;
        bool m_debugCaptureRequested = false;
        bool m_debugFastMode = false;
        bool m_waitRenderToEndFrame = true;
        bool m_waitFullAnimateBeforeRender = true;
        CommonCore::ccVector<amaWindowResizeInfos> m_windowResizes;
        DAZE::PWindow* m_visibilityChangedWindow = nullptr;

        // Start-up bookkeeping.
        bool m_initialized = false;
        std::atomic<bool> m_startupFailed{false};
        CommonCore::ccVector<const char*> m_startupCreationLog;
        // The start-up frames: the current step, its elapsed time, the previous frame's clock, the end
        // detection and the end fade's start (negative before it starts).
        uint32_t m_currentSplashStep = 0;
        uint32_t m_preparedSplashStep = 0;
        double m_splashStepElapsed = 0.0;
        double m_previousStartupFrame = -1.0;
        bool m_startupEndDetected = false;
        double m_endFadeStart = -1.0;

        // Levels, shutdown and services
    public:
        // ---- Levels ----
        // The level name with which the tool's main session is made.
        static constexpr const char* kDefaultLevelName = "default";
        // The creation flags of the level a model file is opened in.
        static constexpr uint32_t kModelLevelCreationFlags = 63;
        // The list of the common level resources, on disk.
        static constexpr const char* kCommonLevelResourcesFolder = "boot/data/level";
        static constexpr const char* kCommonLevelResourcesFile = "common_level_resources.slrt";
        // The largest list file read (it lists file names only).
        static constexpr uint64_t kMaxCommonLevelResourcesBytes = 64ull * 1024 * 1024;
        // Element names of content whose owning types are looked up by name when a database is linked.
        static constexpr const char* kParticleSettingsElement = "dpaSettings";
        static constexpr const char* kCutsceneElement = "Cutscene";
        static constexpr const char* kSoundZoneElement = "AMBIENCEZONE";
        static constexpr const char* kAudioMediaElement = "AUDIOMEDIA";
        static constexpr const char* kParticleUpdateMaterialElement = "PARTICLEUPDATEMATERIAL";
        static constexpr const char* kSceneObjectElement = "SCENEOBJECT";

        // What a linked database holds, as the post-load dispatch sees it (the first match wins).
        enum ELoadedDatabaseKind : uint32_t
        {
            LoadedDatabase_None = 0,
            LoadedDatabase_GraphicModel = 1,
            LoadedDatabase_ParticleSettings = 2,
            LoadedDatabase_Cutscene = 3,
            LoadedDatabase_SoundZone = 4,
            LoadedDatabase_AnimationSet = 5,
            LoadedDatabase_DataBlock = 6,
            LoadedDatabase_Texture = 7,
            LoadedDatabase_AudioMedia = 8,
            LoadedDatabase_ParticleUpdateMaterial = 9,
        };

        // Asks the game to change the level of the main session (session 1000 current). False, and
        // nothing asked, without a game module.
        bool requestChangeSessionLevel(const CommonCore::ccFileName& fileName);
        // The first level of session 1000 (post-start-up): no level file: the tool type makes its main
        // session with the level "default"; a ".sle"/".sletxt" file (any case) goes to the game's level
        // operations; any other file is opened as a model level made active. 1, or the activation's
        // result for a model file.
        uint32_t loadFirstLevel();
        // A new level of session 1000 named after the file with the extension ".sle", with its empty
        // content (a scene database with its root), the file's graphic model (not pickable) and the light
        // "viewerLight" under the scene root. The level id; 0 on failure.
        uint32_t openModelAsLevel(const char* fileName);
        // Loads the common level resources list and makes one resource context per list object; false
        // when the list does not load.
        bool loadCommonLevelResources();
        // Loads every common context (priority 1, synchronous) and waits for each load started.
        void bindCommonLevelResources();
        // Unloads and destroys every common context and empties the list.
        void unloadCommonLevelResources();
        // The number of common context loads that reported a failure.
        uint32_t getCommonLevelLoadFailures() const { return m_commonLevelLoadFailures; }
        // The database hooks: the post-load dispatch, the pre-unload hook, the node-owner finder.
        static ELoadedDatabaseKind s_classifyLoadedDatabase(const DAZE::PDatabase* database);
        static void s_onDatabaseLinked(DAZE::PDatabase* database);
        static void s_onDatabaseUnloading(DAZE::PDatabase* database);
        static DAZE::PNode* s_findNodeOwner(DAZE::PNode* node);
        // Installs the two database hooks into the resource layer.
        static void s_installLevelHooks();

        // ---- Shutdown ----
        // What the last orderly shutdown destroyed, in order.
        const CommonCore::ccVector<const char*>& getShutdownDestructionLog() const { return m_shutdownDestructionLog; }
        // The databases the last shutdown found still loaded and unloaded itself.
        uint32_t getShutdownLeftoverDatabases() const { return m_shutdownLeftoverDatabases; }

        // ---- Services ----
        static constexpr uint32_t kLanguageCount = 16;
        // Bit 31 of a debug render option set locks it.
        static constexpr uint32_t kDebugDrawLockedBit = 31;
        // The debug render option bits.
        enum EDebugDrawBit : uint32_t
        {
            DebugDraw_Enabled = 0,
            DebugDraw_Text = 2,
            DebugDraw_InFrontOfEverything = 3,
            DebugDraw_LightRange = 4,
            DebugDraw_ShadowCastingLights = 5,
            DebugDraw_PhysicCapsules = 6,
            DebugDraw_LinkStreamingZonesToTriggers = 7,
            DebugDraw_LinkStreamingZonesToObjects = 8,
            DebugDraw_AllShadowCastingLights = 9,
            DebugDraw_DrawPolygonShapeParts = 14,
            DebugDraw_ShowVisibleLights = 15,
            DebugDraw_ShowVisibleParticles = 17,
        };
        // Engine event sub-kinds (kind 3) of the language changes.
        static constexpr uint32_t kEventTextLanguageChanged = 18;
        static constexpr uint32_t kEventVoiceLanguageChanged = 20;
        static constexpr uint32_t kForceSleepMilliseconds = 15000;
        static constexpr std::size_t kForceMemoryCrashBlockSize = 10485760;

        // The option set of the view (null: the render manager's current view); without any view the
        // application's default set.
        uint32_t* getDebugDrawOption(dreViewOutput* view = nullptr);
        const uint32_t* getDebugDrawOptionReadOnly(dreViewOutput* view = nullptr) const;
        // A bit of the view's set (the default set without a view).
        bool getDebugDrawBit(uint32_t bit, dreViewOutput* view = nullptr) const;
        // Sets or clears a bit of the view's set; nothing without a view, for bit 31, or when locked.
        void setDebugDrawBit(uint32_t bit, bool on, dreViewOutput* view = nullptr);
        bool getDebugDrawEnabled(dreViewOutput* view = nullptr) const { return getDebugDrawBit(DebugDraw_Enabled, view); }
        void setDebugDrawEnabled(bool enabled, dreViewOutput* view = nullptr) { setDebugDrawBit(DebugDraw_Enabled, enabled, view); }

        // The language table: the index of a code (-1 when unknown), the code of an index (null).
        static int32_t s_getLanguageIndex(const char* code);
        static const char* s_getLanguageCode(uint32_t index);
        // "OPTION\TextLanguage" (1 outside the table) and "OPTION\VoiceLanguage" (0 outside it).
        uint32_t getTextLanguageProperty() const;
        uint32_t getVoiceLanguageProperty() const;
        // Changes the text language (false, and nothing done, when it is current or the index is
        // unknown): environment, localisation, event 3/18, and with reload the game's interface.
        bool setTextLanguage(uint32_t index, bool reload);
        bool setTextLanguageByName(const char* code, bool reload);
        // Changes the voice language: environment, event 3/20. False for an unknown index or code.
        bool setVoiceLanguage(uint32_t index);
        bool setVoiceLanguageByName(const char* code);

        // "GAME\Pause": the current session's engine pause (true without a current session).
        bool getEnginePause() const;
        void setEnginePause(bool paused);
        // "GAME\EnableStreaming": the streaming switch of the active level's streaming manager; false, and
        // nothing set, without an active level or without its streaming manager.
        bool getEnableStreaming() const;
        void setEnableStreaming(bool enabled);
        // "CAMERA\CamSpeedCoef" and the six "INPUTS\..." camera speeds: field `field` (0 speed coefficient,
        // 1 and 2 mouse rotation horizontal and vertical, 3 mouse zoom, 4 wheel zoom, 5 mouse translation,
        // 6 keyboard translation) of the editor camera's control record of its current mode; 0, and
        // nothing stored, without an editor camera or for a field past the seventh.
        float getEditorCameraSpeed(uint32_t field) const;
        void setEditorCameraSpeed(uint32_t field, float value);
        static constexpr uint32_t kEditorCameraSpeedFields = 7;
        // "RENDER\EnableOcclusionCulling": false and nothing set without an active level.
        bool getEnableOcclusionCulling() const;
        void setEnableOcclusionCulling(bool enabled);
        // "RENDER\WaitRenderToEndFrame", "RENDER\WaitFullAnimateBeforeRender".
        bool getWaitRenderToEndFrame() const { return m_waitRenderToEndFrame; }
        void setWaitRenderToEndFrame(bool wait) { m_waitRenderToEndFrame = wait; }
        bool getWaitFullAnimateBeforeRender() const { return m_waitFullAnimateBeforeRender; }
        void setWaitFullAnimateBeforeRender(bool wait) { m_waitFullAnimateBeforeRender = wait; }
        // "DEBUG\FixedFPS", "DEBUG\EnableFixedFPS", "DEBUG\ClampedAtFixedFPS".
        float getFixedFPS() const { return float(m_systemFrameTime.fixedFrameRate); }
        void setFixedFPS(float rate) { m_systemFrameTime.fixedFrameRate = double(rate); }
        bool getEnableFixedFPS() const { return m_systemFrameTime.useFixedFrameRate; }
        void setEnableFixedFPS(bool on) { m_systemFrameTime.useFixedFrameRate = on; }
        bool getClampedAtFixedFPS() const { return m_systemFrameTime.clampToFixedFrameRate; }
        void setClampedAtFixedFPS(bool on) { m_systemFrameTime.clampToFixedFrameRate = on; }
        // "DEBUG\WaitEveryFrame": the render manager's value (0 without it).
        uint32_t getWaitEveryFrame() const;
        void setWaitEveryFrame(uint32_t value);
        // "DEBUG\ForceSleep" blocks the calling thread for 15 seconds; the crash actions end the process
        // through the crash handler.
        static void forceSleep();
        [[noreturn]] static void forceMemoryCrash();
        [[noreturn]] static void forceCrash();
        [[noreturn]] static void forceCrashFullDump();

        // The game session and the free camera of the calling session's command manager.
        void startGameSession();
        void endGameSession();
        void enableFreeCam(bool on);
        bool isFreeCamEnabled() const;
        // The QA tools' teleport: with the active level locked, asks the game to move the player to the
        // target, facing the normalised forward axis of the level's "pla_hero" when it is an entity that
        // answers its game-object query, else (1, 0, 0, 0). Nothing without an active level or a game.
        void teleportPlayersQA(const Vectormath::Aos::Vector4& target);

    private:
        void recordDestruction(const char* name);
        // Unloads every database still loaded (the scene core's and the resource layer's internal
        // databases aside), naming each in the log; the number unloaded.
        uint32_t unloadLeftoverDatabases();
        uint32_t* findDebugDrawOptions(dreViewOutput* view) const;

        CommonCore::ccVector<const char*> m_shutdownDestructionLog;
        uint32_t m_shutdownLeftoverDatabases = 0;
        uint32_t m_commonLevelLoadFailures = 0;
        // End of levels, shutdown and services

        // Frame (update, animate phase, rendering)
    public:
        // The threads of the two audio tasks of the animate phase.
        static constexpr uint32_t kAudioThreadMask = 0x80;
        // The mode of the physics results wait at a session's frame start.
        static constexpr uint32_t kFramePhysicsWaitMode = 0;
        // The main thread's share of the task system in each game frame.
        static constexpr float kFrameHelpMilliseconds = 4.0f;
        // The crash-report annotations of the running time and of the main session's play time.
        static constexpr uint32_t kRunningTimeAnnotation = 8;
        static constexpr uint32_t kPlayTimeAnnotation = 9;

        // Reads input for the frame (state 2): the default session's input and command managers. True.
        bool handleInputs();
        // Builds and runs the session's animate phase, then finishes its animation frame (state 2 with
        // the engine interface). True.
        bool animateSession(uint32_t sessionId);
        // The frame's rendering: the start-up frame in state 1, the game frame in state 2. True.
        bool render();
        // Waits until every session's frame is complete.
        void WaitFrameCompletion();
        // The trigger synchronisation request (set through the engine interface, consumed by the
        // gameplay task).
        void requestTriggerSync() { m_triggerSyncRequested = true; }
        bool isTriggerSyncRequested() const { return m_triggerSyncRequested; }
        bool takeTriggerSyncRequest() { return m_triggerSyncRequested.exchange(false); }
        // The frame limiter: the time it last recorded (negative before its first frame) and the sleep it
        // last made in milliseconds (0 when none).
        double getLimiterTime() const { return m_limiterTime; }
        uint32_t getLastLimiterSleep() const { return m_lastLimiterSleep; }

        // The frame limiter's clock (seconds) and sleep (milliseconds); null restores the system's.
        using FrameClock = double (*)();
        using FrameSleep = void (*)(uint32_t milliseconds);
        static void s_setFrameClock(FrameClock clock, FrameSleep sleep);
        // The limiter's wait in milliseconds: (1 / fixed rate - (now - previous limiter time)) x 1000,
        // truncated towards zero; 0 for a rate that is not above 0.
        static int32_t s_computeLimiterWait(double fixedFrameRate, double now, double previousLimiterTime);
        // Seconds, truncated to whole seconds, as "%02dH%02dM%02dS".
        static void s_formatRunningTime(double seconds, char* text, uint32_t size);
        // Called at the start and the end of the work of each application task of the animate phase (for
        // the profiler); null for none.
        using AnimateTaskTrace = void (*)(void* user, const char* taskName, uint32_t sessionId, bool begin);
        static void s_setAnimateTaskTrace(AnimateTaskTrace trace, void* user);
        // Where the animate phase's tasks and waits are allocated (the task system's memory by default;
        // null restores it). A null block ends the process with a message.
        using TaskAllocation = void* (*)(std::size_t size, const char* taskName);
        static void s_setTaskAllocation(TaskAllocation allocation);

    private:
        // The start of the calling thread's current session's frame: the previous safeguard, the
        // physics results and the post-physics pass.
        void beginSessionFrame();
        // The frame limiter and the engine-wide per-frame services.
        void updateServices();
        // The game-intent manager's per-frame work with the current session's frame time (a fresh one
        // without a current session).
        void updateGameIntents();
        // The task statistics, the crash-report times and the render's clock.
        void updateTimeAnnotations();
        // Builds, starts and waits for the session's animate-phase task graph.
        void runAnimateGraph(uint32_t sessionId);
        // The game frame (state 2). True.
        bool renderFrame();
        // Applies the window-resize table and empties it.
        void applyWindowResizes();
        double m_limiterTime = -1.0;
        uint32_t m_lastLimiterSleep = 0;
        double m_annotatedTime = -1.0;
        // End of frame (update, animate phase, rendering)
    };
}
