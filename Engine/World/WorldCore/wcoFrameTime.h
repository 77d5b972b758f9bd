// wcoFrameTime: the frame-time record of a session or of the application: game time and step, the
// two time scales and the three pause flags that stop the clock.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wcoFrameTime
    {
    public:
        // The longest real time one advance takes into account while the clamp flag is set.
        static constexpr double kClampedElapsed = 0.0666667;
        static constexpr double kDefaultMaxStep = 30.0;

        wcoFrameTime() = default;

        // Adds the elapsed real time, limited when the clamp flag is set and scaled by both time scales
        // (the second counts as 1 while its flag is set). Any pause flag stops the clock: step 0.
        void advance(double elapsed);

        void setPause(bool paused) { m_pause = paused ? 1 : 0; }
        void setEnginePause(bool paused) { m_enginePause = paused ? 1 : 0; }
        void setApplicationPause(bool paused) { m_applicationPause = paused ? 1 : 0; }
        bool isPaused() const { return m_pause != 0; }
        bool isEnginePaused() const { return m_enginePause != 0; }
        bool isApplicationPaused() const { return m_applicationPause != 0; }
        bool isStopped() const { return m_applicationPause != 0 || m_pause != 0 || m_enginePause != 0; }

        double getTime() const { return m_time; }
        double getStep() const { return m_step; }
        void setTime(double time) { m_time = time; }
        void setStep(double step) { m_step = step; }
        float getTimeScale() const { return m_timeScale; }
        float getSecondTimeScale() const { return m_secondTimeScale; }
        void setTimeScale(float scale) { m_timeScale = scale; }
        void setSecondTimeScale(float scale) { m_secondTimeScale = scale; }
        void setSecondTimeScaleIgnored(bool ignored) { m_ignoreSecondTimeScale = ignored ? 1 : 0; }
        bool getStepClamp() const { return m_stepClamp != 0; }
        void setStepClamp(bool clamp) { m_stepClamp = clamp ? 1 : 0; }
        double getSystemTime() const { return m_systemTime; }
        void setSystemTime(double time) { m_systemTime = time; }
        double getMaxStep() const { return m_maxStep; }
        // The per-frame marker that the frame resets at its start.
        uint32_t getFrameMarker() const { return m_frameMarker; }
        void setFrameMarker(uint32_t marker) { m_frameMarker = marker; }
        void resetFrameMarker() { m_frameMarker = 0; }

    private:
        double m_time = 0.0;
        double m_step = 0.0;
        float m_timeScale = 1.0f;
        float m_secondTimeScale = 1.0f;
        uint8_t m_ignoreSecondTimeScale = 0;
        uint8_t m_applicationPause = 0;
        uint8_t m_pause = 0;
        uint8_t m_enginePause = 0;
        uint8_t m_stepClamp = 1;
        double m_systemTime = 0.0;
        uint32_t m_frameMarker = 0;
        double m_maxStep = kDefaultMaxStep;
    };
}
