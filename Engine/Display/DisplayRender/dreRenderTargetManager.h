// dreRenderTargetManager: the render-target manager, created and destroyed by the application. Here it
// holds the size of the back buffer, which the render manager sets when it binds the main window.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PTexture;
}

namespace Korrin
{
    class KORRIN_API dreRenderTargetManager
    {
    public:
        static dreRenderTargetManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dreRenderTargetManager* s_create();
        static void s_destroy();

        // The back buffer's size in pixels; 0 by 0 until a window is bound.
        uint32_t getBackBufferWidth() const { return m_backBufferWidth; }
        uint32_t getBackBufferHeight() const { return m_backBufferHeight; }
        void setBackBufferSize(uint32_t width, uint32_t height);

        // The function a copy request calls once the frame has been copied.
        using CopyCallback = void (*)(void* argument);
        // Asks for the frame rendered framesToWait frames from now to be copied into the texture, then
        // for the callback to run with the argument. One request at a time: 0 when accepted, 1 when a
        // request is waiting already or the texture or the callback is missing.
        uint32_t requestCopy(DAZE::PTexture* texture, uint32_t framesToWait, uint32_t flag, uint32_t option, CopyCallback callback,
                             void* argument);
        bool hasCopyRequest() const { return m_copyCallback != nullptr; }
        // Once per rendered frame: counts the waiting request down and, when its frame has come, copies
        // the frame into its texture (the recording render device holds no pixels: nothing to copy),
        // clears the request and runs its callback.
        void onFrameRendered();

    private:
        dreRenderTargetManager() = default;
        uint32_t m_backBufferWidth = 0;
        uint32_t m_backBufferHeight = 0;
        DAZE::PTexture* m_copyTexture = nullptr;
        uint32_t m_copyFrames = 0;
        CopyCallback m_copyCallback = nullptr;
        void* m_copyArgument = nullptr;
    };
}
