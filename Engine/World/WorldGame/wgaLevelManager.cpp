// The level list and the active level of each session.
#include "Engine/World/WorldGame/wgaLevelManager.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"

#include <new>

namespace Korrin
{
    wgaLevelManager* wgaLevelManager::s_instance = nullptr;
    std::atomic<uint32_t> wgaLevelManager::s_nextLevelId{0};

    wgaLevel::wgaLevel(uint32_t levelId, const char* fileName, uint32_t options, uint32_t sessionId)
        : m_levelId(levelId), m_sessionId(sessionId), m_options(options), m_fileName(fileName)
    {
    }

    wgaLevelManager* wgaLevelManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new wgaLevelManager();
        return s_instance;
    }

    void wgaLevelManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    wgaLevelManager::~wgaLevelManager()
    {
        for (wgaLevel* level : m_levels)
            delete level;
    }

    uint32_t wgaLevelManager::createLevel(const char* fileName, uint32_t options, uint32_t sessionId)
    {
        uint32_t id = s_nextLevelId.fetch_add(1) + 1;
        m_levels.push_back(new wgaLevel(id, fileName, options, sessionId));
        return id;
    }

    wgaLevel* wgaLevelManager::getLevel(uint32_t levelId) const
    {
        for (wgaLevel* level : m_levels)
            if (level->getLevelId() == levelId)
                return level;
        return nullptr;
    }

    wgaLevel* wgaLevelManager::getLevelFromDatabase(uint32_t databaseId) const
    {
        if (databaseId == 0)
            return nullptr;
        for (wgaLevel* level : m_levels)
            if (level->getDatabaseId() == databaseId)
                return level;
        return nullptr;
    }

    bool wgaLevelManager::setActiveLevel(uint32_t levelId, uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        amaSession* session = sessions != nullptr ? sessions->getSession(sessionId) : nullptr;
        if (session == nullptr || getLevel(levelId) == nullptr)
            return false;
        session->fallbackLevel = 0;
        session->activeLevel = levelId;
        return true;
    }

    uint32_t wgaLevelManager::getActiveLevel(uint32_t sessionId) const
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions == nullptr)
            return 0;
        amaSession* session = sessionId == 0 ? sessions->getThreadCurrentSession() : sessions->getSession(sessionId);
        return session != nullptr ? session->activeLevel : 0;
    }
}
