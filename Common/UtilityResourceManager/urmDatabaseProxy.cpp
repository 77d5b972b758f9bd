// Database proxies (one transient "DATABASEPROXY" object of the internal database per resource file)
// with their reference and pin counts and their load and unload requests, and the load and unload
// operations that wait for what the proxies started.
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"

#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <cstring>

namespace Korrin
{
    DAZE::PElement urmDatabaseProxy::s_element("DATABASEPROXY", &urmDatabaseProxy::s_create, &DAZE::PObject::s_element, nullptr, 0, 0);

    namespace
    {
        // The internal database write-locked for a scope; null when the manager has none.
        class InternalDatabaseWrite
        {
        public:
            InternalDatabaseWrite()
                : m_database(DAZE::PLinkResolver::writeLock(urmResourceManager::s_utilityResourceManager.getInternalDatabaseId(), false))
            {
            }
            ~InternalDatabaseWrite() { DAZE::PLinkResolver::releaseWriteLock(m_database); }
            InternalDatabaseWrite(const InternalDatabaseWrite&) = delete;
            InternalDatabaseWrite& operator=(const InternalDatabaseWrite&) = delete;
            DAZE::PDatabase* get() const { return m_database; }

        private:
            DAZE::PDatabase* m_database;
        };

        // With the internal database write-locked: the proxy of the name with one more reference.
        urmDatabaseProxy* getOrCreateLocked(DAZE::PDatabase* database, const char* name)
        {
            if (database == nullptr || name == nullptr || name[0] == '\0')
                return nullptr;
            if (DAZE::PObject* existing = database->link(name))
            {
                if (!existing->isTypeOf(&urmDatabaseProxy::s_element))
                    return nullptr;
                auto* proxy = static_cast<urmDatabaseProxy*>(existing);
                proxy->addReference();
                return proxy;
            }
            DAZE::PResult result = DAZE::PE_NO_ERROR;
            DAZE::PObject* object = database->createObject(&urmDatabaseProxy::s_element, name, &result);
            if (object == nullptr)
                return nullptr;
            // A name reserved in the database leaves the object unnamed.
            if (object->getName() == nullptr || std::strcmp(object->getName(), name) != 0 ||
                database->addObject(object) != DAZE::PE_NO_ERROR)
            {
                delete object;
                return nullptr;
            }
            auto* proxy = static_cast<urmDatabaseProxy*>(object);
            proxy->addReference();
            return proxy;
        }

        bool collectUnused(DAZE::PObject* object, void* context)
        {
            auto* proxy = static_cast<urmDatabaseProxy*>(object);
            if (proxy->isUnused())
                static_cast<CommonCore::ccVector<urmDatabaseProxy*>*>(context)->push_back(proxy);
            return true;
        }

        bool countProxy(DAZE::PObject*, void* context)
        {
            ++*static_cast<uint32_t*>(context);
            return true;
        }
    }

    // ---- urmProxyHandle ----

    urmProxyHandle::~urmProxyHandle() = default;

    const char* urmProxyHandle::getFileName() const { return getProxy()->getName(); }

    urmProxyHandle* urmProxyHandle::acquire()
    {
        getProxy()->addReference();
        return this;
    }

    urmDatabaseProxy* urmProxyHandle::getProxy() { return static_cast<urmDatabaseProxy*>(this); }

    const urmDatabaseProxy* urmProxyHandle::getProxy() const { return static_cast<const urmDatabaseProxy*>(this); }

    // ---- urmDatabaseProxy ----

    urmDatabaseProxy::urmDatabaseProxy(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name)
    {
        setIsTransient(true);
    }

    urmDatabaseProxy::~urmDatabaseProxy() = default;

    DAZE::PObject* urmDatabaseProxy::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) urmDatabaseProxy(database, name);
    }

    void urmDatabaseProxy::s_enablePooledAllocation() { s_element.enablePooledAllocation(sizeof(urmDatabaseProxy), kInstancesPerBlock); }

    DAZE::PElement* urmDatabaseProxy::getElement() const { return &s_element; }

    bool urmDatabaseProxy::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    urmDatabaseProxy* urmDatabaseProxy::s_getOrCreateProxy(CommonCore::ccFileNameRef name)
    {
        InternalDatabaseWrite database;
        return getOrCreateLocked(database.get(), name.c_str());
    }

    void urmDatabaseProxy::s_getOrCreateProxies(const CommonCore::ccVector<CommonCore::ccFileName>& names,
                                                CommonCore::ccVector<urmDatabaseProxy*>& proxies)
    {
        InternalDatabaseWrite database;
        for (const CommonCore::ccFileName& name : names)
        {
            urmDatabaseProxy* proxy = getOrCreateLocked(database.get(), name.c_str());
            if (proxy == nullptr)
                continue;
            if (proxies.push_back(proxy) == nullptr)
                proxy->releaseReference();
        }
    }

    void urmDatabaseProxy::s_deleteUnusedProxies()
    {
        InternalDatabaseWrite database;
        if (database.get() == nullptr)
            return;
        CommonCore::ccVector<urmDatabaseProxy*> unused;
        database.get()->forEachObjectOfType(&s_element, &collectUnused, &unused);
        for (urmDatabaseProxy* proxy : unused)
            delete proxy;
    }

    uint32_t urmDatabaseProxy::s_countProxies()
    {
        InternalDatabaseWrite database;
        uint32_t count = 0;
        if (database.get() != nullptr)
            database.get()->forEachObjectOfType(&s_element, &countProxy, &count);
        return count;
    }

    void urmDatabaseProxy::releaseReference()
    {
        // Never below 0: a surplus release would make the proxy look referenced again.
        uint32_t count = m_referenceCount.load(std::memory_order_acquire);
        while (count != 0 && !m_referenceCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        {
        }
    }

    void urmDatabaseProxy::unpin()
    {
        // An unpin without a pin (a context loaded unpinned and unloaded) leaves the count at 0: a
        // wrapped count would keep the file loaded for ever.
        uint32_t count = m_pinCount.load(std::memory_order_acquire);
        while (count != 0 && !m_pinCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        {
        }
    }

    uint32_t urmDatabaseProxy::getNewestDatabaseId() const
    {
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        return m_databaseIds.empty() ? 0 : m_databaseIds.back();
    }

    uint32_t urmDatabaseProxy::getDatabaseIdCount() const
    {
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        return m_databaseIds.size();
    }

    void urmDatabaseProxy::addDatabaseId(uint32_t id)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        m_databaseIds.push_back(id);
    }

    void urmDatabaseProxy::requestLoad(urmLoadOperation* operation, uint32_t priority, bool synchronousRead)
    {
        // The resource link resolver reads every file through the whole-file reader; the flag has no
        // further use in its requests.
        (void)synchronousRead;
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        if (!m_databaseIds.empty())
            return;
        if (m_pendingLoad != nullptr)
        {
            urmLinkResolver::addOwnerRequest(m_pendingLoad, operation, priority);
            operation->addRecord(m_pendingLoad, this);
            return;
        }
        const CommonCore::ccFileName fileName(getName());
        urmDatabaseRecord* record = nullptr;
        uint32_t id = 0;
        urmLoadRequest request;
        request.outRecord = &record;
        request.outId = &id;
        request.priority = priority;
        request.name = getName();
        request.fileName = &fileName;
        request.owner = operation;
        request.userValue = 0;
        const DAZE::PResult result = urmLinkResolver::loadDatabase(request);
        if (record != nullptr)
        {
            m_pendingLoad = record;
            operation->addRecord(record, this);
        }
        else if (result == DAZE::PE_NAME_EXISTS && id != 0)
        {
            m_databaseIds.push_back(id);
        }
    }

    void urmDatabaseProxy::onLoaded(urmDatabaseRecord* record)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        if (record == nullptr || record != m_pendingLoad)
            return;
        m_databaseIds.push_back(record->id);
        m_pendingLoad = nullptr;
    }

    void urmDatabaseProxy::requestUnload(urmUnloadOperation* operation)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(urmResourceManager::s_getProxySemaphore());
        if (getPinCount() != 0)
            return;
        for (uint32_t id : m_databaseIds)
        {
            urmUnloadRecord* record = nullptr;
            urmLinkResolver::unbindObjects(&record, id);
            if (record != nullptr)
                operation->addRecord(record);
        }
        m_databaseIds.clear();
    }

    // ---- urmLoadOperation ----

    urmLoadOperation::urmLoadOperation(urmResourceContext* context)
        : uthAsyncOperation(kOperationName), m_context(context), m_contextId(context != nullptr ? context->getId() : 0)
    {
    }

    urmLoadOperation::~urmLoadOperation()
    {
        for (const SRecord& entry : m_records)
        {
            urmLinkResolver::releaseOwner(entry.record, this);
            entry.proxy->releaseReference();
        }
    }

    void urmLoadOperation::addRecord(urmDatabaseRecord* record, urmDatabaseProxy* proxy)
    {
        proxy->addReference();
        if (m_records.push_back(SRecord{record, proxy}) == nullptr)
        {
            // Not waited for: the owner request and the reference go back at once.
            urmLinkResolver::releaseOwner(record, this);
            proxy->releaseReference();
        }
    }

    void urmLoadOperation::startOrRun(uint32_t threadPriority)
    {
        if (!m_records.empty())
            start(0, threadPriority);
        else
            runSynchronously();
    }

    uint32_t urmLoadOperation::execute()
    {
        uint32_t result = 0;
        for (const SRecord& entry : m_records)
        {
            while (entry.record->done.load(std::memory_order_acquire) == 0)
                DAZE::DAZEOS::sleep(kPollMilliseconds);
            if (entry.record->failed.load(std::memory_order_acquire) != 0)
                result = 1;
            entry.proxy->onLoaded(entry.record);
            urmLinkResolver::releaseOwner(entry.record, this);
            entry.proxy->releaseReference();
        }
        m_records.clear();
        if (m_contextId != 0)
        {
            urmResourceManager& manager = urmResourceManager::s_utilityResourceManager;
            if (urmResourceContext* context = manager.lockContext(m_contextId))
            {
                context->setState(urmResourceContext::STATE_LOADED);
                manager.unlockContext(context);
            }
        }
        return result;
    }

    // ---- urmUnloadOperation ----

    urmUnloadOperation::urmUnloadOperation(urmResourceContext* context)
        : uthAsyncOperation(kOperationName), m_context(context), m_contextId(context != nullptr ? context->getId() : 0)
    {
    }

    urmUnloadOperation::~urmUnloadOperation()
    {
        for (urmUnloadRecord* record : m_records)
            urmLinkResolver::releaseUnloadRecord(record);
    }

    void urmUnloadOperation::addRecord(urmUnloadRecord* record)
    {
        if (m_records.push_back(record) == nullptr)
            urmLinkResolver::releaseUnloadRecord(record);
    }

    void urmUnloadOperation::startOrRun(uint32_t threadPriority)
    {
        if (!m_records.empty())
            start(0, threadPriority);
        else
            runSynchronously();
    }

    uint32_t urmUnloadOperation::execute()
    {
        for (urmUnloadRecord* record : m_records)
        {
            while (record->done.load(std::memory_order_acquire) == 0)
            {
                DAZE::DAZEOS::sleep(kPollMilliseconds);
                if (urmBindManager* bindManager = urmBindManager::s_getInstance())
                    bindManager->update();
            }
            urmLinkResolver::releaseUnloadRecord(record);
        }
        m_records.clear();
        if (m_contextId != 0)
        {
            urmResourceManager& manager = urmResourceManager::s_utilityResourceManager;
            if (urmResourceContext* context = manager.lockContext(m_contextId))
            {
                context->setState(urmResourceContext::STATE_UNLOADED);
                manager.unlockContext(context);
            }
        }
        return 0;
    }
}
