// The application base: windows, flags and the end of the run.
#include "SceneCore/Core/PGameApplication.h"

#include "Platform/Process/pltProcess.h"
#include "SceneCore/Core/PRenderDevice.h"
#include "SceneCore/Core/PWin32Application.h"
#include "SceneCore/Core/PWindow.h"

namespace DAZE
{
    namespace
    {
        PGameApplication* s_instance = nullptr;
    }

    PGameApplication* PGameApplication::s_getInstance() { return s_instance; }

    PGameApplication::PGameApplication() { s_instance = this; }

    PGameApplication::~PGameApplication()
    {
        releaseMainWindow();
        setRenderDevice(nullptr);
        setPlatform(nullptr);
        if (s_instance == this)
            s_instance = nullptr;
    }

    void PGameApplication::addWindow(PWindow* window) { m_windows.push_back(window); }

    void PGameApplication::removeWindow(PWindow* window)
    {
        int32_t index = m_windows.indexOf(window);
        if (index >= 0)
            m_windows.removeAtSwap(uint32_t(index));
    }

    void PGameApplication::onActivate(PWindow* activeWindow) { m_windowActive = activeWindow != nullptr && !m_activationLocked; }

    bool PGameApplication::update() { return false; }

    void PGameApplication::shutdownApplication() {}

    void PGameApplication::setWindowResizeNeeded(PWindow*, uint32_t, uint32_t) {}

    void PGameApplication::onVisibilityChanged(PWindow*) {}

    void PGameApplication::onKeyDown(uint32_t) {}

    void PGameApplication::onInputLanguageChanged(uint32_t) {}

    void PGameApplication::onHIDDeviceEvent() {}

    void PGameApplication::onDisplayChanged() {}

    void PGameApplication::onDeviceReset() {}

    void PGameApplication::shutdown(bool immediate)
    {
        if (!immediate && !m_endProcess)
        {
            shutdownApplication();
            return;
        }
        Platform::exitProcess(0);
    }

    void PGameApplication::setPlatform(PWin32Application* platform)
    {
        if (platform == m_platform)
            return;
        PWin32Application* previous = m_platform;
        m_platform = platform;
        delete previous;
    }

    void PGameApplication::setRenderDevice(PRenderDevice* device)
    {
        if (device == m_renderDevice)
            return;
        PRenderDevice* previous = m_renderDevice;
        m_renderDevice = device;
        delete previous;
    }

    void PGameApplication::setMainWindow(PWindow* window)
    {
        if (window == m_mainWindow)
            return;
        PWindow* previous = m_mainWindow;
        m_mainWindow = window;
        if (previous != nullptr)
        {
            removeWindow(previous);
            delete previous;
        }
    }

    void PGameApplication::releaseMainWindow()
    {
        PWindow* window = m_mainWindow;
        m_mainWindow = nullptr;
        if (window == nullptr)
            return;
        removeWindow(window);
        delete window;
    }
}
