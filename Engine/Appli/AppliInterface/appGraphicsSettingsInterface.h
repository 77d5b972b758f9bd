// appGraphicsSettingsInterface: the graphic-settings service of the engine interface. Here: the
// operation through which a tool host is told its tool value (the start-up of the tool type passes 6),
// recorded.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API appGraphicsSettingsInterface
    {
    public:
        virtual ~appGraphicsSettingsInterface();

        virtual void setToolValue(uint32_t value);
        // The last value received, 0 before any.
        uint32_t getToolValue() const { return m_toolValue; }

        // A frame begins (told by the frame in state 2).
        void onFrameBegin() { ++m_frameBeginCount; }
        uint32_t getFrameBeginCount() const { return m_frameBeginCount; }

    private:
        uint32_t m_frameBeginCount = 0;
        uint32_t m_toolValue = 0;
    };
}
