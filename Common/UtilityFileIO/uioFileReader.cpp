// The whole-file reader: a request per file, moved along by the completions of its operations
// (open, first bytes, container header, data) on the driver's thread, with buffers from the I/O
// buffer allocator; and the one-call inflation of gzip and zlib streams.
#include "Common/UtilityFileIO/uioFileReader.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityFileIO/uioAllocator.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "Common/UtilityFileIO/uioSFBCFile.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <zlib.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

namespace Korrin
{
    namespace
    {
        // One file being read. Fields other than the links and the cancelled flag are touched by one
        // thread at a time: the one completing the request's single operation in progress.
        struct SRequest
        {
            SRequest* next = nullptr;
            SRequest* previous = nullptr;
            uioEPriority priority = 0;
            uioFileReaderCallback callback = nullptr;
            void* userValue = nullptr;
            const char* directory = "";
            uioFileHandle* handle = nullptr;
            uioFileOperation* currentOperation = nullptr; // changed under the global lock
            void* buffer = nullptr;
            uint32_t variantId = 0;
            uint64_t dataSize = 0;
            std::atomic<uint8_t> cancelled{0};
            // The size of the open file, and the bytes the read in progress must bring.
            uint64_t fileSize = 0;
            uint64_t expected = 0;
        };

        // The process-wide request list (a sentinel) and its lock.
        DAZE::PCriticalSectionSemaphore* s_lock = nullptr;
        SRequest s_list;
        uint32_t s_requestCount = 0;

        void linkRequest(SRequest* request)
        {
            DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
            if (s_list.next == nullptr)
            {
                s_list.next = &s_list;
                s_list.previous = &s_list;
            }
            request->next = &s_list;
            request->previous = s_list.previous;
            s_list.previous->next = request;
            s_list.previous = request;
            ++s_requestCount;
        }

        // With the lock held; a request is unlinked once.
        void unlinkRequest(SRequest* request)
        {
            if (request->next == nullptr)
                return;
            request->previous->next = request->next;
            request->next->previous = request->previous;
            request->next = nullptr;
            request->previous = nullptr;
            --s_requestCount;
        }

        void destroyRequest(SRequest* request)
        {
            request->~SRequest();
            DAZE::PFree(request);
        }

        void freeBuffer(SRequest* request)
        {
            if (request->buffer != nullptr && uioAllocator::s_instance != nullptr)
                uioAllocator::s_instance->free(request->buffer);
            request->buffer = nullptr;
        }

        void closeHandle(SRequest* request)
        {
            if (request->handle == nullptr)
                return;
            uioSRequestDescriptor close;
            close.priority = 1;
            uioFileOperation* operation = uioUtilityFileIO::s_closeFile(close, request->handle);
            request->handle = nullptr;
            if (operation != nullptr)
                operation->release();
        }

        // Ends a request without data: (null, 0, null, user value).
        void fail(SRequest* request)
        {
            uioFileOperation* current = nullptr;
            {
                DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
                unlinkRequest(request);
                current = request->currentOperation;
                request->currentOperation = nullptr;
            }
            freeBuffer(request);
            if (current != nullptr)
                current->release();
            closeHandle(request);
            request->callback(nullptr, 0, nullptr, request->userValue);
            destroyRequest(request);
        }

        SRequest* requestOf(uint64_t* userValue) { return reinterpret_cast<SRequest*>(*userValue); }

        // A header already in memory as a plain stream: the container reader then checks the
        // descriptors' counts against these bytes, and the reader checks the blocks against the file.
        class HeaderBytes final : public DAZE::PStream
        {
        public:
            HeaderBytes(const void* data, uint64_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

            uint64_t read(void* buffer, uint64_t size) override
            {
                uint64_t n = available(size);
                if (n != 0)
                    std::memcpy(buffer, m_data + m_position, n);
                m_position += n;
                return n;
            }
            bool skip(uint64_t count) override
            {
                if (count > m_size - m_position)
                    return false;
                m_position += count;
                return true;
            }
            bool write(const void*, uint64_t) override { return false; }
            DAZE::PResult peek(void* buffer, uint64_t size, uint64_t* copied) override
            {
                uint64_t n = available(size);
                if (n != 0)
                    std::memcpy(buffer, m_data + m_position, n);
                if (copied != nullptr)
                    *copied = n;
                return n == size ? DAZE::PE_NO_ERROR : DAZE::PE_INSUFFICIENT_DATA;
            }
            bool close() override { return true; }
            bool isOpen() override { return true; }

        private:
            uint64_t available(uint64_t size) const { return size < m_size - m_position ? size : m_size - m_position; }

            const uint8_t* m_data;
            uint64_t m_size;
            uint64_t m_position = 0;
        };

        // Every notification of the reader keeps the operation in progress as the request's current one;
        // read buffers come from pool 0 of the I/O buffer allocator.
        class ReaderNotification : public uioNotification
        {
        public:
            void onQueued(uioFileOperation* operation, uint64_t* userValue) override
            {
                DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
                requestOf(userValue)->currentOperation = operation;
            }

            bool getReadBuffer(uioFileOperation* operation, void** buffer, uint64_t* userValue) override
            {
                uioAllocator* allocator = uioAllocator::s_instance;
                if (allocator == nullptr)
                    return false;
                bool unbuffered = operation->m_handle != nullptr && operation->m_handle->unbuffered != 0;
                void* block = allocator->allocate(operation->m_count, unbuffered, 0);
                if (block == nullptr)
                    return false; // over budget: the driver asks again
                requestOf(userValue)->buffer = block;
                *buffer = block;
                return true;
            }

            void onCompleted(uioFileOperation* operation, uint64_t* userValue) override
            {
                SRequest* request = requestOf(userValue);
                {
                    DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
                    if (request->currentOperation == operation)
                        request->currentOperation = nullptr;
                }
                const uint32_t code = operation->getResult();
                const uint64_t value = operation->getResultValue();
                // The reference the starting call returned belongs to the request.
                operation->release();
                if (code != 0 || request->cancelled.load(std::memory_order_acquire) != 0)
                {
                    fail(request);
                    return;
                }
                next(request, value);
            }

        protected:
            virtual void next(SRequest* request, uint64_t value) = 0;
        };

        class OpenStep final : public ReaderNotification
        {
            void next(SRequest* request, uint64_t value) override;
        };
        class FirstBytesStep final : public ReaderNotification
        {
            void next(SRequest* request, uint64_t value) override;
        };
        class HeaderStep final : public ReaderNotification
        {
            void next(SRequest* request, uint64_t value) override;
        };
        class DataStep final : public ReaderNotification
        {
            void next(SRequest* request, uint64_t value) override;
        };

        OpenStep s_openStep;
        FirstBytesStep s_firstBytesStep;
        HeaderStep s_headerStep;
        DataStep s_dataStep;

        // Starts the read of count bytes at offset, raised to whole sectors on an unbuffered handle.
        // The offset is always given: unbuffered handles refuse reads at the file position. The
        // operation is released by its completion, which may run before this returns.
        void startRead(SRequest* request, ReaderNotification* step, uint64_t count, uint64_t offset)
        {
            uioFileHandle* handle = request->handle;
            if (handle->unbuffered != 0)
            {
                uint64_t sector = handle->fileSystem != nullptr ? handle->fileSystem->getSectorSize() : 1;
                if (sector == 0)
                    sector = 1;
                if (count > ~0ull - (sector - 1))
                {
                    fail(request);
                    return;
                }
                count = (count + sector - 1) / sector * sector;
            }
            uioSRequestDescriptor descriptor;
            descriptor.priority = request->priority;
            descriptor.notification = step;
            descriptor.userValue = reinterpret_cast<uint64_t>(request);
            uioUtilityFileIO::s_readFile(descriptor, handle, nullptr, count, offset);
        }

        void OpenStep::next(SRequest* request, uint64_t value)
        {
            request->handle = reinterpret_cast<uioFileHandle*>(value);
            if (request->handle == nullptr || uioUtilityFileIO::s_getFileSize(request->handle, &request->fileSize) != 0)
            {
                fail(request);
                return;
            }
            request->expected = 0;
            startRead(request, &s_firstBytesStep, uioFileReader::kFirstReadSize, 0);
        }

        void FirstBytesStep::next(SRequest* request, uint64_t bytes)
        {
            if (uioUtilityFileIO::s_seek(request->handle, 0, uioUtilityFileIO::ORIGIN_BEGIN) != 0)
            {
                fail(request);
                return;
            }
            uint64_t seen = bytes < uioFileReader::kFirstReadSize ? bytes : uioFileReader::kFirstReadSize;
            DAZE::PMemoryStream view(request->buffer, request->buffer != nullptr ? seen : 0, false, true);
            ReaderNotification* step = &s_dataStep;
            uint64_t count = 0;
            if (uioSFBCFile::s_isSFBC(&view))
            {
                // The stored header size is checked against the file before a buffer is sized by it.
                uint32_t headerSize = seen >= uioFileReader::kFirstReadSize ? uioSFBCFile::s_readHeaderSize(&view) : 0;
                if (headerSize < uioSFBCFile::kMinHeaderSize || headerSize > request->fileSize)
                {
                    fail(request);
                    return;
                }
                step = &s_headerStep;
                count = headerSize;
            }
            else
            {
                if (request->variantId != 0)
                {
                    fail(request);
                    return;
                }
                request->dataSize = request->fileSize;
                count = request->fileSize;
            }
            request->expected = count;
            freeBuffer(request);
            startRead(request, step, count, 0);
        }

        void HeaderStep::next(SRequest* request, uint64_t bytes)
        {
            if (bytes < request->expected || request->buffer == nullptr)
            {
                fail(request);
                return;
            }
            uioSSFBCFileHeader header;
            HeaderBytes view(request->buffer, request->expected);
            uint32_t consumed = uioSFBCFile::s_readHeader(&view, header);
            freeBuffer(request);
            const uioSSFBCFileBlockDescriptor* found = nullptr;
            if (consumed >= uioSFBCFile::kMinHeaderSize)
            {
                for (const uioSSFBCFileBlockDescriptor& descriptor : header.descriptors)
                {
                    if (descriptor.id == request->variantId)
                    {
                        found = &descriptor;
                        break;
                    }
                }
            }
            // The block must lie inside the file: its size field sizes the buffer.
            if (found == nullptr || found->size > request->fileSize || found->offset > request->fileSize - found->size ||
                uioUtilityFileIO::s_seek(request->handle, static_cast<int64_t>(found->offset), uioUtilityFileIO::ORIGIN_BEGIN) != 0)
            {
                fail(request);
                return;
            }
            request->dataSize = found->size;
            request->expected = found->size;
            startRead(request, &s_dataStep, found->size, found->offset);
        }

        void DataStep::next(SRequest* request, uint64_t bytes)
        {
            // A file that brings fewer bytes than it announced is a failed read, not short data.
            if (bytes < request->expected || (request->buffer == nullptr && request->expected != 0))
            {
                fail(request);
                return;
            }
            // An empty file read without asking for a buffer still gets one: null means failure.
            while (request->buffer == nullptr && uioAllocator::s_instance != nullptr)
            {
                request->buffer = uioAllocator::s_instance->allocate(0, false, 0);
                if (request->buffer == nullptr)
                    DAZE::DAZEOS::sleep(1);
            }
            if (request->buffer == nullptr)
            {
                fail(request);
                return;
            }
            {
                DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
                // A cancel that came first wins; once unlinked, cancel no longer finds the request.
                if (request->cancelled.load(std::memory_order_acquire) == 0)
                    unlinkRequest(request);
            }
            if (request->next != nullptr)
            {
                fail(request);
                return;
            }
            closeHandle(request);
            void* data = request->buffer;
            request->buffer = nullptr;
            request->callback(data, request->dataSize, request->directory, request->userValue);
            destroyRequest(request);
        }
    }

    void uioFileReader::readFile(const CommonCore::ccFileName& name, uioEPriority priority, void* userValue, uioFileReaderCallback callback,
                                 uint32_t variantId)
    {
        if (callback == nullptr)
            return;
        if (s_lock == nullptr)
        {
            callback(nullptr, 0, nullptr, userValue);
            return;
        }
        auto* request = new (DAZE::PMalloc(sizeof(SRequest))) SRequest();
        request->variantId = variantId;
        request->priority = priority;
        request->callback = callback;
        request->userValue = userValue;
        linkRequest(request);
        if (uioAllocator::s_instance == nullptr)
        {
            fail(request);
            return;
        }
        uioSRequestDescriptor descriptor;
        descriptor.priority = priority;
        descriptor.notification = &s_openStep;
        descriptor.userValue = reinterpret_cast<uint64_t>(request);
        // The sources write the directory before they start the open, whose completion may run (and end
        // the request) before this call returns; the operation is released by that completion.
        uioFileOperation* open = uprPathResolver::openFileAsync(descriptor, name, &request->directory);
        if (open == nullptr)
            fail(request);
    }

    bool uioFileReader::cancel(void* userValue)
    {
        if (s_lock == nullptr)
            return false;
        SRequest* request = nullptr;
        uioFileOperation* operation = nullptr;
        {
            DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
            if (s_list.next == nullptr)
                return false;
            for (SRequest* each = s_list.next; each != &s_list; each = each->next)
            {
                if (each->userValue == userValue && each->cancelled.load(std::memory_order_acquire) == 0)
                {
                    request = each;
                    break;
                }
            }
            if (request == nullptr)
                return false;
            request->cancelled.store(1, std::memory_order_release);
            operation = request->currentOperation;
            // Kept alive while the driver is asked outside the lock (the driver's thread takes the
            // global lock inside its completions).
            if (operation != nullptr)
                operation->addRef();
        }
        if (operation == nullptr)
            return true; // the next completion ends the request
        if (!uioUtilityFileIO::s_cancel(operation))
        {
            operation->release(); // running or done: its completion ends the request
            return true;
        }
        // Out of its queue, it never completes: this thread drops its reference, the driver's and the
        // request's, and ends the request.
        {
            DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
            request->currentOperation = nullptr;
        }
        operation->release();
        operation->release();
        operation->release();
        fail(request);
        return true;
    }

    bool uioFileReader::s_isPlausibleInflatedSize(uint64_t inputSize, uint64_t outputSize)
    {
        if (inputSize > (~0ull - kInflateSlack) / kMaxInflateRatio)
            return true;
        return outputSize <= inputSize * kMaxInflateRatio + kInflateSlack;
    }

    bool uioFileReader::s_getGzipSize(const void* data, uint64_t size, uint64_t* outSize)
    {
        if (outSize != nullptr)
            *outSize = 0;
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (bytes == nullptr || size < 2 || bytes[0] != 0x1F || bytes[1] != 0x8B)
            return false;
        // The trailer is read only where one can be.
        if (size < kGzipMinimumSize)
            return false;
        const uint8_t* trailer = bytes + size - 4;
        uint64_t length = uint64_t(trailer[0]) | uint64_t(trailer[1]) << 8 | uint64_t(trailer[2]) << 16 | uint64_t(trailer[3]) << 24;
        if (!s_isPlausibleInflatedSize(size, length))
            return false;
        if (outSize != nullptr)
            *outSize = length;
        return true;
    }

    namespace
    {
        voidpf inflateAlloc(voidpf, uInt items, uInt size) { return DAZE::PMalloc(static_cast<std::size_t>(uint64_t(items) * size)); }
        void inflateFree(voidpf, voidpf block) { DAZE::PFree(block); }
    }

    bool uioFileReader::s_inflate(const void* input, uint64_t inputSize, void* output, uint64_t outputSize)
    {
        if ((input == nullptr && inputSize != 0) || (output == nullptr && outputSize != 0))
            return false;
        // One call: both sizes must fit zlib's counters.
        if (inputSize > UINT_MAX || outputSize > UINT_MAX || !s_isPlausibleInflatedSize(inputSize, outputSize))
            return false;
        Bytef empty = 0;
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        stream.zalloc = &inflateAlloc;
        stream.zfree = &inflateFree;
        stream.next_in = inputSize != 0 ? static_cast<Bytef*>(const_cast<void*>(input)) : &empty;
        stream.avail_in = static_cast<uInt>(inputSize);
        stream.next_out = outputSize != 0 ? static_cast<Bytef*>(output) : &empty;
        stream.avail_out = static_cast<uInt>(outputSize);
        if (inflateInit2_(&stream, kInflateWindowBits, kZlibVersion, static_cast<int>(sizeof(z_stream))) != Z_OK)
            return false;
        const int result = inflate(&stream, Z_FINISH);
        // The stream ends exactly where the input does and fills the output exactly.
        const bool complete = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == outputSize;
        inflateEnd(&stream);
        return complete;
    }

    bool uioFileReader::s_gzip(const void* input, uint64_t inputSize, std::vector<uint8_t>& output)
    {
        output.clear();
        if ((input == nullptr && inputSize != 0) || inputSize > UINT_MAX)
            return false;
        Bytef empty = 0;
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        // Window bits 15 + 16 ask for the gzip wrapper.
        if (deflateInit2_(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY, kZlibVersion, static_cast<int>(sizeof(z_stream))) != Z_OK)
            return false;
        output.resize(deflateBound(&stream, static_cast<uLong>(inputSize)));
        stream.next_in = inputSize != 0 ? static_cast<Bytef*>(const_cast<void*>(input)) : &empty;
        stream.avail_in = static_cast<uInt>(inputSize);
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        const int result = deflate(&stream, Z_FINISH);
        const uint64_t written = stream.total_out;
        deflateEnd(&stream);
        output.resize(result == Z_STREAM_END ? static_cast<std::size_t>(written) : 0);
        return result == Z_STREAM_END;
    }

    bool uioFileReader::s_initializeLock()
    {
        if (s_lock == nullptr)
            s_lock = DAZE::DAZEOS::createCriticalSectionSemaphore();
        return s_lock != nullptr;
    }

    void uioFileReader::s_terminateLock()
    {
        DAZE::DAZEOS::destroyCriticalSectionSemaphore(s_lock);
        s_lock = nullptr;
    }

    uint32_t uioFileReader::s_getRequestCount()
    {
        if (s_lock == nullptr)
            return 0;
        DAZE::PCriticalSectionSemaphoreLock scope(s_lock);
        return s_requestCount;
    }
}
