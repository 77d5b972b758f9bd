// The texture streaming manager and the texture pool lock.
#include "SceneCore/Core/PTextureStreamingManager.h"

#include "SceneCore/Core/DAZEOS.h"

namespace DAZE
{
    PTextureStreamingManager* PTextureStreamingManager::s_instance = nullptr;

    namespace
    {
        PCriticalSectionSemaphore* s_texturePoolLock = nullptr;
    }

    PTextureStreamingManager* PTextureStreamingManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new PTextureStreamingManager();
        return s_instance;
    }

    void PTextureStreamingManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    PCriticalSectionSemaphore* PTextureStreamingManager::s_getTexturePoolLock() { return s_texturePoolLock; }

    void PTextureStreamingManager::s_createTexturePoolLock()
    {
        if (s_texturePoolLock != nullptr)
            return;
        // The lock's wait event exists for as long as the lock: a thread that finds the lock taken
        // sleeps on it instead of spinning on a missing event.
        s_texturePoolLock = new PCriticalSectionSemaphore();
        s_texturePoolLock->getWaitEvent().initialize();
    }

    void PTextureStreamingManager::s_destroyTexturePoolLock()
    {
        if (s_texturePoolLock != nullptr)
            s_texturePoolLock->getWaitEvent().terminate();
        delete s_texturePoolLock;
        s_texturePoolLock = nullptr;
    }
}
