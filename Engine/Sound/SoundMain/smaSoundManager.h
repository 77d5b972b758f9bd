// smaSoundManager: the engine's own sound manager; one instance, which may be absent. Its start-up
// sets up the sound device from the configuration's soundDevice, stereo and surround settings; no
// sound device is opened on Linux, so the start-up fails and the caller destroys the manager.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API smaSoundManager
    {
    public:
        static smaSoundManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static smaSoundManager* s_create();
        static void s_destroy();

        // Start-up with the device choice (the configuration's soundLibraryOption): reads the device
        // settings from the application configuration, then opens the device; false when none opens
        // (always here).
        bool startUp(bool soundLibraryOption);
        // Late start-up; false unless the start-up succeeded.
        bool lateStartUp();
        bool isStartedUp() const { return m_startedUp; }
        // The device settings read by the last start-up (0 before one).
        int32_t getSoundDevice() const { return m_soundDevice; }
        bool getStereo() const { return m_stereo; }
        bool getSurround() const { return m_surround; }

        // Music mute ("nomusic").
        void setMusicMuted(bool muted) { m_musicMuted = muted; }
        bool isMusicMuted() const { return m_musicMuted; }

        // ---- Frame ----
        // The per-frame work with the system step.
        void update(double step)
        {
            ++m_updateCount;
            m_lastStep = step;
        }
        uint32_t getUpdateCount() const { return m_updateCount; }

    private:
        uint32_t m_updateCount = 0;
        double m_lastStep = 0.0;
        smaSoundManager() = default;
        int32_t m_soundDevice = 0;
        bool m_stereo = false;
        bool m_surround = false;
        bool m_startedUp = false;
        bool m_musicMuted = false;
    };
}
