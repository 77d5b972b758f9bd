// The resource manager: the list of resource contexts under a reader-slot lock, context loads and
// unloads as asynchronous operations (unloads possibly deferred to the next flush), the database
// lookups by file name, the tools' synchronous single-file loading and the module's start and stop.
#include "Common/UtilityResourceManager/urmResourceManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PReadWriteLock.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Korrin
{
    urmResourceManager urmResourceManager::s_utilityResourceManager;

    namespace
    {
        constexpr const char* kSourceFile = "Common/UtilityResourceManager/urmResourceManager";

        DAZE::PCriticalSectionSemaphore* s_proxySemaphore = nullptr;
        urmResourceManager::DebugPrintHook s_debugPrintHook = nullptr;

        bool collectNewestId(DAZE::PObject* object, void* context)
        {
            const uint32_t id = static_cast<urmDatabaseProxy*>(object)->getNewestDatabaseId();
            if (id != 0)
                static_cast<CommonCore::ccVector<uint32_t>*>(context)->push_back(id);
            return true;
        }
    }

    // One reader bit of the context list held for a scope. With all 32 bits taken, a reader waits
    // until one is given back.
    class urmResourceManager::ReaderScope
    {
    public:
        explicit ReaderScope(urmResourceManager& manager) : m_manager(manager)
        {
            if (manager.m_contextsLock == nullptr)
                return;
            for (;;)
            {
                manager.m_maskGuard->lock();
                uint32_t bit = 1;
                while (bit != 0 && (manager.m_readerSlots & bit) != 0)
                    bit <<= 1;
                if (bit != 0)
                    manager.m_readerSlots |= bit;
                manager.m_maskGuard->unlock();
                if (bit != 0)
                {
                    m_bit = bit;
                    break;
                }
                DAZE::DAZEOS::sleep(0);
            }
            manager.m_contextsLock->readLock(m_bit);
        }
        ~ReaderScope()
        {
            if (m_bit == 0)
                return;
            m_manager.m_contextsLock->releaseReadLock(m_bit);
            m_manager.m_maskGuard->lock();
            m_manager.m_readerSlots &= ~m_bit;
            m_manager.m_maskGuard->unlock();
        }
        ReaderScope(const ReaderScope&) = delete;
        ReaderScope& operator=(const ReaderScope&) = delete;

    private:
        urmResourceManager& m_manager;
        uint32_t m_bit = 0;
    };

    // ---- urmResourceContext ----

    urmResourceContext* urmResourceContext::s_create(const char* name, uint32_t id)
    {
        DAZE::PCriticalSectionSemaphore* lock = DAZE::DAZEOS::createCriticalSectionSemaphore();
        if (lock == nullptr)
            return nullptr;
        void* block = CommonCore::memoryAlloc(sizeof(urmResourceContext), kSourceFile, __LINE__, "urmResourceContext");
        if (block == nullptr)
        {
            DAZE::DAZEOS::destroyCriticalSectionSemaphore(lock);
            return nullptr;
        }
        auto* context = new (block) urmResourceContext();
        context->m_name.copy(name);
        context->m_id = id;
        context->m_lock = lock;
        return context;
    }

    void urmResourceContext::s_destroy(urmResourceContext* context)
    {
        if (context == nullptr)
            return;
        context->~urmResourceContext();
        CommonCore::memoryFree(context, kSourceFile, __LINE__);
    }

    urmResourceContext::~urmResourceContext()
    {
        for (urmDatabaseProxy* proxy : m_resources)
            proxy->releaseReference();
        m_resources.clearAndFree();
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(m_lock);
        m_lock = nullptr;
    }

    bool urmResourceContext::appendProxy(urmDatabaseProxy* proxy, bool unique)
    {
        if (proxy == nullptr)
            return false;
        if ((unique && m_resources.contains(proxy)) || m_resources.push_back(proxy) == nullptr)
        {
            proxy->releaseReference();
            return false;
        }
        return true;
    }

    DAZE::PResult urmResourceContext::addResource(CommonCore::ccFileNameRef name)
    {
        if (name.c_str() == nullptr || name.c_str()[0] == '\0')
            return DAZE::PE_NO_ERROR;
        appendProxy(urmDatabaseProxy::s_getOrCreateProxy(name), false);
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmResourceContext::addResourceUnique(CommonCore::ccFileNameRef name)
    {
        if (name.c_str() == nullptr || name.c_str()[0] == '\0')
            return DAZE::PE_NO_ERROR;
        appendProxy(urmDatabaseProxy::s_getOrCreateProxy(name), true);
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmResourceContext::addResourceUniquePinned(CommonCore::ccFileNameRef name)
    {
        if (name.c_str() == nullptr || name.c_str()[0] == '\0')
            return DAZE::PE_NO_ERROR;
        urmDatabaseProxy* proxy = urmDatabaseProxy::s_getOrCreateProxy(name);
        if (appendProxy(proxy, true))
            proxy->pin();
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmResourceContext::addResources(const CommonCore::ccVector<CommonCore::ccFileName>& names)
    {
        CommonCore::ccVector<urmDatabaseProxy*> proxies;
        urmDatabaseProxy::s_getOrCreateProxies(names, proxies);
        m_resources.reserve(m_resources.size() + proxies.size());
        for (urmDatabaseProxy* proxy : proxies)
            appendProxy(proxy, false);
        return DAZE::PE_NO_ERROR;
    }

    const char* urmResourceContext::getResourceByIndex(uint32_t index) const { return m_resources[index]->getName(); }

    void urmResourceContext::pinResources()
    {
        for (urmDatabaseProxy* proxy : m_resources)
            proxy->pin();
    }

    void urmResourceContext::unpinResources()
    {
        for (urmDatabaseProxy* proxy : m_resources)
            proxy->unpin();
    }

    void urmResourceContext::copyResources(const urmResourceContext* other)
    {
        if (other == nullptr)
            return;
        // The names are taken first: copying a context onto itself reads a list that grows.
        CommonCore::ccVector<CommonCore::ccFileName> names;
        names.reserve(other->m_resources.size());
        for (urmDatabaseProxy* proxy : other->m_resources)
            names.push_back(CommonCore::ccFileName(proxy->getName()));
        addResources(names);
    }

    void urmResourceContext::collectDatabaseIds(CommonCore::ccVector<uint32_t>& ids) const
    {
        for (urmDatabaseProxy* proxy : m_resources)
        {
            const uint32_t id = proxy->getNewestDatabaseId();
            if (id != 0)
                ids.push_back(id);
        }
    }

    // ---- urmResourceManager: module ----

    urmResourceManager::urmResourceManager() : DAZE::PCoreModule(kModuleName, DAZE::PCoreModule::kDefaultPriority)
    {
        m_deferredSection.initialize();
    }

    urmResourceManager::~urmResourceManager()
    {
        m_deferredUnloads.clearAndFree();
        m_deferredSection.terminate();
    }

    DAZE::PResult urmResourceManager::initialize() { return start(); }

    void urmResourceManager::terminate() { stop(); }

    DAZE::PResult urmResourceManager::start()
    {
        if (m_started != 0)
            return DAZE::PE_NO_ERROR;
        // A manager started again (after an orderly shutdown stopped its deferral) defers unloads anew.
        m_deferringUnloads = 1;
        urmDatabaseProxy::s_enablePooledAllocation();
        DAZE::PResult result = urmLinkResolver::s_initialize();
        if (result != DAZE::PE_NO_ERROR)
            return result;
        result = DAZE::PE_NO_ERROR;
        const uint32_t id = DAZE::PLinkResolver::createDatabase(kInternalDatabaseName, "", &result);
        if (result != DAZE::PE_NO_ERROR)
            return result;
        if (id == 0)
            return DAZE::PE_FUNCTION_FAILED;
        m_internalDatabase = id;
        if (m_contextsLock == nullptr)
        {
            void* block = DAZE::PMalloc(sizeof(DAZE::PReadWriteLock));
            DAZE::PCriticalSectionSemaphore* guard = DAZE::DAZEOS::createCriticalSectionSemaphore();
            if (block == nullptr || guard == nullptr)
            {
                DAZE::PFree(block);
                DAZE::DAZEOS::destroyCriticalSectionSemaphore(guard);
                return DAZE::PE_OUT_OF_MEMORY;
            }
            m_contextsLock = new (block) DAZE::PReadWriteLock();
            m_maskGuard = guard;
        }
        if (s_proxySemaphore == nullptr)
        {
            s_proxySemaphore = DAZE::DAZEOS::createCriticalSectionSemaphore();
            if (s_proxySemaphore == nullptr)
                return DAZE::PE_OUT_OF_MEMORY;
        }
        m_started = 1;
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmResourceManager::stop()
    {
        if (m_started == 0)
            return DAZE::PE_NO_ERROR;
        // The refusals come first: a refused stop leaves the manager whole, semaphore included, so
        // that the proxies' requests still run under it.
        if (getContextCount() != 0)
            return DAZE::PE_FUNCTION_FAILED;
        uint32_t proxies = 0;
        {
            DAZE::PReadLockMaskAllocator& allocator = DAZE::PLinkResolver::getResolverBitAllocator();
            const uint32_t bit = allocator.allocateWaiting();
            if (DAZE::PDatabase* database = DAZE::PLinkResolver::readLock(m_internalDatabase, false, bit))
            {
                database->forEachObjectOfType(
                    &urmDatabaseProxy::s_element,
                    [](DAZE::PObject*, void* count)
                    {
                        ++*static_cast<uint32_t*>(count);
                        return true;
                    },
                    &proxies);
                DAZE::PLinkResolver::releaseReadLock(database, bit);
            }
            allocator.free(bit);
        }
        if (proxies != 0)
            return DAZE::PE_FUNCTION_FAILED;

        m_started = 0;
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(s_proxySemaphore);
        s_proxySemaphore = nullptr;
        if (m_internalDatabase != 0)
            DAZE::PLinkResolver::unload(m_internalDatabase);
        m_internalDatabase = 0;
        if (m_contextsLock != nullptr)
        {
            m_contextsLock->~PReadWriteLock();
            DAZE::PFree(m_contextsLock);
            m_contextsLock = nullptr;
        }
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(m_maskGuard);
        m_maskGuard = nullptr;
        m_readerSlots = 0;
        urmLinkResolver::s_terminate();
        return DAZE::PE_NO_ERROR;
    }

    DAZE::PCriticalSectionSemaphore* urmResourceManager::s_getProxySemaphore() { return s_proxySemaphore; }

    void urmResourceManager::s_setDebugPrintHook(DebugPrintHook hook) { s_debugPrintHook = hook; }

    // ---- Context list ----

    void urmResourceManager::writeLock()
    {
        if (m_contextsLock != nullptr)
            m_contextsLock->writeLock();
    }

    void urmResourceManager::writeUnlock()
    {
        if (m_contextsLock != nullptr)
            m_contextsLock->releaseWriteLock();
    }

    urmResourceContext* urmResourceManager::findLocked(uint32_t id) const
    {
        for (urmResourceContext* context = m_contexts; context != nullptr; context = context->m_next)
        {
            if (context->m_id == id)
                return context;
        }
        return nullptr;
    }

    uint32_t urmResourceManager::getReaderSlotMask()
    {
        if (m_maskGuard == nullptr)
            return m_readerSlots;
        m_maskGuard->lock();
        const uint32_t mask = m_readerSlots;
        m_maskGuard->unlock();
        return mask;
    }

    uint32_t urmResourceManager::getContextCount()
    {
        writeLock();
        uint32_t count = 0;
        for (urmResourceContext* context = m_contexts; context != nullptr; context = context->m_next)
            ++count;
        writeUnlock();
        return count;
    }

    uint32_t urmResourceManager::createContext(const char* name)
    {
        const uint32_t id = m_nextContextId.fetch_add(1, std::memory_order_acq_rel) + 1;
        urmResourceContext* context = urmResourceContext::s_create(name, id);
        if (context == nullptr)
            return 0;
        writeLock();
        context->m_next = m_contexts;
        m_contexts = context;
        writeUnlock();
        return id;
    }

    bool urmResourceManager::findContext(const char* name, uint32_t* id)
    {
        bool found = false;
        writeLock();
        for (urmResourceContext* context = m_contexts; context != nullptr; context = context->m_next)
        {
            if (name != nullptr && context->m_name.c_str() != nullptr && std::strcmp(context->m_name.c_str(), name) == 0)
            {
                if (id != nullptr)
                    *id = context->m_id;
                found = true;
                break;
            }
        }
        writeUnlock();
        return found;
    }

    DAZE::PResult urmResourceManager::destroyContext(uint32_t id)
    {
        // A deferred unload of the context still waiting for the flush is carried out now and waited
        // for: left in the list it would outlive the context it was asked for.
        CommonCore::ccVector<urmUnloadOperation*> pending;
        m_deferredSection.lock();
        for (uint32_t i = 0; i < m_deferredUnloads.size();)
        {
            if (m_deferredUnloads[i]->getContextId() == id && pending.push_back(m_deferredUnloads[i]) != nullptr)
                m_deferredUnloads.removeAt(i);
            else
                ++i;
        }
        m_deferredSection.unlock();
        for (urmUnloadOperation* operation : pending)
        {
            runUnload(operation);
            operation->wait();
            operation->release();
        }

        writeLock();
        urmResourceContext** link = &m_contexts;
        while (*link != nullptr && (*link)->m_id != id)
            link = &(*link)->m_next;
        urmResourceContext* context = *link;
        if (context != nullptr)
            *link = context->m_next;
        writeUnlock();
        if (context == nullptr)
            return DAZE::PE_NOT_FOUND;

        // Once unlinked nobody can find it; wait for the thread that holds it to let go.
        context->m_lock->lock();
        context->m_lock->unlock();
        urmResourceContext::s_destroy(context);
        urmDatabaseProxy::s_deleteUnusedProxies();
        return DAZE::PE_NO_ERROR;
    }

    uint32_t urmResourceManager::cloneContext(uint32_t id)
    {
        const uint32_t cloneId = createContext(kCloneContextName);
        if (cloneId == 0)
            return 0;
        CommonCore::ccVector<CommonCore::ccFileName> names;
        if (urmResourceContext* source = lockContext(id))
        {
            names.reserve(source->getResourcesCount());
            for (uint32_t i = 0; i < source->getResourcesCount(); ++i)
                names.push_back(CommonCore::ccFileName(source->getResourceByIndex(i)));
            unlockContext(source);
        }
        if (urmResourceContext* clone = lockContext(cloneId))
        {
            clone->addResources(names);
            unlockContext(clone);
        }
        return cloneId;
    }

    urmResourceContext* urmResourceManager::lockContext(uint32_t id)
    {
        ReaderScope reader(*this);
        urmResourceContext* context = findLocked(id);
        if (context != nullptr)
            context->m_lock->lock();
        return context;
    }

    void urmResourceManager::unlockContext(urmResourceContext* context)
    {
        if (context != nullptr)
            context->m_lock->unlock();
    }

    void urmResourceManager::getContextIds(uint32_t* ids, uint32_t* count) { findContextIds(ids, count, nullptr); }

    void urmResourceManager::findContextIds(uint32_t* ids, uint32_t* count, const char* text)
    {
        if (count == nullptr)
            return;
        uint32_t stored = 0;
        writeLock();
        for (urmResourceContext* context = m_contexts; context != nullptr && stored < *count; context = context->m_next)
        {
            if (text != nullptr && (context->m_name.c_str() == nullptr || std::strstr(context->m_name.c_str(), text) == nullptr))
                continue;
            if (ids != nullptr)
                ids[stored] = context->m_id;
            ++stored;
        }
        writeUnlock();
        *count = stored;
    }

    // ---- Loading ----

    uthAsyncResult* urmResourceManager::loadContext(uint32_t id, uioEPriority priority, bool pin, bool synchronousRead)
    {
        urmResourceContext* context = lockContext(id);
        auto* operation = new urmLoadOperation(context);
        if (context != nullptr)
        {
            if (pin)
                context->pinResources();
            context->setState(urmResourceContext::STATE_LOADING);
            for (urmDatabaseProxy* proxy : context->m_resources)
                proxy->requestLoad(operation, static_cast<uint32_t>(priority), synchronousRead);
            unlockContext(context);
        }
        operation->startOrRun(kOperationThreadPriority);
        return operation;
    }

    uthAsyncResult* urmResourceManager::loadContextUnpinned(uint32_t id, uioEPriority priority)
    {
        return loadContext(id, priority, false, false);
    }

    void urmResourceManager::requestContextUnloads(urmResourceContext* context, urmUnloadOperation* operation)
    {
        context->unpinResources();
        context->setState(urmResourceContext::STATE_UNLOADING);
        for (urmDatabaseProxy* proxy : context->m_resources)
            proxy->requestUnload(operation);
    }

    void urmResourceManager::runUnload(urmUnloadOperation* operation)
    {
        if (urmResourceContext* context = lockContext(operation->getContextId()))
        {
            requestContextUnloads(context, operation);
            unlockContext(context);
        }
        operation->startOrRun(kOperationThreadPriority);
    }

    uthAsyncResult* urmResourceManager::unloadContext(uint32_t id, bool deferred)
    {
        urmResourceContext* context = lockContext(id);
        auto* operation = new urmUnloadOperation(context);
        if (deferred && m_deferringUnloads != 0)
        {
            unlockContext(context);
            // The list keeps a reference of its own: the caller may release the result before the flush.
            operation->addRef();
            m_deferredSection.lock();
            const bool listed = m_deferredUnloads.push_back(operation) != nullptr;
            m_deferredSection.unlock();
            if (listed)
                return operation;
            // No room in the list: the unload runs now instead of never.
            operation->release();
            runUnload(operation);
            return operation;
        }
        if (context != nullptr)
        {
            requestContextUnloads(context, operation);
            unlockContext(context);
        }
        operation->startOrRun(kOperationThreadPriority);
        return operation;
    }

    uthAsyncResult* urmResourceManager::unloadContextKeeping(uint32_t unloadId, uint32_t keepId)
    {
        if (urmResourceContext* keep = lockContext(keepId))
        {
            keep->pinResources();
            unlockContext(keep);
        }
        return unloadContext(unloadId, false);
    }

    void urmResourceManager::flushDeferredUnloads()
    {
        CommonCore::ccVector<urmUnloadOperation*> operations;
        m_deferredSection.lock();
        operations = std::move(m_deferredUnloads);
        m_deferredSection.unlock();
        for (urmUnloadOperation* operation : operations)
        {
            runUnload(operation);
            operation->release();
        }
    }

    void urmResourceManager::stopDeferringUnloads()
    {
        m_deferringUnloads = 0;
        flushDeferredUnloads();
        m_deferredSection.lock();
        m_deferredUnloads.clearAndFree();
        m_deferredSection.unlock();
    }

    uint32_t urmResourceManager::getDeferredUnloadCount()
    {
        m_deferredSection.lock();
        const uint32_t count = m_deferredUnloads.size();
        m_deferredSection.unlock();
        return count;
    }

    // ---- Databases ----

    DAZE::PResult urmResourceManager::getDatabase(uint32_t* id, CommonCore::ccFileNameRef name)
    {
        if (id == nullptr)
            return DAZE::PE_NULL_POINTER;
        {
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(m_internalDatabase, false);
            DAZE::PObject* object = database != nullptr && name.c_str() != nullptr ? database->link(name.c_str()) : nullptr;
            const bool isProxy = object != nullptr && object->isTypeOf(&urmDatabaseProxy::s_element);
            if (isProxy)
                *id = static_cast<urmDatabaseProxy*>(object)->getNewestDatabaseId();
            DAZE::PLinkResolver::releaseWriteLock(database);
            if (isProxy)
                return DAZE::PE_NO_ERROR;
        }
        return DAZE::PLinkResolver::getDatabase(id, name.c_str(), nullptr, false);
    }

    void urmResourceManager::registerReloadedDatabase(CommonCore::ccFileNameRef name, uint32_t databaseId)
    {
        if (name.c_str() == nullptr)
            return;
        bool registered = false;
        {
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(m_internalDatabase, false);
            DAZE::PObject* object = database != nullptr ? database->link(name.c_str()) : nullptr;
            if (object != nullptr && object->isTypeOf(&urmDatabaseProxy::s_element))
            {
                static_cast<urmDatabaseProxy*>(object)->addDatabaseId(databaseId);
                registered = true;
            }
            DAZE::PLinkResolver::releaseWriteLock(database);
        }
        if (registered || DAZE::PLinkResolver::findDatabaseByName(name.c_str()) == 0 || s_debugPrintHook == nullptr)
            return;
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Warning : could not reload database %s because it was not loaded through urmResourceManager but through "
                      "PLinkResolver.\n",
                      name.c_str());
        s_debugPrintHook(text);
    }

    void urmResourceManager::getLoadedDatabaseIds(CommonCore::ccVector<uint32_t>& ids)
    {
        DAZE::PReadLockMaskAllocator& allocator = DAZE::PLinkResolver::getResolverBitAllocator();
        const uint32_t bit = allocator.allocateWaiting();
        if (DAZE::PDatabase* database = DAZE::PLinkResolver::readLock(m_internalDatabase, false, bit))
        {
            database->forEachObjectOfType(&urmDatabaseProxy::s_element, &collectNewestId, &ids);
            DAZE::PLinkResolver::releaseReadLock(database, bit);
        }
        allocator.free(bit);
    }

    // ---- Synchronous loading ----

    namespace
    {
        // The checks both synchronous functions make: 9 outside the tools or for an unknown file, 0
        // and done for an empty name; -1 to go on.
        int32_t checkSynchronousFile(CommonCore::ccFileNameRef file)
        {
            if (CommonCore::getApplicationType() != CommonCore::ccEApplicationType_Tool)
                return DAZE::PE_FUNCTION_FAILED;
            if (file.c_str() == nullptr || file.c_str()[0] == '\0')
                return DAZE::PE_NO_ERROR;
            if (!uprPathResolver::fileExists(file))
                return DAZE::PE_FUNCTION_FAILED;
            return -1;
        }

        // Loads a context with pin at the synchronous priority and waits: the operation's result.
        uint32_t loadAndWait(uint32_t id)
        {
            uthAsyncResult* operation = urmResourceManager::s_utilityResourceManager.loadContext(
                id, static_cast<uioEPriority>(urmResourceManager::kSynchronousPriority), true, false);
            operation->wait();
            const uint32_t result = operation->getResult();
            operation->release();
            return result;
        }
    }

    DAZE::PResult urmResourceManager::s_synchronousLoading(CommonCore::ccFileNameRef file, const char* contextName, uint32_t* contextId)
    {
        const int32_t check = checkSynchronousFile(file);
        if (check >= 0)
            return static_cast<DAZE::PResult>(check);
        urmResourceManager& manager = s_utilityResourceManager;

        if (DAZE::PLinkResolver::findDatabaseByName(file.c_str()) != 0)
        {
            if (*contextId == 0)
            {
                *contextId = manager.createContext(contextName);
                uthAsyncResult* operation = manager.loadContext(*contextId, static_cast<uioEPriority>(kSynchronousPriority), true, false);
                operation->release();
            }
            if (urmResourceContext* context = manager.lockContext(*contextId))
            {
                context->addResourceUniquePinned(file);
                manager.unlockContext(context);
            }
            return DAZE::PE_NO_ERROR;
        }

        const uint32_t oldId = *contextId;
        const uint32_t newId = manager.createContext(contextName);
        if (urmResourceContext* context = manager.lockContext(newId))
        {
            if (oldId != 0)
            {
                if (urmResourceContext* old = manager.lockContext(oldId))
                {
                    context->copyResources(old);
                    manager.unlockContext(old);
                }
            }
            context->addResourceUnique(file);
            manager.unlockContext(context);
        }
        const uint32_t loadResult = loadAndWait(newId);
        if (oldId != 0)
            s_synchronousUnloadContext(oldId);
        *contextId = newId;
        return loadResult > 0 ? DAZE::PE_FUNCTION_FAILED : DAZE::PE_NO_ERROR;
    }

    DAZE::PResult urmResourceManager::s_synchronousUnloading(CommonCore::ccFileNameRef file, const char* contextName, uint32_t* contextId)
    {
        const int32_t check = checkSynchronousFile(file);
        if (check >= 0)
            return static_cast<DAZE::PResult>(check);
        if (DAZE::PLinkResolver::findDatabaseByName(file.c_str()) == 0)
            return DAZE::PE_NO_ERROR;
        urmResourceManager& manager = s_utilityResourceManager;

        const uint32_t oldId = *contextId;
        CommonCore::ccVector<CommonCore::ccFileName> kept;
        if (urmResourceContext* old = manager.lockContext(oldId))
        {
            for (uint32_t i = 0; i < old->getResourcesCount(); ++i)
            {
                const char* name = old->getResourceByIndex(i);
                if (std::strcmp(name, file.c_str()) != 0)
                    kept.push_back(CommonCore::ccFileName(name));
            }
            manager.unlockContext(old);
        }
        const uint32_t newId = manager.createContext(contextName);
        if (urmResourceContext* context = manager.lockContext(newId))
        {
            context->addResources(kept);
            manager.unlockContext(context);
        }
        const uint32_t loadResult = loadAndWait(newId);
        s_synchronousUnloadContext(oldId);
        *contextId = newId;
        return loadResult > 0 ? DAZE::PE_FUNCTION_FAILED : DAZE::PE_NO_ERROR;
    }

    void urmResourceManager::s_synchronousUnloadContext(uint32_t id)
    {
        urmResourceManager& manager = s_utilityResourceManager;
        uthAsyncResult* operation = manager.unloadContext(id, false);
        operation->wait();
        operation->release();
        manager.destroyContext(id);
    }

    DAZE::PResult urmResourceManager::synchronousLoading(CommonCore::ccFileNameRef file)
    {
        return s_synchronousLoading(file, kGlobalLoadingName, &m_synchronousLoadingContext);
    }

    DAZE::PResult urmResourceManager::synchronousUnloading(CommonCore::ccFileNameRef file)
    {
        return s_synchronousUnloading(file, kGlobalUnloadingName, &m_synchronousLoadingContext);
    }

    void urmResourceManager::unloadSynchronousLoadingContext()
    {
        if (m_synchronousLoadingContext == 0)
            return;
        s_synchronousUnloadContext(m_synchronousLoadingContext);
        m_synchronousLoadingContext = 0;
    }
}
