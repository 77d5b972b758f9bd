// The window service of the engine interface.
#include "Engine/Appli/AppliInterface/appWindowInterface.h"

namespace Korrin
{
    appWindowInterface::~appWindowInterface() = default;

    void appWindowInterface::onApplicationStateChanged(bool running, uint32_t /*first*/, uint32_t /*second*/)
    {
        ++m_stateChanges;
        m_lastRunning = running;
    }
}
