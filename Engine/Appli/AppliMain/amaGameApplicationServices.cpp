// The application's small services for the engine interface: the per-view debug-draw options, the text
// and voice languages, engine pause, the frame-timing and render-wait switches and the debug actions
// that test the crash reporting.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldGame/wgaStreamingManager.h"
#include "Engine/World/WorldInput/winpCommandManager.h"
#include "EnginePC/amaEnvironmentPC.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Korrin
{
    namespace
    {
        // The language table: code to index, in this order.
        constexpr const char* kLanguageCodes[amaGameApplication::kLanguageCount] = {"eng", "fra", "ita", "ger", "spa", "ptb", "chn", "cht",
                                                                                    "kor", "ara", "jpn", "rus", "pol", "cze", "us",  "ptp"};

        void sendLanguageEvent(uint32_t subKind, uint32_t index)
        {
            kriEvent event{};
            event.kind = 3;
            event.subKind = subKind;
            event.value = index;
            wgaEventListener::s_sendEvent(event);
        }

        // True when the environment holds the language's data in a local source of its own.
        bool hasLocalData(const char* code)
        {
            amaEnvironment* environment = amaEnvironment::s_instance;
            if (environment == nullptr || code == nullptr)
                return false;
            const CommonCore::ccVector<amaRegionLanguage>& languages = environment->getRegionLanguages();
            for (uint32_t i = 0; i < languages.size(); ++i)
            {
                if (languages[i].text == code)
                {
                    const amaSourceList* sources = environment->getLanguageSources(i);
                    return sources != nullptr && sources->size() != 0;
                }
            }
            return false;
        }
    }

    // ---- Debug-draw options ----

    uint32_t* amaGameApplication::findDebugDrawOptions(dreViewOutput* view) const
    {
        if (view == nullptr)
            if (dreRenderManager* renderManager = dreRenderManager::s_instance)
                view = renderManager->getCurrentViewOutput();
        return view != nullptr ? &view->getDebugRenderOptions() : nullptr;
    }

    uint32_t* amaGameApplication::getDebugDrawOption(dreViewOutput* view)
    {
        uint32_t* options = findDebugDrawOptions(view);
        return options != nullptr ? options : m_flags;
    }

    const uint32_t* amaGameApplication::getDebugDrawOptionReadOnly(dreViewOutput* view) const
    {
        const uint32_t* options = findDebugDrawOptions(view);
        return options != nullptr ? options : m_flags;
    }

    bool amaGameApplication::getDebugDrawBit(uint32_t bit, dreViewOutput* view) const
    {
        const uint32_t* options = getDebugDrawOptionReadOnly(view);
        return bit < 32 && options != nullptr && (*options & (1u << bit)) != 0;
    }

    void amaGameApplication::setDebugDrawBit(uint32_t bit, bool on, dreViewOutput* view)
    {
        // The default set is never written here; a locked set keeps every bit.
        uint32_t* options = findDebugDrawOptions(view);
        if (options == nullptr || bit >= kDebugDrawLockedBit || (*options & (1u << kDebugDrawLockedBit)) != 0)
            return;
        if (on)
            *options |= 1u << bit;
        else
            *options &= ~(1u << bit);
    }

    // ---- Languages ----

    int32_t amaGameApplication::s_getLanguageIndex(const char* code)
    {
        if (code == nullptr)
            return -1;
        for (uint32_t i = 0; i < kLanguageCount; ++i)
            if (std::strcmp(kLanguageCodes[i], code) == 0)
                return int32_t(i);
        return -1;
    }

    const char* amaGameApplication::s_getLanguageCode(uint32_t index) { return index < kLanguageCount ? kLanguageCodes[index] : nullptr; }

    uint32_t amaGameApplication::getTextLanguageProperty() const
    {
        const amaEnvironment* environment = amaEnvironment::s_instance;
        const int32_t index = environment != nullptr ? s_getLanguageIndex(environment->getTextLanguage().c_str()) : -1;
        return index < 0 ? 1u : uint32_t(index);
    }

    uint32_t amaGameApplication::getVoiceLanguageProperty() const
    {
        const amaEnvironment* environment = amaEnvironment::s_instance;
        const int32_t index = environment != nullptr ? s_getLanguageIndex(environment->getVoiceLanguage().c_str()) : -1;
        return index < 0 ? 0u : uint32_t(index);
    }

    bool amaGameApplication::setTextLanguage(uint32_t index, bool reload)
    {
        const char* code = s_getLanguageCode(index);
        amaEnvironment* environment = amaEnvironment::s_instance;
        if (code == nullptr || environment == nullptr)
            return false;
        wcoLocManager* loc = wcoLocManager::s_instance;
        // A copy: the current code's storage changes with the language.
        const CommonCore::ccString previous(loc != nullptr ? loc->getCurrentLanguage() : environment->getTextLanguage().c_str());
        if (previous.c_str() != nullptr && std::strcmp(previous.c_str(), code) == 0)
            return false;

        // The localisation manager holds the texts of a language that the environment does not keep in
        // a local source of its own: the old one's go, the new one's are loaded.
        if (loc != nullptr && previous.c_str() != nullptr && previous.c_str()[0] != 0 && !hasLocalData(previous.c_str()))
            loc->releaseLanguage(previous.c_str());
        environment->setTextLanguage(code);
        if (loc != nullptr)
        {
            if (!hasLocalData(code))
                loc->loadLanguage(code);
            if (!loc->setCurrentLanguage(code))
                loc->registerLanguage(code, true, true);
        }
        sendLanguageEvent(kEventTextLanguageChanged, index);

        if (reload)
        {
            // The frame's tasks must not read texts while the game rebuilds its interface.
            if (wgaFrameManager* frames = wgaFrameManager::s_getInstance())
                frames->waitFrameCompletion();
            if (gcoGameInterface* game = wgaGameManager::s_getGameInterface())
            {
                game->getGuiState();
                game->resetGui();
            }
        }
        return true;
    }

    bool amaGameApplication::setTextLanguageByName(const char* code, bool reload)
    {
        const int32_t index = s_getLanguageIndex(code);
        return index >= 0 && setTextLanguage(uint32_t(index), reload);
    }

    bool amaGameApplication::setVoiceLanguage(uint32_t index)
    {
        const char* code = s_getLanguageCode(index);
        amaEnvironment* environment = amaEnvironment::s_instance;
        if (code == nullptr || environment == nullptr)
            return false;
        environment->setVoiceLanguage(code);
        sendLanguageEvent(kEventVoiceLanguageChanged, index);
        return true;
    }

    bool amaGameApplication::setVoiceLanguageByName(const char* code)
    {
        const int32_t index = s_getLanguageIndex(code);
        return index >= 0 && setVoiceLanguage(uint32_t(index));
    }

    // ---- Engine pause and frame timing ----

    bool amaGameApplication::getEnginePause() const
    {
        const wcoFrameTime* frameTime = amaSessionManager::getThreadCurrentSessionFrameTime();
        return frameTime == nullptr || frameTime->isEnginePaused();
    }

    void amaGameApplication::setEnginePause(bool paused)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        const uint32_t session = amaSessionManager::getThreadCurrentSessionContextID();
        if (sessions != nullptr && session != 0)
            sessions->setEnginePause(session, paused);
    }

    // ---- Debug actions ----

    void amaGameApplication::forceSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(kForceSleepMilliseconds)); }

    void amaGameApplication::forceMemoryCrash()
    {
        // Blocks are kept (and touched) until the allocator can give no more and its out-of-memory
        // report ends the process.
        for (;;)
        {
            auto* block = static_cast<volatile char*>(DAZE::PMalloc(kForceMemoryCrashBlockSize));
            if (block == nullptr)
                continue;
            block[0] = 1;
        }
    }

    void amaGameApplication::forceCrash()
    {
        // An access fault the crash handler sees as unhandled.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        // Not reached: the fault ends the process through the crash handler.
        std::abort();
    }

    void amaGameApplication::forceCrashFullDump()
    {
        if (auto* environment = dynamic_cast<amaEnvironmentPC*>(amaEnvironment::s_instance))
            environment->setFullDump(true);
        forceCrash();
    }

    // ---- Streaming switch ----

    bool amaGameApplication::getEnableStreaming() const
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        wgaLevelLock lock(levels != nullptr ? levels->getActiveLevel(0) : 0);
        const wgaLevel* level = lock.getLevel();
        const wgaStreamingManager* streaming = level != nullptr ? level->getStreamingManager() : nullptr;
        return streaming != nullptr && streaming->isStreamingEnabled();
    }

    void amaGameApplication::setEnableStreaming(bool enabled)
    {
        // The level stays locked while its streaming changes.
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        wgaLevelLock lock(levels != nullptr ? levels->getActiveLevel(0) : 0);
        wgaLevel* level = lock.getLevel();
        if (wgaStreamingManager* streaming = level != nullptr ? level->getStreamingManager() : nullptr)
            streaming->setStreamingEnabled(enabled);
    }

    // ---- Editor-camera speeds ----

    float amaGameApplication::getEditorCameraSpeed(uint32_t field) const
    {
        if (m_editorCamera == nullptr || field >= kEditorCameraSpeedFields)
            return 0.0f;
        return amaCameraManager::s_getCurrentRecord(m_editorCamera)[field];
    }

    void amaGameApplication::setEditorCameraSpeed(uint32_t field, float value)
    {
        if (m_editorCamera != nullptr && field < kEditorCameraSpeedFields)
            amaCameraManager::s_getCurrentRecord(m_editorCamera)[field] = value;
    }

    // ---- Render switches ----

    bool amaGameApplication::getEnableOcclusionCulling() const
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        const wgaOcclusionManager* occlusion = wgaOcclusionManager::s_instance;
        if (levels == nullptr || occlusion == nullptr || levels->getActiveLevel(0) == 0)
            return false;
        return occlusion->isCullingEnabled();
    }

    void amaGameApplication::setEnableOcclusionCulling(bool enabled)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        wgaOcclusionManager* occlusion = wgaOcclusionManager::s_instance;
        if (levels != nullptr && occlusion != nullptr && levels->getActiveLevel(0) != 0)
            occlusion->enableCulling(enabled);
    }

    uint32_t amaGameApplication::getWaitEveryFrame() const
    {
        const dreRenderManager* renderManager = dreRenderManager::s_instance;
        return renderManager != nullptr ? renderManager->getWaitEveryFrame() : 0;
    }

    void amaGameApplication::setWaitEveryFrame(uint32_t value)
    {
        if (dreRenderManager* renderManager = dreRenderManager::s_instance)
            renderManager->setWaitEveryFrame(value);
    }

    // ---- Game session and free camera ----

    void amaGameApplication::startGameSession()
    {
        if (getGameManager() != nullptr)
            if (wgaGameContextBase* context = wgaGameContextBase::s_getGameContext())
                context->startGameSession();
        if (winpCommandManager* commands = winpCommandManager::s_getInstance())
        {
            commands->selectContext(0, winpCommandManager::kGameContext);
            commands->selectContext(1, winpCommandManager::kGameContext);
            commands->setFreeCameraMode(false);
            commands->activateContext(winpCommandManager::kGameContext);
        }
    }

    void amaGameApplication::endGameSession()
    {
        if (getGameManager() != nullptr)
            if (wgaGameContextBase* context = wgaGameContextBase::s_getGameContext())
                context->endGameSession();
    }

    void amaGameApplication::enableFreeCam(bool on)
    {
        winpCommandManager* commands = winpCommandManager::s_getInstance();
        if (commands == nullptr)
            return;
        const uint32_t context = on ? winpCommandManager::kFreeCameraContext : winpCommandManager::kGameContext;
        commands->selectContext(0, context);
        commands->setFreeCameraMode(on);
        commands->activateContext(context);
    }

    bool amaGameApplication::isFreeCamEnabled() const
    {
        const winpCommandManager* commands = winpCommandManager::s_getInstance();
        return commands != nullptr && commands->isContextActive(winpCommandManager::kFreeCameraContext);
    }
}
