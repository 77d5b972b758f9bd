// The video player manager.
#include "Engine/Display/DisplayVideo/dviVideoPlayerManager.h"

#include <new>

namespace Korrin
{
    dviVideoPlayerManager* dviVideoPlayerManager::s_instance = nullptr;

    dviVideoPlayerManager* dviVideoPlayerManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) dviVideoPlayerManager();
        return s_instance;
    }

    void dviVideoPlayerManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }
}
