// The render-target manager.
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"

#include <new>

namespace Korrin
{
    dreRenderTargetManager* dreRenderTargetManager::s_instance = nullptr;

    dreRenderTargetManager* dreRenderTargetManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dreRenderTargetManager();
        return s_instance;
    }

    void dreRenderTargetManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void dreRenderTargetManager::setBackBufferSize(uint32_t width, uint32_t height)
    {
        m_backBufferWidth = width;
        m_backBufferHeight = height;
    }

    uint32_t dreRenderTargetManager::requestCopy(DAZE::PTexture* texture, uint32_t framesToWait, uint32_t flag, uint32_t option,
                                                 CopyCallback callback, void* argument)
    {
        (void)flag;
        (void)option;
        if (m_copyCallback != nullptr || texture == nullptr || callback == nullptr)
            return 1;
        m_copyTexture = texture;
        m_copyFrames = framesToWait;
        m_copyCallback = callback;
        m_copyArgument = argument;
        return 0;
    }

    void dreRenderTargetManager::onFrameRendered()
    {
        if (m_copyCallback == nullptr)
            return;
        if (m_copyFrames > 1)
        {
            --m_copyFrames;
            return;
        }
        // The request is cleared before its callback runs, so that the callback may ask for the next copy.
        CopyCallback callback = m_copyCallback;
        void* argument = m_copyArgument;
        m_copyTexture = nullptr;
        m_copyFrames = 0;
        m_copyCallback = nullptr;
        m_copyArgument = nullptr;
        callback(argument);
    }
}
