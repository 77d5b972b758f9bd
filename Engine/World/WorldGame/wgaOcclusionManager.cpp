// The occlusion manager.
#include "Engine/World/WorldGame/wgaOcclusionManager.h"

#include <new>

namespace Korrin
{
    wgaOcclusionManager* wgaOcclusionManager::s_instance = nullptr;

    wgaOcclusionManager* wgaOcclusionManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wgaOcclusionManager();
        return s_instance;
    }

    void wgaOcclusionManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
