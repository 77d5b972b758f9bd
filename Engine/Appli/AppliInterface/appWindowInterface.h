// appWindowInterface: the window service of the engine interface. Here: the state-change operation
// that the application calls when its state changes outside the start-up's end, recorded.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API appWindowInterface
    {
    public:
        virtual ~appWindowInterface();

        // The application's state changed; running is true when the previous state was not 0.
        virtual void onApplicationStateChanged(bool running, uint32_t first, uint32_t second);

        uint32_t getStateChangeCount() const { return m_stateChanges; }
        bool getLastRunning() const { return m_lastRunning; }

    private:
        uint32_t m_stateChanges = 0;
        bool m_lastRunning = false;
    };
}
