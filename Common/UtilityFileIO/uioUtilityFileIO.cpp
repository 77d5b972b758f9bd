// The file layer's front end: entry points that turn requests into file operations on the drivers,
// the sub-files it resolves itself, the Sync twins, and the core module that starts and stops the
// default memory-cache driver and file system.
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioMemoryCache.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PCoreModule.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <cstring>
#include <string>

namespace Korrin
{
    namespace
    {
        struct SFrontEndState
        {
            uioMediaDriver* drivers = nullptr;
            uioFileSystem* fileSystems = nullptr;
            uioFileSystem* defaultFileSystem = nullptr;
            bool started = false;
        };

        SFrontEndState s_state;

        // The front end as a core module: started by the scene core's start-up, stopped last at its
        // shut-down.
        class uioUtilityFileIOModule final : public DAZE::PCoreModule
        {
        public:
            uioUtilityFileIOModule() : PCoreModule(uioUtilityFileIO::kModuleName, DAZE::PCoreModule::kDefaultPriority) {}
            DAZE::PResult initialize() override { return static_cast<DAZE::PResult>(uioUtilityFileIO::s_initialize()); }
            void terminate() override { uioUtilityFileIO::s_terminate(); }
        };

        uioUtilityFileIOModule s_module;

        // Priorities above the highest are served as the highest: they index the drivers' tables.
        uioSRequestDescriptor clamped(const uioSRequestDescriptor& request)
        {
            uioSRequestDescriptor copy = request;
            if (copy.priority > kUioHighestPriority)
                copy.priority = kUioHighestPriority;
            return copy;
        }

        uioSSubFileState* subFileState(uioFileHandle* handle) { return reinterpret_cast<uioSSubFileState*>(handle->systemHandle); }

        // An operation completed before it is returned.
        uioFileOperation* immediate(const uioSRequestDescriptor& request, uint32_t code, uint64_t value = 0)
        {
            auto* operation = new uioFileOperation(uioFileOperation::TYPE_IMMEDIATE, clamped(request));
            operation->m_resultValue = value;
            operation->m_resultCode.store(code, std::memory_order_release);
            uioUtilityFileIO::s_complete(operation);
            return operation;
        }

        // Hands an operation to a driver, with a reference for the driver. Without a driver the
        // operation fails at once.
        uioFileOperation* queueOn(uioMediaDriver* driver, uioFileOperation* operation)
        {
            if (driver == nullptr)
            {
                operation->m_resultCode.store(uioFileSystem::IO_SYSTEM_FAILURE, std::memory_order_release);
                uioUtilityFileIO::s_complete(operation);
                return operation;
            }
            operation->addRef();
            driver->queue(operation);
            return operation;
        }

        uioMediaDriver* driverOfHandle(uioFileHandle* handle)
        {
            if (handle->mediaDriver != nullptr)
                return handle->mediaDriver;
            return handle->fileSystem != nullptr ? handle->fileSystem->getDriver() : nullptr;
        }

        // Runs a request on the calling thread: start makes the operation from a copy of the request
        // that carries an event notification, which is waited for; the operation's code (and value).
        template <class Start>
        uint32_t runSync(const uioSRequestDescriptor& request, Start&& start, uint64_t* value)
        {
            uioEventNotification notification;
            uioSRequestDescriptor copy = request;
            copy.notification = &notification;
            uioFileOperation* operation = start(copy);
            notification.wait();
            uint32_t code = operation->getResult();
            if (value != nullptr)
                *value = operation->getResultValue();
            operation->release();
            return code;
        }

    }

    // ---- Requests ----

    void uioUtilityFileIO::s_complete(uioFileOperation* operation)
    {
        // A sequentially consistent exchange is the full barrier: the result code and value written
        // before it are seen by whoever sees done.
        operation->m_done.exchange(1, std::memory_order_seq_cst);
        uioNotification* notification = operation->m_request.notification;
        if (notification != nullptr)
            notification->onCompleted(operation, &operation->m_request.userValue);
    }

    uioFileOperation* uioUtilityFileIO::s_openFile(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                                   uint32_t mode, bool randomAccess)
    {
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_OPEN, clamped(request));
        operation->m_fileSystem = fileSystem;
        operation->setPath(path);
        operation->m_mode = mode;
        operation->m_randomAccess = randomAccess ? 1 : 0;
        return queueOn(fileSystem != nullptr ? fileSystem->getDriver() : nullptr, operation);
    }

    uint32_t uioUtilityFileIO::s_openFileSync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                              uint32_t mode, bool randomAccess, uioFileHandle** handle)
    {
        uint64_t value = 0;
        uint32_t code = runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_openFile(copy, fileSystem, path, mode, randomAccess); }, &value);
        if (handle != nullptr)
            *handle = code == 0 ? reinterpret_cast<uioFileHandle*>(value) : nullptr;
        return code;
    }

    uioFileOperation* uioUtilityFileIO::s_openSubFile(const uioSRequestDescriptor& request, uioFileHandle* parent, uint64_t baseOffset,
                                                      uint64_t size)
    {
        if (parent == nullptr)
            return immediate(request, IO_NULL_HANDLE);
        if (parent->randomAccess == 0)
            return immediate(request, IO_PARENT_NOT_RANDOM);
        // A window that would run past the end of the 64-bit offsets ends there.
        if (size > ~0ull - baseOffset)
            size = ~0ull - baseOffset;
        auto* state = static_cast<uioSSubFileState*>(DAZE::PMalloc(sizeof(uioSSubFileState)));
        state->parent = parent;
        state->baseOffset = baseOffset;
        state->position = 0;
        uioFileHandle* handle = s_createHandle();
        handle->systemHandle = reinterpret_cast<uint64_t>(state);
        handle->size = size;
        handle->fileSystem = parent->fileSystem;
        handle->subFile = 1;
        handle->unbuffered = parent->unbuffered;
        return immediate(request, 0, reinterpret_cast<uint64_t>(handle));
    }

    uint32_t uioUtilityFileIO::s_openSubFileSync(const uioSRequestDescriptor& request, uioFileHandle* parent, uint64_t baseOffset,
                                                 uint64_t size, uioFileHandle** handle)
    {
        uint64_t value = 0;
        uint32_t code = runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_openSubFile(copy, parent, baseOffset, size); }, &value);
        if (handle != nullptr)
            *handle = code == 0 ? reinterpret_cast<uioFileHandle*>(value) : nullptr;
        return code;
    }

    uioFileOperation* uioUtilityFileIO::s_closeFile(const uioSRequestDescriptor& request, uioFileHandle* handle)
    {
        if (handle == nullptr)
            return immediate(request, IO_NULL_HANDLE);
        if (handle->subFile != 0)
        {
            DAZE::PFree(subFileState(handle));
            s_freeHandle(handle);
            return immediate(request, 0);
        }
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_CLOSE, clamped(request));
        operation->m_handle = handle;
        return queueOn(driverOfHandle(handle), operation);
    }

    uint32_t uioUtilityFileIO::s_closeFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle)
    {
        return runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_closeFile(copy, handle); }, nullptr);
    }

    uioFileOperation* uioUtilityFileIO::s_readFile(const uioSRequestDescriptor& request, uioFileHandle* handle, void* buffer,
                                                   uint64_t count, uint64_t offset)
    {
        if (handle == nullptr)
            return immediate(request, IO_NULL_HANDLE);
        uint64_t reportLimit = 0;
        uioFileHandle* target = handle;
        if (handle->subFile != 0)
        {
            uioSSubFileState* state = subFileState(handle);
            uint64_t position = offset == kCurrentPosition ? state->position : offset;
            if (position >= handle->size)
                return immediate(request, 0, 0);
            // Never report bytes beyond the window, counted from where this read starts.
            uint64_t remaining = handle->size - position;
            reportLimit = remaining < count ? remaining : 0;
            if (offset == kCurrentPosition)
                state->position += reportLimit != 0 && reportLimit <= count ? reportLimit : count;
            offset = state->baseOffset + position;
            target = state->parent;
        }
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_READ, clamped(request));
        operation->m_handle = target;
        operation->m_buffer = buffer;
        operation->m_count = count;
        operation->m_offset = offset;
        operation->m_reportLimit = reportLimit;
        return queueOn(driverOfHandle(target), operation);
    }

    uint32_t uioUtilityFileIO::s_readFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle, void* buffer, uint64_t count,
                                              uint64_t offset, uint64_t* bytesRead)
    {
        // The event notification that replaces the caller's hands out no buffers: a read without a
        // buffer of its own would wait for one for ever.
        if (buffer == nullptr && handle != nullptr)
        {
            if (bytesRead != nullptr)
                *bytesRead = 0;
            return IO_NO_BUFFER;
        }
        uint64_t value = 0;
        uint32_t code = runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_readFile(copy, handle, buffer, count, offset); }, &value);
        if (bytesRead != nullptr)
            *bytesRead = value;
        return code;
    }

    uioFileOperation* uioUtilityFileIO::s_readFileStreamed(const uioSRequestDescriptor& request, uioFileHandle* handle, uint64_t count,
                                                           uint64_t offset)
    {
        if (handle == nullptr)
            return immediate(request, IO_NULL_HANDLE);
        // Every level of sub-file is resolved to an absolute offset in the outermost parent.
        while (handle->subFile != 0)
        {
            uioSSubFileState* state = subFileState(handle);
            uint64_t position = offset == kCurrentPosition ? state->position : offset;
            if (position >= handle->size)
                return immediate(request, 0, 0);
            uint64_t remaining = handle->size - position;
            if (count > remaining)
                count = remaining;
            if (offset == kCurrentPosition)
                state->position += count;
            offset = state->baseOffset + position;
            handle = state->parent;
        }
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_STREAMED_READ, clamped(request));
        operation->m_handle = handle;
        operation->m_count = count;
        operation->m_offset = offset;
        return queueOn(driverOfHandle(handle), operation);
    }

    uioFileOperation* uioUtilityFileIO::s_writeFile(const uioSRequestDescriptor& request, uioFileHandle* handle, const void* buffer,
                                                    uint64_t count)
    {
        if (handle == nullptr)
            return immediate(request, IO_NULL_HANDLE);
        if (handle->subFile != 0)
            return immediate(request, IO_SUB_FILE_WRITE);
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_WRITE, clamped(request));
        operation->m_handle = handle;
        operation->m_buffer = const_cast<void*>(buffer);
        operation->m_count = count;
        return queueOn(driverOfHandle(handle), operation);
    }

    uint32_t uioUtilityFileIO::s_writeFileSync(const uioSRequestDescriptor& request, uioFileHandle* handle, const void* buffer,
                                               uint64_t count)
    {
        return runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_writeFile(copy, handle, buffer, count); }, nullptr);
    }

    uioFileOperation* uioUtilityFileIO::s_makeDirectory(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path)
    {
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_MAKE_DIRECTORY, clamped(request));
        operation->m_fileSystem = fileSystem;
        operation->setPath(path);
        return queueOn(fileSystem != nullptr ? fileSystem->getDriver() : nullptr, operation);
    }

    uint32_t uioUtilityFileIO::s_makeDirectorySync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path)
    {
        return runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_makeDirectory(copy, fileSystem, path); }, nullptr);
    }

    uioFileOperation* uioUtilityFileIO::s_getFileStat(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                                      uprFileStat* stat)
    {
        auto* operation = new uioFileOperation(uioFileOperation::TYPE_GET_FILE_STAT, clamped(request));
        operation->m_fileSystem = fileSystem;
        operation->setPath(path);
        operation->m_stat = stat;
        return queueOn(fileSystem != nullptr ? fileSystem->getDriver() : nullptr, operation);
    }

    uint32_t uioUtilityFileIO::s_getFileStatSync(const uioSRequestDescriptor& request, uioFileSystem* fileSystem, const char* path,
                                                 uprFileStat* stat)
    {
        return runSync(
            request, [&](const uioSRequestDescriptor& copy) { return s_getFileStat(copy, fileSystem, path, stat); }, nullptr);
    }

    // ---- Operations on the calling thread ----

    uint32_t uioUtilityFileIO::s_getFileSize(uioFileHandle* handle, uint64_t* size)
    {
        if (handle == nullptr || handle->fileSystem == nullptr)
            return IO_NULL_HANDLE;
        return handle->fileSystem->getSize(handle, size);
    }

    uint32_t uioUtilityFileIO::s_seek(uioFileHandle* handle, int64_t offset, uint32_t origin)
    {
        if (handle == nullptr || handle->fileSystem == nullptr)
            return IO_NULL_HANDLE;
        if (handle->subFile == 0)
            return handle->fileSystem->seek(handle, offset, origin);
        uioSSubFileState* state = subFileState(handle);
        // Targets are worked out without overflow; outside [0, size] the position stays.
        uint64_t size = handle->size;
        uint64_t magnitude = offset < 0 ? 0ull - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
        uint64_t target = 0;
        if (origin == ORIGIN_BEGIN || origin == ORIGIN_CURRENT)
        {
            uint64_t from = origin == ORIGIN_BEGIN ? 0 : state->position;
            if (offset < 0 ? magnitude > from : magnitude > size - from)
                return IO_SUB_FILE_SEEK;
            target = offset < 0 ? from - magnitude : from + magnitude;
        }
        else if (origin == ORIGIN_END)
        {
            // Counted back from the end.
            if (offset < 0 || magnitude > size)
                return IO_SUB_FILE_SEEK;
            target = size - magnitude;
        }
        state->position = static_cast<uint64_t>(target);
        return 0;
    }

    uint32_t uioUtilityFileIO::s_tell(uioFileHandle* handle, uint64_t* position)
    {
        if (handle == nullptr || handle->fileSystem == nullptr)
            return IO_NULL_HANDLE;
        if (handle->subFile != 0)
        {
            if (position != nullptr)
                *position = subFileState(handle)->position;
            return 0;
        }
        if (handle->randomAccess != 0)
            return IO_RANDOM_ACCESS_POSITION;
        return handle->fileSystem->tell(handle, position);
    }

    bool uioUtilityFileIO::s_cancel(uioFileOperation* operation)
    {
        if (operation == nullptr || operation->m_driver == nullptr)
            return false;
        return operation->m_driver->cancelOperation(operation);
    }

    DAZE::PSeekableStream* uioUtilityFileIO::s_createFileStream(uioFileSystem* fileSystem, const char* fileName, const char* directory,
                                                                uint32_t mode, uioEPriority priority)
    {
        if (fileSystem == nullptr || fileName == nullptr)
            return nullptr;
        std::string path = directory != nullptr ? directory : "";
        path += "/";
        path += fileName;
        uioSRequestDescriptor request;
        request.priority = priority;
        uioFileHandle* handle = nullptr;
        if (s_openFileSync(request, fileSystem, path.c_str(), mode, false, &handle) != 0 || handle == nullptr)
            return nullptr;
        bool readFlag = mode == MODE_READ || mode == MODE_READ_UNBUFFERED;
        DAZE::PSeekableStream* stream = fileSystem->openStream(handle, priority, fileName, directory, readFlag);
        if (stream == nullptr)
            s_closeFileSync(request, handle);
        return stream;
    }

    DAZE::PSeekableStream* uioUtilityFileIO::s_openStream(uioFileHandle* handle, uioEPriority priority, const char* name,
                                                          const char* directory)
    {
        if (handle == nullptr || handle->fileSystem == nullptr)
            return nullptr;
        return handle->fileSystem->openStream(handle, priority, name, directory, true);
    }

    uioFileHandle* uioUtilityFileIO::s_createHandle()
    {
        auto* handle = static_cast<uioFileHandle*>(DAZE::PMalloc(sizeof(uioFileHandle)));
        std::memset(handle, 0, sizeof(uioFileHandle));
        handle->systemHandle = ~0ull;
        return handle;
    }

    void uioUtilityFileIO::s_freeHandle(uioFileHandle* handle) { DAZE::PFree(handle); }

    // ---- Module start and stop ----

    uint32_t uioUtilityFileIO::s_initialize()
    {
        if (s_state.started)
            return 0;
        auto* driver = new uioMemoryCacheDriver();
        uint32_t code = s_registerDriver(driver);
        auto* cache = new uioMemoryCache(driver);
        uint32_t cacheCode = s_registerFileSystem(cache);
        s_state.defaultFileSystem = cache;
        const uint32_t allocatorCode = uioAllocator::s_create();
        s_state.started = true;
        return code != 0 ? code : cacheCode != 0 ? cacheCode : allocatorCode;
    }

    void uioUtilityFileIO::s_terminate()
    {
        if (!s_state.started)
            return;
        uioAllocator::s_destroy();
        for (uioMediaDriver* driver = s_state.drivers; driver != nullptr; driver = driver->getNext())
            driver->stop();
        uioMediaDriver* driver = s_state.drivers;
        while (driver != nullptr)
        {
            uioMediaDriver* next = driver->getNext();
            driver->waitForStop();
            driver->shutdown();
            delete driver;
            driver = next;
        }
        uioFileSystem* fileSystem = s_state.fileSystems;
        while (fileSystem != nullptr)
        {
            uioFileSystem* next = fileSystem->getNext();
            fileSystem->shutdown();
            delete fileSystem;
            fileSystem = next;
        }
        s_state = SFrontEndState();
    }

    bool uioUtilityFileIO::s_isStarted() { return s_state.started; }

    uint32_t uioUtilityFileIO::s_registerDriver(uioMediaDriver* driver)
    {
        if (driver == nullptr)
            return IO_NULL_HANDLE;
        driver->setNext(nullptr);
        if (s_state.drivers == nullptr)
            s_state.drivers = driver;
        else
        {
            uioMediaDriver* last = s_state.drivers;
            while (last->getNext() != nullptr)
                last = last->getNext();
            last->setNext(driver);
        }
        uint32_t code = driver->initialize();
        if (code != 0)
            return code;
        return driver->start();
    }

    uint32_t uioUtilityFileIO::s_registerFileSystem(uioFileSystem* fileSystem)
    {
        if (fileSystem == nullptr)
            return IO_NULL_HANDLE;
        fileSystem->setNext(nullptr);
        if (s_state.fileSystems == nullptr)
            s_state.fileSystems = fileSystem;
        else
        {
            uioFileSystem* last = s_state.fileSystems;
            while (last->getNext() != nullptr)
                last = last->getNext();
            last->setNext(fileSystem);
        }
        return fileSystem->initialize();
    }

    uioMediaDriver* uioUtilityFileIO::s_getFirstDriver() { return s_state.drivers; }

    uioFileSystem* uioUtilityFileIO::s_getFirstFileSystem() { return s_state.fileSystems; }

    uioFileSystem* uioUtilityFileIO::s_getDefaultFileSystem() { return s_state.defaultFileSystem; }
}
