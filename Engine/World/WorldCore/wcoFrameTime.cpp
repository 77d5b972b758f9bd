// The frame-time record's advance.
#include "Engine/World/WorldCore/wcoFrameTime.h"

namespace Korrin
{
    void wcoFrameTime::advance(double elapsed)
    {
        if (isStopped())
        {
            m_step = 0.0;
            return;
        }
        if (m_stepClamp != 0 && elapsed > kClampedElapsed)
            elapsed = kClampedElapsed;
        double scale = double(m_timeScale) * (m_ignoreSecondTimeScale != 0 ? 1.0 : double(m_secondTimeScale));
        m_step = elapsed * scale;
        m_time += m_step;
    }
}
