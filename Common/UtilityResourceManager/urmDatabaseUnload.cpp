// Unloading of databases: the unload entry point, the unload job, the detaching of a loaded record
// and the unload records that wait for each other.
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Common/UtilityResourceManager/urmBindManager.h"
#include "Common/UtilityResourceManager/urmDatabaseBinder.h"
#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResolverLock.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <new>
#include <vector>

using namespace DAZE;

namespace Korrin
{
    namespace
    {
        void deleteRequests(PLinkRequestBase*& head)
        {
            while (head != nullptr)
            {
                PLinkRequestBase* request = head;
                head = request->m_next;
                delete request;
            }
        }

        urmUnloadRecord* createUnloadRecord(uint32_t id, PDatabase* database)
        {
            auto* record = new (PMalloc(sizeof(urmUnloadRecord))) urmUnloadRecord();
            record->id = id;
            record->database = database;
            return record;
        }

        void freeUnloadRecord(urmUnloadRecord* record)
        {
            record->~urmUnloadRecord();
            PFree(record);
        }

        // The worker index of the calling thread for the loading events (0 off the task system).
        uint32_t currentWorkerIndex()
        {
            uthTaskManager* manager = uthTaskManager::s_getInstance();
            uthWorkerThread* worker = manager != nullptr ? manager->getCurrentWorker() : nullptr;
            return worker != nullptr ? worker->getIndex() : 0;
        }

        // Gives up one hold on a registered database: its incoming link count falls by 1.
        void releaseHold(uint32_t id)
        {
            PReadLockMaskAllocator& bits = PLinkResolver::getResolverBitAllocator();
            const uint32_t bit = bits.allocate();
            PLinkResolver::readLockRegistry(bit);
            if (PDatabase* database = PLinkResolver::findDatabase(id))
                database->releaseHold();
            PLinkResolver::releaseRegistryReadLock(bit);
            bits.free(bit);
        }
    }

    // ---- Unload records ----

    void urmLinkResolver::addUnloadReference(urmUnloadRecord* record)
    {
        urmResolverLock count(urmELock_UnloadCount);
        ++record->referenceCount;
    }

    void urmLinkResolver::releaseUnloadRecord(urmUnloadRecord* record)
    {
        if (record == nullptr)
            return;
        // Both locks for the whole release: a reference taken through the tree between a fall to 0
        // and the removal would otherwise be left pointing at a freed record.
        urmResolverLock unloading(urmELock_Unloading);
        urmResolverLock count(urmELock_UnloadCount);
        if (--record->referenceCount != 0)
            return;
        if (findUnloadRecord(record->id) == record)
            removeUnloadRecord(record);
        count.release();
        unloading.release();
        freeUnloadRecord(record);
    }

    bool urmLinkResolver::addUnloadWaiter(urmUnloadRecord* record, urmUnloadRecord* waiter)
    {
        urmResolverLock count(urmELock_UnloadCount);
        if (record->done.load(std::memory_order_acquire) != 0)
            return false;
        auto* entry = static_cast<urmUnloadWaiter*>(PMalloc(sizeof(urmUnloadWaiter)));
        entry->next = record->waiters;
        entry->record = waiter;
        record->waiters = entry;
        ++waiter->pending;
        ++waiter->referenceCount;
        return true;
    }

    void urmLinkResolver::addUnloadPending(urmUnloadRecord* record)
    {
        urmResolverLock count(urmELock_UnloadCount);
        ++record->pending;
    }

    void urmLinkResolver::completeUnloadPending(urmUnloadRecord* record)
    {
        urmUnloadWaiter* waiters = nullptr;
        {
            urmResolverLock unloading(urmELock_Unloading);
            urmResolverLock count(urmELock_UnloadCount);
            if (record->pending == 0 || --record->pending != 0)
                return;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            record->done.store(1, std::memory_order_release);
            waiters = record->waiters;
            record->waiters = nullptr;
        }
        // Each waiter has one unit less to wait for and drops the reference it held on itself here.
        while (waiters != nullptr)
        {
            urmUnloadWaiter* entry = waiters;
            waiters = entry->next;
            completeUnloadPending(entry->record);
            releaseUnloadRecord(entry->record);
            PFree(entry);
        }
    }

    // ---- Unloading ----

    PResult urmLinkResolver::unloadDatabase(urmUnloadRecord** outRecord, uint32_t id, urmUnloadRecord* waiter)
    {
        *outRecord = nullptr;
        if (waiter == nullptr)
            releaseHold(id);

        PLinkResolver::writeLockRegistry();
        PDatabase* database = PLinkResolver::findDatabase(id);
        if (database == nullptr)
        {
            PLinkResolver::releaseRegistryWriteLock();
            urmResolverLock unloading(urmELock_Unloading);
            urmUnloadRecord* unloadingRecord = findUnloadRecord(id);
            if (unloadingRecord != nullptr && waiter != nullptr && addUnloadWaiter(unloadingRecord, waiter))
            {
                addUnloadReference(unloadingRecord);
                *outRecord = unloadingRecord;
            }
            return PE_NO_ERROR;
        }

        {
            urmResolverLock loading(urmELock_Loading);
            urmDatabaseRecord* loadingRecord = findRecord(urmERecordTree_Loading, id);
            bool refused;
            if (loadingRecord != nullptr)
            {
                bool waitedFor;
                {
                    urmResolverLock waiting(urmELock_Waiting);
                    waitedFor = loadingRecord->waitingLinks != nullptr;
                }
                refused = database->getIncomingLinkCount() != 0 || waitedFor;
                if (!refused)
                {
                    uioFileReader::cancel(loadingRecord);
                    cancelRecord(loadingRecord);
                }
            }
            else
            {
                refused = database->isHeldByRequest() || database->getIncomingLinkCount() != 0;
            }
            if (refused)
            {
                loading.release();
                PLinkResolver::releaseRegistryWriteLock();
                return PE_NO_ERROR;
            }
        }

        PLinkResolver::unregisterDatabaseLocked(database);
        urmUnloadRecord* record = createUnloadRecord(id, database);
        if (waiter != nullptr)
            addUnloadWaiter(record, waiter);
        addUnloadReference(record);
        *outRecord = record;
        {
            urmResolverLock unloading(urmELock_Unloading);
            insertUnloadRecord(record);
        }

        auto* job = new urmUnloadJob();
        job->unloadRecord = record;
        auto* unbinder = new urmDatabaseUnbinder(database, &database->getLock(), job);
        unbinder->addPending();
        if (urmBindManager* bindManager = urmBindManager::s_getInstance())
        {
            bindManager->unbindObjects(unbinder, 2);
        }
        else
        {
            // Without a bind manager no task can carry the unbinding: it runs here, so that the unload
            // still completes.
            unbinder->unbind(Platform::renderDeviceThreadContext());
        }
        unbinder->releasePending();
        PLinkResolver::releaseRegistryWriteLock();
        return PE_NO_ERROR;
    }

    void urmLinkResolver::processUnload(urmUnloadJob* job)
    {
        const double start = DAZEOS::getTime();
        urmUnloadRecord* record = job->unloadRecord;
        if (urmDatabaseCallback callback = getUnloadingCallback())
            callback(record->database);

        if (detachRecord(record->id, record))
        {
            PDatabase* database = record->database;
            std::vector<uint32_t> dependencies(database->getDependencyCount());
            if (!dependencies.empty())
                database->getDependencies(dependencies.data(), uint32_t(dependencies.size()));
            // The destructor also clears the internal database pointer when it was that database.
            delete database;
            record->database = nullptr;
            for (uint32_t dependency : dependencies)
            {
                urmUnloadRecord* joined = nullptr;
                unloadDatabase(&joined, dependency, record);
                releaseUnloadRecord(joined);
            }
            completeUnloadPending(record);
            releaseUnloadRecord(record);
        }
        urmLoadingEvents::s_record(start, DAZEOS::getTime(), urmLoadingEvent::kUnload, currentWorkerIndex());
    }

    bool urmLinkResolver::detachRecord(uint32_t id, urmUnloadRecord* unloadRecord)
    {
        urmDatabaseRecord* record = nullptr;
        {
            urmResolverLock loading(urmELock_Loading);
            urmDatabaseRecord* loadingRecord = findRecord(urmERecordTree_Loading, id);
            if (loadingRecord != nullptr)
            {
                // Still loading: cancelled, and this unload comes back once its stage has stopped.
                cancelRecord(loadingRecord);
                const uint32_t priority = loadingRecord->priority > 3 ? 3 : loadingRecord->priority;
                auto* job = new urmUnloadJob();
                job->unloadRecord = unloadRecord;
                loading.release();
                queueJob(job, getJobList(priority, EJobList_Unload));
                return false;
            }
        }
        {
            urmResolverLock linked(urmELock_Linked);
            record = findRecord(urmERecordTree_Linked, id);
            if (record != nullptr)
                removeRecord(urmERecordTree_Linked, record);
        }
        if (record == nullptr)
        {
            urmResolverLock failed(urmELock_Failed);
            record = findRecord(urmERecordTree_Failed, id);
            if (record != nullptr)
                removeRecord(urmERecordTree_Failed, record);
        }
        if (record == nullptr)
            return true;

        deleteRequests(record->internalLinks);
        deleteRequests(record->outgoingLinks);
        deleteRequests(record->unresolvedLinks);

        for (;;)
        {
            urmDatabaseRecord* dependency = nullptr;
            {
                urmResolverLock dependencies(urmELock_Dependency);
                if (record->dependencies != nullptr)
                    dependency = record->dependencies->record;
            }
            if (dependency == nullptr)
                break;
            const uint32_t dependencyId = dependency->id;
            dropWaitingLinks(dependency, record->id);
            // Releases this record's owner request on the dependency and frees the entry.
            removeDependency(record, dependency);
            urmUnloadRecord* joined = nullptr;
            unloadDatabase(&joined, dependencyId, unloadRecord);
            releaseUnloadRecord(joined);
        }
        releaseOwner(record, nullptr);
        return true;
    }
}
