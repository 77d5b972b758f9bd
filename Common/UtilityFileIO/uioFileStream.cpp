// File streams over the front end: the buffered seekable stream on the Sync calls, and the
// streamed-read stream whose producer is the driver's streamed read.
#include "Common/UtilityFileIO/uioFileStream.h"

#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"

namespace Korrin
{
    namespace
    {
        uioSRequestDescriptor requestOf(uioEPriority priority)
        {
            uioSRequestDescriptor request;
            request.priority = priority;
            return request;
        }
    }

    // ---- uioFileStream ----

    uioFileStream::uioFileStream(const char* name, const char* path, bool readFlag, uint64_t blockSize, bool alignedMode,
                                 uioFileHandle* handle, uioEPriority priority)
        : PBufferedSeekableStream(name, path, readFlag, blockSize, alignedMode), m_handle(handle), m_priority(priority)
    {
    }

    uioFileStream::~uioFileStream()
    {
        if (m_handle != nullptr)
            close();
    }

    void* uioFileStream::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioFileStream::operator delete(void* block) { DAZE::PFree(block); }

    uint64_t uioFileStream::getSize()
    {
        uint64_t size = 0;
        uioUtilityFileIO::s_getFileSize(m_handle, &size);
        return size;
    }

    uint64_t uioFileStream::getPosition()
    {
        uint64_t position = 0;
        uioUtilityFileIO::s_tell(m_handle, &position);
        return position;
    }

    bool uioFileStream::rawSeekRelative(int64_t offset)
    {
        return uioUtilityFileIO::s_seek(m_handle, offset, uioUtilityFileIO::ORIGIN_CURRENT) == 0;
    }

    bool uioFileStream::rawWrite(const void* data, uint64_t size)
    {
        return uioUtilityFileIO::s_writeFileSync(requestOf(m_priority), m_handle, data, size) == 0;
    }

    bool uioFileStream::closeHandle()
    {
        if (m_handle == nullptr)
            return false;
        uioFileHandle* handle = m_handle;
        m_handle = nullptr;
        return uioUtilityFileIO::s_closeFileSync(requestOf(m_priority), handle) == 0;
    }

    void uioFileStream::rawClose() { closeHandle(); }

    uint64_t uioFileStream::rawRead(void* buffer, uint64_t size)
    {
        uint64_t before = DAZE::DAZEOS::getTimerTicks();
        uint64_t bytes = 0;
        uioUtilityFileIO::s_readFileSync(requestOf(m_priority), m_handle, buffer, size, uioUtilityFileIO::kCurrentPosition, &bytes);
        uint64_t after = DAZE::DAZEOS::getTimerTicks();
        uint64_t frequency = DAZE::DAZEOS::getTimerFrequency();
        if (frequency != 0 && after > before)
            addWaitTime(double(after - before) / double(frequency));
        return bytes;
    }

    bool uioFileStream::rawSeek(uint64_t position)
    {
        if (position > static_cast<uint64_t>(INT64_MAX))
            return false;
        return uioUtilityFileIO::s_seek(m_handle, static_cast<int64_t>(position), uioUtilityFileIO::ORIGIN_BEGIN) == 0;
    }

    // ---- uioStreamedReadNotification ----

    bool uioStreamedReadNotification::takeRequest(void** buffer, uint64_t** size, uint8_t** lastChunk)
    {
        DAZE::PAsyncStream::SRequest* request = m_stream->waitForRequest();
        *buffer = request != nullptr ? request->buffer : nullptr;
        *size = request != nullptr ? &request->size : nullptr;
        *lastChunk = request != nullptr ? &request->endOfData : nullptr;
        m_stream->m_holdsRequest = request != nullptr;
        return true;
    }

    bool uioStreamedReadNotification::getFirstStreamBuffer(uioFileOperation*, void** buffer, uint64_t** size, uint8_t** lastChunk,
                                                           uint64_t*)
    {
        return takeRequest(buffer, size, lastChunk);
    }

    bool uioStreamedReadNotification::getNextStreamBuffer(uioFileOperation*, void** buffer, uint64_t** size, uint8_t** lastChunk, uint64_t*)
    {
        // The filled block goes to the stream; the next posted request is the next buffer.
        m_stream->m_holdsRequest = false;
        m_stream->completeRequest();
        return takeRequest(buffer, size, lastChunk);
    }

    void uioStreamedReadNotification::onCompleted(uioFileOperation*, uint64_t*)
    {
        // A read that ended before it took a request (nothing to read, or failed at once) still
        // answers the posted one, empty and last.
        if (!m_stream->m_holdsRequest)
        {
            DAZE::PAsyncStream::SRequest* request = m_stream->waitForRequest();
            if (request == nullptr)
                return;
            request->size = 0;
            request->endOfData = 1;
        }
        m_stream->m_holdsRequest = false;
        m_stream->completeRequest();
    }

    // ---- uioStreamedReadStream ----

    uioStreamedReadStream::uioStreamedReadStream(const char* name, const char* path, uint64_t blockSize, bool alignedMode,
                                                 DAZE::PStreamBufferAllocator* allocator, uioFileHandle* handle, uioEPriority priority)
        : PAsyncStream(name, path, blockSize, alignedMode, allocator), m_handle(handle), m_priority(priority), m_notification(this)
    {
    }

    uioStreamedReadStream::~uioStreamedReadStream()
    {
        // The producer must be done with the notification before it goes.
        if (m_handle != nullptr)
            close();
        finish();
    }

    void* uioStreamedReadStream::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioStreamedReadStream::operator delete(void* block) { DAZE::PFree(block); }

    void uioStreamedReadStream::rawClose()
    {
        finish();
        if (m_handle == nullptr)
            return;
        uioFileHandle* handle = m_handle;
        m_handle = nullptr;
        uioFileOperation* operation = uioUtilityFileIO::s_closeFile(requestOf(m_priority), handle);
        operation->release();
    }

    void uioStreamedReadStream::startProducer()
    {
        uint64_t size = 0;
        uioUtilityFileIO::s_getFileSize(m_handle, &size);
        uioSRequestDescriptor request;
        request.priority = m_priority;
        request.notification = &m_notification;
        request.userValue = reinterpret_cast<uint64_t>(this);
        uioFileOperation* operation = uioUtilityFileIO::s_readFileStreamed(request, m_handle, size, uioUtilityFileIO::kCurrentPosition);
        operation->release();
    }

    bool uioStreamedReadStream::s_open(uioFileHandle* handle, const char* name, const char* path, uioNotification** notification,
                                       uioStreamedReadStream** stream, DAZE::PStreamBufferAllocator* allocator)
    {
        if (notification != nullptr)
            *notification = nullptr;
        if (stream != nullptr)
            *stream = nullptr;
        if (handle == nullptr || stream == nullptr)
            return false;
        uioMediaDriver* driver = handle->mediaDriver != nullptr
                                     ? handle->mediaDriver
                                     : (handle->fileSystem != nullptr ? handle->fileSystem->getDriver() : nullptr);
        if (driver == nullptr || !driver->hasThread())
            return false;
        auto* created = new uioStreamedReadStream(name, path, kBlockSize, handle->unbuffered != 0, allocator, handle, kPriority);
        *stream = created;
        if (notification != nullptr)
            *notification = created->getNotification();
        return true;
    }
}
