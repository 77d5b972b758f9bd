// awiRenderSplash: one step of the splash that the window shows while the engine starts (an image
// or a video): its state and the operations through which the start-up frame drives it.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    // What the caller's frame tells a splash step.
    struct awiRenderSplashFrame
    {
        // The splash shader loaded (the splash renderer exists). Without it nothing of the splash can
        // be drawn, so a step ends at its first tick instead of holding the start-up forever.
        bool hasSplashShader = true;
    };

    class KORRIN_API awiRenderSplash
    {
    public:
        enum EState : uint32_t
        {
            NotStarted = 0,
            Started = 1,
            FullyShown = 2, // its fade-in is over
            Finished = 3,
        };

        // The clock of the splash: seconds that increase steadily.
        using TimeSource = double (*)();

        awiRenderSplash() = default;
        awiRenderSplash(const awiRenderSplash&) = delete;
        awiRenderSplash& operator=(const awiRenderSplash&) = delete;
        virtual ~awiRenderSplash();

        // 0 for an image step, 1 for a video step.
        virtual uint32_t getKind() const = 0;
        // Called once on the next step when the current one is fully shown, so that it can load
        // ahead; the base does nothing.
        virtual void prepare();
        // One start-up frame: a step not yet started starts; without the splash shader it finishes.
        virtual void tick(const awiRenderSplashFrame& frame);
        // The step is over (state 3).
        virtual void finish();
        // The step runs (state 1).
        virtual void start();

        uint32_t getState() const { return m_state; }
        void setState(uint32_t state) { m_state = state; }

        // The current time in seconds of the splash clock (the high-resolution counter unless a
        // source is installed).
        static double s_now();
        // Installs the splash clock (null: the high-resolution counter); returns the previous one.
        static TimeSource s_setTimeSource(TimeSource source);

    protected:
        uint32_t m_state = NotStarted;
    };
}
