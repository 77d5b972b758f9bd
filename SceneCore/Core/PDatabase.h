// PDatabase: the objects of one scene file or run-time scene, filed by unique name (one name tree,
// or 100 name buckets for a level database ".sle") and by type (a chain of type sentinels each
// followed by the objects of its type), with root nodes, reserved names, unique-name making, the
// pending-link count and the sets of databases this one links into and is linked from.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PBase.h"
#include "SceneCore/Core/PDatabaseLayer.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PReadWriteLock.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>

namespace DAZE
{
    class PCloneLinkHandler;
    class PDatabase;
    class PElement;
    class PFreeList;
    class PFreeListThreadSafe;
    class PLinkResolverLoadHandler;
    class PParser;
    class PStream;

    // A reader of documents that are no scene files (registered by the host; none in the core). The
    // import takes the stream and the database and returns 0 when it has read the document.
    struct PDocumentImporter
    {
        PDocumentImporter* next;
        PResult (*import)(PStream* stream, PDatabase* database);
    };

    // The sentinel of one listable type in a database's chain, with the database's pool of that type.
    struct PDatabaseListableSentinelNode
    {
        PListableLinks links;
        uint32_t depth;
        PElement* element;
        PFreeList* pool;
    };

    // Told by a database of objects added, removed and renamed. Registered observers are told that
    // the database is gone by their database becoming null; owned ones are deleted with it.
    class DAZE_API PDatabaseObserver
    {
    public:
        PDatabaseObserver() = default;
        PDatabaseObserver(const PDatabaseObserver&) = delete;
        PDatabaseObserver& operator=(const PDatabaseObserver&) = delete;
        virtual void objectAdded(PObject* object);
        virtual void objectRemoved(PObject* object);
        virtual void objectNameChanged(PObject* object, const char* oldName);
        virtual ~PDatabaseObserver();

        PDatabase* getDatabase() const { return m_database; }
        bool isRegistered() const { return m_registered; }

    private:
        friend class PDatabase;
        PDatabaseObserver* m_next = nullptr;
        PDatabase* m_database = nullptr;
        bool m_registered = false;
        bool m_owned = false;
    };

    // A set of database identifiers with reference counts: one list up to 50 entries, 100 buckets
    // from the 51st entry on. Guarded by the database's static dependency lock.
    struct PDatabaseIdSet
    {
        struct Entry
        {
            Entry* next;
            uint32_t referenceCount;
            uint32_t id;
        };
        static constexpr uint32_t kListLimit = 51;
        static constexpr uint32_t kBucketCount = 100;

        PDatabase* owner = nullptr;
        uint32_t flag = 0;
        Entry* head = nullptr;
        Entry** buckets = nullptr;
        uint32_t bucketCount = 0;
        uint32_t count = 0;
    };

    class DAZE_API PDatabase : public PBase
    {
    public:
        static PElement s_element;
        // Global identifiers of the attributes of the file's "DAZEDATABASE" element.
        static int32_t s_korrinVersionAttributeId;
        static int32_t s_korrinMinorVersionAttributeId;
        static int32_t s_korrinFileVersionAttributeId;
        static int32_t s_creatorAttributeId;
        static int32_t s_creationMachineAttributeId;
        static int32_t s_creationDateAttributeId;
        static int32_t s_firstAvailableLayerIdAttributeId;
        // "LIBRARY" groups the objects of one top-level type in a file; "TYPEINFO" announces a type's
        // object count so that loads can size its pool ahead.
        static PElement s_libraryElement;
        static PElement s_typeInfoElement;
        static int32_t s_libraryTypeAttributeId;
        static int32_t s_typeNameAttributeId;
        static int32_t s_typeCountAttributeId;
        // The minor version argument of save that stands for the current minor version.
        static constexpr uint32_t kCurrentMinorVersion = UINT32_MAX;
        static constexpr uint32_t kNameBucketCount = 100;
        static constexpr uint32_t kVersionSize = 12;
        static constexpr uint32_t kFileVersionSize = 4;
        static constexpr uint32_t kUniqueNameTagSize = 8;
        // Tries of makeUniqueName that never give up.
        static constexpr uint32_t kUnlimitedTries = UINT32_MAX;

        // Start-up: the static locks and the identifier-set and sentinel pools (13 on failure).
        static PResult s_initialize();
        // Shut-down: deletes the internal database, the locks and the pools.
        static void s_terminate();

        PDatabase(const char* name, const char* basePath = nullptr);
        ~PDatabase() override;
        PDatabase(const PDatabase&) = delete;
        PDatabase& operator=(const PDatabase&) = delete;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        // ---- Identity ----
        uint32_t getId() const { return m_id; }
        const char* getName() const { return m_name; }
        uint32_t getNameHash() const { return m_nameHash; }
        const char* getBasePath() const { return m_basePath; }
        PResult setBasePath(const char* path);
        PResult setName(const char* name);
        bool isSle() const { return m_isSle; }
        void setUniqueNameTag(uint32_t n, int32_t k);
        const char* getUniqueNameTag() const { return m_uniqueNameTag; }
        // The process-wide internal database, made on first use; its identifier.
        static uint32_t s_getInternalDatabase();
        static PDatabase* s_getInternalDatabasePointer();
        // The internal database when it exists; null otherwise (nothing is made).
        static PDatabase* s_getInternalDatabasePointerIfAny();
        void setFullyLoaded();
        bool isFullyLoaded() const;
        void waitUntilFullyLoaded() const;
        void setHeldByRequest(bool held) { m_heldByRequest = held ? 1 : 0; }
        bool isHeldByRequest() const { return m_heldByRequest != 0; }
        static uint32_t s_getLiveDatabaseCount();

        // ---- Versions ----
        static void s_setCurrentVersion(const char* version, int32_t minorVersion, const char* fileVersion);
        static const char* s_getCurrentVersion();
        static int32_t s_getCurrentMinorVersion();
        static const char* s_getCurrentFileVersion();
        const char* getVersion() const { return m_version; }
        int32_t getMinorVersion() const { return m_minorVersion; }
        const char* getFileVersion() const { return m_fileVersion; }
        int32_t getLowestFileVersion() const { return m_lowestFileVersion; }
        void setLowestFileVersion(int32_t version) { m_lowestFileVersion = version; }
        uint32_t getNextLayerId() const { return m_nextLayerId; }
        void setNextLayerId(uint32_t id) { m_nextLayerId = id; }
        uint32_t getNextTemporaryLayerId() const { return m_nextTemporaryLayerId; }
        void setNextTemporaryLayerId(uint32_t id) { m_nextTemporaryLayerId = id; }

        // ---- Objects ----
        // 1 null name; 13 when the object could not be built or named. The object is not added.
        PObject* createObject(PElement* element, const char* name, PResult* result);
        // 5 unnamed; 0 already filed; 18 name taken (the object stays listed); 0 filed.
        PResult addObject(PObject* object);
        void unlistObject(PObject* object);
        PResult removeObject(PObject* object, bool notify);
        PObject* link(const char* name) const;
        bool isNameUsed(const char* name) const;
        // Creates and loads the object of the parser's current element and adds it. 9 while loading
        // is aborted; 0 and no object when the type has no factory or the object got no name; a
        // failed load deletes the object and is returned.
        PResult loadObject(PParser* parser, PObject** object);
        // The process-wide abort flag: while it is set, loads stop before the next object.
        static void s_setAbortLoading(bool abort);
        static bool s_isLoadingAborted();
        // Calls the visitor with each object in name-index order until it returns false.
        using Visitor = bool (*)(PObject* object, void* context);
        void forEachObject(Visitor visitor, void* context) const;
        // Calls the visitor with each object of the type and its subtypes until it returns false.
        void forEachObjectOfType(const PElement* element, Visitor visitor, void* context) const;

        // ---- Listable sentinels ----
        struct SListableWalk
        {
            PDatabase* database;
            int32_t index;
        };
        // The next index after walk.index that has a sentinel (-1 when none), and that sentinel's
        // previous element in end.
        int32_t nextListableSentinel(const SListableWalk& walk, PListableLinks** end) const;
        PDatabaseListableSentinelNode* getListableSentinel(int32_t index) const;
        PDatabaseListableSentinelNode* getOrCreateListableSentinel(int32_t index);
        // The type's pool in this database, made on first need (null for a type that is not pooled
        // or not listable, or when the pool cannot be made).
        PFreeList* getOrCreateTypePool(PElement* element);
        void lockSentinels() { m_section.lock(); }
        void unlockSentinels() { m_section.unlock(); }

        // ---- Root nodes ----
        PResult addRootNode(PObject* node);
        PResult removeRootNode(PObject* node);
        uint32_t getRootNodeCount() const;
        PObject* getRootNode(uint32_t index) const;

        // ---- Files and cloning ----
        // Fills the database from a scene file (binary or XML), or wraps any other file as one binary
        // object "object". A main file also pulls in its layer files and settles naming conflicts.
        // 6 corrupt or unknown content, 7 a document only an importer reads, 9 loading aborted, 10 a
        // layer file missing, 11 stream unreadable, 13 out of memory, 17 a file cut short, or the
        // failure of an object's load. The pending-link count raised for the load is left raised after
        // a failure (except a layer failure), so that a half-read database is never reported linked.
        PResult load(PStream* stream, PLinkResolverLoadHandler* handler, bool mainFile);
        // Creates, registers, write-locks and loads a database as a main file (from the stream, or
        // from the file of that name when none is given). Its identifier; 0 after a failure, once the
        // databases that nobody uses are unloaded.
        static uint32_t loadFile(const char* name, const char* sourcePath, PStream* stream);
        // Writes the database, or one layer of it, binary or XML. The writer (given, or made here)
        // is deleted at the end. 13 when no writer can be made, 9 for any other failure. A binary
        // writer whose element filter is on writes only the admitted element types, and its schema
        // names only what it writes (with the ancestors that declare inherited attributes).
        PResult save(PStream* stream, bool binary, PDatabaseLayer* layer = nullptr, PParser* writer = nullptr,
                     uint32_t minorVersion = kCurrentMinorVersion);
        // Saves each layer to its stream in the binary form with a writer of its own; the first
        // failure stops.
        PResult saveLayers(PStream** streams, PDatabaseLayer** layers, uint32_t count);
        // Copies the objects and the root-node hierarchies into a new registered database. With a
        // context the clones' links wait for the context's resolveLinks. The new identifier, or 0.
        uint32_t cloneDatabase(PCloneLinkHandler* context, const char* name, const char* sourcePath, PResult* result);
        // Declares the elements of PObject, the database, "TYPEINFO", "LIBRARY" and the layers in a
        // writer schema.
        template <typename Schema>
        static PResult addToSchema(Schema* schema);
        // Document importers; the list is read without a lock, so it changes only at start-up.
        static void s_addDocumentImporter(PDocumentImporter* importer);
        static void s_removeDocumentImporter(PDocumentImporter* importer);
        // Deletes the calling thread's cached parsers (a thread's cache also goes when it ends).
        static void s_releaseThreadParsers();

        // ---- Whole-database operations ----
        PResult fixupAllObjects();
        using AfterLinkHook = void (*)(PDatabase* database);
        static void s_setAfterLinkHook(AfterLinkHook hook);
        static AfterLinkHook s_getAfterLinkHook();
        void releaseAllLinks();
        void purgePools();
        uint32_t countLayers() const;
        void purgeNamingConflicts(bool all);

        // ---- Reserved names (entries owned by the caller) ----
        // Makes an entry ready for addReservedName.
        static void s_initReservedEntry(PObjectHashEntry& entry, const char* name);
        PResult addReservedName(PObjectHashEntry* entry);
        PResult removeReservedName(PObjectHashEntry* entry);
        bool isReservedName(const char* name) const;

        // ---- Unique names ----
        PResult makeUniqueName(char* buffer, uint32_t size, const char* base, uint32_t maxTries);

        // ---- Pending links ----
        void addRef();
        PResult release();
        uint32_t getPendingLinkCount() const;
        bool isLinked() const { return m_linked.load(std::memory_order_acquire) != 0; }
        // Sets the linked flag once; true for the call that set it.
        bool setLinked();

        // ---- Link resolver ----
        // What the link resolver does for a database, installed by the resolver when it starts.
        struct SLinkResolverHooks
        {
            // The pending-link count of the database reached 0: the resolver's completion check.
            void (*pendingLinksDone)(PDatabase* database);
            // A new dependency of a read-locked database: read-lock the target with the database's bits.
            void (*readLockDependency)(PDatabase* database, uint32_t targetId);
            // A dependent went away from a read-locked database: drop the read bits no longer needed.
            void (*dropUnneededReadBits)(PDatabase* database);
        };
        static void s_setLinkResolverHooks(const SLinkResolverHooks& hooks);
        // The resolver's registry: told of each database built (to register it) and of each database
        // deleted (to take it out if it is still registered). Null hooks: no registry.
        using RegistryHook = void (*)(PDatabase* database);
        static void s_setRegistryHooks(RegistryHook registerDatabase, RegistryHook unregisterDatabase);

        // ---- Dependencies ----
        PResult addDependent(uint32_t id);
        PResult removeDependent(uint32_t id);
        PResult addDependency(uint32_t id);
        PResult removeDependency(uint32_t id);
        uint32_t getDependentCount() const;
        uint32_t getDependencyCount() const;
        // 1 null array; 17 when the array is too small (as many as fit are copied).
        PResult getDependents(uint32_t* ids, uint32_t capacity) const;
        PResult getDependencies(uint32_t* ids, uint32_t capacity) const;
        uint32_t getIncomingLinkCount() const { return m_incomingLinkCount; }
        // A hold of an owner outside the scene core counts like a link from another database, so that
        // nothing unloads a held database. Releasing without a hold changes nothing.
        void addHold();
        void releaseHold();
        // A value the loading service stores with the database for its owner.
        uint64_t getUserValue() const { return m_userValue; }
        void setUserValue(uint64_t value) { m_userValue = value; }
        static void s_purgeDependencyPool();
        static PResult s_reportDependencyPool(bool countOnly);

        // ---- Locking ----
        PReadWriteLock& getLock() { return m_lock; }
        // The reader bits that hold this database: its own readers' and those taken on databases that
        // link into it. Read from the lock itself, so that readers taking and releasing their bits on
        // several threads never leave a stale copy behind.
        uint32_t getReadLockMask() const { return m_lock.getReaderBits(); }
        uint32_t getOwnReadLockMask() const;
        void addOwnReadLockBits(uint32_t bits);
        void removeOwnReadLockBits(uint32_t bits);

        // ---- Observers ----
        void addObserver(PDatabaseObserver* observer, bool owned);
        void removeObserver(PDatabaseObserver* observer);

    private:
        struct SRootNode
        {
            SRootNode* next;
            SRootNode** previousNext;
            PObject* node;
        };

        PObjectHashEntry** treeFor(uint32_t hash);
        PObjectHashEntry* const* treeFor(uint32_t hash) const;
        PObject* lookup(const char* name, uint32_t hash) const;
        bool isTakenOrReserved(const char* name, uint32_t hash) const;
        PDatabaseListableSentinelNode* makeSentinelLocked(int32_t index);
        PListableLinks* firstChainLink() const;
        void notifyAdded(PObject* object);
        void notifyRemoved(PObject* object);
        void notifyRenamed(PObject* object, const char* oldName);
        friend class PObject;

        // Registry entry by identifier.
        void* m_idLinks[3] = {};
        uint32_t m_id = 0;
        const char* m_basePath = nullptr;
        PReadWriteLock m_lock;
        uint32_t m_pendingLinkCount = 0;
        std::atomic<uint32_t> m_linked{0};
        PDatabaseObserver* m_observers = nullptr;
        SRootNode* m_rootNodes = nullptr;
        SRootNode** m_rootNodesTail = &m_rootNodes;
        PCriticalSection m_section;
        // Sentinels by listable index (number of listable types + 2 slots).
        PDatabaseListableSentinelNode** m_sentinels = nullptr;
        int32_t m_sentinelSlots = 0;
        // One tree root, or kNameBucketCount of them for a ".sle" database.
        PObjectHashEntry* m_nameTree = nullptr;
        PObjectHashEntry** m_nameBuckets = nullptr;
        PObjectHashEntry* m_reservedNames = nullptr;
        char m_version[kVersionSize + 1] = {};
        int32_t m_minorVersion = 0;
        char m_fileVersion[kFileVersionSize + 1] = {};
        int32_t m_lowestFileVersion = -1;
        // Registry entry by name.
        void* m_nameLinks[3] = {};
        uint32_t m_nameHash = 0;
        char* m_name = nullptr;
        uint32_t m_incomingLinkCount = 0;
        PDatabaseIdSet m_dependents;
        PDatabaseIdSet m_dependencies;
        bool m_isSle = false;
        std::atomic<uint8_t> m_fullyLoaded{0};
        uint8_t m_heldByRequest = 1;
        uint32_t m_nextLayerId = 1;
        uint32_t m_nextTemporaryLayerId = 10001;
        char m_uniqueNameTag[kUniqueNameTagSize + 1] = "0";
        uint32_t m_ownReadLockMask = 0;
        uint64_t m_userValue = 0;
    };

    // The link resolver's request record: load a database by name or unload one by identifier.
    class DAZE_API PDatabaseRequest : public PBase
    {
    public:
        // Registered without a name, 20 to a pool block.
        static PElement s_element;
        enum EKind : uint32_t
        {
            EKind_Load = 1,
            EKind_Unload = 2,
        };

        // Kind load, reference count 1, completion event created.
        PDatabaseRequest();
        // Frees the request name in the string heap and destroys the event.
        ~PDatabaseRequest() override;
        PDatabaseRequest(const PDatabaseRequest&) = delete;
        PDatabaseRequest& operator=(const PDatabaseRequest&) = delete;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;

        PDatabaseRequest* next = nullptr;
        uint32_t kind = EKind_Load;
        // In the scene string heap, owned by the request.
        char* name = nullptr;
        PDatabase* requestingDatabase = nullptr;
        uint32_t id = 0;
        uint32_t result = PE_NO_ERROR;
        std::atomic<uint32_t> referenceCount{1};
        uint32_t priority = 0;
        uint8_t done = 0;
        PEvent completionEvent;
    };

    // Makes a unique name in a database from a format and its arguments.
    class DAZE_API PDatabaseUniqueNameHelper
    {
    public:
        static constexpr uint32_t kInlineSize = 128;
        static constexpr uint32_t kMaxFormattedLength = 1024;
        PDatabaseUniqueNameHelper(PDatabase* database, const char* format, ...);
        ~PDatabaseUniqueNameHelper();
        PDatabaseUniqueNameHelper(const PDatabaseUniqueNameHelper&) = delete;
        PDatabaseUniqueNameHelper& operator=(const PDatabaseUniqueNameHelper&) = delete;
        // Formats the text when it holds '%' and makes it unique; the name is null on failure.
        void setFormat(const char* format, va_list arguments);
        const char* getName() const { return m_name; }
        operator const char*() const { return m_name; }

    private:
        void freeBlock();
        PDatabase* m_database;
        char m_buffer[kInlineSize];
        char* m_name = nullptr;
    };

    template <typename Schema>
    PResult PDatabase::addToSchema(Schema* schema)
    {
        PResult result = PObject::addToSchema(schema);
        PElement* elements[] = {&s_element, &s_typeInfoElement, &s_libraryElement, &PDatabaseLayer::s_element,
                                &PDatabaseLayer::s_subLayerElement};
        for (PElement* element : elements)
            if (result == PE_NO_ERROR)
                result = schema->addElement(element);
        return result;
    }
}
