// The gameplay statistics manager and its library.
#include "Engine/World/WorldEditor/wedStatsManager.h"

#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <new>

namespace Korrin
{
    wedStatsManager* wedStatsManager::s_instance = nullptr;

    wedStatsManager* wedStatsManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wedStatsManager();
        return s_instance;
    }

    void wedStatsManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    bool wedStatsManager::loadLibrary()
    {
        wgaLibraryManager* libraries = wgaLibraryManager::s_instance;
        m_libraryLoaded = libraries != nullptr && libraries->loadGameDataLibrary(kStatsLibrary);
        return m_libraryLoaded;
    }

    void wedStatsManager::endAnimate(wgaLevel& /*level*/) { ++m_endAnimateCount; }
}
