// The pads' feedback managers: their switch, their start and their update, on the main thread only.
#include "Engine/World/WorldInput/winpPadFeedbackManager.h"

#include "Engine/Appli/AppliMain/amaMainThread.h"

namespace Korrin
{
    void winpPadFeedbackManager::setDisabled(bool disabled)
    {
        if (amaIsMainThread())
            m_disabled = disabled;
    }

    bool winpPadFeedbackManager::start()
    {
        if (!amaIsMainThread())
            return false;
        m_started = true;
        return true;
    }

    void winpPadFeedbackManager::update(const wcoFrameTime& /*frameTime*/, wgaLevel* /*level*/)
    {
        if (amaIsMainThread())
            ++m_updateCount;
    }
}
