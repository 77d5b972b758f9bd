// PGameApplication: the base of the application object. It keeps the window list, the window title,
// the main window, the activation and quit flags and the end-process flag, declares the application's
// virtual operations and ends the run: by the application's orderly shutdown, or by ending the
// process at once.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>
#include <string>

namespace DAZE
{
    class PRenderDevice;
    class PWin32Application;
    class PWindow;

    class DAZE_API PGameApplication
    {
    public:
        // The application, null before one is constructed and after it is destroyed.
        static PGameApplication* s_getInstance();

        PGameApplication();
        PGameApplication(const PGameApplication&) = delete;
        PGameApplication& operator=(const PGameApplication&) = delete;
        // Deletes the main window; clears the instance.
        virtual ~PGameApplication();

        // Virtual operations in slot order (slot 0 is the destructor).
        virtual void addWindow(PWindow* window);
        // Removes the window from the list; the last entry takes its place.
        virtual void removeWindow(PWindow* window);
        // The window-active flag: true for a window while activation is not locked, false otherwise.
        virtual void onActivate(PWindow* activeWindow);
        // The frame; false ends the run loop. The base has no frame.
        virtual bool update();
        // The orderly shutdown; the base has nothing to shut down.
        virtual void shutdownApplication();
        virtual void setWindowResizeNeeded(PWindow* window, uint32_t width, uint32_t height);
        virtual void onVisibilityChanged(PWindow* window);
        virtual void onKeyDown(uint32_t character);
        virtual void onInputLanguageChanged(uint32_t language);
        virtual void onHIDDeviceEvent();
        virtual void onDisplayChanged();
        virtual void onDeviceReset();

        // Ends the run: with immediate false and the end-process flag clear, the orderly shutdown;
        // otherwise the process ends at once with exit code 0, and no destructor or exit handler runs.
        void shutdown(bool immediate);

        const CommonCore::ccVector<PWindow*>& getWindows() const { return m_windows; }

        // The main window is owned: a new one deletes the previous one (also when it is in the list).
        PWindow* getMainWindow() const { return m_mainWindow; }
        void setMainWindow(PWindow* window);
        // Removes the main window from the list and deletes it.
        void releaseMainWindow();

        // The platform object and the render device are owned: setting a new one deletes the previous
        // one; the destructor deletes both (the device first).
        PWin32Application* getPlatform() const { return m_platform; }
        void setPlatform(PWin32Application* platform);
        PRenderDevice* getRenderDevice() const { return m_renderDevice; }
        void setRenderDevice(PRenderDevice* device);

        const std::u16string& getWindowTitle() const { return m_windowTitle; }
        void setWindowTitle(const std::u16string& title) { m_windowTitle = title; }

        bool isWindowActive() const { return m_windowActive; }
        bool isActivationLocked() const { return m_activationLocked; }
        void setActivationLocked(bool locked) { m_activationLocked = locked; }

        bool isQuitRequested() const { return m_quitRequested; }
        void setQuitRequested(bool requested) { m_quitRequested = requested; }

        bool getEndProcess() const { return m_endProcess; }
        void setEndProcess(bool endProcess) { m_endProcess = endProcess; }

        // True for the tool application type (0).
        bool isTool() const { return m_tool; }
        void setTool(bool tool) { m_tool = tool; }

    private:
        CommonCore::ccVector<PWindow*> m_windows;
        std::u16string m_windowTitle;
        PWindow* m_mainWindow = nullptr;
        PWin32Application* m_platform = nullptr;
        PRenderDevice* m_renderDevice = nullptr;
        bool m_windowActive = false;
        bool m_activationLocked = false;
        bool m_quitRequested = false;
        bool m_endProcess = false;
        bool m_tool = false;
    };
}
