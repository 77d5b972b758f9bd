// The animation loader.
#include "Engine/World/WorldGame/wgaAnimationLoader.h"

#include "SceneCore/Core/PDatabase.h"

#include <new>

namespace Korrin
{
    wgaAnimationLoader* wgaAnimationLoader::s_instance = nullptr;

    wgaAnimationLoader* wgaAnimationLoader::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wgaAnimationLoader();
        return s_instance;
    }

    void wgaAnimationLoader::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    // The animation data sets are not built yet: the loader has no resource of its own to add.
    void wgaAnimationLoader::addEngineResources(urmResourceContext* /*context*/) {}

    void wgaAnimationLoader::addGlobalResources(urmResourceContext* /*context*/) {}

    void wgaAnimationLoader::onAnimationDatabaseLoaded(const DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        const uint32_t id = database->getId();
        std::lock_guard<std::mutex> lock(m_databasesLock);
        if (!m_animationDatabases.contains(id))
            m_animationDatabases.push_back(id);
    }

    void wgaAnimationLoader::onAnimationDatabaseUnloading(const DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        const uint32_t id = database->getId();
        std::lock_guard<std::mutex> lock(m_databasesLock);
        const int32_t index = m_animationDatabases.indexOf(id);
        if (index >= 0)
            m_animationDatabases.removeAtSwap(uint32_t(index));
    }

    bool wgaAnimationLoader::isAnimationDatabaseRegistered(uint32_t databaseId) const
    {
        std::lock_guard<std::mutex> lock(m_databasesLock);
        return m_animationDatabases.contains(databaseId);
    }

    uint32_t wgaAnimationLoader::getAnimationDatabaseCount() const
    {
        std::lock_guard<std::mutex> lock(m_databasesLock);
        return m_animationDatabases.size();
    }
}
