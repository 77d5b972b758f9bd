// urmDatabaseProxy: the resource manager's stand-in for one resource file, a transient scene object
// of the manager's internal database shared by every context and streaming item that names the file;
// urmProxyHandle, the view of it that streaming items hold; and the two asynchronous operations that
// wait for the loads and unloads the proxies started.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PCriticalSectionSemaphore;
    class PDatabase;
    class PFreeList;
}

namespace Korrin
{
    class urmDatabaseProxy;
    class urmLoadOperation;
    class urmResourceContext;
    class urmUnloadOperation;
    struct urmDatabaseRecord;
    struct urmUnloadRecord;

    // What a streaming item holds of a proxy.
    class CC_API urmProxyHandle
    {
    public:
        urmProxyHandle() = default;
        urmProxyHandle(const urmProxyHandle&) = delete;
        urmProxyHandle& operator=(const urmProxyHandle&) = delete;

        // The proxy's name: the file's bare name.
        virtual const char* getFileName() const;
        // One more reference on the proxy; returns this handle.
        virtual urmProxyHandle* acquire();
        // Deleting the handle destroys the whole proxy.
        virtual ~urmProxyHandle();

        urmDatabaseProxy* getProxy();
        const urmDatabaseProxy* getProxy() const;
    };

    class CC_API urmDatabaseProxy : public DAZE::PObject, public urmProxyHandle
    {
    public:
        // "DATABASEPROXY", derived from the scene object, no attributes.
        static DAZE::PElement s_element;
        // Instances per pool block once pooling is enabled.
        static constexpr uint32_t kInstancesPerBlock = 20;
        // Transient; counts 0; no database id; no pending load.
        urmDatabaseProxy(DAZE::PDatabase* database, const char* name);
        ~urmDatabaseProxy() override;
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);
        // Module start: proxies come from the element's pools from now on.
        static void s_enablePooledAllocation();

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // ---- The proxies of the internal database ----
        // The proxy of the name, made when missing, with one more reference. Null for a null or
        // empty name, when the name belongs to an object of another type, or when no proxy can be
        // made or filed. Runs under the internal database's write lock.
        static urmDatabaseProxy* s_getOrCreateProxy(CommonCore::ccFileNameRef name);
        // The same for a list of names under one lock: the proxies of the names that gave one are
        // appended in order.
        static void s_getOrCreateProxies(const CommonCore::ccVector<CommonCore::ccFileName>& names,
                                         CommonCore::ccVector<urmDatabaseProxy*>& proxies);
        // Deletes every proxy whose reference count is 0.
        static void s_deleteUnusedProxies();
        // The number of proxies in the internal database.
        static uint32_t s_countProxies();

        // ---- Counts ----
        void addReference() { m_referenceCount.fetch_add(1, std::memory_order_acq_rel); }
        void releaseReference();
        void pin() { m_pinCount.fetch_add(1, std::memory_order_acq_rel); }
        // One pin less; a proxy with no pin stays at 0 (an unbalanced unpin is ignored).
        void unpin();
        bool isUnused() const { return m_referenceCount.load(std::memory_order_acquire) == 0; }
        uint32_t getPinCount() const { return m_pinCount.load(std::memory_order_acquire); }
        uint32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

        // ---- Loads and unloads (under the process-wide proxy semaphore) ----
        void requestLoad(urmLoadOperation* operation, uint32_t priority, bool synchronousRead);
        void onLoaded(urmDatabaseRecord* record);
        void requestUnload(urmUnloadOperation* operation);
        // Appends a database id (a reload registered for the file).
        void addDatabaseId(uint32_t id);

        // The newest database id; 0 when none. Copies of the list are read under the semaphore.
        uint32_t getNewestDatabaseId() const;
        uint32_t getDatabaseIdCount() const;
        urmDatabaseRecord* getPendingLoad() const { return m_pendingLoad; }

        urmProxyHandle* getHandle() { return this; }
        static urmDatabaseProxy* s_fromHandle(urmProxyHandle* handle) { return static_cast<urmDatabaseProxy*>(handle); }

    private:
        std::atomic<uint32_t> m_pinCount{0};
        std::atomic<uint32_t> m_referenceCount{0};
        CommonCore::ccVector<uint32_t> m_databaseIds;
        urmDatabaseRecord* m_pendingLoad = nullptr;
    };

    // Waits for the load records of a context's proxies; sets the context loaded at its end.
    class CC_API urmLoadOperation : public uthAsyncOperation
    {
    public:
        struct SRecord
        {
            urmDatabaseRecord* record;
            urmDatabaseProxy* proxy;
        };

        // The thread name of the operation.
        static constexpr const char* kOperationName = "LoadOperation";
        // Milliseconds between two checks of a record.
        static constexpr uint32_t kPollMilliseconds = 10;

        // Context may be null. The context is reached by its id when the operation ends, so an
        // operation never touches a context destroyed meanwhile.
        explicit urmLoadOperation(urmResourceContext* context);
        // Gives back what a record list that never ran still holds.
        ~urmLoadOperation() override;

        // Appends a record to wait for; the operation holds a reference on the proxy until it is done.
        void addRecord(urmDatabaseRecord* record, urmDatabaseProxy* proxy);
        uint32_t getRecordCount() const { return m_records.size(); }
        const SRecord& getRecord(uint32_t index) const { return m_records[index]; }
        urmResourceContext* getContext() const { return m_context; }

        // Starts it on a thread of its own when it holds records, else runs it now.
        void startOrRun(uint32_t threadPriority);

        // 0 when every record loaded, 1 when any failed.
        uint32_t execute() override;

    protected:
        urmResourceContext* m_context;
        uint32_t m_contextId;
        CommonCore::ccVector<SRecord> m_records;
    };

    // Waits for the unload records of a context's proxies; sets the context unloaded at its end.
    class CC_API urmUnloadOperation : public uthAsyncOperation
    {
    public:
        static constexpr const char* kOperationName = "UnloadOperation";
        static constexpr uint32_t kPollMilliseconds = 10;

        explicit urmUnloadOperation(urmResourceContext* context);
        ~urmUnloadOperation() override;

        // Appends an unload record; the operation owns one reference on it.
        void addRecord(urmUnloadRecord* record);
        uint32_t getRecordCount() const { return m_records.size(); }
        urmResourceContext* getContext() const { return m_context; }
        uint32_t getContextId() const { return m_contextId; }

        void startOrRun(uint32_t threadPriority);

        // 0.
        uint32_t execute() override;

    protected:
        urmResourceContext* m_context;
        uint32_t m_contextId;
        CommonCore::ccVector<urmUnloadRecord*> m_records;
    };
}
