// The physics manager: the clothing switch and the post-start-up.
#include "Engine/Physic/phPhysicsManager.h"

#include "Engine/Physic/phLevel.h"

#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <atomic>
#include <new>

namespace Korrin
{
    phPhysicsManager* phPhysicsManager::s_instance = nullptr;

    namespace
    {
        std::atomic<bool> s_enableClothing{true};
    }

    phPhysicsManager* phPhysicsManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) phPhysicsManager();
        return s_instance;
    }

    void phPhysicsManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void phPhysicsManager::setEnableClothing(bool enable) { s_enableClothing = enable; }

    bool phPhysicsManager::getEnableClothing() { return s_enableClothing; }

    int32_t phPhysicsManager::postStartUp()
    {
        wgaLibraryManager* libraries = wgaLibraryManager::s_instance;
        if (libraries == nullptr)
            return 2;
        if (wgaLibraryManager::s_libraryExists(kMaterialLibrary) && !libraries->loadGameDataLibrary(kMaterialLibrary))
            return 1;
        m_startedUp = true;
        return 0;
    }

    void phPhysicsManager::registerLevel(uint32_t levelId, phLevel* level)
    {
        if (levelId == 0)
            return;
        std::lock_guard<std::mutex> guard(m_levelsLock);
        if (level != nullptr)
            m_levels[levelId] = level;
        else
            m_levels.erase(levelId);
    }

    void phPhysicsManager::unregisterLevel(uint32_t levelId)
    {
        std::lock_guard<std::mutex> guard(m_levelsLock);
        m_levels.erase(levelId);
    }

    phLevel* phPhysicsManager::getLevel(uint32_t levelId) const
    {
        std::lock_guard<std::mutex> guard(m_levelsLock);
        auto found = m_levels.find(levelId);
        return found != m_levels.end() ? found->second : nullptr;
    }

    void phPhysicsManager::waitLevelResults(uint32_t levelId, uint32_t mode) const
    {
        if (phLevel* level = getLevel(levelId))
            level->waitResults(mode);
    }
}
