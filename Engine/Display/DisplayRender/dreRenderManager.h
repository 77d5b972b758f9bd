// dreRenderManager: the render manager, created and destroyed by the application; its current view
// output carries the id of the session it shows.
#pragma once

#include "Engine/Display/DisplayRender/dreRenderContext.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API dreViewOutput
    {
    public:
        explicit dreViewOutput(uint32_t sessionId) : m_sessionId(sessionId) {}
        uint32_t getSessionId() const { return m_sessionId; }
        void setSessionId(uint32_t sessionId) { m_sessionId = sessionId; }
        // The view's size in pixels.
        uint32_t getViewWidth() const { return m_viewWidth; }
        uint32_t getViewHeight() const { return m_viewHeight; }
        void setViewSize(uint32_t width, uint32_t height)
        {
            m_viewWidth = width;
            m_viewHeight = height;
        }

    private:
        uint32_t m_sessionId;
        uint32_t m_viewWidth = 0;
        uint32_t m_viewHeight = 0;
    };

    class KORRIN_API dreRenderManager
    {
    public:
        static dreRenderManager* s_instance;
        static dreRenderManager* s_create();
        static void s_destroy();

        dreViewOutput* getCurrentViewOutput() const { return m_currentViewOutput; }
        void setCurrentViewOutput(dreViewOutput* output) { m_currentViewOutput = output; }
        // The view output of the main window; null before a window is bound.
        dreViewOutput* getMainViewOutput() const { return m_mainViewOutput; }
        void setMainViewOutput(dreViewOutput* output) { m_mainViewOutput = output; }
        // Queues a screen quad into one of the render context's draw lists; false for a list number
        // out of range.
        bool queueQuad(dreRenderContext& context, uint32_t list, const dreScreenQuad& quad) { return context.addQuad(list, quad); }

    private:
        dreRenderManager() = default;
        dreViewOutput* m_currentViewOutput = nullptr;
        dreViewOutput* m_mainViewOutput = nullptr;
    };
}
