// urmLinkResolver: the process-wide service that turns a file name into a loaded, linked and bound
// scene database and later takes it apart again. It owns one record per database it loads, the
// record trees and their locks, the load entry points and the priority and dependency bookkeeping.
// The loader tasks and jobs live in urmFileLoader, the link stages in urmLinkStages, the binding and
// unloading in the bind sources.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccExport.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace CommonCore
{
    class ccFileName;
    class ccString;
}

namespace DAZE
{
    class PCriticalSectionSemaphore;
    class PDatabase;
    class PLinkRequestBase;
    class PSeekableStream;
}

namespace Korrin
{
    class urmJob;
    class urmUnloadJob;
    struct urmDatabaseRecord;
    struct urmJobList;
    struct urmLoadingStatistics;
    struct urmUnloadRecord;

    // A function called with its argument around the parse of a database; either may be empty.
    struct urmLoadCallback
    {
        void (*function)(void* argument) = nullptr;
        void* argument = nullptr;

        void call() const
        {
            if (function != nullptr)
                function(argument);
        }
    };

    // One owner's requests on a record: how many times it asked and at which priority.
    struct urmOwnerRequest
    {
        urmOwnerRequest* next;
        void* owner;
        uint32_t priority;
        uint32_t count;
    };

    // A record that another record waits for.
    struct urmRecordDependency
    {
        urmRecordDependency* next;
        urmDatabaseRecord* record;
    };

    // One database the service loads. The tree links come first; the record sits in at most one of
    // the loading, linked and failed trees.
    struct urmDatabaseRecord : CommonCore::ccAVLTreeNode
    {
        uint32_t id = 0;
        // Written after a full fence, read without a lock.
        std::atomic<uint8_t> done{0};
        std::atomic<uint8_t> cancelled{0};
        std::atomic<uint8_t> failed{0};
        uint8_t bindObjects = 1;
        // Requests to objects of the same database not resolvable during the parse.
        DAZE::PLinkRequestBase* internalLinks = nullptr;
        // Requests to objects of other databases, in ascending byte order of their texts.
        DAZE::PLinkRequestBase* outgoingLinks = nullptr;
        DAZE::PLinkRequestBase* unresolvedLinks = nullptr;
        // Requests of other records waiting for this database, larger requester ids first (waiting lock).
        DAZE::PLinkRequestBase* waitingLinks = nullptr;
        // Dependency lock: one for the pipeline, one per owner request.
        uint32_t referenceCount = 2;
        urmOwnerRequest* ownerRequests = nullptr;
        // 0 to 3: the largest priority of the owner requests.
        uint32_t priority = 0;
        // Ordered by record address, without repeats.
        urmRecordDependency* dependencies = nullptr;
        urmLoadCallback beforeLoad;
        urmLoadCallback afterLoad;
    };

    // An unload record waiting for another.
    struct urmUnloadWaiter
    {
        urmUnloadWaiter* next;
        urmUnloadRecord* record;
    };

    // One database being unloaded; it sits in the unloading tree until its last reference goes.
    struct urmUnloadRecord : CommonCore::ccAVLTreeNode
    {
        uint32_t id = 0;
        std::atomic<uint8_t> done{0};
        DAZE::PDatabase* database = nullptr;
        // Unload-count lock.
        uint32_t referenceCount = 1;
        urmUnloadWaiter* waiters = nullptr;
        // Its own work plus one per unload it waits for.
        uint32_t pending = 1;
    };

    // What a caller fills to start a load.
    struct urmLoadRequest
    {
        urmDatabaseRecord** outRecord = nullptr;
        uint32_t* outId = nullptr;
        uint32_t priority = 0;
        // The database name; without a file name also the file, optionally with '|' and a block variant.
        const char* name = nullptr;
        const CommonCore::ccFileName* fileName = nullptr;
        void* owner = nullptr;
        uint8_t bindObjects = 1;
        uint64_t userValue = 0;
        urmLoadCallback beforeLoad;
        urmLoadCallback afterLoad;
    };

    // What loadUniqueAndWait loads: a file under a fresh name made from a base name.
    struct urmLoadDescription
    {
        const char* baseName = nullptr;
        const CommonCore::ccFileName* fileName = nullptr;
        // Never try the plain base name: start at suffix 1.
        uint8_t freshName = 0;
        // Null: the service's default owner.
        void* owner = nullptr;
        uint64_t userValue = 0;
        urmLoadCallback beforeLoad;
        urmLoadCallback afterLoad;
    };

    // The service's locks, in the order they are created.
    enum urmELock : uint32_t
    {
        urmELock_Job = 0,
        urmELock_Waiting = 1,
        urmELock_Dependency = 2,
        urmELock_UnloadCount = 3,
        urmELock_Loading = 4,
        urmELock_Linked = 5,
        urmELock_Failed = 6,
        urmELock_Unloading = 7,
        urmELock_Count = 8,
    };

    // The record trees; the caller holds the tree's lock.
    enum urmERecordTree : uint32_t
    {
        urmERecordTree_Loading = 0,
        urmERecordTree_Linked = 1,
        urmERecordTree_Failed = 2,
        urmERecordTree_Count = 3,
    };

    // The application's hooks: the linked callback gets the write-locked database when a fully-linked
    // job runs, the unloading callback the database when its unload job runs.
    using urmDatabaseCallback = void (*)(DAZE::PDatabase* database);

    class CC_API urmLinkResolver
    {
    public:
        // Record priority to task priority of the binding.
        static constexpr uint32_t kBindTaskPriorities[4] = {0, 2, 3, 4};
        // The longest database name a link text may carry (a buffer of 256 bytes with the terminator).
        static constexpr uint32_t kMaxDatabaseNameLength = 255;
        // Rows of the loading statistics; more when the task system has more threads.
        static constexpr uint32_t kStatisticsRows = 16;
        // Results of the link stages.
        static constexpr DAZE::PResult kStageLinked = DAZE::PResult(0);
        static constexpr DAZE::PResult kStageFailed = DAZE::PResult(1);
        static constexpr DAZE::PResult kStageCancelled = DAZE::PResult(2);

        urmLinkResolver() = delete;

        // ---- Life cycle ----
        // Creates the eight locks (the first failure is returned) and installs the database-linked hook.
        static DAZE::PResult s_initialize();
        static void s_terminate();
        static bool s_isInitialized();
        // Whether the render device can create resources on the loading threads (and no frame-capture
        // tool needs them made on the main thread); told by the start-up. False until told.
        static void s_setResourceCreationOnLoadingThreads(bool allowed);
        static bool s_getResourceCreationOnLoadingThreads();
        static DAZE::PCriticalSectionSemaphore* getLock(urmELock lock);

        // ---- Loading ----
        static DAZE::PResult loadDatabase(const urmLoadRequest& request);
        static DAZE::PResult load(const urmLoadRequest& request, urmDatabaseRecord* dependent);
        // The first free name among the base name (suffix 0) and "%s$%i" from the first suffix on; the
        // registry's look-up result for it (non-zero: the name is free).
        static uint32_t makeUniqueDatabaseName(const char* baseName, CommonCore::ccString& outName, uint32_t firstSuffix);
        static DAZE::PResult loadUniqueAndWait(uint32_t* outId, const urmLoadDescription& description, bool sleepWhileWaiting);
        // Clears the held-by-request flag and adds one hold.
        static void holdDatabase(DAZE::PDatabase* database);
        // The owner used by loadUniqueAndWait when the description names none.
        static void* getDefaultOwner();

        // ---- Hooks ----
        static void setLinkedCallback(urmDatabaseCallback callback);
        static urmDatabaseCallback getLinkedCallback();
        static void setUnloadingCallback(urmDatabaseCallback callback);
        static urmDatabaseCallback getUnloadingCallback();
        // The scene link resolver's database-linked hook: queues the fully-linked job.
        static void onDatabaseFullyLinked(DAZE::PDatabase* database);
        static void processFullyLinked(uint32_t databaseId, urmLoadingStatistics* row, uint32_t workerIndex);
        // Hands a fully linked database to the bind manager: a binder for the id that records into a
        // graphics command list, scheduled at the task priority, without indices or follower; the
        // creator's count on the binder is dropped afterwards. Defined in urmLinkResolver.cpp beside the
        // fully-linked job; nothing is bound while no bind manager exists.
        static void bindDatabaseObjects(uint32_t databaseId, int32_t taskPriority);
        // The load failed: releases its dependents, removes and destroys the database.
        static void failRecord(urmDatabaseRecord* record);
        // A stage was cancelled or refused a lock: the record moves from the loading to the failed tree.
        static void moveToFailed(urmDatabaseRecord* record);

        // ---- Record trees (the caller holds the tree's lock) ----
        static urmDatabaseRecord* findRecord(urmERecordTree tree, uint32_t id);
        static void insertRecord(urmERecordTree tree, urmDatabaseRecord* record);
        static void removeRecord(urmERecordTree tree, urmDatabaseRecord* record);
        static urmDatabaseRecord* firstRecord(urmERecordTree tree);
        static urmDatabaseRecord* nextRecord(urmERecordTree tree, urmDatabaseRecord* record);
        static urmUnloadRecord* findUnloadRecord(uint32_t id);
        static void insertUnloadRecord(urmUnloadRecord* record);
        static void removeUnloadRecord(urmUnloadRecord* record);

        // ---- Record operations (dependency lock inside) ----
        static void addOwnerRequest(urmDatabaseRecord* record, void* owner, uint32_t priority);
        // Null owner: only the reference count falls. The record is freed at 0.
        static void releaseOwner(urmDatabaseRecord* record, void* owner);
        static void releaseRecord(urmDatabaseRecord* record);
        // The record's priority, read under the dependency lock that guards it.
        static uint32_t getRecordPriority(urmDatabaseRecord* record);
        static void addDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency, bool withPriorityRequest);
        // The number of the dependency's waiting links that come from the dependent.
        static uint32_t removeDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency);
        static void removeAllDependencies(urmDatabaseRecord* record);
        static bool hasDependency(urmDatabaseRecord* dependent, urmDatabaseRecord* dependency);
        // Waiting links (waiting lock inside). Adding fails on a failed record.
        static bool addWaitingLink(urmDatabaseRecord* record, DAZE::PLinkRequestBase* request);
        static DAZE::PLinkRequestBase* takeWaitingLink(urmDatabaseRecord* record);
        static void dropWaitingLinks(urmDatabaseRecord* record, uint32_t requesterId);
        static uint32_t countWaitingLinks(urmDatabaseRecord* record, uint32_t requesterId);
        static void cancelRecord(urmDatabaseRecord* record);

        // ---- Unloading (the bind sources) ----
        static DAZE::PResult unloadDatabase(urmUnloadRecord** outRecord, uint32_t id, urmUnloadRecord* waiter);
        static DAZE::PResult unbindObjects(urmUnloadRecord** outRecord, uint32_t id);
        static DAZE::PResult unloadAndWait(uint32_t id);
        static void processUnload(urmUnloadJob* job);
        static bool detachRecord(uint32_t id, urmUnloadRecord* record);
        static void addUnloadReference(urmUnloadRecord* record);
        static void releaseUnloadRecord(urmUnloadRecord* record);
        static bool addUnloadWaiter(urmUnloadRecord* record, urmUnloadRecord* waiter);
        static void addUnloadPending(urmUnloadRecord* record);
        static void completeUnloadPending(urmUnloadRecord* record);

        // ---- Loader tasks and jobs (urmFileLoader) ----
        static void onFileRead(void* image, uint64_t size, const char* directory, void* record);
        // Links the job into the list and starts a loader task when fewer than the maximum run.
        static void queueJob(urmJob* job, urmJobList* list);
        static void startFileLoaderTask();
        static urmJob* popJob();
        static void resetStatistics();
        static urmLoadingStatistics getStatistics();
        static uint32_t getStatisticsRowCount();
        // The list kinds of a priority group, in the order a loader takes them.
        enum EJobList : uint32_t
        {
            EJobList_FullyLinked = 0,
            EJobList_Decompression = 1,
            EJobList_Deserialization = 2,
            EJobList_Unload = 3,
            EJobList_Count = 4,
        };
        static urmJobList* getJobList(uint32_t priority, EJobList kind);
        // The unload jobs of databases whose objects were unbound; taken before every other list.
        static urmJobList* getLeadingUnloadList();
        // Engine interface tuning.
        static void setMaxLoaderTasks(uint32_t count);
        static uint32_t getMaxLoaderTasks();
        static uint32_t getRunningLoaderTasks();
        static void setLoadingMode(bool loadingMode);
        static bool isLoadingMode();

        // ---- Link stages (urmLinkStages) ----
        static DAZE::PResult parseAndLink(urmDatabaseRecord* record, DAZE::PSeekableStream* stream, urmLoadingStatistics* row);
        static DAZE::PResult resolveInternalLinks(urmDatabaseRecord* record);
        static DAZE::PResult resolveOutgoingLinks(urmDatabaseRecord* record);
        static DAZE::PResult resolveIncomingLinks(urmDatabaseRecord* record, DAZE::PDatabase* database);
        static void discardUnresolvedLinks(urmDatabaseRecord* record);

    private:
        // The job lists and the statistics table, made and freed with the service.
        static void s_initializeLoader();
        static void s_terminateLoader();
    };
}
