// The level list and the active level of each session.
#include "Engine/World/WorldGame/wgaLevelManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaCameraManager.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/World/WorldGame/wgaDetectionLevel.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "Engine/World/WorldGame/wgaStreamingManager.h"
#include "Engine/World/WorldGame/wgaTriggerManager.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PRootNode.h"

#include <mutex>
#include <new>

namespace Korrin
{
    wgaLevelManager* wgaLevelManager::s_instance = nullptr;
    std::atomic<uint32_t> wgaLevelManager::s_nextLevelId{0};

    namespace
    {
        // Gives an owning slot a new object: the one it held before is destroyed, unless it is the same.
        template <class T>
        void replaceOwned(T*& slot, T* next)
        {
            if (next == slot)
                return;
            T* previous = slot;
            slot = next;
            delete previous;
        }
    }

    wgaLevel::wgaLevel(uint32_t levelId, const char* fileName, uint32_t options, uint32_t sessionId)
        : m_levelId(levelId), m_sessionId(sessionId), m_options(options),
          m_fileName(fileName), m_deleteRequests{&m_deleteRequests, &m_deleteRequests, nullptr}
    {
        m_lock.initialize();
    }

    wgaLevel::~wgaLevel()
    {
        // Requests still queued go with their nodes; their objects go with the database.
        while (m_deleteRequests.next != &m_deleteRequests)
            eraseDeleteRequest(m_deleteRequests.next);
        delete m_triggerManager;
        delete m_detectionLevel;
        delete m_streamingManager;
        m_lock.terminate();
    }

    DAZE::PDatabase* wgaLevel::getDatabase() const { return m_databaseId != 0 ? DAZE::PLinkResolver::findDatabase(m_databaseId) : nullptr; }

    void wgaLevel::setTriggerManager(wgaTriggerManager* manager) { replaceOwned(m_triggerManager, manager); }

    void wgaLevel::setDetectionLevel(wgaDetectionLevel* detection) { replaceOwned(m_detectionLevel, detection); }

    void wgaLevel::setStreamingManager(wgaStreamingManager* manager) { replaceOwned(m_streamingManager, manager); }

    wgaLevel::DeleteRequest* wgaLevel::findDeleteRequest(const DAZE::PObject* object) const
    {
        for (DeleteRequest* request = m_deleteRequests.next; request != &m_deleteRequests; request = request->next)
            if (request->object == object)
                return request;
        return nullptr;
    }

    void wgaLevel::eraseDeleteRequest(DeleteRequest* request)
    {
        request->previous->next = request->next;
        request->next->previous = request->previous;
        delete request;
    }

    uint32_t wgaLevel::getDeleteRequestCount() const
    {
        uint32_t count = 0;
        for (const DeleteRequest* request = m_deleteRequests.next; request != &m_deleteRequests; request = request->next)
            ++count;
        return count;
    }

    void wgaLevel::requestDeleteObject(DAZE::PObject* object)
    {
        if (object == nullptr || findDeleteRequest(object) != nullptr)
            return;
        DeleteRequest* sentinel = &m_deleteRequests;
        DeleteRequest* request = new DeleteRequest{sentinel, sentinel->previous, object};
        sentinel->previous->next = request;
        sentinel->previous = request;
    }

    bool wgaLevel::processDeleteObject(DAZE::PObject* object, bool notify)
    {
        DeleteRequest* request = object != nullptr ? findDeleteRequest(object) : nullptr;
        if (request == nullptr)
            return false;
        eraseDeleteRequest(request);
        destroyObject(object, notify);
        return true;
    }

    uint32_t wgaLevel::processDeleteObjectRequests(bool notify)
    {
        uint32_t count = 0;
        // The head is read again after each destruction: destroying one object may queue others, which
        // this call destroys too.
        while (m_deleteRequests.next != &m_deleteRequests)
        {
            DAZE::PObject* object = m_deleteRequests.next->object;
            eraseDeleteRequest(m_deleteRequests.next);
            destroyObject(object, notify);
            ++count;
        }
        if (m_detectionLevel != nullptr)
            m_detectionLevel->cleanUp();
        return count;
    }

    void wgaLevel::dropRequestsBelow(const DAZE::PNode& node)
    {
        DeleteRequest* request = m_deleteRequests.next;
        while (request != &m_deleteRequests)
        {
            DeleteRequest* next = request->next;
            DAZE::PObject* object = request->object;
            if (object->isTypeOf(&DAZE::PNode::s_element))
            {
                const DAZE::PNode* parent = static_cast<DAZE::PNode*>(object)->getParent();
                while (parent != nullptr && parent != &node)
                    parent = parent->getParent();
                if (parent == &node)
                    eraseDeleteRequest(request);
            }
            request = next;
        }
    }

    void wgaLevel::destroyObject(DAZE::PObject* object, bool notify)
    {
        const bool isNode = object->isTypeOf(&DAZE::PNode::s_element);
        if (notify && !isNode)
        {
            // The listeners see the object, still whole, with its name.
            kriEvent event;
            event.kind = 3;
            event.subKind = 5;
            event.object = object;
            event.data = uint64_t(reinterpret_cast<uintptr_t>(object->getName()));
            wgaEventListener::s_sendEvent(event);
        }
        // The nodes below a node are deleted with it and must not be destroyed a second time.
        if (isNode)
            dropRequestsBelow(*static_cast<DAZE::PNode*>(object));
        delete object;
    }

    DAZE::PNode* wgaLevel::getSceneRoot() const
    {
        DAZE::PDatabase* database = getDatabase();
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
        DAZE::PDatabase* database = getDatabase();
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
        std::lock_guard<DAZE::PCriticalSection> hold(m_listLock);
        m_levels.push_back(level);
        return id;
    }

    wgaLevel* wgaLevelManager::getLevel(uint32_t levelId) const
    {
        std::lock_guard<DAZE::PCriticalSection> hold(m_listLock);
        for (wgaLevel* level : m_levels)
            if (level->getLevelId() == levelId)
                return level;
        return nullptr;
    }

    bool wgaLevelManager::destroyLevel(uint32_t levelId)
    {
        wgaLevel* found = nullptr;
        {
            std::lock_guard<DAZE::PCriticalSection> hold(m_listLock);
            for (uint32_t i = 0; i < m_levels.size() && found == nullptr; ++i)
                if (m_levels[i]->getLevelId() == levelId)
                {
                    found = m_levels[i];
                    m_levels.removeAt(i);
                }
        }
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
        std::lock_guard<DAZE::PCriticalSection> hold(m_listLock);
        for (wgaLevel* level : m_levels)
            if (level->getDatabaseId() == databaseId)
                return level;
        return nullptr;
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
