// PWindow: a window of the application, over the platform's (headless) window. It answers whether it
// was closed and whether it is active, carries the title and applies size changes.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PWindow
    {
    public:
        // Creates the platform window under the name (null: no name).
        explicit PWindow(const char16_t* name);
        PWindow(const PWindow&) = delete;
        PWindow& operator=(const PWindow&) = delete;
        // Destroys the platform window.
        virtual ~PWindow();

        // True once the window was asked to close (its close message was dispatched).
        virtual bool isClosed() const;
        virtual bool isActive() const;
        void setTitle(const char16_t* title);

        // Takes a new client size; true when it differs from the current one.
        virtual bool applyResize(uint32_t width, uint32_t height);
        uint32_t getWidth() const { return m_width; }
        uint32_t getHeight() const { return m_height; }

        void* getHandle() const { return m_handle; }

    private:
        void* m_handle = nullptr;
        uint32_t m_width = 0;
        uint32_t m_height = 0;
    };
}
