// The path resolver: the list of sources, the reader slots through which any number of threads walk
// it at once, the writers that change it, and the core module that creates and destroys its state.
#include "Common/UtilityPathResolver/uprPathResolver.h"

#include "Common/CommonCore/ccStd.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityPathResolver/uprFileInfo.h"
#include "Common/UtilityPathResolver/uprSource.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PFreeList.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PReadWriteLock.h"

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

namespace Korrin
{
    std::atomic<uint8_t> uprPathResolver::s_refreshSuspended{0};

    namespace
    {
        struct ResolverState
        {
            uprSource* first = nullptr;
            DAZE::PReadWriteLock* lock = nullptr;
            uint32_t readerSlots = 0;
            DAZE::PCriticalSectionSemaphore* maskGuard = nullptr;
            DAZE::PFreeListThreadSafe* fileInfoPool = nullptr;
            bool started = false;
        };

        ResolverState s_state;

        class uprPathResolverModule : public DAZE::PCoreModule
        {
        public:
            uprPathResolverModule() : DAZE::PCoreModule(uprPathResolver::kModuleName, DAZE::PCoreModule::kDefaultPriority) {}
            DAZE::PResult initialize() override { return uprPathResolver::s_initialize(); }
            void terminate() override { uprPathResolver::s_terminate(); }
        };

        uprPathResolverModule s_module;

        // One reader bit held for the walk of the list. With all 32 bits taken, a reader waits until
        // one is given back.
        class ReaderScope
        {
        public:
            ReaderScope()
            {
                if (s_state.lock == nullptr)
                    return;
                for (;;)
                {
                    s_state.maskGuard->lock();
                    uint32_t bit = 1;
                    while (bit != 0 && (s_state.readerSlots & bit) != 0)
                        bit <<= 1;
                    if (bit != 0)
                        s_state.readerSlots |= bit;
                    s_state.maskGuard->unlock();
                    if (bit != 0)
                    {
                        m_bit = bit;
                        break;
                    }
                    DAZE::DAZEOS::sleep(0);
                }
                s_state.lock->readLock(m_bit);
            }
            ~ReaderScope()
            {
                if (m_bit == 0)
                    return;
                s_state.lock->releaseReadLock(m_bit);
                s_state.maskGuard->lock();
                s_state.readerSlots &= ~m_bit;
                s_state.maskGuard->unlock();
            }
            ReaderScope(const ReaderScope&) = delete;
            ReaderScope& operator=(const ReaderScope&) = delete;

        private:
            uint32_t m_bit = 0;
        };

        // The write lock for a scope (recursive for its owner).
        class WriterScope
        {
        public:
            WriterScope() : m_lock(s_state.lock)
            {
                if (m_lock != nullptr)
                    m_lock->writeLock();
            }
            ~WriterScope()
            {
                if (m_lock != nullptr)
                    m_lock->releaseWriteLock();
            }
            WriterScope(const WriterScope&) = delete;
            WriterScope& operator=(const WriterScope&) = delete;

        private:
            DAZE::PReadWriteLock* m_lock;
        };

        bool isDirectorySource(const uprSource* source) { return source->isEnabled() && source->getKind() == uprSource::KIND_DIRECTORY; }

        // Refreshes the chosen sources under the write lock, each one even after another failed: 0 when
        // every one succeeded; 1 when any failed or refreshing is suspended (then nothing is asked).
        template <typename Chosen, typename Refresh>
        DAZE::PResult refreshSources(Chosen&& chosen, Refresh&& refresh)
        {
            if (uprPathResolver::s_refreshSuspended.load(std::memory_order_acquire) != 0)
                return DAZE::PE_FUNCTION_FAILED;
            WriterScope writer;
            bool all = true;
            for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
                if (chosen(source))
                    all = refresh(source) && all;
            return all ? DAZE::PE_NO_ERROR : DAZE::PE_FUNCTION_FAILED;
        }

        // Merges the names of every enabled source into result, each text once (exact comparison).
        template <typename Ask>
        void mergeNames(CommonCore::ccVector<const char*>& result, Ask ask)
        {
            std::unordered_set<std::string_view, std::hash<std::string_view>, std::equal_to<std::string_view>,
                               CommonCore::ccStdAllocator<std::string_view>>
                seen;
            CommonCore::ccVector<const char*> found;
            for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
            {
                if (!source->isEnabled())
                    continue;
                found.clear();
                ask(source, found);
                for (const char* name : found)
                    if (seen.insert(std::string_view(name)).second)
                        result.push_back(name);
            }
        }

        void deliver(const CommonCore::ccVector<const char*>& names, const char** out, uint32_t* count)
        {
            if (count == nullptr)
                return;
            if (out == nullptr)
            {
                *count = names.size();
                return;
            }
            if (*count < names.size())
                return;
            for (uint32_t i = 0; i < names.size(); ++i)
                out[i] = names[i];
            *count = names.size();
        }
    }

    void uprPathResolver::registerSource(uprSource* source)
    {
        if (source == nullptr)
            return;
        WriterScope writer;
        uprSource** link = &s_state.first;
        while (*link != nullptr && (*link)->getPriority() > source->getPriority())
            link = &(*link)->m_next;
        source->setNext(*link);
        *link = source;
    }

    void uprPathResolver::unregisterSource(uprSource* source)
    {
        if (source == nullptr)
            return;
        WriterScope writer;
        for (uprSource** link = &s_state.first; *link != nullptr; link = &(*link)->m_next)
        {
            if (*link == source)
            {
                *link = source->getNext();
                source->setNext(nullptr);
                delete source;
                return;
            }
        }
    }

    DAZE::PResult uprPathResolver::refresh()
    {
        return refreshSources([](const uprSource*) { return true; }, [](uprSource* source) { return source->refresh(); });
    }

    DAZE::PResult uprPathResolver::refreshOneDirectory(const char* directory)
    {
        return refreshSources(isDirectorySource, [&](uprSource* source) { return source->refreshOneDirectory(directory); });
    }

    DAZE::PResult uprPathResolver::refreshOneFile(CommonCore::ccFileNameRef file, const char* directory)
    {
        return refreshSources(isDirectorySource, [&](uprSource* source) { return source->refreshOneFile(file, directory); });
    }

    bool uprPathResolver::fileExists(CommonCore::ccFileNameRef name)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
            if (source->isEnabled() && source->fileExists(name))
                return true;
        return false;
    }

    void uprPathResolver::listFiles(const char* suffix, const char** out, uint32_t* count)
    {
        CommonCore::ccVector<const char*> names;
        {
            ReaderScope reader;
            mergeNames(names, [suffix](uprSource* source, CommonCore::ccVector<const char*>& found) { source->listFiles(suffix, found); });
        }
        deliver(names, out, count);
    }

    void uprPathResolver::listFiles(const char* prefix, const char* suffix, const char** out, uint32_t* count)
    {
        CommonCore::ccVector<const char*> names;
        {
            ReaderScope reader;
            mergeNames(names, [prefix, suffix](uprSource* source, CommonCore::ccVector<const char*>& found)
                       { source->listFiles(prefix, suffix, found); });
        }
        deliver(names, out, count);
    }

    bool uprPathResolver::getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
            if (source->isEnabled() && source->getFileStat(name, stat, useCache))
                return true;
        return false;
    }

    DAZE::PSeekableStream* uprPathResolver::openFile(const CommonCore::ccFileName& name)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
        {
            if (!source->isEnabled())
                continue;
            DAZE::PSeekableStream* stream = source->openFile(name);
            if (stream == nullptr)
                continue;
            if (stream->isOpen())
                return stream;
            delete stream;
        }
        return nullptr;
    }

    DAZE::PSeekableStream* uprPathResolver::openFile(const char* text)
    {
        CommonCore::ccFileName name(text);
        return openFile(name);
    }

    uioFileOperation* uprPathResolver::openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                                     const char** directory)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
        {
            if (!source->isEnabled())
                continue;
            if (uioFileOperation* operation = source->openFileAsync(request, name, directory))
                return operation;
        }
        return nullptr;
    }

    bool uprPathResolver::openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                                       const char** directory)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
        {
            if (source->isEnabled() && source->fileExists(name))
                return source->openFileSync(request, name, handle, directory);
        }
        if (handle != nullptr)
            *handle = nullptr;
        return false;
    }

    const char* uprPathResolver::getFileNameAtOffset(uioFileHandle* handle, uint64_t offset)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
        {
            if (!source->isEnabled())
                continue;
            if (const char* name = source->getFileNameAtOffset(handle, offset))
                return name;
        }
        return nullptr;
    }

    const uprFileInfo* uprPathResolver::getFileInfo(CommonCore::ccFileNameRef name)
    {
        ReaderScope reader;
        for (uprSource* source = s_state.first; source != nullptr; source = source->getNext())
        {
            if (!isDirectorySource(source))
                continue;
            if (const uprFileInfo* info = source->getFileInfo(name))
                return info;
        }
        return nullptr;
    }

    DAZE::PResult uprPathResolver::s_initialize()
    {
        if (s_state.started)
            return DAZE::PE_NO_ERROR;
        if (s_state.lock == nullptr)
        {
            void* block = DAZE::PMalloc(sizeof(DAZE::PReadWriteLock));
            if (block == nullptr)
                return DAZE::PE_OUT_OF_MEMORY;
            DAZE::PCriticalSectionSemaphore* guard = DAZE::DAZEOS::createCriticalSectionSemaphore();
            if (guard == nullptr)
            {
                DAZE::PFree(block);
                return DAZE::PE_OUT_OF_MEMORY;
            }
            s_state.lock = new (block) DAZE::PReadWriteLock();
            s_state.maskGuard = guard;
        }
        if (s_state.fileInfoPool == nullptr)
        {
            // A pool that cannot be had leaves the directory sources unable to index; the start
            // still succeeds.
            if (void* block = DAZE::PMalloc(sizeof(DAZE::PFreeListThreadSafe)))
                s_state.fileInfoPool = new (block) DAZE::PFreeListThreadSafe(sizeof(uprFileInfo), kFileInfoBlockSize, "uprFileInfo", 0);
        }
        s_state.started = true;
        return DAZE::PE_NO_ERROR;
    }

    void uprPathResolver::s_terminate()
    {
        if (!s_state.started)
            return;
        DAZE::PReadWriteLock* lock = s_state.lock;
        lock->writeLock();
        // Sources return their records to the pool, so they go before it.
        while (uprSource* source = s_state.first)
        {
            s_state.first = source->getNext();
            source->setNext(nullptr);
            delete source;
        }
        lock->releaseWriteLock();
        s_state.lock = nullptr;
        lock->~PReadWriteLock();
        DAZE::PFree(lock);
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(s_state.maskGuard);
        s_state.maskGuard = nullptr;
        if (s_state.fileInfoPool != nullptr)
        {
            s_state.fileInfoPool->~PFreeListThreadSafe();
            DAZE::PFree(s_state.fileInfoPool);
            s_state.fileInfoPool = nullptr;
        }
        s_state.started = false;
    }

    bool uprPathResolver::s_isStarted() { return s_state.started; }

    DAZE::PFreeListThreadSafe* uprPathResolver::s_getFileInfoPool() { return s_state.fileInfoPool; }

    uprSource* uprPathResolver::s_getFirstSource() { return s_state.first; }

    uint32_t uprPathResolver::s_getReaderSlotMask()
    {
        if (s_state.maskGuard == nullptr)
            return s_state.readerSlots;
        s_state.maskGuard->lock();
        uint32_t mask = s_state.readerSlots;
        s_state.maskGuard->unlock();
        return mask;
    }
}
