// Memory files: blocks of memory registered as files and read through memory states.
#include "Common/UtilityFileIO/uioMemoryCache.h"

#include "Common/UtilityFileIO/uioFileOperation.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>

namespace Korrin
{
    namespace
    {
        constexpr uint32_t kMinimumEntryCapacity = 8;

        uioSMemoryState* stateOf(uioFileHandle* handle) { return reinterpret_cast<uioSMemoryState*>(handle->systemHandle); }

        uioSMemoryState* newState(const void* data)
        {
            auto* state = static_cast<uioSMemoryState*>(DAZE::PMalloc(sizeof(uioSMemoryState)));
            state->start = static_cast<const uint8_t*>(data);
            state->current = state->start;
            return state;
        }
    }

    uioMemoryCache::uioMemoryCache(uioMediaDriver* driver) { m_driver = driver; }

    uioMemoryCache::~uioMemoryCache()
    {
        shutdown();
        DAZE::PFree(m_entries);
    }

    uint32_t uioMemoryCache::initialize()
    {
        if (m_lock == nullptr)
            m_lock = DAZE::DAZEOS::createCriticalSectionSemaphore();
        return m_lock != nullptr ? IO_SUCCESS : IO_SYSTEM_FAILURE;
    }

    void uioMemoryCache::shutdown()
    {
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(m_lock);
        m_lock = nullptr;
    }

    uint32_t uioMemoryCache::addEntry(const void* data, uint64_t size, bool randomAccess, uioFileHandle** handle)
    {
        if (handle == nullptr)
            return IO_SYSTEM_FAILURE;
        *handle = nullptr;
        if (m_lock == nullptr)
            return IO_SYSTEM_FAILURE;
        {
            DAZE::PCriticalSectionSemaphoreLock scope(m_lock);
            if (m_entryCount == m_entryCapacity)
            {
                uint32_t capacity = m_entryCapacity * 2 > kMinimumEntryCapacity ? m_entryCapacity * 2 : kMinimumEntryCapacity;
                m_entries = static_cast<uioSCacheEntry*>(DAZE::PRealloc(m_entries, capacity * sizeof(uioSCacheEntry)));
                m_entryCapacity = capacity;
            }
            m_entries[m_entryCount++] = uioSCacheEntry{data, size};
        }
        uioFileHandle* created = uioUtilityFileIO::s_createHandle();
        created->systemHandle = reinterpret_cast<uint64_t>(newState(data));
        created->size = size;
        created->fileSystem = this;
        created->mediaDriver = m_driver;
        created->randomAccess = randomAccess ? 1 : 0;
        *handle = created;
        return IO_SUCCESS;
    }

    uioFileHandle* uioMemoryCache::duplicateHandle(uioFileHandle* handle)
    {
        if (handle == nullptr || handle->fileSystem != this)
            return nullptr;
        uioFileHandle* copy = uioUtilityFileIO::s_createHandle();
        *copy = *handle;
        copy->systemHandle = reinterpret_cast<uint64_t>(newState(stateOf(handle)->start));
        // The copy was not opened through a driver: its close uncounts nothing.
        copy->countedOpen = 0;
        return copy;
    }

    uint32_t uioMemoryCache::close(uioFileHandle* handle)
    {
        if (handle == nullptr)
            return uioUtilityFileIO::IO_NULL_HANDLE;
        DAZE::PFree(stateOf(handle));
        uioUtilityFileIO::s_freeHandle(handle);
        return IO_SUCCESS;
    }

    uint32_t uioMemoryCache::getSize(uioFileHandle* handle, uint64_t* size)
    {
        if (size != nullptr)
            *size = handle->size;
        return IO_SUCCESS;
    }

    uint32_t uioMemoryCache::seek(uioFileHandle* handle, int64_t offset, uint32_t origin)
    {
        // The system's seeks of memory files take a 32-bit distance.
        if (offset >= static_cast<int64_t>(kMaxTransfer) || offset < -static_cast<int64_t>(kMaxTransfer))
            return IO_SEEK_TOO_FAR;
        uioSMemoryState* state = stateOf(handle);
        int64_t size = static_cast<int64_t>(handle->size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : handle->size);
        int64_t current = static_cast<int64_t>(state->current - state->start);
        int64_t target = 0;
        if (origin == uioUtilityFileIO::ORIGIN_BEGIN)
            target = offset;
        else if (origin == uioUtilityFileIO::ORIGIN_CURRENT)
            target = current + offset;
        else if (origin == uioUtilityFileIO::ORIGIN_END)
            target = size - offset;
        if (target < 0 || target > size)
            return IO_SEEK_OUTSIDE;
        state->current = state->start + target;
        return IO_SUCCESS;
    }

    uint32_t uioMemoryCache::tell(uioFileHandle* handle, uint64_t* position)
    {
        uioSMemoryState* state = stateOf(handle);
        if (position != nullptr)
            *position = static_cast<uint64_t>(state->current - state->start);
        return IO_SUCCESS;
    }

    uint32_t uioMemoryCache::readSync(uioFileHandle* handle, void* buffer, uint64_t count, uint64_t* bytes)
    {
        uioSMemoryState* state = stateOf(handle);
        uint64_t position = static_cast<uint64_t>(state->current - state->start);
        uint64_t remaining = position < handle->size ? handle->size - position : 0;
        uint64_t copied = count < remaining ? count : remaining;
        if (bytes != nullptr)
            *bytes = 0;
        if (buffer == nullptr && copied != 0)
            return IO_INVALID_PARAMETER;
        if (copied != 0)
            std::memcpy(buffer, state->current, copied);
        state->current += copied;
        if (bytes != nullptr)
            *bytes = copied;
        return IO_SUCCESS;
    }

    uint32_t uioMemoryCache::getPathLength(const char* path) { return static_cast<uint32_t>(std::strlen(path)); }

    void uioMemoryCache::buildNarrowPath(char* out, const char* path, uint32_t length)
    {
        std::size_t size = std::strlen(path);
        std::size_t copied = size < length ? size : length;
        std::memcpy(out, path, copied);
        std::memset(out + copied, 0, length + 1 - copied);
    }

    void uioMemoryCache::buildWidePath(char16_t* out, const char* path, uint32_t length)
    {
        uint32_t i = 0;
        for (; i < length && path[i] != 0; ++i)
            out[i] = static_cast<char16_t>(static_cast<unsigned char>(path[i]));
        for (; i <= length; ++i)
            out[i] = 0;
    }

    uint32_t uioMemoryCache::normalisePath(char*, uint32_t length) { return length; }
}
