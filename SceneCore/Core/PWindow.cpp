// Windows over the platform's window stand-in.
#include "SceneCore/Core/PWindow.h"

#include "Platform/Window/pltWindow.h"

namespace DAZE
{
    PWindow::PWindow(const char16_t* name) : m_handle(Platform::createWindow(name)) {}

    PWindow::~PWindow() { Platform::destroyWindow(m_handle); }

    bool PWindow::isClosed() const { return Platform::isWindowClosed(m_handle); }

    bool PWindow::isActive() const { return Platform::isWindowActive(m_handle); }

    void PWindow::setTitle(const char16_t* title) { Platform::setWindowText(m_handle, title); }

    bool PWindow::applyResize(uint32_t width, uint32_t height)
    {
        if (width == m_width && height == m_height)
            return false;
        m_width = width;
        m_height = height;
        return true;
    }
}
