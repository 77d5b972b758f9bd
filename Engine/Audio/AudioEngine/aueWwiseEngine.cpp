// The sound-engine wrapper. The sound-engine kit is not part of the Linux build: the initialisation
// finds no sound engine to start, so none runs and every sound service sees it missing.
#include "Engine/Audio/AudioEngine/aueWwiseEngine.h"

#include <new>

namespace Korrin
{
    aueWwiseEngine* aueWwiseEngine::s_instance = nullptr;

    aueWwiseEngine* aueWwiseEngine::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) aueWwiseEngine();
        return s_instance;
    }

    void aueWwiseEngine::s_destroy()
    {
        if (s_instance == nullptr)
            return;
        s_instance->shutdown();
        delete s_instance;
        s_instance = nullptr;
    }

    bool aueWwiseEngine::s_exists() { return s_instance != nullptr && s_instance->m_initialised; }

    bool aueWwiseEngine::initialise()
    {
        // Without the kit there is no sound engine to start and no bank to load.
        m_initialised = false;
        return false;
    }

    void aueWwiseEngine::shutdown() { m_initialised = false; }
}
