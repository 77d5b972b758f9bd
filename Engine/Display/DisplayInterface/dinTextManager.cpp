// The debug text manager.
#include "Engine/Display/DisplayInterface/dinTextManager.h"

#include <new>

namespace Korrin
{
    dinTextManager* dinTextManager::s_instance = nullptr;

    dinTextManager* dinTextManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dinTextManager();
        return s_instance;
    }

    void dinTextManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void dinTextManager::addEngineResources(urmResourceContext* /*context*/)
    {
        // The font files belong to the text subsystem, which is not built yet: nothing to add.
    }

    bool dinTextManager::buildDebugFonts()
    {
        m_debugFontsBuilt = true;
        return true;
    }
}
