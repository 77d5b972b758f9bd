// The frame's rendering: the start-up frame while the asynchronous start-up runs, the game frame once
// the application runs; the exported frame-completion wait and the visibility refresh of a view.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/Display/DisplayVideo/dviVideoPlayerManager.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaFrameManager.h"
#include "Engine/World/WorldInput/winpInputManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceLock.h"
#include "SceneCore/Core/PTextureStreamingManager.h"
#include "SceneCore/Core/PWin32Application.h"

namespace Korrin
{
    namespace
    {
        uint32_t currentThread() { return DAZE::DAZEOS::getCurrentThreadID(); }

        // The Direct3D 11 device's finished command lists, destroyed by a task of their own before the
        // frame ends.
        class PTaskDestroyCmdListDx11 final : public uthTask
        {
        public:
            PTaskDestroyCmdListDx11() : uthTask("PTaskDestroyCmdListDx11", 0xFFFFFFFFu, "DestroyCmdListDx11") { setLane(2); }
            // The platform's lists return to its pool when executed, so the records are all that is
            // left to free.
            void doWork(uthWorkerThread*) override { m_commandLists.clear(); }

        private:
            CommonCore::ccVector<Platform::pltCommandList*> m_commandLists;
        };

    }

    bool amaGameApplication::render()
    {
        if (m_state == amaEApplicationState_AsyncInit)
            renderStartup();
        else if (m_state == amaEApplicationState_Running)
            renderFrame();
        return true;
    }

    bool amaGameApplication::renderFrame()
    {
        dreRenderManager* renderManager = dreRenderManager::s_instance;
        DAZE::PRenderDevice* device = getRenderDevice();

        // 1. The resource steps of the frame; the video players on the main thread.
        if (dreThumbnailManager* thumbnails = dreThumbnailManager::s_instance)
            thumbnails->resourceStep();
        if (currentThread() == g_mainThreadID)
            if (dviVideoPlayerManager* videos = dviVideoPlayerManager::s_instance)
                videos->update();

        // 2. What the loading threads prepared is bound.
        if (urmBindManager* binder = urmBindManager::s_getInstance())
            binder->update();

        // 3. Direct3D 11: the command lists the device finished with go to a task that destroys them.
        const bool direct3D11 = getPlatform() != nullptr && !getPlatform()->isDirect3D12();
        PTaskDestroyCmdListDx11* destroyLists = nullptr;
        if (direct3D11 && uthTaskManager::s_getInstance() != nullptr)
        {
            destroyLists = new PTaskDestroyCmdListDx11();
            // Under the device lock the device hands over the lists it finished with; the recording
            // device executes and frees each list when its recording ends, so it hands over none.
            DAZE::PRenderDeviceLock lock(currentThread());
        }

        // 4. A window's visibility change.
        if (m_visibilityChangedWindow != nullptr)
        {
            kriEvent event{};
            event.kind = 3;
            event.subKind = 10;
            event.object = m_visibilityChangedWindow;
            m_visibilityChangedWindow = nullptr;
            wgaEventListener::s_sendEvent(event);
        }

        // 5. A device arrived or was removed: every session's input devices are enumerated again, once.
        if (m_hidDeviceChanged)
        {
            if (amaSessionManager* sessions = amaSessionManager::s_instance)
            {
                CommonCore::ccVector<uint32_t> ids;
                sessions->getSessionIDs(ids);
                for (uint32_t id : ids)
                {
                    amaThreadSessionContext session(id);
                    if (winpInputManager* input = winpInputManager::s_getInstance())
                        input->reenumerateDevices();
                }
            }
            m_hidDeviceChanged = false;
        }

        // 6. The main thread's share of the task system.
        uthTaskManager::s_helpForMilliseconds(kFrameHelpMilliseconds);

        // 8. The texture streaming's per-frame work, under the device lock.
        {
            DAZE::PRenderDeviceLock lock(currentThread());
            if (DAZE::PTextureStreamingManager* streaming = DAZE::PTextureStreamingManager::s_instance)
                streaming->update(device);
        }

        // 10. The device's frame and the render manager's, with the device lock released while the render
        // manager renders (it locks where it needs to).
        {
            DAZE::PRenderDeviceLock lock(currentThread());
            if (device != nullptr && renderManager != nullptr && device->beginFrame())
            {
                lock.unlockNow();
                renderManager->renderFrame(m_objectViewer, m_systemFrameTime);
                lock.lockAgain();
            }
        }

        // 11. Direct3D 11: the finished command lists are destroyed before the frame ends.
        if (destroyLists != nullptr)
        {
            auto* wait = new uthEmptyWaitableTask("waitDX11cmdList");
            destroyLists->addDependent(wait);
            destroyLists->submit();
            amaWaitWithoutSession(wait);
        }
        return true;
    }

    void amaGameApplication::WaitFrameCompletion()
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions == nullptr)
            return;
        CommonCore::ccVector<uint32_t> ids;
        sessions->getSessionIDs(ids);
        for (uint32_t id : ids)
            if (wgaFrameManager* frames = wgaFrameManager::s_getInstanceFromSession(id))
            {
                frames->waitFrameCompletion();
                // The frame's remaining tasks: the physics spawn and the audio tasks end with the
                // safeguard, the cloth spawner with its barriers. Waiting takes them from their slots;
                // the next frame makes new ones.
                frames->waitSlot(wgaEFrameSlot_FrameSafeguard);
                frames->waitSlot(wgaEFrameSlot_ClothComputeBarrier);
                frames->waitSlot(wgaEFrameSlot_ClothUploadBarrier);
            }
    }
}
