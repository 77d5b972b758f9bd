// winpPadFeedbackManager: what the pads' feedback managers (the vibration manager, the trigger haptic-feedback manager) share: the
// disable switch, the start and the frame's update. Its operations act only on the thread that holds the main-thread identity;
// elsewhere they do nothing.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wcoFrameTime;
    class wgaLevel;

    class KORRIN_API winpPadFeedbackManager
    {
    public:
        winpPadFeedbackManager(const winpPadFeedbackManager&) = delete;
        winpPadFeedbackManager& operator=(const winpPadFeedbackManager&) = delete;

        // The disable switch ("novibrations"); main thread only.
        void setDisabled(bool disabled);
        bool isDisabled() const { return m_disabled; }
        // Starts the manager; main thread only (false elsewhere, nothing done). A disabled manager
        // starts too and plays nothing.
        bool start();
        bool isStarted() const { return m_started; }

        // ---- Frame ----
        // The frame's update with the frame time and the level (may be null); main-thread identity only.
        void update(const wcoFrameTime& frameTime, wgaLevel* level);
        uint32_t getUpdateCount() const { return m_updateCount; }

    protected:
        // Enabled, not started.
        winpPadFeedbackManager() = default;
        ~winpPadFeedbackManager() = default;

    private:
        uint32_t m_updateCount = 0;
        bool m_disabled = false;
        bool m_started = false;
    };
}
