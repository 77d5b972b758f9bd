// winpVibrationManager: the vibration manager of the pads; created by the asynchronous start-up, switched off by its disable switch,
// started on the main thread and destroyed at shutdown. Its operations act only on the thread that holds the main-thread identity;
// elsewhere they do nothing.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wcoFrameTime;
    class wgaLevel;
    class KORRIN_API winpVibrationManager
    {
    public:
        static winpVibrationManager* s_instance;
        // Creates the manager (enabled, not started); the instance, also when it existed already.
        static winpVibrationManager* s_create();
        static void s_destroy();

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

    private:
        uint32_t m_updateCount = 0;
        winpVibrationManager() = default;
        bool m_disabled = false;
        bool m_started = false;
    };
}
