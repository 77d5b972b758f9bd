// The scoped render-device lock.
#include "SceneCore/Core/PRenderDeviceLock.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    PRenderDeviceLock::PRenderDeviceLock(uint32_t threadId) : m_threadId(threadId) { lockAgain(); }

    PRenderDeviceLock::~PRenderDeviceLock() { unlockNow(); }

    void PRenderDeviceLock::unlockNow()
    {
        if (!m_locked)
            return;
        m_locked = false;
        Platform::renderDeviceUnlock();
    }

    void PRenderDeviceLock::lockAgain()
    {
        if (m_locked)
            return;
        Platform::renderDeviceLock();
        m_locked = true;
    }
}
