// PLinkResolver: the registry of loaded scene databases by id and by name, their read and write
// locks (a reader also holds every database its database links into), links between objects of
// different databases, pending links by name that loading threads resolve (loading the database
// named when needed), the queue of database load and unload requests and the search directories.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

namespace DAZE
{
    class PDatabase;
    class PDatabaseRequest;
    class PLinkProxyBase;
    class PLinkRequestBase;
    class PObject;
    class PStream;

    // Hands out the bits of a 32-bit reader mask.
    class DAZE_API PReadLockMaskAllocator
    {
    public:
        PReadLockMaskAllocator();
        ~PReadLockMaskAllocator();
        PReadLockMaskAllocator(const PReadLockMaskAllocator&) = delete;
        PReadLockMaskAllocator& operator=(const PReadLockMaskAllocator&) = delete;

        // Sets and returns the lowest clear bit; 0 when all 32 are taken.
        uint32_t allocate();
        // As allocate, but waits for a bit to be given back when all 32 are taken: a reader without
        // a bit would not be seen by writers.
        uint32_t allocateWaiting();
        void free(uint32_t bit);
        uint32_t getMask() const;
        // Threads waiting in allocateWaiting.
        uint32_t getWaiterCount() const;

    private:
        mutable PCriticalSection m_section;
        PConditionVariable m_condition;
        uint32_t m_mask = 0;
        uint32_t m_waiters = 0;
    };

    // Read-locks a database and every database it links into for a scope.
    class DAZE_API PDatabaseReadLock
    {
    public:
        static PReadLockMaskAllocator s_readLockAllocator;

        PDatabaseReadLock(uint32_t id, bool waitForFullLoad);
        ~PDatabaseReadLock();
        PDatabaseReadLock(const PDatabaseReadLock&) = delete;
        PDatabaseReadLock& operator=(const PDatabaseReadLock&) = delete;

        PDatabase* getDatabase() const { return m_database; }
        uint32_t getBit() const { return m_bit; }

    private:
        PDatabase* m_database = nullptr;
        uint32_t m_bit = 0;
    };

    // The link handler of the scene readers while the resolver loads a database: links by name.
    class DAZE_API PLinkResolverLoadHandler
    {
    public:
        PLinkResolverLoadHandler() = default;
        PLinkResolverLoadHandler(const PLinkResolverLoadHandler&) = delete;
        PLinkResolverLoadHandler& operator=(const PLinkResolverLoadHandler&) = delete;
        virtual ~PLinkResolverLoadHandler();
        // PLinkResolver::requestLinkByName.
        virtual PResult link(PObject* requester, const char* targetName, PLinkProxyBase* proxy);

        static PLinkResolverLoadHandler s_instance;
    };

    // Visits link requests; kind 0 pending, 1 failed, 2 in progress, 3 resolved records.
    class DAZE_API PLinkRequestVisitor
    {
    public:
        virtual ~PLinkRequestVisitor();
        virtual bool visit(PLinkRequestBase* request, uint32_t kind) = 0;
    };

    // Visits every object of every registered database.
    class DAZE_API PLinkResolverObjectVisitor
    {
    public:
        virtual ~PLinkResolverObjectVisitor();
        virtual bool visit(PObject* object) = 0;
    };

    class DAZE_API PLinkResolver
    {
    public:
        enum EList : uint32_t
        {
            EList_Pending = 0,
            EList_Failed = 1,
            EList_InProgress = 2,
            EList_Resolved = 3,
        };
        static constexpr uint32_t kMaxLoadingThreads = 8;
        static constexpr uint32_t kScratchEntries = 25000;
        static constexpr uint32_t kThreadNameSize = 32;

        // Reads a database's contents from an open stream, handing links by name to the handler. Tests
        // install one to script loads; without one, databases load through PDatabase::load.
        using DatabaseLoader = PResult (*)(PDatabase* database, PStream* stream, PLinkResolverLoadHandler* handler);
        static void s_setDatabaseLoader(DatabaseLoader loader);
        // Opens a stream for a full path; by default the core stream factory. flags bit 0 is the
        // factory's read flag, bit 1 selects the filtered way of opening.
        using StreamOpener = PStream* (*)(const char* path, uint32_t flags);
        static void s_setStreamOpener(StreamOpener opener);

        // Loading threads run while this is 1; the application sets it to 0 before stopping them.
        static std::atomic<uint8_t> s_keepRunning;

        // ---- Life cycle ----
        static PResult setUp();
        // Starts count loading threads (at most 8); 9 while threads run.
        static PResult initialize(uint32_t threadCount);
        static void stopLoadingThreads();
        static void terminate();
        static uint32_t getThreadCount();
        // The name of loading thread index: "PLinkResolver Loading Thread " and the index ("%s %i").
        static void formatLoadingThreadName(char (&buffer)[kThreadNameSize], uint32_t index);
        // One step of a loading thread: 0 a request resolved, 1 nothing done, 2 a failure.
        static PResult processOneRequest();

        // ---- Registry and lookup ----
        static PResult getDatabase(uint32_t* id, const char* name, PDatabase* requester, bool load);
        static uint32_t createDatabase(const char* name, const char* sourcePath, PResult* result);
        struct SRegistry;
        static PDatabase* createDatabaseLocked(SRegistry* registry, const char* name, const char* sourcePath, PResult* result);
        static PResult registerDatabase(PDatabase* database);
        static PResult loadDatabase(uint32_t* id, const char* name, PStream* stream);
        static PResult loadIntoDatabase(uint32_t id, PStream* stream);
        static PResult setDatabaseName(PDatabase* database, const char* name);
        static PDatabase* findDatabase(uint32_t id);
        static uint32_t findDatabaseByName(const char* name);
        static uint32_t getNextDatabaseID(uint32_t id);
        static uint32_t getDatabaseCount();
        static PResult makeUniqueDatabaseName(char* buffer, const char* baseName, uint32_t size, uint32_t attempts);
        static PResult unload(uint32_t id);
        // Takes a database out of the id and name indexes without deleting it; the caller holds the
        // registry's write lock. False when it was not registered.
        static bool unregisterDatabaseLocked(PDatabase* database);
        static bool unloadUnreferencedDatabase();
        // The scene core's string hash of a database name.
        static uint32_t hashName(const char* name);
        // True for a database name taken from a data file: a relative name without ".." parts or a
        // drive prefix.
        static bool isSafeDataFileName(const char* name, uint32_t length);

        // ---- Locking ----
        static PDatabase* readLock(uint32_t id, bool waitForFullLoad, uint32_t bit);
        static void releaseReadLock(PDatabase* database, uint32_t bit);
        static PDatabase* writeLock(uint32_t id, bool waitForFullLoad);
        static void releaseWriteLock(PDatabase* database);
        static PDatabase* tryWriteLock(uint32_t id, bool* found);
        static SRegistry* readLockRegistry(uint32_t bit);
        static void releaseRegistryReadLock(uint32_t bit);
        static SRegistry* writeLockRegistry();
        static void releaseRegistryWriteLock();
        static SRegistry* downgradeRegistryLock(uint32_t bit);
        static PReadLockMaskAllocator& getResolverBitAllocator();

        // ---- Links ----
        static PResult setLink(PObject* requester, PLinkProxyBase* proxy, PObject* target);
        static PResult requestLink(PLinkProxyBase* proxy, PObject* requester, PObject* target);
        static PResult requestLinkByName(PObject* requester, const char* targetName, PLinkProxyBase* proxy);
        // The pending-request part of PObject::clearLink: drops the pending request of this proxy.
        static void dropPendingRequest(PLinkProxyBase* proxy);
        static PResult resolveLinkNow(PObject* requester, const char* targetName, PLinkProxyBase* proxy, bool keepRecord);
        static PResult resolveLinkInDatabase(PDatabase* database, const char* objectName, PObject* requester, PLinkProxyBase* proxy,
                                             PObject** target);
        static PResult copyLink(PLinkProxyBase* source, PLinkProxyBase* destination);
        // Copies the target name of the proxy's request into the buffer (17 when it does not fit).
        static PResult findLinkName(PLinkProxyBase* proxy, char* buffer, uint32_t size);
        static bool isLinkComplete(PDatabase* database);
        static bool dependsOn(PDatabase* database, uint32_t id);
        static uint32_t countPendingLinks(uint32_t databaseId);
        static PResult countLinkRecordsTo(uint32_t* count, PObject* target);
        static void visitLinkRequests(PLinkRequestVisitor* visitor);
        static void visitLinkRequests(EList list, PLinkRequestVisitor* visitor);
        static void visitObjects(PLinkResolverObjectVisitor* visitor);
        static PResult resolvePendingLinksOfDatabase(uint32_t databaseId);
        static PResult resolvePendingLinksTo(PDatabase* database);
        static void retryFailedLinks();
        static void cancelLinkRequests(EList list, PDatabase* database);

        // ---- Files and search directories ----
        static PResult addSearchPath(const char* directory, bool firstChoice);
        static PResult removeSearchPath(const char* directory);
        static const char* internString(const char* text);
        static PStream* openFile(const char* path, uint32_t flags, PDatabase* requester);
        static void setPathSeparator(char separator);
        static char getPathSeparator();

        // ---- Database requests ----
        static PResult requestDatabaseLoad(PDatabaseRequest** request, const char* name, PDatabase* requester, uint32_t priority);
        static PResult requestDatabaseUnload(PDatabaseRequest** request, uint32_t id, uint32_t priority);
        static PResult releaseDatabaseRequest(PDatabaseRequest* request);
    };
}
