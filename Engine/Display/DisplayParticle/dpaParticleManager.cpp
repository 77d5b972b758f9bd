// The particle manager.
#include "Engine/Display/DisplayParticle/dpaParticleManager.h"

#include <new>

namespace Korrin
{
    dpaParticleManager* dpaParticleManager::s_instance = nullptr;

    dpaParticleManager* dpaParticleManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dpaParticleManager();
        return s_instance;
    }

    void dpaParticleManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void dpaParticleManager::addEngineResources(urmResourceContext* /*context*/)
    {
        // The particle system's engine resources are not built yet: nothing to add.
    }

    bool dpaParticleManager::startUp()
    {
        m_startedUp = true;
        return true;
    }

    void dpaParticleManager::update(double /*time*/, double step)
    {
        ++m_updateCount;
        m_lastStep = step;
    }
}
