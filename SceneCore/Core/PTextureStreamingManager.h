// PTextureStreamingManager: the texture streaming manager of the scene core, created at start-up with
// the texture pool lock and destroyed at shutdown. Here it holds its streaming switch.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class PCriticalSectionSemaphore;
    class PRenderDevice;

    class DAZE_API PTextureStreamingManager
    {
    public:
        static PTextureStreamingManager* s_instance;
        // Creates the manager (streaming on); the instance, also when it existed already.
        static PTextureStreamingManager* s_create();
        static void s_destroy();

        // The lock of the texture pools: null until created.
        static PCriticalSectionSemaphore* s_getTexturePoolLock();
        // Creates it; nothing while it exists.
        static void s_createTexturePoolLock();
        // Destroys it; nothing when there is none.
        static void s_destroyTexturePoolLock();

        // Whether textures stream; on at creation ("nostreamingtexture" switches it off).
        void setStreamingEnabled(bool enabled) { m_streamingEnabled = enabled; }
        bool isStreamingEnabled() const { return m_streamingEnabled; }
        // The per-frame work with the render device, called under the render-device lock; nothing
        // without a device. Frames worked so far.
        void update(PRenderDevice* device)
        {
            if (device != nullptr)
                ++m_frameUpdates;
        }
        uint32_t getFrameUpdateCount() const { return m_frameUpdates; }

    private:
        uint32_t m_frameUpdates = 0;
        PTextureStreamingManager() = default;
        bool m_streamingEnabled = true;
    };
}
