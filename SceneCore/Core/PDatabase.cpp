// Scene databases: name index, type chain, root nodes, unique names, pending links and the
// identifier sets of dependents and dependencies.
#include "SceneCore/Core/PDatabase.h"

#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PNamingConflict.h"
#include "SceneCore/Core/PParser.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace DAZE
{
    int32_t PDatabase::s_korrinVersionAttributeId = 0;
    int32_t PDatabase::s_korrinMinorVersionAttributeId = 0;
    int32_t PDatabase::s_korrinFileVersionAttributeId = 0;
    int32_t PDatabase::s_creatorAttributeId = 0;
    int32_t PDatabase::s_creationMachineAttributeId = 0;
    int32_t PDatabase::s_creationDateAttributeId = 0;
    int32_t PDatabase::s_firstAvailableLayerIdAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_databaseAttributes[] = {
            {"korrinVersion", &PDatabase::s_korrinVersionAttributeId, PAT_STRING},
            {"korrinMinorVersion", &PDatabase::s_korrinMinorVersionAttributeId, PAT_INT32},
            {"korrinFileVersion", &PDatabase::s_korrinFileVersionAttributeId, PAT_STRING},
            {"creator", &PDatabase::s_creatorAttributeId, PAT_STRING},
            {"creationMachine", &PDatabase::s_creationMachineAttributeId, PAT_STRING},
            {"creationDate", &PDatabase::s_creationDateAttributeId, PAT_STRING},
            {"firstAvailableLayerID", &PDatabase::s_firstAvailableLayerIdAttributeId, PAT_INT32},
        };
    }

    PElement PDatabase::s_element("DAZEDATABASE", nullptr, &PBase::s_element, s_databaseAttributes, 7, 0);

    namespace
    {
        constexpr uint32_t kDependencyPerBlock = 4000;
        constexpr uint32_t kSentinelPerBlock = 200;
        constexpr uint32_t kHeapNameBatch = 16;

        PCriticalSectionSemaphore* s_idCounterLock = nullptr;
        PCriticalSectionSemaphore* s_pendingLinkLock = nullptr;
        PCriticalSectionSemaphore* s_dependencyLock = nullptr;
        PCriticalSectionSemaphore* s_ownReadLockMaskCriticalSection = nullptr;
        PFreeListThreadSafe* s_dependencyPool = nullptr;
        PFreeListThreadSafe* s_sentinelPool = nullptr;
        uint32_t s_nextDatabaseId = 1;
        std::atomic<uint32_t> s_liveDatabases{0};
        std::atomic<uint32_t> s_uniqueNameCounter{0};
        PDatabase* s_internalDatabase = nullptr;
        PDatabase::SLinkResolverHooks s_resolverHooks = {nullptr, nullptr, nullptr};
        PDatabase::RegistryHook s_registerHook = nullptr;
        PDatabase::RegistryHook s_unregisterHook = nullptr;

        char s_currentVersion[PDatabase::kVersionSize + 1] = "";
        int32_t s_currentMinorVersion = 0;
        char s_currentFileVersion[PDatabase::kFileVersionSize + 1] = "";

        void copyText(char* destination, std::size_t size, const char* text)
        {
            std::snprintf(destination, size, "%s", text != nullptr ? text : "");
        }

        uint32_t continueHash(uint32_t hash, const char* text)
        {
            for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
                hash = hash * 33u + (*c & 31u);
            return hash;
        }

        int compareKey(uint32_t hash, const char* name, const PObjectHashEntry* entry)
        {
            if (hash != entry->hash)
                return hash < entry->hash ? -1 : 1;
            return std::strcmp(name, entry->name);
        }

        // ---- Name trees: binary search trees ordered by hash, then by the names' bytes ----

        PObjectHashEntry* treeFind(PObjectHashEntry* root, uint32_t hash, const char* name)
        {
            while (root != nullptr)
            {
                const int order = compareKey(hash, name, root);
                if (order == 0)
                    return root;
                root = order < 0 ? root->left : root->right;
            }
            return nullptr;
        }

        // False (nothing inserted) when an entry of the same name is there.
        bool treeInsert(PObjectHashEntry*& root, PObjectHashEntry* entry)
        {
            PObjectHashEntry* parent = nullptr;
            PObjectHashEntry** slot = &root;
            while (*slot != nullptr)
            {
                const int order = compareKey(entry->hash, entry->name, *slot);
                if (order == 0)
                    return false;
                parent = *slot;
                slot = order < 0 ? &parent->left : &parent->right;
            }
            entry->left = nullptr;
            entry->right = nullptr;
            entry->parentAndBalance = 0;
            entry->setParent(parent);
            *slot = entry;
            return true;
        }

        void replaceChild(PObjectHashEntry*& root, PObjectHashEntry* parent, PObjectHashEntry* old, PObjectHashEntry* child)
        {
            if (parent == nullptr)
                root = child;
            else if (parent->left == old)
                parent->left = child;
            else
                parent->right = child;
            if (child != nullptr)
                child->setParent(parent);
        }

        void treeRemove(PObjectHashEntry*& root, PObjectHashEntry* entry)
        {
            PObjectHashEntry* parent = entry->getParent();
            if (entry->left == nullptr)
            {
                replaceChild(root, parent, entry, entry->right);
            }
            else if (entry->right == nullptr)
            {
                replaceChild(root, parent, entry, entry->left);
            }
            else
            {
                PObjectHashEntry* successor = entry->right;
                while (successor->left != nullptr)
                    successor = successor->left;
                if (successor != entry->right)
                {
                    replaceChild(root, successor->getParent(), successor, successor->right);
                    successor->right = entry->right;
                    successor->right->setParent(successor);
                }
                replaceChild(root, parent, entry, successor);
                successor->left = entry->left;
                successor->left->setParent(successor);
            }
            entry->left = entry;
            entry->right = nullptr;
            entry->parentAndBalance = 0;
        }

        // In-order walk; false when the visitor stopped it.
        bool treeWalk(PObjectHashEntry* node, PDatabase::Visitor visitor, void* context)
        {
            while (node != nullptr)
            {
                if (!treeWalk(node->left, visitor, context))
                    return false;
                if (!visitor(PObject::s_fromHashEntry(node), context))
                    return false;
                node = node->right;
            }
            return true;
        }

        void treeDetachAll(PObjectHashEntry* node)
        {
            while (node != nullptr)
            {
                treeDetachAll(node->left);
                PObjectHashEntry* right = node->right;
                node->left = node;
                node->right = nullptr;
                node->parentAndBalance = 0;
                node = right;
            }
        }

        // ---- Identifier sets ----

        PDatabaseIdSet::Entry** setChain(PDatabaseIdSet& set, uint32_t id)
        {
            return set.buckets != nullptr ? &set.buckets[id % set.bucketCount] : &set.head;
        }

        PDatabaseIdSet::Entry* setFind(PDatabaseIdSet& set, uint32_t id)
        {
            for (PDatabaseIdSet::Entry* entry = *setChain(set, id); entry != nullptr; entry = entry->next)
                if (entry->id == id)
                    return entry;
            return nullptr;
        }

        // 0 and isNew; 13 when no entry can be had.
        PResult setAdd(PDatabaseIdSet& set, uint32_t id, bool& isNew)
        {
            isNew = false;
            if (PDatabaseIdSet::Entry* entry = setFind(set, id))
            {
                ++entry->referenceCount;
                return PE_NO_ERROR;
            }
            auto* entry = s_dependencyPool != nullptr ? static_cast<PDatabaseIdSet::Entry*>(s_dependencyPool->allocate()) : nullptr;
            if (entry == nullptr)
                return PE_OUT_OF_MEMORY;
            entry->referenceCount = 1;
            entry->id = id;
            PDatabaseIdSet::Entry** chain = setChain(set, id);
            entry->next = *chain;
            *chain = entry;
            ++set.count;
            isNew = true;
            if (set.buckets == nullptr && set.count >= PDatabaseIdSet::kListLimit)
            {
                auto** buckets = static_cast<PDatabaseIdSet::Entry**>(PMalloc(sizeof(void*) * PDatabaseIdSet::kBucketCount));
                std::memset(buckets, 0, sizeof(void*) * PDatabaseIdSet::kBucketCount);
                PDatabaseIdSet::Entry* list = set.head;
                set.head = nullptr;
                set.buckets = buckets;
                set.bucketCount = PDatabaseIdSet::kBucketCount;
                while (list != nullptr)
                {
                    PDatabaseIdSet::Entry* next = list->next;
                    PDatabaseIdSet::Entry** target = setChain(set, list->id);
                    list->next = *target;
                    *target = list;
                    list = next;
                }
            }
            return PE_NO_ERROR;
        }

        // 9 when absent; gone tells whether the entry was freed.
        PResult setRemove(PDatabaseIdSet& set, uint32_t id, bool& gone)
        {
            gone = false;
            for (PDatabaseIdSet::Entry** link = setChain(set, id); *link != nullptr; link = &(*link)->next)
            {
                PDatabaseIdSet::Entry* entry = *link;
                if (entry->id != id)
                    continue;
                if (--entry->referenceCount == 0)
                {
                    *link = entry->next;
                    s_dependencyPool->free(entry);
                    --set.count;
                    gone = true;
                }
                return PE_NO_ERROR;
            }
            return PE_FUNCTION_FAILED;
        }

        void setClear(PDatabaseIdSet& set)
        {
            const uint32_t chains = set.buckets != nullptr ? set.bucketCount : 1;
            for (uint32_t i = 0; i < chains; ++i)
            {
                PDatabaseIdSet::Entry** chain = set.buckets != nullptr ? &set.buckets[i] : &set.head;
                while (*chain != nullptr)
                {
                    PDatabaseIdSet::Entry* entry = *chain;
                    *chain = entry->next;
                    s_dependencyPool->free(entry);
                }
            }
            PFree(set.buckets);
            set.buckets = nullptr;
            set.bucketCount = 0;
            set.count = 0;
        }

        PResult setList(const PDatabaseIdSet& set, uint32_t* ids, uint32_t capacity)
        {
            if (ids == nullptr)
                return PE_NULL_POINTER;
            uint32_t written = 0;
            const uint32_t chains = set.buckets != nullptr ? set.bucketCount : 1;
            for (uint32_t i = 0; i < chains; ++i)
                for (PDatabaseIdSet::Entry* entry = set.buckets != nullptr ? set.buckets[i] : set.head; entry != nullptr;
                     entry = entry->next)
                {
                    if (written == capacity)
                        return PE_INSUFFICIENT_DATA;
                    ids[written++] = entry->id;
                }
            return PE_NO_ERROR;
        }

        bool isSuffixChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

        // Cuts a suffix that makeUniqueName made: '$', two digits or capitals, digits, letters 'A' to 'P'.
        void stripUniqueSuffix(char* name)
        {
            char* dollar = std::strrchr(name, '$');
            if (dollar == nullptr || !isSuffixChar(dollar[1]) || !isSuffixChar(dollar[2]))
                return;
            const char* c = dollar + 3;
            while (*c >= '0' && *c <= '9')
                ++c;
            while (*c >= 'A' && *c <= 'P')
                ++c;
            if (*c == '\0')
                *dollar = '\0';
        }
    }

    // ---- Request records ----

    PElement PDatabaseRequest::s_element(&PBase::s_element);

    PDatabaseRequest::PDatabaseRequest() { completionEvent.initialize(); }

    PDatabaseRequest::~PDatabaseRequest()
    {
        if (name != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(name);
        name = nullptr;
        completionEvent.terminate();
    }

    PElement* PDatabaseRequest::getElement() const { return &s_element; }

    bool PDatabaseRequest::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    // ---- Start-up and shut-down ----

    PResult PDatabase::s_initialize()
    {
        PCriticalSectionSemaphore** locks[] = {&s_idCounterLock, &s_pendingLinkLock, &s_dependencyLock, &s_ownReadLockMaskCriticalSection};
        for (PCriticalSectionSemaphore** lock : locks)
            if (*lock == nullptr && (*lock = DAZEOS::createCriticalSectionSemaphore()) == nullptr)
                return PE_OUT_OF_MEMORY;
        if (s_dependencyPool == nullptr)
            s_dependencyPool = new (std::nothrow)
                PFreeListThreadSafe(sizeof(PDatabaseIdSet::Entry), kDependencyPerBlock, "PDatabase::PDatabaseDependency", 0);
        if (s_sentinelPool == nullptr)
            s_sentinelPool = new (std::nothrow)
                PFreeListThreadSafe(sizeof(PDatabaseListableSentinelNode), kSentinelPerBlock, "PDatabaseListableSentinelNode", 0);
        return s_dependencyPool != nullptr && s_sentinelPool != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
    }

    void PDatabase::s_terminate()
    {
        delete s_internalDatabase;
        s_internalDatabase = nullptr;
        delete s_dependencyPool;
        s_dependencyPool = nullptr;
        delete s_sentinelPool;
        s_sentinelPool = nullptr;
        PCriticalSectionSemaphore** locks[] = {&s_idCounterLock, &s_pendingLinkLock, &s_dependencyLock, &s_ownReadLockMaskCriticalSection};
        for (PCriticalSectionSemaphore** lock : locks)
        {
            DAZEOS::destroyCriticalSectionSemaphore(*lock);
            *lock = nullptr;
        }
    }

    void PDatabase::s_setCurrentVersion(const char* version, int32_t minorVersion, const char* fileVersion)
    {
        copyText(s_currentVersion, sizeof(s_currentVersion), version);
        s_currentMinorVersion = minorVersion;
        copyText(s_currentFileVersion, sizeof(s_currentFileVersion), fileVersion);
    }

    const char* PDatabase::s_getCurrentVersion() { return s_currentVersion; }

    int32_t PDatabase::s_getCurrentMinorVersion() { return s_currentMinorVersion; }

    const char* PDatabase::s_getCurrentFileVersion() { return s_currentFileVersion; }

    // ---- Construction and identity ----

    PDatabase::PDatabase(const char* name, const char* basePath)
    {
        m_section.initialize();
        const char* text = name != nullptr ? name : "";
        const std::size_t length = std::strlen(text);
        m_name = PStringHeap2::s_copyText(text, "PDatabaseName", __LINE__);
        m_nameHash = PElement::hashName(text);
        const char* sle = std::strstr(text, ".sle");
        m_isSle = sle != nullptr && length - static_cast<std::size_t>(sle - text) <= 8;
        if (m_isSle)
        {
            m_nameBuckets = static_cast<PObjectHashEntry**>(PMalloc(sizeof(PObjectHashEntry*) * kNameBucketCount));
            std::memset(m_nameBuckets, 0, sizeof(PObjectHashEntry*) * kNameBucketCount);
        }
        {
            PCriticalSectionSemaphoreLock lock(s_idCounterLock);
            m_id = s_nextDatabaseId++;
        }
        m_basePath = basePath;
        copyText(m_version, sizeof(m_version), s_currentVersion);
        m_minorVersion = s_currentMinorVersion;
        copyText(m_fileVersion, sizeof(m_fileVersion), s_currentFileVersion);
        m_dependents.owner = this;
        m_dependencies.owner = this;

        m_section.lock();
        m_sentinelSlots = static_cast<int32_t>(PElement::getListableCount()) + 2;
        m_sentinels = static_cast<PDatabaseListableSentinelNode**>(PMalloc(sizeof(void*) * static_cast<std::size_t>(m_sentinelSlots)));
        std::memset(m_sentinels, 0, sizeof(void*) * static_cast<std::size_t>(m_sentinelSlots));
        auto* end = static_cast<PDatabaseListableSentinelNode*>(s_sentinelPool->allocate());
        end->links = {nullptr, nullptr, true};
        end->depth = 0;
        end->element = nullptr;
        end->pool = nullptr;
        m_sentinels[m_sentinelSlots - 1] = end;
        m_section.unlock();
        ++s_liveDatabases;
        if (s_registerHook != nullptr)
            s_registerHook(this);
    }

    PDatabase::~PDatabase()
    {
        if (s_unregisterHook != nullptr)
            s_unregisterHook(this);
        // Links first, while every object is still there.
        releaseAllLinks();
        {
            PCriticalSectionSemaphoreLock lock(s_dependencyLock);
            setClear(m_dependents);
            setClear(m_dependencies);
        }
        treeDetachAll(m_reservedNames);
        m_reservedNames = nullptr;

        // Heap names go back in batches; every name becomes the placeholder.
        const uint32_t treeCount = m_nameBuckets != nullptr ? kNameBucketCount : 1;
        {
            void* batch[kHeapNameBatch];
            uint32_t batchCount = 0;
            auto collect = [&](PObject* object)
            {
                const char* name = object->m_hashEntry.name;
                if (object->isHeapName(name))
                {
                    batch[batchCount++] = const_cast<char*>(name);
                    if (batchCount == kHeapNameBatch)
                    {
                        PStringHeap2::s_get()->freeMany(batch, batchCount);
                        batchCount = 0;
                    }
                }
                object->m_hashEntry.name = PObject::getObjectBeingLoadedName();
            };
            for (PListableLinks* node = firstChainLink(); node != nullptr; node = node->next)
                if (!node->isSentinel)
                    collect(PObject::s_fromListableLinks(node));
            if (batchCount != 0)
                PStringHeap2::s_get()->freeMany(batch, batchCount);
        }
        // Objects with an owner are only taken out (their owner deletes them); the others are deleted.
        for (uint32_t i = 0; i < treeCount; ++i)
        {
            PObjectHashEntry*& root = m_nameBuckets != nullptr ? m_nameBuckets[i] : m_nameTree;
            while (root != nullptr)
            {
                PObject* object = PObject::s_fromHashEntry(root);
                if (object->getOwnerObject() != nullptr)
                    treeRemove(root, root);
                else
                    delete object;
            }
        }
        // Objects that are listed but were never indexed (their name was taken when they were added)
        // would otherwise outlive their database.
        PListableLinks* node = firstChainLink();
        while (node != nullptr)
        {
            if (node->isSentinel)
            {
                node = node->next;
                continue;
            }
            PObject* object = PObject::s_fromListableLinks(node);
            if (object->getOwnerObject() != nullptr)
            {
                node = node->next;
                unlistObject(object);
            }
            else
            {
                // Deleting may delete objects it owns, which may be next in the chain: start again.
                delete object;
                node = firstChainLink();
            }
        }

        while (m_rootNodes != nullptr)
        {
            SRootNode* rootNode = m_rootNodes;
            m_rootNodes = rootNode->next;
            PFree(rootNode);
        }

        m_section.lock();
        for (int32_t i = 0; i < m_sentinelSlots; ++i)
        {
            if (m_sentinels[i] == nullptr)
                continue;
            delete m_sentinels[i]->pool;
            s_sentinelPool->free(m_sentinels[i]);
        }
        PFree(m_sentinels);
        m_sentinels = nullptr;
        if (s_internalDatabase == this)
            s_internalDatabase = nullptr;
        if (m_name != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(m_name);
        m_name = nullptr;
        PFree(m_nameBuckets);
        m_nameBuckets = nullptr;
        m_section.unlock();
        --s_liveDatabases;
        if (m_isSle && PObject::s_getUserDataPool() != nullptr)
            PObject::s_getUserDataPool()->purge();

        while (m_observers != nullptr)
        {
            PDatabaseObserver* observer = m_observers;
            m_observers = observer->m_next;
            observer->m_next = nullptr;
            observer->m_database = nullptr;
            observer->m_registered = false;
            if (observer->m_owned)
                delete observer;
        }
        m_section.terminate();
    }

    PListableLinks* PDatabase::firstChainLink() const
    {
        for (int32_t i = 0; i < m_sentinelSlots; ++i)
            if (m_sentinels[i] != nullptr)
                return &m_sentinels[i]->links;
        return nullptr;
    }

    PElement* PDatabase::getElement() const { return &s_element; }

    bool PDatabase::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PResult PDatabase::setBasePath(const char* path)
    {
        if (path == nullptr)
            return PE_NULL_POINTER;
        m_basePath = path;
        return PE_NO_ERROR;
    }

    PResult PDatabase::setName(const char* name)
    {
        if (name == nullptr)
            return PE_NULL_POINTER;
        if (m_name != nullptr && std::strcmp(name, m_name) == 0)
            return PE_NO_ERROR;
        const PResult result = PStringHeap2::s_replaceText(m_name, name, "PDatabaseName", __LINE__);
        if (result == PE_NO_ERROR)
            m_nameHash = PElement::hashName(m_name);
        return result;
    }

    void PDatabase::setUniqueNameTag(uint32_t n, int32_t k)
    {
        static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::snprintf(m_uniqueNameTag, sizeof(m_uniqueNameTag), "%c%c%i", digits[(n / 36) % 36], digits[n % 36], k);
    }

    uint32_t PDatabase::s_getInternalDatabase() { return s_getInternalDatabasePointer()->getId(); }

    PDatabase* PDatabase::s_getInternalDatabasePointer()
    {
        if (s_internalDatabase == nullptr)
        {
            s_internalDatabase = new PDatabase("DAZEInternalDatabase");
            s_internalDatabase->setFullyLoaded();
        }
        return s_internalDatabase;
    }

    PDatabase* PDatabase::s_getInternalDatabasePointerIfAny() { return s_internalDatabase; }

    void PDatabase::setFullyLoaded()
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_fullyLoaded.store(1, std::memory_order_seq_cst);
    }

    bool PDatabase::isFullyLoaded() const { return m_fullyLoaded.load(std::memory_order_seq_cst) != 0; }

    void PDatabase::waitUntilFullyLoaded() const
    {
        while (!isFullyLoaded())
            DAZEOS::sleep(1);
    }

    uint32_t PDatabase::s_getLiveDatabaseCount() { return s_liveDatabases.load(); }

    // ---- Objects ----

    PObject* PDatabase::createObject(PElement* element, const char* name, PResult* result)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (name == nullptr || element == nullptr)
        {
            out = PE_NULL_POINTER;
            return nullptr;
        }
        PObject* object = element->createObject(this, name, &out);
        if (object != nullptr && object->getName() == nullptr)
        {
            delete object;
            out = PE_OUT_OF_MEMORY;
            return nullptr;
        }
        return object;
    }

    PObjectHashEntry** PDatabase::treeFor(uint32_t hash)
    {
        return m_nameBuckets != nullptr ? &m_nameBuckets[hash % kNameBucketCount] : &m_nameTree;
    }

    PObjectHashEntry* const* PDatabase::treeFor(uint32_t hash) const
    {
        return m_nameBuckets != nullptr ? &m_nameBuckets[hash % kNameBucketCount] : &m_nameTree;
    }

    PObject* PDatabase::lookup(const char* name, uint32_t hash) const
    {
        PObjectHashEntry* entry = treeFind(*treeFor(hash), hash, name);
        return entry != nullptr ? PObject::s_fromHashEntry(entry) : nullptr;
    }

    PResult PDatabase::addObject(PObject* object)
    {
        if (object == nullptr || object->getName() == nullptr)
            return PE_INVALID_VALUE;
        PObjectHashEntry& entry = object->m_hashEntry;
        if (entry.isInTree())
            return PE_NO_ERROR;
        if (!object->isListed())
        {
            for (PElement* type = object->getElement(); type != nullptr; type = type->getParent())
            {
                if (type->getListableIndex() < 0)
                    continue;
                m_section.lock();
                PDatabaseListableSentinelNode* sentinel = getOrCreateListableSentinel(type->getListableIndex());
                if (sentinel != nullptr)
                {
                    PListableLinks& links = object->m_listable;
                    links.previous = &sentinel->links;
                    links.next = sentinel->links.next;
                    links.next->previous = &links;
                    sentinel->links.next = &links;
                }
                m_section.unlock();
                if (sentinel != nullptr)
                    break;
            }
        }
        entry.hash = PElement::hashName(entry.name);
        if (!treeInsert(*treeFor(entry.hash), &entry))
            return PE_NAME_EXISTS;
        notifyAdded(object);
        return PE_NO_ERROR;
    }

    void PDatabase::unlistObject(PObject* object)
    {
        PListableLinks& links = object->m_listable;
        if (links.next == nullptr)
            return;
        links.previous->next = links.next;
        links.next->previous = links.previous;
        links.next = nullptr;
        links.previous = nullptr;
    }

    PResult PDatabase::removeObject(PObject* object, bool notify)
    {
        const bool listed = object->isListed();
        unlistObject(object);
        PObjectHashEntry& entry = object->m_hashEntry;
        const bool indexed = entry.isInTree();
        if (indexed)
            treeRemove(*treeFor(entry.hash), &entry);
        if (notify && (indexed || listed))
            notifyRemoved(object);
        return PE_NO_ERROR;
    }

    namespace
    {
        std::atomic<uint8_t> s_abortLoading{0};
    }

    void PDatabase::s_setAbortLoading(bool abort) { s_abortLoading.store(abort ? 1 : 0, std::memory_order_release); }

    bool PDatabase::s_isLoadingAborted() { return s_abortLoading.load(std::memory_order_acquire) != 0; }

    PResult PDatabase::loadObject(PParser* parser, PObject** object)
    {
        if (object != nullptr)
            *object = nullptr;
        if (parser == nullptr)
            return PE_NULL_POINTER;
        if (s_isLoadingAborted())
            return PE_FUNCTION_FAILED;
        PElement* element = parser->getCurrentElement();
        if (element == nullptr || element->getFactory() == nullptr)
            return PE_NO_ERROR;
        PResult result = PE_NO_ERROR;
        PObject* loaded = element->createObject(this, PObject::getObjectBeingLoadedName(), &result);
        if (loaded == nullptr)
            return result;
        if (loaded->getName() == nullptr)
        {
            delete loaded;
            return PE_NO_ERROR;
        }
        result = loaded->load(parser);
        if (result == PE_NO_ERROR)
            result = addObject(loaded);
        if (result != PE_NO_ERROR)
        {
            delete loaded;
            return result;
        }
        if (object != nullptr)
            *object = loaded;
        return PE_NO_ERROR;
    }

    PObject* PDatabase::link(const char* name) const { return name != nullptr ? lookup(name, PElement::hashName(name)) : nullptr; }

    bool PDatabase::isNameUsed(const char* name) const { return link(name) != nullptr; }

    void PDatabase::forEachObject(Visitor visitor, void* context) const
    {
        const uint32_t treeCount = m_nameBuckets != nullptr ? kNameBucketCount : 1;
        for (uint32_t i = 0; i < treeCount; ++i)
            if (!treeWalk(m_nameBuckets != nullptr ? m_nameBuckets[i] : m_nameTree, visitor, context))
                return;
    }

    void PDatabase::forEachObjectOfType(const PElement* element, Visitor visitor, void* context) const
    {
        if (element == nullptr)
            return;
        const PDatabaseListableSentinelNode* sentinel = getListableSentinel(element->getListableIndex());
        if (sentinel == nullptr)
            return;
        PListableLinks* node = sentinel->links.next;
        while (node != nullptr)
        {
            if (node->isSentinel)
            {
                if (reinterpret_cast<PDatabaseListableSentinelNode*>(node)->depth <= sentinel->depth)
                    return;
                node = node->next;
                continue;
            }
            PListableLinks* next = node->next;
            if (!visitor(PObject::s_fromListableLinks(node), context))
                return;
            node = next;
        }
    }

    // ---- Listable sentinels ----

    int32_t PDatabase::nextListableSentinel(const SListableWalk& walk, PListableLinks** end) const
    {
        for (int32_t i = walk.index + 1; i < m_sentinelSlots; ++i)
            if (m_sentinels[i] != nullptr)
            {
                if (end != nullptr)
                    *end = m_sentinels[i]->links.previous;
                return i;
            }
        if (end != nullptr)
            *end = nullptr;
        return -1;
    }

    PDatabaseListableSentinelNode* PDatabase::getListableSentinel(int32_t index) const
    {
        return index >= 0 && index < m_sentinelSlots ? m_sentinels[index] : nullptr;
    }

    PDatabaseListableSentinelNode* PDatabase::makeSentinelLocked(int32_t index)
    {
        if (m_sentinels[index] != nullptr)
            return m_sentinels[index];
        auto* sentinel = static_cast<PDatabaseListableSentinelNode*>(s_sentinelPool->allocate());
        if (sentinel == nullptr)
            return nullptr;
        const PListableEntry& entry = PElement::getListableTable()[index];
        sentinel->depth = entry.depth;
        sentinel->element = entry.element;
        sentinel->pool = nullptr;
        sentinel->links.isSentinel = true;
        // In front of the next sentinel that exists (the end sentinel always does).
        int32_t next = index + 1;
        while (m_sentinels[next] == nullptr)
            ++next;
        PListableLinks& before = m_sentinels[next]->links;
        sentinel->links.next = &before;
        sentinel->links.previous = before.previous;
        if (before.previous != nullptr)
            before.previous->next = &sentinel->links;
        before.previous = &sentinel->links;
        m_sentinels[index] = sentinel;
        return sentinel;
    }

    PDatabaseListableSentinelNode* PDatabase::getOrCreateListableSentinel(int32_t index)
    {
        if (index < 0 || index >= static_cast<int32_t>(PElement::getListableCount()) || index >= m_sentinelSlots - 2)
            return nullptr;
        m_section.lock();
        PDatabaseListableSentinelNode* sentinel = m_sentinels[index];
        if (sentinel == nullptr)
        {
            sentinel = makeSentinelLocked(index);
            // The listable ancestors get theirs at once.
            if (sentinel != nullptr)
                for (PElement* type = sentinel->element->getParent(); type != nullptr; type = type->getParent())
                    if (type->getListableIndex() >= 0)
                        makeSentinelLocked(type->getListableIndex());
        }
        m_section.unlock();
        return sentinel;
    }

    PFreeList* PDatabase::getOrCreateTypePool(PElement* element)
    {
        if (element == nullptr || element->getInstanceSize() == 0)
            return nullptr;
        m_section.lock();
        PDatabaseListableSentinelNode* sentinel = getOrCreateListableSentinel(static_cast<int32_t>(element->getPoolIndex()));
        if (sentinel != nullptr && sentinel->pool == nullptr)
            sentinel->pool = new (std::nothrow) PFreeList(element->getInstanceSize() + static_cast<uint32_t>(PObject::kHeaderSize),
                                                          element->getInstancesPerBlock(), element->getPoolName(), 0);
        PFreeList* pool = sentinel != nullptr ? sentinel->pool : nullptr;
        m_section.unlock();
        return pool;
    }

    // ---- Root nodes ----

    PResult PDatabase::addRootNode(PObject* node)
    {
        PElement* rootType = PElement::tokeniseElement("ROOTNODE");
        if (node == nullptr || rootType == nullptr || !node->isTypeOf(rootType))
            return PE_INVALID_VALUE;
        auto* element = static_cast<SRootNode*>(PMalloc(sizeof(SRootNode)));
        if (element == nullptr)
            return PE_OUT_OF_MEMORY;
        element->next = nullptr;
        element->previousNext = m_rootNodesTail;
        element->node = node;
        *m_rootNodesTail = element;
        m_rootNodesTail = &element->next;
        return PE_NO_ERROR;
    }

    PResult PDatabase::removeRootNode(PObject* node)
    {
        PElement* rootType = PElement::tokeniseElement("ROOTNODE");
        if (node == nullptr || rootType == nullptr || !node->isTypeOf(rootType))
            return PE_INVALID_VALUE;
        for (SRootNode* element = m_rootNodes; element != nullptr; element = element->next)
        {
            if (element->node != node)
                continue;
            *element->previousNext = element->next;
            if (element->next != nullptr)
                element->next->previousNext = element->previousNext;
            else
                m_rootNodesTail = element->previousNext;
            PFree(element);
            return PE_NO_ERROR;
        }
        return PE_INVALID_VALUE;
    }

    uint32_t PDatabase::getRootNodeCount() const
    {
        uint32_t count = 0;
        for (SRootNode* element = m_rootNodes; element != nullptr; element = element->next)
            ++count;
        return count;
    }

    PObject* PDatabase::getRootNode(uint32_t index) const
    {
        for (SRootNode* element = m_rootNodes; element != nullptr; element = element->next, --index)
            if (index == 0)
                return element->node;
        return nullptr;
    }

    // ---- Whole-database operations ----

    PResult PDatabase::fixupAllObjects()
    {
        PResult first = PE_NO_ERROR;
        forEachObjectOfType(
            &PObject::s_element,
            [](PObject* object, void* context)
            {
                PResult& result = *static_cast<PResult*>(context);
                const PResult own = object->fixup();
                if (result == PE_NO_ERROR)
                    result = own;
                return true;
            },
            &first);
        if (AfterLinkHook hook = s_getAfterLinkHook())
            hook(this);
        return first;
    }

    void PDatabase::releaseAllLinks()
    {
        forEachObjectOfType(
            &PObject::s_element,
            [](PObject* object, void*)
            {
                object->releaseLinks();
                return true;
            },
            nullptr);
    }

    void PDatabase::purgePools()
    {
        m_section.lock();
        for (int32_t i = 0; i < m_sentinelSlots; ++i)
            if (m_sentinels[i] != nullptr && m_sentinels[i]->pool != nullptr)
                m_sentinels[i]->pool->purge();
        m_section.unlock();
    }

    uint32_t PDatabase::countLayers() const
    {
        uint32_t count = 0;
        forEachObjectOfType(
            PElement::tokeniseElement("DATABASELAYER"),
            [](PObject*, void* context)
            {
                ++*static_cast<uint32_t*>(context);
                return true;
            },
            &count);
        return count;
    }

    void PDatabase::purgeNamingConflicts(bool all)
    {
        const PDatabaseListableSentinelNode* sentinel = getListableSentinel(PNamingConflict::s_element.getListableIndex());
        if (sentinel == nullptr)
            return;
        PListableLinks* node = sentinel->links.next;
        while (node != nullptr)
        {
            if (node->isSentinel)
            {
                if (reinterpret_cast<PDatabaseListableSentinelNode*>(node)->depth <= sentinel->depth)
                    return;
                node = node->next;
                continue;
            }
            PListableLinks* next = node->next;
            auto* conflict = static_cast<PNamingConflict*>(PObject::s_fromListableLinks(node));
            if (all || link(conflict->getCurrentName()) == nullptr)
                delete conflict;
            node = next;
        }
    }

    // ---- Reserved names ----

    void PDatabase::s_initReservedEntry(PObjectHashEntry& entry, const char* name)
    {
        entry.left = &entry;
        entry.right = nullptr;
        entry.parentAndBalance = 0;
        entry.hash = name != nullptr ? PElement::hashName(name) : 0;
        entry.name = name;
    }

    PResult PDatabase::addReservedName(PObjectHashEntry* entry)
    {
        if (entry == nullptr || entry->name == nullptr)
            return PE_INVALID_VALUE;
        if (entry->isInTree())
            return PE_FUNCTION_FAILED;
        entry->hash = PElement::hashName(entry->name);
        if (!treeInsert(m_reservedNames, entry))
        {
            entry->left = entry;
            return PE_NAME_EXISTS;
        }
        return PE_NO_ERROR;
    }

    PResult PDatabase::removeReservedName(PObjectHashEntry* entry)
    {
        if (entry == nullptr || !entry->isInTree())
            return PE_FUNCTION_FAILED;
        treeRemove(m_reservedNames, entry);
        return PE_NO_ERROR;
    }

    bool PDatabase::isReservedName(const char* name) const
    {
        return name != nullptr && treeFind(m_reservedNames, PElement::hashName(name), name) != nullptr;
    }

    bool PDatabase::isTakenOrReserved(const char* name, uint32_t hash) const
    {
        return lookup(name, hash) != nullptr || treeFind(m_reservedNames, hash, name) != nullptr;
    }

    // ---- Unique names ----

    PResult PDatabase::makeUniqueName(char* buffer, uint32_t size, const char* base, uint32_t maxTries)
    {
        if (buffer == nullptr || base == nullptr)
            return PE_NULL_POINTER;
        const std::size_t baseLength = std::strlen(base);
        if (size == 0 || baseLength + 8 > size - 1)
            return PE_INSUFFICIENT_DATA;
        std::memmove(buffer, base, baseLength + 1);
        if (std::strcmp(m_uniqueNameTag, "0") == 0 && !isTakenOrReserved(buffer, PElement::hashName(buffer)))
            return PE_NO_ERROR;

        stripUniqueSuffix(buffer);
        const std::size_t prefixLength = std::strlen(buffer);
        const uint32_t prefixHash = PElement::hashName(buffer);
        for (uint32_t tries = 0; maxTries == kUnlimitedTries || tries < maxTries; ++tries)
        {
            char suffix[1 + kUniqueNameTagSize + 9];
            int length = std::snprintf(suffix, sizeof(suffix), "$%s", m_uniqueNameTag);
            for (uint32_t counter = s_uniqueNameCounter.load(); counter != 0; counter >>= 4)
                suffix[length++] = static_cast<char>('A' + (counter & 15u));
            suffix[length] = '\0';
            // A long tag and a large counter may not fit where the base alone did.
            if (prefixLength + static_cast<std::size_t>(length) > size - 1)
                return PE_INSUFFICIENT_DATA;
            std::memcpy(buffer + prefixLength, suffix, static_cast<std::size_t>(length) + 1);
            if (!isTakenOrReserved(buffer, continueHash(prefixHash, suffix)))
                return PE_NO_ERROR;
            ++s_uniqueNameCounter;
        }
        return PE_RESOURCE_UNAVAILABLE;
    }

    PDatabaseUniqueNameHelper::PDatabaseUniqueNameHelper(PDatabase* database, const char* format, ...) : m_database(database)
    {
        m_buffer[0] = '\0';
        va_list arguments;
        va_start(arguments, format);
        setFormat(format, arguments);
        va_end(arguments);
    }

    PDatabaseUniqueNameHelper::~PDatabaseUniqueNameHelper() { freeBlock(); }

    void PDatabaseUniqueNameHelper::freeBlock()
    {
        if (m_name != nullptr && m_name != m_buffer)
            PFree(m_name);
        m_name = nullptr;
    }

    void PDatabaseUniqueNameHelper::setFormat(const char* format, va_list arguments)
    {
        freeBlock();
        if (format == nullptr || m_database == nullptr)
            return;
        char formatted[kMaxFormattedLength + 1];
        const char* text = format;
        if (std::strchr(format, '%') != nullptr)
        {
            std::vsnprintf(formatted, sizeof(formatted), format, arguments);
            text = formatted;
        }
        const uint32_t size = static_cast<uint32_t>(std::strlen(text)) + 32;
        char* target = size < kInlineSize ? m_buffer : static_cast<char*>(PMalloc(size));
        if (m_database->makeUniqueName(target, size, text, PDatabase::kUnlimitedTries) == PE_NO_ERROR)
        {
            m_name = target;
        }
        else if (target != m_buffer)
        {
            PFree(target);
        }
    }

    // ---- Pending links ----

    void PDatabase::addRef()
    {
        PCriticalSectionSemaphoreLock lock(s_pendingLinkLock);
        ++m_pendingLinkCount;
    }

    PResult PDatabase::release()
    {
        bool done = false;
        {
            PCriticalSectionSemaphoreLock lock(s_pendingLinkLock);
            if (m_pendingLinkCount == 0)
                return PE_INSUFFICIENT_DATA;
            done = --m_pendingLinkCount == 0;
        }
        if (done && s_resolverHooks.pendingLinksDone != nullptr)
            s_resolverHooks.pendingLinksDone(this);
        return PE_NO_ERROR;
    }

    void PDatabase::s_setLinkResolverHooks(const SLinkResolverHooks& hooks) { s_resolverHooks = hooks; }

    void PDatabase::s_setRegistryHooks(RegistryHook registerDatabase, RegistryHook unregisterDatabase)
    {
        s_registerHook = registerDatabase;
        s_unregisterHook = unregisterDatabase;
    }

    uint32_t PDatabase::getPendingLinkCount() const
    {
        PCriticalSectionSemaphoreLock lock(s_pendingLinkLock);
        return m_pendingLinkCount;
    }

    bool PDatabase::setLinked()
    {
        uint32_t expected = 0;
        return m_linked.compare_exchange_strong(expected, 1);
    }

    // ---- Dependencies ----

    PResult PDatabase::addDependent(uint32_t id)
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        bool isNew = false;
        const PResult result = setAdd(m_dependents, id, isNew);
        if (result == PE_NO_ERROR)
            ++m_incomingLinkCount;
        return result;
    }

    void PDatabase::addHold()
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        ++m_incomingLinkCount;
    }

    void PDatabase::releaseHold()
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        if (m_incomingLinkCount != 0)
            --m_incomingLinkCount;
    }

    PResult PDatabase::removeDependent(uint32_t id)
    {
        bool gone = false;
        PResult result = PE_NO_ERROR;
        {
            PCriticalSectionSemaphoreLock lock(s_dependencyLock);
            result = setRemove(m_dependents, id, gone);
            if (result == PE_NO_ERROR && m_incomingLinkCount != 0)
                --m_incomingLinkCount;
        }
        if (gone && getReadLockMask() != 0 && s_resolverHooks.dropUnneededReadBits != nullptr)
            s_resolverHooks.dropUnneededReadBits(this);
        return result;
    }

    PResult PDatabase::addDependency(uint32_t id)
    {
        bool isNew = false;
        PResult result = PE_NO_ERROR;
        {
            PCriticalSectionSemaphoreLock lock(s_dependencyLock);
            result = setAdd(m_dependencies, id, isNew);
        }
        if (result == PE_NO_ERROR && isNew && this != s_internalDatabase && getReadLockMask() != 0 &&
            s_resolverHooks.readLockDependency != nullptr)
            s_resolverHooks.readLockDependency(this, id);
        return result;
    }

    PResult PDatabase::removeDependency(uint32_t id)
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        bool gone = false;
        return setRemove(m_dependencies, id, gone);
    }

    uint32_t PDatabase::getDependentCount() const
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        return m_dependents.count;
    }

    uint32_t PDatabase::getDependencyCount() const
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        return m_dependencies.count;
    }

    PResult PDatabase::getDependents(uint32_t* ids, uint32_t capacity) const
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        return setList(m_dependents, ids, capacity);
    }

    PResult PDatabase::getDependencies(uint32_t* ids, uint32_t capacity) const
    {
        PCriticalSectionSemaphoreLock lock(s_dependencyLock);
        return setList(m_dependencies, ids, capacity);
    }

    void PDatabase::s_purgeDependencyPool()
    {
        if (s_dependencyPool != nullptr)
            s_dependencyPool->purge();
    }

    PResult PDatabase::s_reportDependencyPool(bool countOnly)
    {
        return s_dependencyPool != nullptr ? s_dependencyPool->reportUnfreedElements(countOnly) : PE_NO_ERROR;
    }

    // ---- Locking ----

    uint32_t PDatabase::getOwnReadLockMask() const
    {
        PCriticalSectionSemaphoreLock lock(s_ownReadLockMaskCriticalSection);
        return m_ownReadLockMask;
    }

    void PDatabase::addOwnReadLockBits(uint32_t bits)
    {
        PCriticalSectionSemaphoreLock lock(s_ownReadLockMaskCriticalSection);
        m_ownReadLockMask |= bits;
    }

    void PDatabase::removeOwnReadLockBits(uint32_t bits)
    {
        PCriticalSectionSemaphoreLock lock(s_ownReadLockMaskCriticalSection);
        m_ownReadLockMask &= ~bits;
    }

    // ---- Observers ----

    PDatabaseObserver::~PDatabaseObserver()
    {
        if (m_database != nullptr && m_registered)
            m_database->removeObserver(this);
    }

    void PDatabaseObserver::objectAdded(PObject*) {}

    void PDatabaseObserver::objectRemoved(PObject*) {}

    void PDatabaseObserver::objectNameChanged(PObject*, const char*) {}

    void PDatabase::addObserver(PDatabaseObserver* observer, bool owned)
    {
        if (observer == nullptr || observer->m_registered)
            return;
        observer->m_next = m_observers;
        observer->m_database = this;
        observer->m_registered = true;
        observer->m_owned = owned;
        m_observers = observer;
    }

    void PDatabase::removeObserver(PDatabaseObserver* observer)
    {
        for (PDatabaseObserver** link = &m_observers; *link != nullptr; link = &(*link)->m_next)
            if (*link == observer)
            {
                *link = observer->m_next;
                observer->m_next = nullptr;
                observer->m_registered = false;
                return;
            }
    }

    void PDatabase::notifyAdded(PObject* object)
    {
        for (PDatabaseObserver* observer = m_observers; observer != nullptr; observer = observer->m_next)
            observer->objectAdded(object);
    }

    void PDatabase::notifyRemoved(PObject* object)
    {
        for (PDatabaseObserver* observer = m_observers; observer != nullptr; observer = observer->m_next)
            observer->objectRemoved(object);
    }

    void PDatabase::notifyRenamed(PObject* object, const char* oldName)
    {
        for (PDatabaseObserver* observer = m_observers; observer != nullptr; observer = observer->m_next)
            observer->objectNameChanged(object, oldName);
    }
}
