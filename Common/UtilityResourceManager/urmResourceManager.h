// urmResourceManager: loads and unloads named sets of scene files (resource contexts) as one,
// sharing each file between contexts through its database proxy, as asynchronous operations; plus
// the synchronous single-file loading of the tools and the lookup of the database loaded for a file.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PReadWriteLock;
}

namespace Korrin
{
    class uthAsyncResult;
    class urmDatabaseProxy;
    class urmStreamingContext;
    class urmUnloadOperation;

    // A named list of resource files loaded and unloaded as one. Callers hold the context's lock
    // (urmResourceManager::lockContext) while they use the members below.
    class CC_API urmResourceContext
    {
    public:
        enum EState : uint32_t
        {
            STATE_UNLOADED = 0,
            STATE_LOADING = 1,
            STATE_LOADED = 2,
            STATE_UNLOADING = 3,
        };

        // Null when its lock cannot be created (the manager then makes no context).
        static urmResourceContext* s_create(const char* name, uint32_t id);
        // Drops the reference on every proxy, destroys the lock and frees the context.
        static void s_destroy(urmResourceContext* context);

        // 0. A null or empty name is ignored; repeats are allowed.
        DAZE::PResult addResource(CommonCore::ccFileNameRef name);
        // As addResource; a proxy already listed is not appended again.
        DAZE::PResult addResourceUnique(CommonCore::ccFileNameRef name);
        // As addResourceUnique; a newly appended proxy is also pinned once.
        DAZE::PResult addResourceUniquePinned(CommonCore::ccFileNameRef name);
        // The proxies of all names, made under one lock, appended in order.
        DAZE::PResult addResources(const CommonCore::ccVector<CommonCore::ccFileName>& names);
        uint32_t getResourcesCount() const { return m_resources.size(); }
        // The file name of a proxy; the index must be below the count.
        const char* getResourceByIndex(uint32_t index) const;
        void pinResources();
        void unpinResources();
        // Appends, for every proxy of the other context, the proxy of its file name.
        void copyResources(const urmResourceContext* other);
        // Appends the newest non-zero database id of every proxy.
        void collectDatabaseIds(CommonCore::ccVector<uint32_t>& ids) const;

        const char* getName() const { return m_name.c_str(); }
        uint32_t getId() const { return m_id; }
        uint32_t getState() const { return m_state; }
        void setState(uint32_t state) { m_state = state; }
        urmResourceContext* getNext() const { return m_next; }
        urmDatabaseProxy* getResourceProxy(uint32_t index) const { return m_resources[index]; }
        DAZE::PCriticalSectionSemaphore* getLock() const { return m_lock; }

    private:
        friend class urmResourceManager;
        urmResourceContext() = default;
        ~urmResourceContext();
        urmResourceContext(const urmResourceContext&) = delete;
        urmResourceContext& operator=(const urmResourceContext&) = delete;
        // Appends a proxy that carries a reference for this list; with unique, one already listed
        // gives its extra reference back instead. True when appended.
        bool appendProxy(urmDatabaseProxy* proxy, bool unique);

        urmResourceContext* m_next = nullptr;
        CommonCore::ccString m_name;
        uint32_t m_id = 0;
        DAZE::PCriticalSectionSemaphore* m_lock = nullptr;
        uint32_t m_state = STATE_UNLOADED;
        CommonCore::ccVector<urmDatabaseProxy*> m_resources;
    };

    class CC_API urmResourceManager : public DAZE::PCoreModule
    {
    public:
        static constexpr const char* kModuleName = "urmResourceManager";
        static constexpr const char* kInternalDatabaseName = "urmResourceManager_internalDB";
        static constexpr const char* kCloneContextName = "clone";
        static constexpr const char* kGlobalLoadingName = "global synchronous loading";
        static constexpr const char* kGlobalUnloadingName = "global synchronous unloading";
        // Thread priority of the load and unload operations (normal).
        static constexpr uint32_t kOperationThreadPriority = 1;
        // Load priority of the synchronous loads.
        static constexpr uint32_t kSynchronousPriority = 1;

        // The one manager, a utility module of the core.
        static urmResourceManager s_utilityResourceManager;

        urmResourceManager();
        ~urmResourceManager() override;

        // Module start and stop (the core calls them through the module list).
        DAZE::PResult initialize() override;
        void terminate() override;
        DAZE::PResult start();
        // 9 while a context or a proxy is left (nothing is destroyed then); 0 otherwise.
        DAZE::PResult stop();
        bool isStarted() const { return m_started != 0; }

        // ---- Contexts ----
        uint32_t createContext(const char* name);
        bool findContext(const char* name, uint32_t* id);
        // 19 when no context has the id. Does not unload; a deferred unload of the context still
        // waiting for the flush is started and waited for first.
        DAZE::PResult destroyContext(uint32_t id);
        uint32_t cloneContext(uint32_t id);
        // The context with its own lock held, or null.
        urmResourceContext* lockContext(uint32_t id);
        void unlockContext(urmResourceContext* context);
        void getContextIds(uint32_t* ids, uint32_t* count);
        void findContextIds(uint32_t* ids, uint32_t* count, const char* text);

        // ---- Loading (the caller releases the result) ----
        uthAsyncResult* loadContext(uint32_t id, uioEPriority priority, bool pin, bool synchronousRead);
        uthAsyncResult* loadContextUnpinned(uint32_t id, uioEPriority priority);
        uthAsyncResult* unloadContext(uint32_t id, bool deferred);
        uthAsyncResult* unloadContextKeeping(uint32_t unloadId, uint32_t keepId);
        void flushDeferredUnloads();
        void stopDeferringUnloads();
        bool isDeferringUnloads() const { return m_deferringUnloads != 0; }
        uint32_t getDeferredUnloadCount();

        // ---- Databases ----
        DAZE::PResult getDatabase(uint32_t* id, CommonCore::ccFileNameRef name);
        void registerReloadedDatabase(CommonCore::ccFileNameRef name, uint32_t databaseId);
        void getLoadedDatabaseIds(CommonCore::ccVector<uint32_t>& ids);
        uint32_t getInternalDatabaseId() const { return m_internalDatabase; }
        // The prints of registerReloadedDatabase; nothing is printed without a hook.
        using DebugPrintHook = void (*)(const char* text);
        static void s_setDebugPrintHook(DebugPrintHook hook);

        // ---- Synchronous loading (tools only) ----
        static DAZE::PResult s_synchronousLoading(CommonCore::ccFileNameRef file, const char* contextName, uint32_t* contextId);
        static DAZE::PResult s_synchronousUnloading(CommonCore::ccFileNameRef file, const char* contextName, uint32_t* contextId);
        static void s_synchronousUnloadContext(uint32_t id);
        DAZE::PResult synchronousLoading(CommonCore::ccFileNameRef file);
        DAZE::PResult synchronousUnloading(CommonCore::ccFileNameRef file);
        void unloadSynchronousLoadingContext();
        uint32_t getSynchronousLoadingContext() const { return m_synchronousLoadingContext; }

        // ---- Streaming contexts ----
        urmStreamingContext* createStreamingContext(const char* name);
        void destroyStreamingContext(urmStreamingContext* context);

        // The semaphore of the proxies' load and unload requests (null while stopped).
        static DAZE::PCriticalSectionSemaphore* s_getProxySemaphore();
        // The reader bits of the context list currently held.
        uint32_t getReaderSlotMask();
        uint32_t getContextCount();

    private:
        class ReaderScope;
        // Unlinks nothing: the context of the id, under a lock the caller holds.
        urmResourceContext* findLocked(uint32_t id) const;
        // Attaches the unloads of a locked context's proxies to the operation (step 3).
        static void requestContextUnloads(urmResourceContext* context, urmUnloadOperation* operation);
        // Step 3 and the start of a deferred or immediate unload operation.
        void runUnload(urmUnloadOperation* operation);
        void writeLock();
        void writeUnlock();

        urmResourceContext* m_contexts = nullptr;
        DAZE::PReadWriteLock* m_contextsLock = nullptr;
        uint32_t m_readerSlots = 0;
        DAZE::PCriticalSectionSemaphore* m_maskGuard = nullptr;
        uint32_t m_internalDatabase = 0;
        std::atomic<uint32_t> m_nextContextId{0};
        uint32_t m_synchronousLoadingContext = 0;
        // Guarded by m_deferredSection: unloadContext may run on any thread, the flush on the main one.
        CommonCore::ccVector<urmUnloadOperation*> m_deferredUnloads;
        DAZE::PCriticalSection m_deferredSection;
        uint8_t m_started = 0;
        uint8_t m_deferringUnloads = 1;
    };
}
