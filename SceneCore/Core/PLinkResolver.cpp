// The link resolver: registry of databases, dependency walks for read locks, links by pointer and
// by name, pending link requests and the loading threads that resolve them, the database request
// queue and the search directories for database files.
#include "SceneCore/Core/PLinkResolver.h"

#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PError.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PObject.h"
#include "SceneCore/Core/PReadWriteLock.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace DAZE
{
    PReadLockMaskAllocator PDatabaseReadLock::s_readLockAllocator;
    PLinkResolverLoadHandler PLinkResolverLoadHandler::s_instance;
    std::atomic<uint8_t> PLinkResolver::s_keepRunning{1};

    // ---- Read-lock bits ----

    PReadLockMaskAllocator::PReadLockMaskAllocator()
    {
        m_section.initialize();
        DAZEOS::initConditionVariable(&m_condition);
    }

    PReadLockMaskAllocator::~PReadLockMaskAllocator()
    {
        DAZEOS::releaseConditionVariable(&m_condition);
        m_section.terminate();
    }

    uint32_t PReadLockMaskAllocator::allocate()
    {
        m_section.lock();
        uint32_t bit = 0;
        if (m_mask != 0xFFFFFFFFu)
        {
            bit = ~m_mask & (m_mask + 1u);
            m_mask |= bit;
        }
        m_section.unlock();
        return bit;
    }

    uint32_t PReadLockMaskAllocator::allocateWaiting()
    {
        m_section.lock();
        while (m_mask == 0xFFFFFFFFu)
        {
            ++m_waiters;
            DAZEOS::sleepConditionVariable(&m_condition, &m_section);
            --m_waiters;
        }
        const uint32_t bit = ~m_mask & (m_mask + 1u);
        m_mask |= bit;
        m_section.unlock();
        return bit;
    }

    void PReadLockMaskAllocator::free(uint32_t bit)
    {
        m_section.lock();
        m_mask &= ~bit;
        if (m_waiters != 0)
            DAZEOS::wakeAllConditionVariables(&m_condition);
        m_section.unlock();
    }

    uint32_t PReadLockMaskAllocator::getMask() const
    {
        m_section.lock();
        const uint32_t mask = m_mask;
        m_section.unlock();
        return mask;
    }

    uint32_t PReadLockMaskAllocator::getWaiterCount() const
    {
        m_section.lock();
        const uint32_t waiters = m_waiters;
        m_section.unlock();
        return waiters;
    }

    PLinkRequestVisitor::~PLinkRequestVisitor() = default;
    PLinkResolverObjectVisitor::~PLinkResolverObjectVisitor() = default;
    PLinkResolverLoadHandler::~PLinkResolverLoadHandler() = default;

    PResult PLinkResolverLoadHandler::link(PObject* requester, const char* targetName, PLinkProxyBase* proxy)
    {
        return PLinkResolver::requestLinkByName(requester, targetName, proxy);
    }

    namespace
    {
        struct SNameKey
        {
            uint32_t hash;
            const char* name;
        };

        struct SNameLess
        {
            bool operator()(const SNameKey& a, const SNameKey& b) const
            {
                if (a.hash != b.hash)
                    return a.hash < b.hash;
                return std::strcmp(a.name, b.name) < 0;
            }
        };

        struct SRequestList
        {
            PLinkRequestBase* head = nullptr;
            PCriticalSectionSemaphore lock;
        };

        struct SScratchEntry
        {
            PDatabase* database;
            uint32_t id;
        };

        constexpr const char kThreadNamePrefix[] = "PLinkResolver Loading Thread ";
        constexpr uint32_t kMaxNameLength = 1024;
        constexpr uint32_t kDependencyBatch = 64;

        bool s_isSetUp = false;
        SRequestList s_lists[4];
        PHandle s_workSemaphore = nullptr;
        PCriticalSection s_queueLock;
        PDatabaseRequest* s_queue = nullptr;
        // Requests a loading thread has taken from the queue and whose requesters still hold them.
        PDatabaseRequest* s_served = nullptr;
        PCriticalSection s_scratchLock;
        SScratchEntry* s_scratch[2] = {nullptr, nullptr};
        bool s_scratchInUse[2] = {false, false};
        PCriticalSection s_directoryLock;
        std::vector<char*>* s_directories = nullptr;
        char s_separator = '\\';
        uint32_t s_threadCount = 0;
        std::atomic<uint8_t> s_running[PLinkResolver::kMaxLoadingThreads];
        std::atomic<uint32_t> s_uniqueNameCounter{0};
        PLinkResolver::DatabaseLoader s_loader = nullptr;

        PStream* defaultOpener(const char* path, uint32_t flags)
        {
            const bool read = (flags & 1u) != 0;
            return (flags & 2u) != 0 ? PStream::s_openFiltered(path, path, read, 0) : PStream::s_open(path, path, read);
        }
        PLinkResolver::StreamOpener s_opener = defaultOpener;

        void debugOutput(const char* /*format*/, ...) {}
    }

    struct PLinkResolver::SRegistry
    {
        PReadWriteLock lock;
        std::map<uint32_t, PDatabase*> byId;
        std::map<SNameKey, PDatabase*, SNameLess> byName;
        uint32_t registeredCount = 0;
        PReadLockMaskAllocator bits;
    };

    namespace
    {
        PLinkResolver::SRegistry& registry()
        {
            static PLinkResolver::SRegistry s_registry;
            return s_registry;
        }

        bool ownsRegistryWrite()
        {
            PLinkResolver::SRegistry& r = registry();
            return r.lock.getWriteDepth() != 0 && r.lock.getOwnerThread() == DAZEOS::getCurrentThreadID();
        }

        // A short registry read lock with a resolver bit; a thread that holds the write lock reads
        // under it.
        class SRegistryRead
        {
        public:
            SRegistryRead() : m_skip(ownsRegistryWrite())
            {
                if (!m_skip)
                {
                    m_bit = registry().bits.allocateWaiting();
                    registry().lock.readLock(m_bit);
                }
            }
            ~SRegistryRead() { release(); }
            SRegistryRead(const SRegistryRead&) = delete;
            SRegistryRead& operator=(const SRegistryRead&) = delete;
            void release()
            {
                if (!m_skip && m_bit != 0)
                {
                    registry().lock.releaseReadLock(m_bit);
                    registry().bits.free(m_bit);
                }
                m_bit = 0;
            }

        private:
            bool m_skip;
            uint32_t m_bit = 0;
        };

        class SRegistryWrite
        {
        public:
            SRegistryWrite() { registry().lock.writeLock(); }
            ~SRegistryWrite() { release(); }
            SRegistryWrite(const SRegistryWrite&) = delete;
            SRegistryWrite& operator=(const SRegistryWrite&) = delete;
            void release()
            {
                if (m_held)
                    registry().lock.releaseWriteLock();
                m_held = false;
            }

        private:
            bool m_held = true;
        };

        PDatabase* lookupId(uint32_t id)
        {
            auto it = registry().byId.find(id);
            return it != registry().byId.end() ? it->second : nullptr;
        }

        PDatabase* lookupName(const char* name, uint32_t length)
        {
            char buffer[kMaxNameLength + 1];
            if (length > kMaxNameLength)
                return nullptr;
            std::memcpy(buffer, name, length);
            buffer[length] = '\0';
            auto it = registry().byName.find(SNameKey{PLinkResolver::hashName(buffer), buffer});
            return it != registry().byName.end() ? it->second : nullptr;
        }

        void removeFromTrees(PDatabase* database)
        {
            PLinkResolver::SRegistry& r = registry();
            auto id = r.byId.find(database->getId());
            if (id == r.byId.end() || id->second != database)
                return;
            r.byId.erase(id);
            if (database->getName() != nullptr)
            {
                auto name = r.byName.find(SNameKey{database->getNameHash(), database->getName()});
                if (name != r.byName.end() && name->second == database)
                    r.byName.erase(name);
            }
            --r.registeredCount;
        }

        // The part of a path after its last '/' or '\\', up to any '#'.
        void baseName(const char* path, const char*& start, uint32_t& length)
        {
            const char* end = std::strchr(path, '#');
            if (end == nullptr)
                end = path + std::strlen(path);
            start = path;
            for (const char* c = path; c < end; ++c)
                if (*c == '/' || *c == '\\')
                    start = c + 1;
            length = static_cast<uint32_t>(end - start);
        }

        void tryTakeWork()
        {
            bool taken = false;
            if (s_workSemaphore != nullptr)
                DAZEOS::tryWaitSemaphore(s_workSemaphore, &taken);
        }

        void releaseWork()
        {
            if (s_workSemaphore != nullptr)
                DAZEOS::signalSemaphore(s_workSemaphore);
        }

        // ---- Dependency walks ----

        using WalkCallback = bool (*)(PDatabase* database, void* context);

        SScratchEntry* takeScratch(uint32_t count, int& slot)
        {
            slot = -1;
            if (count <= PLinkResolver::kScratchEntries && s_scratchLock.isInitialized())
            {
                s_scratchLock.lock();
                for (int i = 0; i < 2; ++i)
                {
                    if (s_scratch[i] != nullptr && !s_scratchInUse[i])
                    {
                        s_scratchInUse[i] = true;
                        slot = i;
                        break;
                    }
                }
                s_scratchLock.unlock();
                if (slot >= 0)
                    return s_scratch[slot];
            }
            return static_cast<SScratchEntry*>(PMalloc(sizeof(SScratchEntry) * count));
        }

        void giveScratch(SScratchEntry* entries, int slot)
        {
            if (slot < 0)
            {
                PFree(entries);
                return;
            }
            s_scratchLock.lock();
            s_scratchInUse[slot] = false;
            s_scratchLock.unlock();
        }

        bool listed(const SScratchEntry* entries, uint32_t resultCount, uint32_t stackStart, uint32_t capacity, uint32_t id)
        {
            for (uint32_t i = 0; i < resultCount; ++i)
                if (entries[i].id == id)
                    return true;
            for (uint32_t i = stackStart; i < capacity; ++i)
                if (entries[i].id == id)
                    return true;
            return false;
        }

        // Walks from a database to every database it links into (or, with dependents, that link
        // into it), each once, start first, and calls the callback for each until it returns false.
        PResult walk(PDatabase* start, uint32_t id, WalkCallback callback, void* context, bool wait, bool check, bool dependents)
        {
            for (;;)
            {
                SRegistryRead read;
                PDatabase* database = start;
                if (database == nullptr)
                {
                    if (id == 0)
                        return PE_INVALID_VALUE;
                    database = lookupId(id);
                    if (database == nullptr)
                        return PE_NOT_FOUND;
                }
                else if (check && lookupId(database->getId()) != database)
                {
                    return PE_NOT_FOUND;
                }
                if (wait && !database->isFullyLoaded())
                {
                    read.release();
                    DAZEOS::sleep(1);
                    continue;
                }

                const uint32_t capacity = registry().registeredCount + 1;
                int slot = -1;
                SScratchEntry* entries = takeScratch(capacity, slot);
                uint32_t resultCount = 0;
                uint32_t stackStart = capacity - 1;
                entries[stackStart] = {database, database->getId()};
                while (stackStart < capacity)
                {
                    const SScratchEntry top = entries[stackStart++];
                    entries[resultCount++] = top;
                    uint32_t local[kDependencyBatch];
                    const uint32_t count = dependents ? top.database->getDependentCount() : top.database->getDependencyCount();
                    uint32_t* ids = count <= kDependencyBatch ? local : static_cast<uint32_t*>(PMalloc(sizeof(uint32_t) * count));
                    std::memset(ids, 0, sizeof(uint32_t) * (count != 0 ? count : 1));
                    if (count != 0)
                    {
                        if (dependents)
                            top.database->getDependents(ids, count);
                        else
                            top.database->getDependencies(ids, count);
                    }
                    for (uint32_t i = 0; i < count; ++i)
                    {
                        if (ids[i] == 0 || listed(entries, resultCount, stackStart, capacity, ids[i]))
                            continue;
                        PDatabase* next = lookupId(ids[i]);
                        if (next != nullptr && stackStart > resultCount)
                            entries[--stackStart] = {next, ids[i]};
                    }
                    if (ids != local)
                        PFree(ids);
                }
                for (uint32_t i = 0; i < resultCount; ++i)
                    if (!callback(entries[i].database, context))
                        break;
                giveScratch(entries, slot);
                return PE_NO_ERROR;
            }
        }

        bool readLockOne(PDatabase* database, void* context)
        {
            database->getLock().readLock(*static_cast<uint32_t*>(context));
            return true;
        }

        bool releaseReadLockOne(PDatabase* database, void* context)
        {
            database->getLock().releaseReadLock(*static_cast<uint32_t*>(context));
            return true;
        }

        bool hasNoPendingLinks(PDatabase* database, void* context)
        {
            if (database->getPendingLinkCount() != 0)
            {
                *static_cast<bool*>(context) = false;
                return false;
            }
            return true;
        }

        bool walkHasNoPendingLinks(PDatabase* database)
        {
            bool none = true;
            if (walk(database, 0, hasNoPendingLinks, &none, false, false, false) != PE_NO_ERROR)
                return false;
            return none;
        }

        bool collect(PDatabase* database, void* context)
        {
            static_cast<std::vector<PDatabase*>*>(context)->push_back(database);
            return true;
        }

        // ---- Hooks of the databases ----

        struct SOwnMasks
        {
            PDatabase* excluded;
            uint32_t mask;
        };

        void readLockDependencyHook(PDatabase* database, uint32_t targetId)
        {
            uint32_t bits = database->getLock().getReaderBits();
            if (bits != 0)
                walk(nullptr, targetId, readLockOne, &bits, false, false, false);
        }

        void dropUnneededReadBitsHook(PDatabase* database)
        {
            SRegistryRead read;
            std::vector<PDatabase*> chain;
            walk(database, 0, collect, &chain, false, false, false);
            for (PDatabase* each : chain)
            {
                SOwnMasks masks{each, 0};
                walk(
                    each, 0,
                    [](PDatabase* linking, void* context)
                    {
                        auto* m = static_cast<SOwnMasks*>(context);
                        if (linking != m->excluded)
                            m->mask |= linking->getOwnReadLockMask();
                        return true;
                    },
                    &masks, false, false, true);
                const uint32_t drop = each->getLock().getReaderBits() & ~masks.mask & ~each->getOwnReadLockMask();
                if (drop != 0)
                    releaseReadLockOne(each, const_cast<uint32_t*>(&drop));
            }
        }

        void pendingLinksDoneHook(PDatabase* database)
        {
            if (!walkHasNoPendingLinks(database))
                return;
            walk(
                database, 0,
                [](PDatabase* each, void*)
                {
                    if (walkHasNoPendingLinks(each) && each->setLinked())
                        each->fixupAllObjects();
                    return true;
                },
                nullptr, false, false, true);
        }

        void registerHook(PDatabase* database) { PLinkResolver::registerDatabase(database); }

        void unregisterHook(PDatabase* database)
        {
            SRegistryWrite write;
            removeFromTrees(database);
        }

        // ---- Request lists ----

        void pushFront(SRequestList& list, PLinkRequestBase* request)
        {
            request->m_next = list.head;
            list.head = request;
        }

        void pushBack(SRequestList& list, PLinkRequestBase* request)
        {
            request->m_next = nullptr;
            PLinkRequestBase** tail = &list.head;
            while (*tail != nullptr)
                tail = &(*tail)->m_next;
            *tail = request;
        }

        bool unlinkRequest(SRequestList& list, PLinkRequestBase* request)
        {
            for (PLinkRequestBase** link = &list.head; *link != nullptr; link = &(*link)->m_next)
            {
                if (*link == request)
                {
                    *link = request->m_next;
                    request->m_next = nullptr;
                    return true;
                }
            }
            return false;
        }

        bool livesIn(const PLinkRequestBase* request, const PDatabase* database)
        {
            return request->m_requester != nullptr && request->m_requester->getDatabase() == database;
        }

        void deleteAll(SRequestList& list)
        {
            PCriticalSectionSemaphoreLock lock(list.lock);
            while (list.head != nullptr)
            {
                PLinkRequestBase* request = list.head;
                list.head = request->m_next;
                delete request;
            }
        }

        void lockAllLists()
        {
            s_lists[PLinkResolver::EList_Pending].lock.lock();
            s_lists[PLinkResolver::EList_InProgress].lock.lock();
            s_lists[PLinkResolver::EList_Failed].lock.lock();
            s_lists[PLinkResolver::EList_Resolved].lock.lock();
        }

        void unlockAllLists()
        {
            s_lists[PLinkResolver::EList_Resolved].lock.unlock();
            s_lists[PLinkResolver::EList_Failed].lock.unlock();
            s_lists[PLinkResolver::EList_InProgress].lock.unlock();
            s_lists[PLinkResolver::EList_Pending].lock.unlock();
        }

        // ---- Target lookup ----

        // The object of that name when it may be held by the proxy; a target of another type would
        // put a wrong pointer in the link, so it counts as absent.
        PObject* findTarget(PDatabase* database, const char* name, PLinkProxyBase* proxy)
        {
            PObject* target = database->link(name);
            if (target != nullptr && proxy->getTargetElement() != nullptr && !target->isTypeOf(proxy->getTargetElement()))
                return nullptr;
            return target;
        }

        void dropDependency(PDatabase* own, PObject* target)
        {
            if (own == nullptr || target == nullptr)
                return;
            PDatabase* other = target->getDatabase();
            if (other != nullptr && other != own)
            {
                own->removeDependency(other->getId());
                other->removeDependent(own->getId());
            }
        }

        // ---- Loading ----

        PResult loadInto(PDatabase* database, PStream* stream)
        {
            database->getLock().writeLock();
            const PResult result = s_loader != nullptr ? s_loader(database, stream, &PLinkResolverLoadHandler::s_instance)
                                                       : database->load(stream, &PLinkResolverLoadHandler::s_instance, true);
            if (result == PE_NO_ERROR)
            {
                database->setFullyLoaded();
                database->setHeldByRequest(false);
            }
            database->getLock().releaseWriteLock();
            return result;
        }

        // Joins a search directory and a relative part: nothing between them after a ':'.
        void joinPath(std::vector<char>& out, const char* directory, const char* part, uint32_t partLength)
        {
            const std::size_t length = std::strlen(directory);
            out.assign(directory, directory + length);
            if (partLength != 0)
            {
                if (length == 0 || directory[length - 1] != ':')
                    out.push_back(s_separator);
                out.insert(out.end(), part, part + partLength);
            }
        }

        PStream* openFileInternal(const char* path, uint32_t flags, PDatabase* requester, std::vector<char>* opened)
        {
            if (path == nullptr)
                return nullptr;
            const std::size_t length = std::strlen(path);
            std::size_t split = 0;
            bool hasDirectory = false;
            for (std::size_t i = 0; i < length; ++i)
            {
                if (path[i] == '/' || path[i] == '\\')
                {
                    split = i;
                    hasDirectory = true;
                }
            }
            std::vector<char> directoryPart;
            if (hasDirectory)
                for (std::size_t i = 0; i < split; ++i)
                    directoryPart.push_back(path[i] == '\\' ? '/' : path[i]);
            const char* file = hasDirectory ? path + split + 1 : path;

            if (std::strchr(path, ':') != nullptr)
            {
                std::vector<char> full = directoryPart;
                if (hasDirectory)
                    full.push_back('/');
                full.insert(full.end(), file, file + std::strlen(file));
                full.push_back('\0');
                PStream* stream = s_opener(full.data(), flags);
                if (stream != nullptr && !stream->isOpen())
                    PStream::s_closeAndDelete(&stream);
                if (stream != nullptr && opened != nullptr)
                    *opened = full;
                return stream;
            }

            std::vector<const char*> candidates;
            std::vector<std::vector<char>> copies;
            s_directoryLock.lock();
            if (s_directories != nullptr)
            {
                for (const char* s : s_directories[2])
                    copies.emplace_back(s, s + std::strlen(s) + 1);
                if (requester != nullptr && requester->getBasePath() != nullptr)
                    copies.emplace_back(requester->getBasePath(), requester->getBasePath() + std::strlen(requester->getBasePath()) + 1);
                for (const char* s : s_directories[1])
                    copies.emplace_back(s, s + std::strlen(s) + 1);
            }
            else if (requester != nullptr && requester->getBasePath() != nullptr)
            {
                copies.emplace_back(requester->getBasePath(), requester->getBasePath() + std::strlen(requester->getBasePath()) + 1);
            }
            s_directoryLock.unlock();

            for (const std::vector<char>& base : copies)
            {
                std::vector<char> directory;
                joinPath(directory, base.data(), directoryPart.data(), static_cast<uint32_t>(directoryPart.size()));
                directory.push_back('\0');
                std::vector<char> full;
                joinPath(full, directory.data(), file, static_cast<uint32_t>(std::strlen(file)));
                full.push_back('\0');
                PStream* stream = s_opener(full.data(), flags);
                if (stream == nullptr)
                    continue;
                if (!stream->isOpen())
                {
                    PStream::s_closeAndDelete(&stream);
                    continue;
                }
                if (opened != nullptr)
                    *opened = full;
                return stream;
            }
            return nullptr;
        }

        // The directory part of a path, interned; null without one.
        const char* internDirectoryOf(const char* path)
        {
            if (path == nullptr)
                return nullptr;
            const char* last = nullptr;
            for (const char* c = path; *c != 0; ++c)
                if (*c == '/' || *c == '\\')
                    last = c;
            if (last == nullptr)
                return nullptr;
            std::vector<char> directory(path, last);
            directory.push_back('\0');
            return PLinkResolver::internString(directory.data());
        }

        uint32_t countInProgressOf(const PDatabase* database)
        {
            uint32_t count = 0;
            PCriticalSectionSemaphoreLock lock(s_lists[PLinkResolver::EList_InProgress].lock);
            for (PLinkRequestBase* request = s_lists[PLinkResolver::EList_InProgress].head; request != nullptr; request = request->m_next)
                if (livesIn(request, database))
                    ++count;
            return count;
        }

        uint32_t loadingThread(void* argument)
        {
            auto* running = static_cast<std::atomic<uint8_t>*>(argument);
            while (PLinkResolver::s_keepRunning.load() == 1)
            {
                const PResult result = PLinkResolver::processOneRequest();
                bool empty = false;
                {
                    PCriticalSectionSemaphoreLock lock(s_lists[PLinkResolver::EList_Pending].lock);
                    empty = s_lists[PLinkResolver::EList_Pending].head == nullptr;
                }
                s_queueLock.lock();
                empty = empty && s_queue == nullptr;
                s_queueLock.unlock();
                if (empty)
                    DAZEOS::sleep(1);
                if (result == PE_NEGATIVE_VALUE)
                    debugOutput("Sub Thread: Failed to resolve link (Last error: %s)\n", PError::getLastError());
            }
            if (running != nullptr)
                running->store(0);
            return 0;
        }

    }

    // ---- Scoped read lock ----

    PDatabaseReadLock::PDatabaseReadLock(uint32_t id, bool waitForFullLoad)
    {
        m_bit = s_readLockAllocator.allocateWaiting();
        m_database = PLinkResolver::readLock(id, waitForFullLoad, m_bit);
        if (m_database != nullptr)
        {
            m_database->addOwnReadLockBits(m_bit);
        }
        else
        {
            s_readLockAllocator.free(m_bit);
            m_bit = 0;
        }
    }

    PDatabaseReadLock::~PDatabaseReadLock()
    {
        if (m_database == nullptr)
            return;
        PLinkResolver::releaseReadLock(m_database, m_bit);
        m_database->removeOwnReadLockBits(m_bit);
        s_readLockAllocator.free(m_bit);
    }

    // ---- Life cycle ----

    void PLinkResolver::s_setDatabaseLoader(DatabaseLoader loader) { s_loader = loader; }

    void PLinkResolver::s_setStreamOpener(StreamOpener opener) { s_opener = opener != nullptr ? opener : defaultOpener; }

    PResult PLinkResolver::setUp()
    {
        if (s_isSetUp)
            return PE_NO_ERROR;
        registry();
        if (s_workSemaphore == nullptr)
        {
            const PResult result = DAZEOS::createSemaphore(&s_workSemaphore, 0, 0x7FFFFFFFu);
            if (result != PE_NO_ERROR)
                return result;
        }
        if (!s_queueLock.isInitialized() && s_queueLock.initialize() != PE_NO_ERROR)
            return PE_FUNCTION_FAILED;
        for (SRequestList& list : s_lists)
        {
            const PResult result = list.lock.getWaitEvent().initialize();
            if (result != PE_NO_ERROR)
                return result;
        }
        if (!s_scratchLock.isInitialized() && s_scratchLock.initialize() != PE_NO_ERROR)
            return PE_FUNCTION_FAILED;
        for (SScratchEntry*& scratch : s_scratch)
        {
            if (scratch == nullptr)
                scratch = static_cast<SScratchEntry*>(PMalloc(sizeof(SScratchEntry) * kScratchEntries));
            if (scratch == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        if (!s_directoryLock.isInitialized() && s_directoryLock.initialize() != PE_NO_ERROR)
            return PE_FUNCTION_FAILED;
        if (s_directories == nullptr)
            s_directories = new (std::nothrow) std::vector<char*>[3];
        if (s_directories == nullptr)
            return PE_OUT_OF_MEMORY;
        for (auto& running : s_running)
            running.store(0);
        PDatabase::s_setLinkResolverHooks({pendingLinksDoneHook, readLockDependencyHook, dropUnneededReadBitsHook});
        PDatabase::s_setRegistryHooks(registerHook, unregisterHook);
        s_isSetUp = true;
        return PE_NO_ERROR;
    }

    void PLinkResolver::formatLoadingThreadName(char (&buffer)[kThreadNameSize], uint32_t index)
    {
        std::snprintf(buffer, kThreadNameSize, "%s %i", kThreadNamePrefix, static_cast<int>(index));
    }

    PResult PLinkResolver::initialize(uint32_t threadCount)
    {
        if (!s_isSetUp)
            return PE_NOT_INITIALIZED;
        if (s_threadCount != 0)
            return PE_FUNCTION_FAILED;
        // Every started thread needs a running byte so that terminate can wait for it.
        if (threadCount > kMaxLoadingThreads)
            return PE_INVALID_VALUE;
        for (uint32_t i = 0; i < threadCount; ++i)
        {
            s_running[i].store(1);
            char name[kThreadNameSize];
            formatLoadingThreadName(name, i);
            PHandle handle = nullptr;
            const PResult result = DAZEOS::createThread(&handle, 0, loadingThread, &s_running[i], 2, false, name, i);
            if (result != PE_NO_ERROR)
            {
                s_running[i].store(0);
                return result;
            }
            DAZEOS::closeHandle(handle);
            ++s_threadCount;
        }
        return PE_NO_ERROR;
    }

    uint32_t PLinkResolver::getThreadCount() { return s_threadCount; }

    void PLinkResolver::stopLoadingThreads()
    {
        for (auto& running : s_running)
            while (running.load() != 0)
                DAZEOS::sleep(1);
        s_threadCount = 0;
        s_keepRunning.store(1);
    }

    void PLinkResolver::terminate()
    {
        if (!s_isSetUp)
            return;
        stopLoadingThreads();
        {
            SRegistryWrite write;
            for (auto& entry : registry().byId)
                entry.second->setHeldByRequest(false);
        }
        while (unloadUnreferencedDatabase())
        {
        }
        {
            SRegistryRead read;
            for (auto& entry : registry().byId)
                entry.second->releaseAllLinks();
        }
        {
            SRegistryWrite write;
            while (!registry().byId.empty())
            {
                PDatabase* database = registry().byId.begin()->second;
                removeFromTrees(database);
                debugOutput("PLinkResolver::terminate: Database %s (%d 0x%p) not unloaded by application (from database list)\n",
                            database->getName(), database->getId(), static_cast<void*>(database));
                delete database;
            }
        }
        {
            PCriticalSectionSemaphoreLock lock(s_lists[EList_Pending].lock);
            for (PLinkRequestBase* request = s_lists[EList_Pending].head; request != nullptr; request = request->m_next)
                debugOutput("PLinkResolver::terminate: Link to %s not resolved by application\n", request->m_name);
        }
        for (SRequestList& list : s_lists)
            deleteAll(list);
        s_queueLock.lock();
        for (PDatabaseRequest** queue : {&s_queue, &s_served})
        {
            while (*queue != nullptr)
            {
                PDatabaseRequest* request = *queue;
                *queue = request->next;
                delete request;
            }
        }
        s_queueLock.unlock();
        // The work semaphore counts nothing any more: a new one is made at the next set-up.
        DAZEOS::closeHandle(s_workSemaphore);
        s_workSemaphore = nullptr;
        s_directoryLock.lock();
        for (int i = 0; i < 3; ++i)
            for (char* text : s_directories[i])
                PFree(text);
        delete[] s_directories;
        s_directories = nullptr;
        s_directoryLock.unlock();
        registry().byId.clear();
        registry().byName.clear();
        registry().registeredCount = 0;
        for (SScratchEntry*& scratch : s_scratch)
        {
            PFree(scratch);
            scratch = nullptr;
        }
        s_scratchInUse[0] = s_scratchInUse[1] = false;
        PDatabase::s_setLinkResolverHooks({nullptr, nullptr, nullptr});
        PDatabase::s_setRegistryHooks(nullptr, nullptr);
        s_isSetUp = false;
    }

    // ---- Registry and lookup ----

    uint32_t PLinkResolver::hashName(const char* name) { return PElement::hashName(name); }

    bool PLinkResolver::isSafeDataFileName(const char* name, uint32_t length)
    {
        if (name == nullptr || length == 0)
            return false;
        if (name[0] == '/' || name[0] == '\\')
            return false;
        uint32_t partStart = 0;
        for (uint32_t i = 0; i <= length; ++i)
        {
            if (i < length && name[i] == ':')
                return false;
            if (i == length || name[i] == '/' || name[i] == '\\')
            {
                if (i - partStart == 2 && name[partStart] == '.' && name[partStart + 1] == '.')
                    return false;
                partStart = i + 1;
            }
        }
        return true;
    }

    PResult PLinkResolver::registerDatabase(PDatabase* database)
    {
        if (database == nullptr)
            return PE_NULL_POINTER;
        if (database->getName() == nullptr)
            return PE_OUT_OF_MEMORY;
        SRegistryWrite write;
        SRegistry& r = registry();
        const SNameKey key{database->getNameHash(), database->getName()};
        if (r.byId.count(database->getId()) != 0 || r.byName.count(key) != 0)
            return PE_NAME_EXISTS;
        r.byId.emplace(database->getId(), database);
        r.byName.emplace(key, database);
        ++r.registeredCount;
        return PE_NO_ERROR;
    }

    PDatabase* PLinkResolver::createDatabaseLocked(SRegistry* registryHeld, const char* name, const char* sourcePath, PResult* result)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        if (name == nullptr)
        {
            out = PE_NULL_POINTER;
            return nullptr;
        }
        if (registryHeld != nullptr)
        {
            PDatabase* existing = lookupName(name, static_cast<uint32_t>(std::strlen(name)));
            if (existing != nullptr)
            {
                out = PE_NAME_EXISTS;
                return existing;
            }
        }
        auto* database = new (std::nothrow) PDatabase(name, internDirectoryOf(sourcePath));
        if (database == nullptr || database->getName() == nullptr)
        {
            delete database;
            out = PE_OUT_OF_MEMORY;
            return nullptr;
        }
        out = PE_NO_ERROR;
        return database;
    }

    uint32_t PLinkResolver::createDatabase(const char* name, const char* sourcePath, PResult* result)
    {
        PResult dummy = PE_NO_ERROR;
        PResult& out = result != nullptr ? *result : dummy;
        SRegistryWrite write;
        PDatabase* database = createDatabaseLocked(&registry(), name, sourcePath, &out);
        return database != nullptr && (out == PE_NO_ERROR || out == PE_NAME_EXISTS) ? database->getId() : 0;
    }

    PResult PLinkResolver::loadIntoDatabase(uint32_t id, PStream* stream)
    {
        PDatabase* database = findDatabase(id);
        if (database == nullptr)
        {
            unload(id);
            return PE_RESOURCE_UNAVAILABLE;
        }
        const PResult result = loadInto(database, stream);
        if (result != PE_NO_ERROR)
            unload(id);
        return result;
    }

    PResult PLinkResolver::loadDatabase(uint32_t* id, const char* name, PStream* stream)
    {
        if (id == nullptr || name == nullptr || stream == nullptr)
            return PE_NULL_POINTER;
        PResult result = PE_NO_ERROR;
        const char* path = stream->getPath() != nullptr ? stream->getPath() : name;
        *id = createDatabase(name, path, &result);
        if (result != PE_NO_ERROR)
            return result;
        result = loadIntoDatabase(*id, stream);
        if (result != PE_NO_ERROR)
            *id = 0;
        return result;
    }

    PResult PLinkResolver::getDatabase(uint32_t* id, const char* name, PDatabase* requester, bool load)
    {
        if (id == nullptr || name == nullptr)
            return PE_NULL_POINTER;
        const char* base = nullptr;
        uint32_t length = 0;
        baseName(name, base, length);
        {
            SRegistryRead read;
            PDatabase* found = lookupName(base, length);
            if (found != nullptr)
            {
                *id = found->getId();
                return PE_NO_ERROR;
            }
        }
        *id = 0;
        if (!load)
            return PE_NOT_FOUND;
        std::vector<char> opened;
        PStream* stream = openFileInternal(name, 1, requester, &opened);
        if (stream == nullptr)
            return PE_FILE_NOT_FOUND;
        PResult result = PE_NO_ERROR;
        const uint32_t newId = createDatabase(name, opened.data(), &result);
        if (result == PE_NO_ERROR)
        {
            result = loadIntoDatabase(newId, stream);
            if (result == PE_NO_ERROR)
                *id = newId;
        }
        else if (result == PE_NAME_EXISTS)
        {
            *id = newId;
        }
        PStream::s_closeAndDelete(&stream);
        return result;
    }

    PResult PLinkResolver::setDatabaseName(PDatabase* database, const char* name)
    {
        if (database == nullptr || name == nullptr)
            return PE_NULL_POINTER;
        SRegistryWrite write;
        PDatabase* existing = lookupName(name, static_cast<uint32_t>(std::strlen(name)));
        if (existing != nullptr)
            return existing == database ? PE_NO_ERROR : PE_NAME_EXISTS;
        const bool wasRegistered = lookupId(database->getId()) == database;
        if (wasRegistered)
            removeFromTrees(database);
        const PResult result = database->setName(name);
        if (wasRegistered)
        {
            SRegistry& r = registry();
            r.byId.emplace(database->getId(), database);
            r.byName.emplace(SNameKey{database->getNameHash(), database->getName()}, database);
            ++r.registeredCount;
        }
        return result;
    }

    PDatabase* PLinkResolver::findDatabase(uint32_t id)
    {
        SRegistryRead read;
        return lookupId(id);
    }

    uint32_t PLinkResolver::findDatabaseByName(const char* name)
    {
        if (name == nullptr)
            return 0;
        SRegistryRead read;
        PDatabase* database = lookupName(name, static_cast<uint32_t>(std::strlen(name)));
        return database != nullptr ? database->getId() : 0;
    }

    uint32_t PLinkResolver::getNextDatabaseID(uint32_t id)
    {
        SRegistryRead read;
        auto it = registry().byId.upper_bound(id);
        return it != registry().byId.end() ? it->first : 0;
    }

    uint32_t PLinkResolver::getDatabaseCount()
    {
        SRegistryRead read;
        return static_cast<uint32_t>(registry().byId.size());
    }

    PResult PLinkResolver::makeUniqueDatabaseName(char* buffer, const char* baseName, uint32_t size, uint32_t attempts)
    {
        if (buffer == nullptr || baseName == nullptr)
            return PE_NULL_POINTER;
        const std::size_t length = std::strlen(baseName);
        if (length + 1 > size)
            return PE_INSUFFICIENT_DATA;
        std::memmove(buffer, baseName, length + 1);
        if (findDatabaseByName(buffer) == 0)
            return PE_NO_ERROR;
        for (uint32_t attempt = 0; attempt < attempts; ++attempt)
        {
            char number[16];
            const int digits = std::snprintf(number, sizeof(number), "%d", static_cast<int>(s_uniqueNameCounter.load()));
            if (length + static_cast<std::size_t>(digits) + 1 > size)
                return PE_INSUFFICIENT_DATA;
            std::memcpy(buffer + length, number, static_cast<std::size_t>(digits) + 1);
            if (findDatabaseByName(buffer) == 0)
                return PE_NO_ERROR;
            ++s_uniqueNameCounter;
        }
        return PE_RESOURCE_UNAVAILABLE;
    }

    void PLinkResolver::cancelLinkRequests(EList list, PDatabase* database)
    {
        if (!s_isSetUp || list > EList_Resolved)
            return;
        SRequestList& requests = s_lists[list];
        PCriticalSectionSemaphoreLock lock(requests.lock);
        PLinkRequestBase** link = &requests.head;
        while (*link != nullptr)
        {
            PLinkRequestBase* request = *link;
            if (!livesIn(request, database))
            {
                link = &request->m_next;
                continue;
            }
            *link = request->m_next;
            if (list == EList_Pending)
                tryTakeWork();
            delete request;
        }
    }

    PResult PLinkResolver::unload(uint32_t id)
    {
        SRegistryWrite write;
        PDatabase* database = lookupId(id);
        if (database == nullptr)
            return PE_NOT_FOUND;
        const bool held = database->isHeldByRequest();
        database->setHeldByRequest(false);
        if (database->getIncomingLinkCount() != 0)
        {
            database->setHeldByRequest(held);
            return PE_INSUFFICIENT_INFORMATION;
        }
        removeFromTrees(database);
        write.release();
        cancelLinkRequests(EList_Pending, database);
        cancelLinkRequests(EList_Failed, database);
        // A loading thread resolving a request of this database still reads its object: wait for it.
        while (s_isSetUp && countInProgressOf(database) != 0)
            DAZEOS::sleep(1);
        database->getLock().writeLock();
        database->getLock().releaseWriteLock();
        delete database;
        return PE_NO_ERROR;
    }

    bool PLinkResolver::unregisterDatabaseLocked(PDatabase* database)
    {
        if (database == nullptr || lookupId(database->getId()) != database)
            return false;
        removeFromTrees(database);
        return true;
    }

    bool PLinkResolver::unloadUnreferencedDatabase()
    {
        uint32_t id = 0;
        {
            SRegistryRead read;
            PDatabase* internal = PDatabase::s_getInternalDatabasePointerIfAny();
            for (auto& entry : registry().byId)
            {
                PDatabase* database = entry.second;
                if (!database->isHeldByRequest() && database->getIncomingLinkCount() == 0 && database != internal)
                {
                    id = entry.first;
                    break;
                }
            }
        }
        return id != 0 && unload(id) == PE_NO_ERROR;
    }

    // ---- Locking ----

    PDatabase* PLinkResolver::readLock(uint32_t id, bool waitForFullLoad, uint32_t bit)
    {
        PDatabase* found = nullptr;
        struct SContext
        {
            uint32_t bit;
            PDatabase** first;
        } context{bit, &found};
        const PResult result = walk(
            nullptr, id,
            [](PDatabase* database, void* raw)
            {
                auto* c = static_cast<SContext*>(raw);
                if (*c->first == nullptr)
                    *c->first = database;
                return readLockOne(database, &c->bit);
            },
            &context, waitForFullLoad, true, false);
        return result == PE_NO_ERROR ? found : nullptr;
    }

    void PLinkResolver::releaseReadLock(PDatabase* database, uint32_t bit)
    {
        if (database != nullptr)
            walk(database, 0, releaseReadLockOne, &bit, false, false, false);
    }

    PDatabase* PLinkResolver::writeLock(uint32_t id, bool waitForFullLoad)
    {
        PDatabase* database = findDatabase(id);
        if (database == nullptr)
            return nullptr;
        if (waitForFullLoad)
            database->waitUntilFullyLoaded();
        database->getLock().writeLock();
        return database;
    }

    void PLinkResolver::releaseWriteLock(PDatabase* database)
    {
        if (database != nullptr)
            database->getLock().releaseWriteLock();
    }

    PDatabase* PLinkResolver::tryWriteLock(uint32_t id, bool* found)
    {
        PDatabase* database = findDatabase(id);
        if (found != nullptr)
            *found = database != nullptr;
        if (database == nullptr || !database->getLock().tryWriteLock())
            return nullptr;
        return database;
    }

    PLinkResolver::SRegistry* PLinkResolver::readLockRegistry(uint32_t bit)
    {
        return registry().lock.readLock(bit) ? &registry() : nullptr;
    }

    void PLinkResolver::releaseRegistryReadLock(uint32_t bit) { registry().lock.releaseReadLock(bit); }

    PLinkResolver::SRegistry* PLinkResolver::writeLockRegistry() { return registry().lock.writeLock() ? &registry() : nullptr; }

    void PLinkResolver::releaseRegistryWriteLock() { registry().lock.releaseWriteLock(); }

    PLinkResolver::SRegistry* PLinkResolver::downgradeRegistryLock(uint32_t bit)
    {
        return registry().lock.downgradeToReadLock(bit) ? &registry() : nullptr;
    }

    PReadLockMaskAllocator& PLinkResolver::getResolverBitAllocator() { return registry().bits; }

    // ---- Links ----

    PResult PLinkResolver::setLink(PObject* requester, PLinkProxyBase* proxy, PObject* target)
    {
        if (proxy == nullptr)
            return PE_NULL_POINTER;
        PObject* current = proxy->get();
        if (current == target)
            return PE_NO_ERROR;
        if (requester == nullptr)
        {
            proxy->set(target);
            return PE_NO_ERROR;
        }
        PDatabase* own = requester->getDatabase();
        if (current != nullptr && target != nullptr && current->getDatabase() == target->getDatabase())
        {
            proxy->set(target);
            return PE_NO_ERROR;
        }
        dropDependency(own, current);
        proxy->set(target);
        if (target != nullptr && own != nullptr && target->getDatabase() != nullptr && target->getDatabase() != own)
        {
            PDatabase* other = target->getDatabase();
            PResult result = own->addDependency(other->getId());
            if (result == PE_NO_ERROR)
                result = other->addDependent(own->getId());
            return result;
        }
        return PE_NO_ERROR;
    }

    PResult PLinkResolver::requestLink(PLinkProxyBase* proxy, PObject* requester, PObject* target)
    {
        if (requester == nullptr)
            return PE_NULL_POINTER;
        return setLink(requester, proxy, target);
    }

    PResult PLinkResolver::requestLinkByName(PObject* requester, const char* targetName, PLinkProxyBase* proxy)
    {
        if (requester == nullptr || targetName == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        if (targetName[0] == '\0')
            return PE_NO_ERROR;
        if (targetName[0] == '#' && requester->getDatabase() != nullptr)
        {
            PObject* target = findTarget(requester->getDatabase(), targetName + 1, proxy);
            if (target != nullptr && setLink(requester, proxy, target) == PE_NO_ERROR)
                return PE_NO_ERROR;
        }
        if (!s_isSetUp)
            return PE_NOT_INITIALIZED;
        PLinkRequestBase* request = proxy->makeLinkRequest(requester, targetName);
        if (request == nullptr)
            return PE_OUT_OF_MEMORY;
        {
            PCriticalSectionSemaphoreLock lock(s_lists[EList_Pending].lock);
            pushFront(s_lists[EList_Pending], request);
        }
        if (requester->getDatabase() != nullptr)
            requester->getDatabase()->addRef();
        releaseWork();
        return PE_NO_ERROR;
    }

    void PLinkResolver::dropPendingRequest(PLinkProxyBase* proxy)
    {
        if (!s_isSetUp || proxy == nullptr)
            return;
        PLinkRequestBase* found = nullptr;
        {
            PCriticalSectionSemaphoreLock lock(s_lists[EList_Pending].lock);
            for (PLinkRequestBase* request = s_lists[EList_Pending].head; request != nullptr; request = request->m_next)
            {
                if (request->getProxy()->isLinkedTo(proxy))
                {
                    found = request;
                    break;
                }
            }
            if (found != nullptr)
            {
                tryTakeWork();
                unlinkRequest(s_lists[EList_Pending], found);
            }
        }
        if (found == nullptr)
            return;
        PDatabase* database = found->m_requester != nullptr ? found->m_requester->getDatabase() : nullptr;
        delete found;
        if (database != nullptr)
            database->release();
    }

    PResult PLinkResolver::resolveLinkInDatabase(PDatabase* database, const char* objectName, PObject* requester, PLinkProxyBase* proxy,
                                                 PObject** target)
    {
        if (database == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        PObject* found = findTarget(database, objectName != nullptr ? objectName : "object", proxy);
        if (target != nullptr)
            *target = found;
        if (found == nullptr)
            return PE_INVALID_VALUE;
        return setLink(requester, proxy, found);
    }

    PResult PLinkResolver::resolveLinkNow(PObject* requester, const char* targetName, PLinkProxyBase* proxy, bool /*keepRecord*/)
    {
        if (requester == nullptr || targetName == nullptr || proxy == nullptr)
            return PE_NULL_POINTER;
        PDatabase* own = requester->getDatabase();
        if (targetName[0] == '\0')
        {
            dropDependency(own, proxy->get());
            proxy->set(nullptr);
            return PE_NO_ERROR;
        }
        const char* mark = std::strchr(targetName, '#');
        uint32_t id = 0;
        if (targetName[0] == '#')
        {
            if (own == nullptr)
                return PE_NULL_POINTER;
            id = own->getId();
        }
        else
        {
            // The database part comes from a data file: only a relative data-file name is followed.
            const uint32_t length = static_cast<uint32_t>(mark != nullptr ? mark - targetName : std::strlen(targetName));
            if (length > kMaxNameLength)
                return PE_INSUFFICIENT_DATA;
            if (!isSafeDataFileName(targetName, length))
                return PE_INVALID_VALUE;
            char databaseName[kMaxNameLength + 1];
            std::memcpy(databaseName, targetName, length);
            databaseName[length] = '\0';
            const PResult result = getDatabase(&id, databaseName, own, true);
            if (result != PE_NO_ERROR && result != PE_NAME_EXISTS)
                return result;
        }
        PDatabaseReadLock lock(id, true);
        if (lock.getDatabase() == nullptr)
            return PE_NOT_FOUND;
        const char* objectName = mark != nullptr && mark[1] != '\0' ? mark + 1 : "object";
        PObject* target = findTarget(lock.getDatabase(), objectName, proxy);
        if (target == nullptr)
            return PE_INVALID_VALUE;
        return setLink(requester, proxy, target);
    }

    PResult PLinkResolver::copyLink(PLinkProxyBase* source, PLinkProxyBase* destination)
    {
        if (source == nullptr || destination == nullptr)
            return PE_NULL_POINTER;
        destination->set(source->get());
        return PE_NO_ERROR;
    }

    PResult PLinkResolver::findLinkName(PLinkProxyBase* proxy, char* buffer, uint32_t size)
    {
        if (proxy == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_NOT_FOUND;
        PResult result = PE_NOT_FOUND;
        lockAllLists();
        const EList order[] = {EList_Pending, EList_Failed, EList_InProgress, EList_Resolved};
        for (EList list : order)
        {
            for (PLinkRequestBase* request = s_lists[list].head; request != nullptr && result == PE_NOT_FOUND; request = request->m_next)
            {
                if (!request->getProxy()->isLinkedTo(proxy))
                    continue;
                if (request->m_name == nullptr)
                {
                    result = PE_INVALID_VALUE;
                }
                else
                {
                    const std::size_t length = std::strlen(request->m_name);
                    if (length + 1 > size)
                    {
                        result = PE_INSUFFICIENT_DATA;
                    }
                    else
                    {
                        std::memcpy(buffer, request->m_name, length + 1);
                        result = PE_NO_ERROR;
                    }
                }
            }
            if (result != PE_NOT_FOUND)
                break;
        }
        unlockAllLists();
        return result;
    }

    bool PLinkResolver::isLinkComplete(PDatabase* database) { return database != nullptr && walkHasNoPendingLinks(database); }

    bool PLinkResolver::dependsOn(PDatabase* database, uint32_t id)
    {
        if (database == nullptr || id == 0)
            return false;
        struct SContext
        {
            uint32_t id;
            bool found;
        } context{id, false};
        walk(
            database, 0,
            [](PDatabase* each, void* raw)
            {
                auto* c = static_cast<SContext*>(raw);
                c->found = each->getId() == c->id;
                return !c->found;
            },
            &context, false, false, false);
        return context.found;
    }

    uint32_t PLinkResolver::countPendingLinks(uint32_t databaseId)
    {
        if (!s_isSetUp)
            return 0;
        uint32_t count = 0;
        PCriticalSectionSemaphoreLock pending(s_lists[EList_Pending].lock);
        PCriticalSectionSemaphoreLock inProgress(s_lists[EList_InProgress].lock);
        for (EList list : {EList_Pending, EList_InProgress})
            for (PLinkRequestBase* request = s_lists[list].head; request != nullptr; request = request->m_next)
                if (request->m_requester != nullptr && request->m_requester->getDatabase() != nullptr &&
                    request->m_requester->getDatabase()->getId() == databaseId)
                    ++count;
        return count;
    }

    PResult PLinkResolver::countLinkRecordsTo(uint32_t* count, PObject* target)
    {
        if (count == nullptr)
            return PE_NULL_POINTER;
        *count = 0;
        if (!s_isSetUp)
            return PE_NO_ERROR;
        PCriticalSectionSemaphoreLock lock(s_lists[EList_Resolved].lock);
        for (PLinkRequestBase* request = s_lists[EList_Resolved].head; request != nullptr; request = request->m_next)
            if (request->m_target == target)
                ++*count;
        return PE_NO_ERROR;
    }

    void PLinkResolver::visitLinkRequests(PLinkRequestVisitor* visitor)
    {
        if (!s_isSetUp || visitor == nullptr)
            return;
        lockAllLists();
        bool going = true;
        for (EList list : {EList_Pending, EList_Failed, EList_InProgress, EList_Resolved})
            for (PLinkRequestBase* request = s_lists[list].head; going && request != nullptr; request = request->m_next)
                going = visitor->visit(request, list);
        unlockAllLists();
    }

    void PLinkResolver::visitLinkRequests(EList list, PLinkRequestVisitor* visitor)
    {
        if (!s_isSetUp || visitor == nullptr || list > EList_Resolved)
            return;
        lockAllLists();
        for (PLinkRequestBase* request = s_lists[list].head; request != nullptr; request = request->m_next)
            if (!visitor->visit(request, list))
                break;
        unlockAllLists();
    }

    void PLinkResolver::visitObjects(PLinkResolverObjectVisitor* visitor)
    {
        if (visitor == nullptr)
            return;
        SRegistryWrite write;
        struct SContext
        {
            PLinkResolverObjectVisitor* visitor;
            bool going;
        } context{visitor, true};
        for (auto& entry : registry().byId)
        {
            entry.second->forEachObject(
                [](PObject* object, void* raw)
                {
                    auto* c = static_cast<SContext*>(raw);
                    c->going = c->visitor->visit(object);
                    return c->going;
                },
                &context);
            if (!context.going)
                break;
        }
    }

    namespace
    {
        // Resolves a request that is in the in-progress list: deleted on success (with one pending
        // link taken off its database), moved to the failed list otherwise.
        PResult resolveInProgress(PLinkRequestBase* request)
        {
            const PResult result = PLinkResolver::resolveLinkNow(request->m_requester, request->m_name, request->getProxy(), false);
            SRequestList& inProgress = s_lists[PLinkResolver::EList_InProgress];
            if (result == PE_NO_ERROR)
            {
                request->m_target = request->getProxy()->get();
                PDatabase* database = request->m_requester->getDatabase();
                const PResult released = database != nullptr ? database->release() : PE_NO_ERROR;
                {
                    PCriticalSectionSemaphoreLock lock(inProgress.lock);
                    unlinkRequest(inProgress, request);
                }
                delete request;
                return released != PE_NO_ERROR ? PE_NEGATIVE_VALUE : PE_NO_ERROR;
            }
            {
                PCriticalSectionSemaphoreLock progressLock(inProgress.lock);
                PCriticalSectionSemaphoreLock failedLock(s_lists[PLinkResolver::EList_Failed].lock);
                unlinkRequest(inProgress, request);
                pushFront(s_lists[PLinkResolver::EList_Failed], request);
            }
            return PE_NEGATIVE_VALUE;
        }

        // Takes the first pending request that matches into the in-progress list.
        template <typename Match>
        PLinkRequestBase* takePending(Match match)
        {
            PCriticalSectionSemaphoreLock pendingLock(s_lists[PLinkResolver::EList_Pending].lock);
            PCriticalSectionSemaphoreLock progressLock(s_lists[PLinkResolver::EList_InProgress].lock);
            for (PLinkRequestBase* request = s_lists[PLinkResolver::EList_Pending].head; request != nullptr; request = request->m_next)
            {
                if (!match(request))
                    continue;
                unlinkRequest(s_lists[PLinkResolver::EList_Pending], request);
                tryTakeWork();
                pushFront(s_lists[PLinkResolver::EList_InProgress], request);
                return request;
            }
            return nullptr;
        }

        // Inserts after every request whose priority is less than or equal to its own.
        void insertSorted(PDatabaseRequest* request)
        {
            PDatabaseRequest** link = &s_queue;
            while (*link != nullptr && (*link)->priority <= request->priority)
                link = &(*link)->next;
            request->next = *link;
            *link = request;
        }

        bool unlinkFrom(PDatabaseRequest*& head, PDatabaseRequest* request)
        {
            for (PDatabaseRequest** link = &head; *link != nullptr; link = &(*link)->next)
            {
                if (*link == request)
                {
                    *link = request->next;
                    request->next = nullptr;
                    return true;
                }
            }
            return false;
        }

        // Drops one reference of a request the queue or a loading thread handed out.
        void dropServedReference(PDatabaseRequest* request)
        {
            s_queueLock.lock();
            const bool last = --request->referenceCount == 0;
            if (last)
                unlinkFrom(s_served, request);
            s_queueLock.unlock();
            if (last)
                delete request;
        }

        // Whether the request's target lies in the database: '#' names the requester's own database,
        // otherwise the database part's base name is the database's base name.
        bool targetsDatabase(const PLinkRequestBase* request, const PDatabase* database)
        {
            if (request->m_name == nullptr)
                return false;
            if (request->m_name[0] == '#')
                return livesIn(request, database);
            const char* base = nullptr;
            uint32_t length = 0;
            baseName(request->m_name, base, length);
            const char* own = nullptr;
            uint32_t ownLength = 0;
            baseName(database->getName(), own, ownLength);
            return length == ownLength && std::memcmp(base, own, length) == 0;
        }
    }

    PResult PLinkResolver::processOneRequest()
    {
        if (!s_isSetUp)
            return PE_NULL_POINTER;
        PLinkRequestBase* request = takePending([](PLinkRequestBase*) { return true; });
        if (request != nullptr)
            return resolveInProgress(request);

        s_queueLock.lock();
        PDatabaseRequest* work = s_queue;
        if (work != nullptr)
        {
            s_queue = work->next;
            tryTakeWork();
            ++work->referenceCount;
            work->next = s_served;
            s_served = work;
        }
        s_queueLock.unlock();
        if (work == nullptr)
            return PE_NULL_POINTER;

        PResult outcome = PE_NULL_POINTER;
        if (work->kind == PDatabaseRequest::EKind_Load)
        {
            uint32_t id = 0;
            const PResult result = getDatabase(&id, work->name, work->requestingDatabase, true);
            if (id != 0)
            {
                PDatabase* database = writeLock(id, false);
                if (database != nullptr)
                {
                    database->setHeldByRequest(true);
                    releaseWriteLock(database);
                }
            }
            work->id = id;
            work->result = result;
            outcome = result == PE_NO_ERROR || result == PE_NAME_EXISTS ? PE_NULL_POINTER : PE_NEGATIVE_VALUE;
        }
        else if (work->kind == PDatabaseRequest::EKind_Unload)
        {
            bool unloadable = false;
            bool found = false;
            {
                PDatabaseReadLock lock(work->id, false);
                found = lock.getDatabase() != nullptr;
                unloadable = found && !lock.getDatabase()->isHeldByRequest() && lock.getDatabase()->getIncomingLinkCount() == 0;
            }
            // Unloading takes the database's write lock: the read lock is given back first.
            const PResult result = unloadable ? unload(work->id) : (found ? PE_INSUFFICIENT_INFORMATION : PE_NOT_FOUND);
            work->result = result;
            outcome = result == PE_NO_ERROR || result == PE_NAME_EXISTS ? PE_NULL_POINTER : PE_NEGATIVE_VALUE;
        }
        work->done = 1;
        DAZEOS::setEvent(work->completionEvent.getRecord());
        dropServedReference(work);
        return outcome;
    }

    PResult PLinkResolver::resolvePendingLinksOfDatabase(uint32_t databaseId)
    {
        if (!s_isSetUp)
            return PE_NO_ERROR;
        PResult outcome = PE_NO_ERROR;
        for (;;)
        {
            PLinkRequestBase* request = takePending(
                [databaseId](PLinkRequestBase* each)
                {
                    return each->m_requester != nullptr && each->m_requester->getDatabase() != nullptr &&
                           each->m_requester->getDatabase()->getId() == databaseId;
                });
            if (request == nullptr)
                return outcome;
            if (resolveInProgress(request) != PE_NO_ERROR)
                outcome = PE_NEGATIVE_VALUE;
        }
    }

    PResult PLinkResolver::resolvePendingLinksTo(PDatabase* database)
    {
        if (database == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_NO_ERROR;
        for (EList list : {EList_Pending, EList_Failed})
        {
            for (;;)
            {
                PLinkRequestBase* request = nullptr;
                if (list == EList_Pending)
                {
                    request = takePending([database](PLinkRequestBase* each) { return targetsDatabase(each, database); });
                }
                else
                {
                    PCriticalSectionSemaphoreLock progressLock(s_lists[EList_InProgress].lock);
                    PCriticalSectionSemaphoreLock failedLock(s_lists[EList_Failed].lock);
                    for (PLinkRequestBase* each = s_lists[EList_Failed].head; each != nullptr; each = each->m_next)
                    {
                        if (targetsDatabase(each, database))
                        {
                            request = each;
                            unlinkRequest(s_lists[EList_Failed], each);
                            pushFront(s_lists[EList_InProgress], each);
                            break;
                        }
                    }
                }
                if (request == nullptr)
                    break;
                const char* mark = std::strchr(request->m_name, '#');
                const char* objectName = mark != nullptr && mark[1] != '\0' ? mark + 1 : "object";
                const PResult result = resolveLinkInDatabase(database, objectName, request->m_requester, request->getProxy(), nullptr);
                if (result != PE_NO_ERROR)
                {
                    PCriticalSectionSemaphoreLock progressLock(s_lists[EList_InProgress].lock);
                    PCriticalSectionSemaphoreLock failedLock(s_lists[EList_Failed].lock);
                    unlinkRequest(s_lists[EList_InProgress], request);
                    pushFront(s_lists[EList_Failed], request);
                    return PE_INVALID_VALUE;
                }
                request->m_target = request->getProxy()->get();
                PDatabase* own = request->m_requester->getDatabase();
                {
                    PCriticalSectionSemaphoreLock progressLock(s_lists[EList_InProgress].lock);
                    unlinkRequest(s_lists[EList_InProgress], request);
                }
                delete request;
                if (own != nullptr)
                    own->release();
            }
        }
        return PE_NO_ERROR;
    }

    void PLinkResolver::retryFailedLinks()
    {
        if (!s_isSetUp)
            return;
        uint32_t moved = 0;
        {
            PCriticalSectionSemaphoreLock pendingLock(s_lists[EList_Pending].lock);
            PCriticalSectionSemaphoreLock failedLock(s_lists[EList_Failed].lock);
            while (s_lists[EList_Failed].head != nullptr)
            {
                PLinkRequestBase* request = s_lists[EList_Failed].head;
                s_lists[EList_Failed].head = request->m_next;
                pushBack(s_lists[EList_Pending], request);
                ++moved;
            }
        }
        // A failed request still holds the pending link it added: its database's count is not raised
        // again, or it could never come back to 0.
        for (uint32_t i = 0; i < moved; ++i)
            releaseWork();
    }

    // ---- Files and search directories ----

    PResult PLinkResolver::addSearchPath(const char* directory, bool firstChoice)
    {
        if (directory == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_NOT_INITIALIZED;
        const std::size_t length = std::strlen(directory);
        char* copy = static_cast<char*>(PMalloc(length + 1));
        if (copy == nullptr)
            return PE_OUT_OF_MEMORY;
        std::memcpy(copy, directory, length + 1);
        s_directoryLock.lock();
        s_directories[firstChoice ? 2 : 1].push_back(copy);
        s_directoryLock.unlock();
        return PE_NO_ERROR;
    }

    PResult PLinkResolver::removeSearchPath(const char* directory)
    {
        if (directory == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_INVALID_VALUE;
        bool matched = false;
        s_directoryLock.lock();
        for (int list = 1; list <= 2; ++list)
        {
            std::vector<char*>& entries = s_directories[list];
            for (std::size_t i = 0; i < entries.size();)
            {
                if (std::strcmp(entries[i], directory) == 0)
                {
                    PFree(entries[i]);
                    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                    matched = true;
                }
                else
                {
                    ++i;
                }
            }
        }
        s_directoryLock.unlock();
        return matched ? PE_NO_ERROR : PE_INVALID_VALUE;
    }

    const char* PLinkResolver::internString(const char* text)
    {
        if (text == nullptr || !s_isSetUp)
            return nullptr;
        const char* stored = nullptr;
        s_directoryLock.lock();
        for (const char* each : s_directories[0])
        {
            if (std::strcmp(each, text) == 0)
            {
                stored = each;
                break;
            }
        }
        if (stored == nullptr)
        {
            const std::size_t length = std::strlen(text);
            char* copy = static_cast<char*>(PMalloc(length + 1));
            if (copy != nullptr)
            {
                std::memcpy(copy, text, length + 1);
                s_directories[0].push_back(copy);
                stored = copy;
            }
        }
        s_directoryLock.unlock();
        return stored;
    }

    PStream* PLinkResolver::openFile(const char* path, uint32_t flags, PDatabase* requester)
    {
        return openFileInternal(path, flags, requester, nullptr);
    }

    void PLinkResolver::setPathSeparator(char separator) { s_separator = separator; }

    char PLinkResolver::getPathSeparator() { return s_separator; }

    // ---- Database requests ----

    PResult PLinkResolver::requestDatabaseLoad(PDatabaseRequest** request, const char* name, PDatabase* requester, uint32_t priority)
    {
        if (request == nullptr || name == nullptr || requester == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_NOT_INITIALIZED;
        const uint32_t clamped = priority > 255 ? 255 : priority;
        s_queueLock.lock();
        for (PDatabaseRequest* queued = s_queue; queued != nullptr; queued = queued->next)
        {
            if (queued->kind != PDatabaseRequest::EKind_Load || queued->name == nullptr || std::strcmp(queued->name, name) != 0)
                continue;
            ++queued->referenceCount;
            if (clamped < queued->priority)
            {
                unlinkFrom(s_queue, queued);
                queued->priority = clamped;
                insertSorted(queued);
            }
            s_queueLock.unlock();
            *request = queued;
            return PE_NO_ERROR;
        }
        s_queueLock.unlock();

        auto* made = new (std::nothrow) PDatabaseRequest();
        if (made == nullptr)
            return PE_OUT_OF_MEMORY;
        made->name = PStringHeap2::s_copyText(name, __FILE__, __LINE__);
        if (made->name == nullptr)
        {
            delete made;
            return PE_OUT_OF_MEMORY;
        }
        made->kind = PDatabaseRequest::EKind_Load;
        made->requestingDatabase = requester;
        made->priority = clamped;
        s_queueLock.lock();
        insertSorted(made);
        s_queueLock.unlock();
        releaseWork();
        *request = made;
        return PE_NO_ERROR;
    }

    PResult PLinkResolver::requestDatabaseUnload(PDatabaseRequest** request, uint32_t id, uint32_t priority)
    {
        if (request == nullptr)
            return PE_NULL_POINTER;
        if (id == 0)
            return PE_INVALID_VALUE;
        if (!s_isSetUp)
            return PE_NOT_INITIALIZED;
        auto* made = new (std::nothrow) PDatabaseRequest();
        if (made == nullptr)
            return PE_OUT_OF_MEMORY;
        made->kind = PDatabaseRequest::EKind_Unload;
        made->id = id;
        made->priority = priority > 255 ? 255 : priority;
        s_queueLock.lock();
        insertSorted(made);
        s_queueLock.unlock();
        releaseWork();
        *request = made;
        return PE_NO_ERROR;
    }

    PResult PLinkResolver::releaseDatabaseRequest(PDatabaseRequest* request)
    {
        if (request == nullptr)
            return PE_NULL_POINTER;
        if (!s_isSetUp)
            return PE_NOT_FOUND;
        s_queueLock.lock();
        bool queued = false;
        for (PDatabaseRequest* each = s_queue; each != nullptr && !queued; each = each->next)
            queued = each == request;
        bool served = false;
        for (PDatabaseRequest* each = s_served; each != nullptr && !served && !queued; each = each->next)
            served = each == request;
        if (!queued && !served)
        {
            s_queueLock.unlock();
            return PE_NOT_FOUND;
        }
        const bool last = --request->referenceCount == 0;
        if (last)
        {
            unlinkFrom(queued ? s_queue : s_served, request);
            if (queued)
                tryTakeWork();
        }
        s_queueLock.unlock();
        if (last)
            delete request;
        return PE_NO_ERROR;
    }
}
