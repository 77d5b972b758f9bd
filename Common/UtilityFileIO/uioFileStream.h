// uioFileStream: a buffered seekable stream whose raw side is the front end's Sync calls.
// uioStreamedReadStream: a double-buffered read stream fed by the media driver's streamed read.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstdint>

namespace Korrin
{
    class CC_API uioFileStream : public DAZE::PBufferedSeekableStream
    {
    public:
        uioFileStream(const char* name, const char* path, bool readFlag, uint64_t blockSize, bool alignedMode, uioFileHandle* handle,
                      uioEPriority priority);
        // Closes a stream still open, so that pending bytes are written and the file is released.
        ~uioFileStream() override;

        bool isOpen() override { return m_handle != nullptr; }
        uint64_t getSize() override;
        uint64_t getPosition() override;
        bool rawSeekRelative(int64_t offset) override;
        bool rawWrite(const void* data, uint64_t size) override;
        void rawClose() override;
        uint64_t rawRead(void* buffer, uint64_t size) override;
        bool rawSeek(uint64_t position) override;

        // False when the handle is null already; else closes it (the handle becomes null) and tells
        // whether the close succeeded.
        bool closeHandle();

        uioFileHandle* getHandle() const { return m_handle; }
        uioEPriority getPriority() const { return m_priority; }

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        uioFileHandle* m_handle;
        uioEPriority m_priority;
    };

    class uioStreamedReadStream;

    // Hands the stream's posted requests to the driver as stream buffers.
    class CC_API uioStreamedReadNotification : public uioNotification
    {
    public:
        explicit uioStreamedReadNotification(uioStreamedReadStream* stream) : m_stream(stream) {}

        bool getFirstStreamBuffer(uioFileOperation* operation, void** buffer, uint64_t** size, uint8_t** lastChunk,
                                  uint64_t* userValue) override;
        bool getNextStreamBuffer(uioFileOperation* operation, void** buffer, uint64_t** size, uint8_t** lastChunk,
                                 uint64_t* userValue) override;
        void onCompleted(uioFileOperation* operation, uint64_t* userValue) override;

    private:
        bool takeRequest(void** buffer, uint64_t** size, uint8_t** lastChunk);

        uioStreamedReadStream* m_stream;
    };

    class CC_API uioStreamedReadStream : public DAZE::PAsyncStream
    {
    public:
        static constexpr uint64_t kBlockSize = 32768;
        static constexpr uioEPriority kPriority = 1;

        uioStreamedReadStream(const char* name, const char* path, uint64_t blockSize, bool alignedMode,
                              DAZE::PStreamBufferAllocator* allocator, uioFileHandle* handle, uioEPriority priority);
        ~uioStreamedReadStream() override;

        bool isOpen() override { return m_handle != nullptr; }
        // Stops the producer and closes the handle asynchronously.
        void rawClose() override;
        // Streams the whole file from the current position.
        void startProducer() override;

        uioFileHandle* getHandle() const { return m_handle; }
        uioNotification* getNotification() { return &m_notification; }

        // A stream over an open handle with 32 KB blocks (page aligned when the handle is unbuffered)
        // and priority 1. Refused (false, nothing made) for a null handle and for a handle whose driver
        // has no thread: a producer run inline on the reading thread would wait for itself.
        static bool s_open(uioFileHandle* handle, const char* name, const char* path, uioNotification** notification,
                           uioStreamedReadStream** stream, DAZE::PStreamBufferAllocator* allocator);

        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        friend class uioStreamedReadNotification;

        uioFileHandle* m_handle;
        uioEPriority m_priority;
        uioStreamedReadNotification m_notification;
        // The producer holds a request it has not handed back (driver thread only).
        bool m_holdsRequest = false;
    };
}
