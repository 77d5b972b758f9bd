// dpaParticleManager: the particle manager, created by the asynchronous start-up and destroyed at
// shutdown. Here it holds its start-up state and adds its engine resources.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class urmResourceContext;

    class KORRIN_API dpaParticleManager
    {
    public:
        static dpaParticleManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dpaParticleManager* s_create();
        static void s_destroy();

        // Adds the particle manager's resources to the locked "engine" context. It has none of its own
        // yet: the context is left as it is.
        void addEngineResources(urmResourceContext* context);
        // The start-up; true.
        bool startUp();
        bool isStartedUp() const { return m_startedUp; }

        // ---- Frame ----
        // The particles' update for a frame of that time and step.
        void update(double time, double step);
        uint32_t getUpdateCount() const { return m_updateCount; }
        double getLastStep() const { return m_lastStep; }

    private:
        uint32_t m_updateCount = 0;
        double m_lastStep = 0.0;
        dpaParticleManager() = default;
        bool m_startedUp = false;
    };
}
