// The platform object: the render device over the platform's recording device, and the main window
// over the headless window stand-in.
#include "SceneCore/Core/PWin32Application.h"

#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PWindow.h"

namespace DAZE
{
    PWin32Application::PWin32Application(bool direct3D12, bool enumerateAdapters)
        : m_direct3D12(direct3D12), m_adaptersEnumerated(direct3D12 && enumerateAdapters)
    {
    }

    PWin32Application::~PWin32Application() { shutdownStreamline(); }

    PRenderDevice* PWin32Application::createRenderDevice(bool creationFlag0, bool creationFlag1, bool dredReport)
    {
        if (PRenderDevice::s_getInstance() != nullptr)
            return nullptr;
        return new PRenderDevice(m_direct3D12, creationFlag0, creationFlag1, dredReport);
    }

    PWindow* PWin32Application::createMainWindow(PRenderDevice* /*device*/, PWindow* /*owner*/, void* /*parentWindow*/,
                                                 const char16_t* name)
    {
        // Headless: no owner or parent window exists to attach to, and the device draws into no
        // surface; the window is the stand-in's record under the name.
        return new PWindow(name);
    }

    void PWin32Application::shutdownStreamline() { m_streamlineInitialized = false; }
}
