// PWin32Application: the platform object of the scene core. It keeps the Direct3D 12 choice and
// whether the display adapters were enumerated at construction, creates the render device (over the
// platform's recording device) and the main window (a headless window), and shuts the NVIDIA
// Streamline layer down when it started it, which it never does here.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class PRenderDevice;
    class PWindow;

    class DAZE_API PWin32Application
    {
    public:
        // direct3D12: render through Direct3D 12 (else 11). enumerateAdapters: enumerate the display
        // adapters now; done only when direct3D12 is on too.
        PWin32Application(bool direct3D12, bool enumerateAdapters);
        PWin32Application(const PWin32Application&) = delete;
        PWin32Application& operator=(const PWin32Application&) = delete;
        virtual ~PWin32Application();

        bool isDirect3D12() const { return m_direct3D12; }
        bool areAdaptersEnumerated() const { return m_adaptersEnumerated; }

        // Creates the render device with the two device-creation flags and the DRED-report switch; it
        // becomes PRenderDevice::s_getInstance(). Null while another device exists. The caller owns it.
        PRenderDevice* createRenderDevice(bool creationFlag0, bool creationFlag1, bool dredReport);
        // Creates the main window: a headless window of that name, bound to the device. The owner and
        // the parent window handle are kept on the window record only (none exist headless). The caller
        // owns the window.
        PWindow* createMainWindow(PRenderDevice* device, PWindow* owner, void* parentWindow, const char16_t* name);

        // Streamline is never started here: false, and the shutdown does nothing.
        bool isStreamlineInitialized() const { return m_streamlineInitialized; }
        void shutdownStreamline();

    private:
        bool m_direct3D12;
        bool m_adaptersEnumerated;
        bool m_streamlineInitialized = false;
    };
}
