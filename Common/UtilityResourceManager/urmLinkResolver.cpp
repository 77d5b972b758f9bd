// The resource link resolver's records, trees, locks, load entry points, priority and dependency
// bookkeeping, failure path and fully-linked job.
#include "Common/UtilityResourceManager/urmLinkResolver.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Common/UtilityFileIO/uioSFBCFile.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmDatabaseBinder.h"
#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmResolverLock.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <vector>

using namespace DAZE;
using namespace CommonCore;

namespace Korrin
{
    namespace
    {
        struct SRecordTraits
        {
            using Node = urmDatabaseRecord;
            static uint32_t key(const Node& node) { return node.id; }
            static bool less(uint32_t a, uint32_t b) { return a < b; }
        };

        struct SUnloadTraits
        {
            using Node = urmUnloadRecord;
            static uint32_t key(const Node& node) { return node.id; }
            static bool less(uint32_t a, uint32_t b) { return a < b; }
        };

        PCriticalSectionSemaphore* s_locks[urmELock_Count] = {};
        ccAVLTree<SRecordTraits> s_trees[urmERecordTree_Count];
        ccAVLTree<SUnloadTraits> s_unloadingTree;
        std::atomic<bool> s_initialized{false};
        std::atomic<urmDatabaseCallback> s_linkedCallback{nullptr};
        std::atomic<urmDatabaseCallback> s_unloadingCallback{nullptr};
        // The marker owner of loads that name none; only its address matters.
        char s_defaultOwner = 0;
        // Most priority changes one propagation may make: priorities move between four values, so a
        // longer walk can only come from a cycle that keeps feeding itself.
        constexpr uint32_t kMaxPropagationSteps = 4096;

        urmDatabaseRecord* newRecord()
        {
            void* block = PMalloc(sizeof(urmDatabaseRecord));
            return new (block) urmDatabaseRecord();
        }

        void freeRecord(urmDatabaseRecord* record)
        {
            while (record->ownerRequests != nullptr)
            {
                urmOwnerRequest* entry = record->ownerRequests;
                record->ownerRequests = entry->next;
                PFree(entry);
            }
            while (record->dependencies != nullptr)
            {
                urmRecordDependency* entry = record->dependencies;
                record->dependencies = entry->next;
                PFree(entry);
            }
            record->~urmDatabaseRecord();
            PFree(record);
        }

        urmOwnerRequest* findOwner(urmDatabaseRecord* record, void* owner)
        {
            for (urmOwnerRequest* entry = record->ownerRequests; entry != nullptr; entry = entry->next)
                if (entry->owner == owner)
                    return entry;
            return nullptr;
        }

        uint32_t largestRequest(const urmDatabaseRecord* record)
        {
            uint32_t priority = 0;
            for (const urmOwnerRequest* entry = record->ownerRequests; entry != nullptr; entry = entry->next)
                if (entry->priority > priority)
                    priority = entry->priority;
            return priority;
        }

        // Passes a record's priority on to what it waits for, and on from every dependency whose
        // priority changed. Dependency lock held.
        void propagatePriority(urmDatabaseRecord* record)
        {
            std::vector<urmDatabaseRecord*> pending{record};
            uint32_t steps = 0;
            while (!pending.empty() && steps < kMaxPropagationSteps)
            {
                urmDatabaseRecord* source = pending.back();
                pending.pop_back();
                for (urmRecordDependency* dependency = source->dependencies; dependency != nullptr; dependency = dependency->next)
                {
                    urmDatabaseRecord* target = dependency->record;
                    urmOwnerRequest* entry = findOwner(target, source);
                    if (entry == nullptr)
                        continue;
                    entry->priority = source->priority;
                    const uint32_t priority = largestRequest(target);
                    if (priority != target->priority)
                    {
                        target->priority = priority;
                        pending.push_back(target);
                        ++steps;
                    }
                }
            }
        }

        // Drops one reference; the record is freed at 0. Dependency lock held.
        void dropReferenceLocked(urmDatabaseRecord* record, uint32_t count)
        {
            record->referenceCount = record->referenceCount > count ? record->referenceCount - count : 0;
            if (record->referenceCount == 0)
                freeRecord(record);
        }

        // Removes every request of one owner on a record (recomputing and passing on its priority) and
        // drops the references they held. Dependency lock held.
        void dropOwnerEntryLocked(urmDatabaseRecord* record, void* owner)
        {
            uint32_t count = 0;
            for (urmOwnerRequest** link = &record->ownerRequests; *link != nullptr;)
            {
                urmOwnerRequest* entry = *link;
                if (entry->owner != owner)
                {
                    link = &entry->next;
                    continue;
                }
                *link = entry->next;
                count += entry->count;
                PFree(entry);
            }
            if (count == 0)
                return;
            const uint32_t priority = largestRequest(record);
            if (priority != record->priority)
            {
                record->priority = priority;
                propagatePriority(record);
            }
            dropReferenceLocked(record, count);
        }

        void addHoldUnderRegistryRead(PDatabase* database)
        {
            PReadLockMaskAllocator& bits = PLinkResolver::getResolverBitAllocator();
            const uint32_t bit = bits.allocateWaiting();
            PLinkResolver::readLockRegistry(bit);
            database->addHold();
            PLinkResolver::releaseRegistryReadLock(bit);
            bits.free(bit);
        }

        void deleteRequestList(PLinkRequestBase*& head)
        {
            while (head != nullptr)
            {
                PLinkRequestBase* request = head;
                head = request->m_next;
                delete request;
            }
        }
    }

    // ---- Life cycle ----

    namespace
    {
        std::atomic<bool> s_resourceCreationOnLoadingThreads{false};
    }

    void urmLinkResolver::s_setResourceCreationOnLoadingThreads(bool allowed) { s_resourceCreationOnLoadingThreads = allowed; }

    bool urmLinkResolver::s_getResourceCreationOnLoadingThreads() { return s_resourceCreationOnLoadingThreads; }

    PResult urmLinkResolver::s_initialize()
    {
        if (s_initialized.load())
            return PE_NO_ERROR;
        for (uint32_t index = 0; index < urmELock_Count; ++index)
        {
            s_locks[index] = DAZEOS::createCriticalSectionSemaphore();
            if (s_locks[index] == nullptr)
            {
                for (uint32_t undo = index; undo-- > 0;)
                {
                    DAZEOS::destroyCriticalSectionSemaphore(s_locks[undo]);
                    s_locks[undo] = nullptr;
                }
                return PE_OUT_OF_MEMORY;
            }
        }
        for (auto& tree : s_trees)
            tree.init();
        s_unloadingTree.init();
        s_initializeLoader();
        PDatabase::s_setAfterLinkHook(&urmLinkResolver::onDatabaseFullyLinked);
        s_initialized.store(true);
        return PE_NO_ERROR;
    }

    void urmLinkResolver::s_terminate()
    {
        if (!s_initialized.exchange(false))
            return;
        if (PDatabase::s_getAfterLinkHook() == &urmLinkResolver::onDatabaseFullyLinked)
            PDatabase::s_setAfterLinkHook(nullptr);
        s_terminateLoader();
        for (uint32_t index = urmELock_Count; index-- > 0;)
        {
            DAZEOS::destroyCriticalSectionSemaphore(s_locks[index]);
            s_locks[index] = nullptr;
        }
    }

    bool urmLinkResolver::s_isInitialized() { return s_initialized.load(); }

    PCriticalSectionSemaphore* urmLinkResolver::getLock(urmELock lock) { return lock < urmELock_Count ? s_locks[lock] : nullptr; }

    // ---- Loading ----

    PResult urmLinkResolver::loadDatabase(const urmLoadRequest& request) { return load(request, nullptr); }

    PResult urmLinkResolver::load(const urmLoadRequest& request, urmDatabaseRecord* dependent)
    {
        if (request.name == nullptr)
            return PE_NULL_POINTER;
        if (request.outId != nullptr)
            *request.outId = 0;
        PLinkResolver::SRegistry* registry = PLinkResolver::writeLockRegistry();
        PResult result = PE_NO_ERROR;
        PDatabase* database = PLinkResolver::createDatabaseLocked(registry, request.name, nullptr, &result);
        if (result != PE_NO_ERROR && result != PE_NAME_EXISTS)
        {
            if (request.outRecord != nullptr)
                *request.outRecord = nullptr;
            PLinkResolver::releaseRegistryWriteLock();
            return result;
        }
        const uint32_t priority = request.priority > 3 ? 3 : request.priority;
        if (result == PE_NAME_EXISTS)
        {
            if (request.outId != nullptr)
                *request.outId = database->getId();
            urmDatabaseRecord* record = nullptr;
            {
                urmResolverLock loading(urmELock_Loading);
                record = s_trees[urmERecordTree_Loading].find(database->getId());
                if (record == nullptr)
                {
                    urmResolverLock linked(urmELock_Linked);
                    record = s_trees[urmERecordTree_Linked].find(database->getId());
                }
                if (record != nullptr)
                {
                    addOwnerRequest(record, request.owner, priority);
                    if (dependent != nullptr)
                        addDependency(dependent, record, false);
                    result = PE_NO_ERROR;
                }
            }
            if (request.outRecord != nullptr)
                *request.outRecord = record;
            if (dependent == nullptr)
                database->addHold();
            PLinkResolver::releaseRegistryWriteLock();
            return result;
        }

        database->setHeldByRequest(false);
        database->setUserValue(request.userValue);
        if (request.outId != nullptr)
            *request.outId = database->getId();
        if (dependent == nullptr)
            database->addHold();
        urmDatabaseRecord* record = newRecord();
        record->id = database->getId();
        record->bindObjects = request.bindObjects;
        record->beforeLoad = request.beforeLoad;
        record->afterLoad = request.afterLoad;
        record->referenceCount = 2;
        record->priority = priority;
        auto* owner = static_cast<urmOwnerRequest*>(PMalloc(sizeof(urmOwnerRequest)));
        *owner = urmOwnerRequest{nullptr, request.owner, priority, 1};
        record->ownerRequests = owner;
        if (request.outRecord != nullptr)
            *request.outRecord = record;
        {
            urmResolverLock loading(urmELock_Loading);
            s_trees[urmERecordTree_Loading].insert(record);
        }
        if (dependent != nullptr)
            addDependency(dependent, record, false);
        PLinkResolver::releaseRegistryWriteLock();

        ccString fileName;
        uint32_t variantId = 0;
        if (request.fileName == nullptr)
            uioSFBCFile::s_parseVariantName(fileName, request.name, variantId);
        else
            fileName = request.fileName->c_str();
        uioFileReader::readFile(ccFileName(fileName.c_str()), static_cast<uioEPriority>(getRecordPriority(record)), record,
                                &urmLinkResolver::onFileRead, variantId);
        return PE_NO_ERROR;
    }

    uint32_t urmLinkResolver::makeUniqueDatabaseName(const char* baseName, ccString& outName, uint32_t firstSuffix)
    {
        if (baseName == nullptr)
            return 0;
        // Every registered database takes one name, so at most that many candidates are taken.
        for (uint32_t suffix = firstSuffix;; ++suffix)
        {
            ccString candidate;
            if (suffix == 0)
                candidate = baseName;
            else
                candidate.format("%s$%i", baseName, static_cast<int>(suffix));
            if (PLinkResolver::findDatabaseByName(candidate.c_str()) == 0)
            {
                outName = candidate;
                return 1;
            }
        }
    }

    PResult urmLinkResolver::loadUniqueAndWait(uint32_t* outId, const urmLoadDescription& description, bool sleepWhileWaiting)
    {
        if (description.baseName == nullptr)
            return PE_NULL_POINTER;
        ccString name;
        makeUniqueDatabaseName(description.baseName, name, description.freshName != 0 ? 1 : 0);
        const ccFileName fileName(description.fileName != nullptr ? description.fileName->c_str() : description.baseName);
        void* owner = description.owner != nullptr ? description.owner : getDefaultOwner();
        urmDatabaseRecord* record = nullptr;
        urmLoadRequest request;
        request.outRecord = &record;
        request.outId = outId;
        request.priority = 1;
        request.name = name.c_str();
        request.fileName = &fileName;
        request.owner = owner;
        request.bindObjects = 0;
        request.userValue = description.userValue;
        request.beforeLoad = description.beforeLoad;
        request.afterLoad = description.afterLoad;
        const PResult result = loadDatabase(request);
        if (record == nullptr)
            return result;
        while (record->done.load(std::memory_order_acquire) == 0)
        {
            if (sleepWhileWaiting)
                DAZEOS::sleep(1);
            else
                uthTaskManager::s_spin();
        }
        const PResult outcome = record->failed.load(std::memory_order_acquire) != 0 ? PE_FUNCTION_FAILED : PE_NO_ERROR;
        releaseOwner(record, owner);
        return outcome;
    }

    void urmLinkResolver::holdDatabase(PDatabase* database)
    {
        if (database == nullptr)
            return;
        database->setHeldByRequest(false);
        addHoldUnderRegistryRead(database);
    }

    void* urmLinkResolver::getDefaultOwner() { return &s_defaultOwner; }

    PResult urmLinkResolver::unbindObjects(urmUnloadRecord** outRecord, uint32_t id)
    {
        unloadDatabase(outRecord, id, nullptr);
        return PE_NO_ERROR;
    }

    PResult urmLinkResolver::unloadAndWait(uint32_t id)
    {
        urmUnloadRecord* record = nullptr;
        const PResult result = unloadDatabase(&record, id, nullptr);
        if (record == nullptr)
            return result;
        while (record->done.load(std::memory_order_acquire) == 0)
            DAZEOS::sleep(1);
        releaseUnloadRecord(record);
        return result;
    }

    // ---- Hooks ----

    void urmLinkResolver::setLinkedCallback(urmDatabaseCallback callback) { s_linkedCallback.store(callback); }
    urmDatabaseCallback urmLinkResolver::getLinkedCallback() { return s_linkedCallback.load(); }
    void urmLinkResolver::setUnloadingCallback(urmDatabaseCallback callback) { s_unloadingCallback.store(callback); }
    urmDatabaseCallback urmLinkResolver::getUnloadingCallback() { return s_unloadingCallback.load(); }

    void urmLinkResolver::onDatabaseFullyLinked(PDatabase* database)
    {
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        if (database == nullptr || !s_initialized.load() || manager == nullptr || manager->getMaxActiveWorkers() < 1)
            return;
        uint32_t priority = 1;
        {
            urmResolverLock linked(urmELock_Linked);
            if (urmDatabaseRecord* record = s_trees[urmERecordTree_Linked].find(database->getId()))
                priority = getRecordPriority(record);
        }
        auto* job = new urmFullyLinkedJob;
        job->databaseId = database->getId();
        job->priority = priority;
        queueJob(job, getJobList(priority, EJobList_FullyLinked));
    }

    void urmLinkResolver::processFullyLinked(uint32_t databaseId, urmLoadingStatistics* row, uint32_t workerIndex)
    {
        const double start = DAZEOS::getTime();
        urmDatabaseRecord* record = nullptr;
        {
            urmResolverLock linked(urmELock_Linked);
            record = s_trees[urmERecordTree_Linked].find(databaseId);
            if (record != nullptr)
                s_trees[urmERecordTree_Linked].remove(record);
        }
        if (record != nullptr)
        {
            if (urmDatabaseCallback callback = s_linkedCallback.load())
            {
                if (PDatabase* database = PLinkResolver::writeLock(databaseId, false))
                {
                    callback(database);
                    PLinkResolver::releaseWriteLock(database);
                }
            }
            if (record->bindObjects != 0)
                bindDatabaseObjects(databaseId, static_cast<int32_t>(kBindTaskPriorities[getRecordPriority(record)]));
            removeAllDependencies(record);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            record->done.store(1, std::memory_order_release);
            releaseOwner(record, nullptr);
        }
        const double end = DAZEOS::getTime();
        if (row != nullptr)
            row->fullyLinkedSeconds += end - start;
        urmLoadingEvents::s_record(start, end, urmLoadingEvent::kFullyLinked, workerIndex);
    }

    void urmLinkResolver::bindDatabaseObjects(uint32_t databaseId, int32_t taskPriority)
    {
        // The application owns the bind manager; without one nothing is bound.
        urmBindManager* manager = urmBindManager::s_getInstance();
        if (manager == nullptr)
            return;
        auto* binder = new urmDatabaseBinder(databaseId);
        // The creator's count keeps the binder alive while its chain is built.
        binder->addPending();
        manager->bindObjects(binder, taskPriority, nullptr, nullptr);
        binder->releasePending();
    }

    void urmLinkResolver::failRecord(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return;
        record->failed.store(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);

        PDatabase* removed = nullptr;
        PLinkResolver::writeLockRegistry();
        PDatabase* database = PLinkResolver::findDatabase(record->id);
        if (database != nullptr && PLinkResolver::unregisterDatabaseLocked(database))
            removed = database;
        PLinkResolver::releaseRegistryWriteLock();

        // Release the records that wait for this one: their links waiting here will never resolve.
        const urmERecordTree trees[] = {urmERecordTree_Loading, urmERecordTree_Linked};
        const urmELock locks[] = {urmELock_Loading, urmELock_Linked};
        for (uint32_t index = 0; index < 2; ++index)
        {
            for (;;)
            {
                uint32_t dependentId = 0;
                uint32_t links = 0;
                bool found = false;
                {
                    urmResolverLock tree(locks[index]);
                    for (urmDatabaseRecord* each = s_trees[trees[index]].firstNode(); each != nullptr;
                         each = s_trees[trees[index]].next(each))
                    {
                        if (each != record && hasDependency(each, record))
                        {
                            dependentId = each->id;
                            links = removeDependency(each, record);
                            found = true;
                            break;
                        }
                    }
                }
                if (!found)
                    break;
                if (links == 0)
                    continue;
                if (PDatabase* dependentDatabase = PLinkResolver::writeLock(dependentId, false))
                {
                    for (uint32_t link = 0; link < links; ++link)
                        dependentDatabase->release();
                    PLinkResolver::releaseWriteLock(dependentDatabase);
                }
            }
        }

        // The requests this record filed point into the database: they go before it does.
        deleteRequestList(record->internalLinks);
        deleteRequestList(record->outgoingLinks);
        if (removed != nullptr)
        {
            removed->getLock().writeLock();
            removed->getLock().releaseWriteLock();
            delete removed;
        }

        {
            urmResolverLock loading(urmELock_Loading);
            if (s_trees[urmERecordTree_Loading].find(record->id) == record)
                s_trees[urmERecordTree_Loading].remove(record);
        }
        {
            urmResolverLock waiting(urmELock_Waiting);
            while (record->waitingLinks != nullptr)
            {
                PLinkRequestBase* request = record->waitingLinks;
                record->waitingLinks = request->m_next;
                request->m_next = record->unresolvedLinks;
                record->unresolvedLinks = request;
            }
        }
        discardUnresolvedLinks(record);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record->done.store(1, std::memory_order_release);
        releaseOwner(record, nullptr);
    }

    void urmLinkResolver::moveToFailed(urmDatabaseRecord* record)
    {
        urmResolverLock loading(urmELock_Loading);
        urmResolverLock failed(urmELock_Failed);
        if (s_trees[urmERecordTree_Loading].find(record->id) == record)
            s_trees[urmERecordTree_Loading].remove(record);
        if (!record->isLinked())
            s_trees[urmERecordTree_Failed].insert(record);
    }

    // ---- Record trees ----

    urmDatabaseRecord* urmLinkResolver::findRecord(urmERecordTree tree, uint32_t id)
    {
        return tree < urmERecordTree_Count ? s_trees[tree].find(id) : nullptr;
    }

    void urmLinkResolver::insertRecord(urmERecordTree tree, urmDatabaseRecord* record)
    {
        if (tree < urmERecordTree_Count && record != nullptr && !record->isLinked())
            s_trees[tree].insert(record);
    }

    void urmLinkResolver::removeRecord(urmERecordTree tree, urmDatabaseRecord* record)
    {
        if (tree < urmERecordTree_Count && record != nullptr && s_trees[tree].find(record->id) == record)
            s_trees[tree].remove(record);
    }

    urmDatabaseRecord* urmLinkResolver::firstRecord(urmERecordTree tree)
    {
        return tree < urmERecordTree_Count ? s_trees[tree].firstNode() : nullptr;
    }

    urmDatabaseRecord* urmLinkResolver::nextRecord(urmERecordTree tree, urmDatabaseRecord* record)
    {
        return tree < urmERecordTree_Count && record != nullptr ? s_trees[tree].next(record) : nullptr;
    }

    urmUnloadRecord* urmLinkResolver::findUnloadRecord(uint32_t id) { return s_unloadingTree.find(id); }

    void urmLinkResolver::insertUnloadRecord(urmUnloadRecord* record)
    {
        if (record != nullptr && !record->isLinked())
            s_unloadingTree.insert(record);
    }

    void urmLinkResolver::removeUnloadRecord(urmUnloadRecord* record)
    {
        if (record != nullptr && record->isLinked())
            s_unloadingTree.remove(record);
    }

    // ---- Record operations ----

    void urmLinkResolver::addOwnerRequest(urmDatabaseRecord* record, void* owner, uint32_t priority)
    {
        if (record == nullptr)
            return;
        if (priority > 3)
            priority = 3;
        urmResolverLock lock(urmELock_Dependency);
        if (urmOwnerRequest* entry = findOwner(record, owner))
        {
            ++entry->count;
        }
        else
        {
            auto* fresh = static_cast<urmOwnerRequest*>(PMalloc(sizeof(urmOwnerRequest)));
            *fresh = urmOwnerRequest{record->ownerRequests, owner, priority, 1};
            record->ownerRequests = fresh;
        }
        ++record->referenceCount;
        if (priority > record->priority)
        {
            record->priority = priority;
            propagatePriority(record);
        }
    }

    void urmLinkResolver::releaseOwner(urmDatabaseRecord* record, void* owner)
    {
        if (record == nullptr)
            return;
        urmResolverLock lock(urmELock_Dependency);
        if (owner != nullptr)
        {
            urmOwnerRequest** link = &record->ownerRequests;
            while (*link != nullptr && (*link)->owner != owner)
                link = &(*link)->next;
            if (*link == nullptr)
                return;
            urmOwnerRequest* entry = *link;
            if (--entry->count == 0)
            {
                *link = entry->next;
                PFree(entry);
            }
            const uint32_t priority = largestRequest(record);
            if (priority != record->priority)
            {
                record->priority = priority;
                propagatePriority(record);
            }
        }
        dropReferenceLocked(record, 1);
    }

    void urmLinkResolver::releaseRecord(urmDatabaseRecord* record) { releaseOwner(record, nullptr); }

    uint32_t urmLinkResolver::getRecordPriority(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return 0;
        urmResolverLock lock(urmELock_Dependency);
        return record->priority > 3 ? 3 : record->priority;
    }

    void urmLinkResolver::addDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency, bool withPriorityRequest)
    {
        if (dependent == nullptr || dependency == nullptr || dependent == dependency)
            return;
        urmResolverLock lock(urmELock_Dependency);
        urmRecordDependency** link = &dependent->dependencies;
        while (*link != nullptr && (*link)->record < dependency)
            link = &(*link)->next;
        if (*link != nullptr && (*link)->record == dependency)
            return;
        auto* entry = static_cast<urmRecordDependency*>(PMalloc(sizeof(urmRecordDependency)));
        *entry = urmRecordDependency{*link, dependency};
        *link = entry;
        if (withPriorityRequest)
            addOwnerRequest(dependency, dependent, dependent->priority);
        else if (dependent->priority > dependency->priority)
            propagatePriority(dependent);
    }

    uint32_t urmLinkResolver::removeDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency)
    {
        if (dependent == nullptr || dependency == nullptr)
            return 0;
        urmResolverLock lock(urmELock_Dependency);
        urmRecordDependency** link = &dependent->dependencies;
        while (*link != nullptr && (*link)->record != dependency)
            link = &(*link)->next;
        if (*link == nullptr)
            return 0;
        const uint32_t count = countWaitingLinks(dependency, dependent->id);
        urmRecordDependency* entry = *link;
        *link = entry->next;
        PFree(entry);
        dropOwnerEntryLocked(dependency, dependent);
        return count;
    }

    void urmLinkResolver::removeAllDependencies(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return;
        urmResolverLock lock(urmELock_Dependency);
        while (record->dependencies != nullptr)
        {
            urmRecordDependency* entry = record->dependencies;
            record->dependencies = entry->next;
            urmDatabaseRecord* dependency = entry->record;
            PFree(entry);
            dropOwnerEntryLocked(dependency, record);
        }
    }

    bool urmLinkResolver::hasDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency)
    {
        urmResolverLock lock(urmELock_Dependency);
        for (urmRecordDependency* entry = dependent->dependencies; entry != nullptr; entry = entry->next)
            if (entry->record == dependency)
                return true;
        return false;
    }

    bool urmLinkResolver::addWaitingLink(urmDatabaseRecord* record, PLinkRequestBase* request)
    {
        urmResolverLock lock(urmELock_Waiting);
        if (record->failed.load(std::memory_order_acquire) != 0)
            return false;
        PLinkRequestBase** link = &record->waitingLinks;
        while (*link != nullptr && (*link)->m_databaseId >= request->m_databaseId)
            link = &(*link)->m_next;
        request->m_next = *link;
        *link = request;
        return true;
    }

    PLinkRequestBase* urmLinkResolver::takeWaitingLink(urmDatabaseRecord* record)
    {
        urmResolverLock lock(urmELock_Waiting);
        PLinkRequestBase* request = record->waitingLinks;
        if (request != nullptr)
        {
            record->waitingLinks = request->m_next;
            request->m_next = nullptr;
        }
        return request;
    }

    void urmLinkResolver::dropWaitingLinks(urmDatabaseRecord* record, uint32_t requesterId)
    {
        PLinkRequestBase* dropped = nullptr;
        {
            urmResolverLock lock(urmELock_Waiting);
            for (PLinkRequestBase** link = &record->waitingLinks; *link != nullptr;)
            {
                PLinkRequestBase* request = *link;
                if (request->m_databaseId != requesterId)
                {
                    link = &request->m_next;
                    continue;
                }
                *link = request->m_next;
                request->m_next = dropped;
                dropped = request;
            }
        }
        deleteRequestList(dropped);
    }

    uint32_t urmLinkResolver::countWaitingLinks(urmDatabaseRecord* record, uint32_t requesterId)
    {
        urmResolverLock lock(urmELock_Waiting);
        uint32_t count = 0;
        for (PLinkRequestBase* request = record->waitingLinks; request != nullptr; request = request->m_next)
            if (request->m_databaseId == requesterId)
                ++count;
        return count;
    }

    void urmLinkResolver::cancelRecord(urmDatabaseRecord* record)
    {
        if (record == nullptr)
            return;
        record->cancelled.store(0);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record->cancelled.store(1, std::memory_order_release);
    }
}
