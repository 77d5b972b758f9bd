// The level list and the active level of each session.
#include "Engine/World/WorldGame/wgaLevelManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PRootNode.h"

#include <new>

namespace Korrin
{
    wgaLevelManager* wgaLevelManager::s_instance = nullptr;
    std::atomic<uint32_t> wgaLevelManager::s_nextLevelId{0};

    wgaLevel::wgaLevel(uint32_t levelId, const char* fileName, uint32_t options, uint32_t sessionId)
        : m_levelId(levelId), m_sessionId(sessionId), m_options(options), m_fileName(fileName)
    {
        m_lock.initialize();
    }

    wgaLevel::~wgaLevel() { m_lock.terminate(); }

    DAZE::PNode* wgaLevel::getSceneRoot() const
    {
        DAZE::PDatabase* database = m_databaseId != 0 ? DAZE::PLinkResolver::findDatabase(m_databaseId) : nullptr;
        DAZE::PObject* root = database != nullptr ? database->link("root") : nullptr;
        return root != nullptr && root->isTypeOf(&DAZE::PRootNode::s_element) ? static_cast<DAZE::PNode*>(root) : nullptr;
    }

    DAZE::PNode* wgaLevel::getTransientRoot() const { return getSceneRoot(); }

    bool wgaLevel::loadFromStream(DAZE::PStream* stream, const char* name)
    {
        if (stream == nullptr || name == nullptr || name[0] == 0 || m_databaseId != 0)
            return false;
        m_fileName = name;
        uint32_t id = 0;
        if (DAZE::PLinkResolver::loadDatabase(&id, name, stream) != DAZE::PE_NO_ERROR || id == 0)
            return false;
        m_databaseId = id;
        return true;
    }

    bool wgaLevel::saveToStream(DAZE::PStream* stream, DAZE::PParser* writer, uint32_t databaseId)
    {
        (void)databaseId;
        DAZE::PDatabase* database = m_databaseId != 0 ? DAZE::PLinkResolver::findDatabase(m_databaseId) : nullptr;
        if (stream == nullptr || database == nullptr || !database->isFullyLoaded())
        {
            delete writer;
            return false;
        }
        return database->save(stream, true, nullptr, writer) == DAZE::PE_NO_ERROR;
    }

    wgaLevelLock::wgaLevelLock(uint32_t levelId)
    {
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        m_level = levels != nullptr && levelId != 0 ? levels->getLevel(levelId) : nullptr;
        if (m_level != nullptr)
            m_level->lock();
    }

    wgaLevelLock::wgaLevelLock(wgaLevel& level) : wgaLevelLock(level.getLevelId()) {}

    void wgaLevelLock::unlock()
    {
        if (m_level != nullptr)
            m_level->unlock();
        m_level = nullptr;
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

    wgaLevelManager::wgaLevelManager() { m_listLock.initialize(); }

    wgaLevelManager::~wgaLevelManager()
    {
        for (wgaLevel* level : m_levels)
            delete level;
        m_listLock.terminate();
    }

    uint32_t wgaLevelManager::createLevel(const char* fileName, uint32_t options, uint32_t sessionId)
    {
        uint32_t id = s_nextLevelId.fetch_add(1) + 1;
        wgaLevel* level = new wgaLevel(id, fileName, options, sessionId);
        m_listLock.lock();
        m_levels.push_back(level);
        m_listLock.unlock();
        return id;
    }

    wgaLevel* wgaLevelManager::getLevel(uint32_t levelId) const
    {
        wgaLevel* found = nullptr;
        m_listLock.lock();
        for (wgaLevel* level : m_levels)
            if (level->getLevelId() == levelId)
            {
                found = level;
                break;
            }
        m_listLock.unlock();
        return found;
    }

    bool wgaLevelManager::destroyLevel(uint32_t levelId)
    {
        wgaLevel* found = nullptr;
        m_listLock.lock();
        for (uint32_t i = 0; i < m_levels.size(); ++i)
            if (m_levels[i]->getLevelId() == levelId)
            {
                found = m_levels[i];
                m_levels.removeAt(i);
                break;
            }
        m_listLock.unlock();
        if (found == nullptr)
            return false;
        // No holder may be inside the level when it goes.
        found->lock();
        found->unlock();
        delete found;
        return true;
    }

    namespace
    {
        class wgaUnloadLevelOperation final : public uthAsyncOperation
        {
        public:
            wgaUnloadLevelOperation(wgaLevelManager& manager, uint32_t levelId)
                : uthAsyncOperation("UnloadLevelOperation"), m_manager(manager), m_levelId(levelId)
            {
            }

            uint32_t execute() override
            {
                uint32_t databaseId = 0;
                {
                    wgaLevelLock lock(m_levelId);
                    wgaLevel* level = lock.getLevel();
                    if (level == nullptr)
                        return 0;
                    amaSessionManager* sessions = amaSessionManager::s_instance;
                    amaSession* session = sessions != nullptr ? sessions->getSession(level->getSessionId()) : nullptr;
                    if (session != nullptr && session->activeLevel == m_levelId)
                        return 0;
                    databaseId = level->getDatabaseId();
                    level->setDatabaseId(0);
                }
                if (databaseId != 0)
                    DAZE::PLinkResolver::unload(databaseId);
                return m_manager.destroyLevel(m_levelId) ? m_levelId : 0;
            }

        private:
            wgaLevelManager& m_manager;
            uint32_t m_levelId;
        };
    }

    uthAsyncResult* wgaLevelManager::unloadLevel(uint32_t levelId, bool flag, uint32_t nextLevelId)
    {
        (void)flag;
        (void)nextLevelId;
        wgaUnloadLevelOperation* operation = new wgaUnloadLevelOperation(*this, levelId);
        operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
        return operation;
    }

    wgaLevel* wgaLevelManager::getLevelFromDatabase(uint32_t databaseId) const
    {
        if (databaseId == 0)
            return nullptr;
        wgaLevel* found = nullptr;
        m_listLock.lock();
        for (wgaLevel* level : m_levels)
            if (level->getDatabaseId() == databaseId)
            {
                found = level;
                break;
            }
        m_listLock.unlock();
        return found;
    }

    bool wgaLevelManager::setActiveLevel(uint32_t levelId, uint32_t sessionId)
    {
        amaSessionManager* sessions = amaSessionManager::s_instance;
        amaSession* session = sessions != nullptr ? sessions->getSession(sessionId) : nullptr;
        wgaLevel* level = getLevel(levelId);
        if (session == nullptr || level == nullptr)
            return false;
        session->fallbackLevel = 0;
        amaCameraManager* cameras = session->cameraManager;
        if (wgaLevel* previous = getLevel(session->activeLevel); previous != nullptr && previous != level && cameras != nullptr)
        {
            wgaLevelLock previousLock(*previous);
            cameras->onLevelDeactivated(previous);
        }
        session->activeLevel = levelId;
        if (cameras != nullptr)
        {
            wgaLevelLock levelLock(*level);
            cameras->onLevelActivated(level);
        }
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
