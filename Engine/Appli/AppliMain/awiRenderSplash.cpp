// awiRenderSplash: the states of a splash step and the splash clock.
#include "Engine/Appli/AppliMain/awiRenderSplash.h"

#include "Platform/Clock/pltClock.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<awiRenderSplash::TimeSource> s_timeSource{nullptr};
    }

    awiRenderSplash::~awiRenderSplash() = default;

    void awiRenderSplash::prepare() {}

    void awiRenderSplash::tick(const awiRenderSplashFrame& frame)
    {
        if (m_state == NotStarted)
            start();
        if (!frame.hasSplashShader && m_state != Finished)
            finish();
    }

    void awiRenderSplash::finish() { m_state = Finished; }

    void awiRenderSplash::start() { m_state = Started; }

    double awiRenderSplash::s_now()
    {
        if (TimeSource source = s_timeSource.load())
            return source();
        return double(Platform::performanceCounter()) / double(Platform::performanceFrequency());
    }

    awiRenderSplash::TimeSource awiRenderSplash::s_setTimeSource(TimeSource source) { return s_timeSource.exchange(source); }
}
