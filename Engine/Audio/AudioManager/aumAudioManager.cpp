// The audio manager: it works only over a running sound engine.
#include "Engine/Audio/AudioManager/aumAudioManager.h"

#include "Engine/Audio/AudioEngine/aueWwiseEngine.h"
#include "SceneCore/Core/PDatabase.h"

#include <new>

namespace Korrin
{
    aumAudioManager* aumAudioManager::s_instance = nullptr;

    aumAudioManager* aumAudioManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) aumAudioManager();
        return s_instance;
    }

    void aumAudioManager::s_destroy()
    {
        if (s_instance == nullptr)
            return;
        s_instance->shutdown();
        delete s_instance;
        s_instance = nullptr;
    }

    bool aumAudioManager::initialise()
    {
        m_initialised = aueWwiseEngine::s_exists();
        return m_initialised;
    }

    void aumAudioManager::shutdown() { m_initialised = false; }

    bool aumAudioManager::addGlobalResources(urmResourceContext* /*context*/)
    {
        // The music start resources belong to the audio data, not built yet: nothing is added.
        return m_initialised;
    }

    bool aumAudioManager::postEvent(const char* eventName)
    {
        if (!m_initialised || eventName == nullptr)
            return false;
        ++m_postedEvents;
        return true;
    }

    void aumAudioManager::registerMedia(const DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        const uint32_t id = database->getId();
        std::lock_guard<std::mutex> lock(m_databasesLock);
        if (!m_mediaDatabases.contains(id))
            m_mediaDatabases.push_back(id);
    }

    void aumAudioManager::unregisterMedia(const DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        const uint32_t id = database->getId();
        std::lock_guard<std::mutex> lock(m_databasesLock);
        const int32_t index = m_mediaDatabases.indexOf(id);
        if (index >= 0)
            m_mediaDatabases.removeAtSwap(uint32_t(index));
    }

    bool aumAudioManager::isMediaRegistered(uint32_t databaseId) const
    {
        std::lock_guard<std::mutex> lock(m_databasesLock);
        return m_mediaDatabases.contains(databaseId);
    }

    uint32_t aumAudioManager::getMediaDatabaseCount() const
    {
        std::lock_guard<std::mutex> lock(m_databasesLock);
        return m_mediaDatabases.size();
    }

    void aumAudioManager::spawnTasks(wgaLevel* /*level*/, uthTask* /*controllers*/, uthTask* /*afterAnimate*/, uthTask* /*safeguard*/,
                                     uthTask* /*secondSafeguard*/)
    {
        ++m_spawnCount;
    }
}
