// The scene core's byte streams: the abstract stream and seekable stream, the buffered sequential and
// seekable streams that turn a raw reader or writer into a buffered one, the double-buffered
// asynchronous stream fed by a producer thread, stream buffer allocation, and the registry of resource
// types through which a stream is opened by its address prefix and wrapped by filters.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PNamedSemantic.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PStream
    {
    public:
        // Chunk size of s_readAll.
        static constexpr uint32_t kReadAllChunkSize = 2048;
        // What readByte returns at the end of the stream.
        static constexpr uint32_t kEndOfStream = 0xFFFFFFFFu;

        PStream(const PStream&) = delete;
        PStream& operator=(const PStream&) = delete;
        // Returns the name and address copies to the string heap.
        virtual ~PStream();

        // Copies up to size bytes; returns the number copied, 0 at the end.
        virtual uint64_t read(void* buffer, uint64_t size) = 0;
        // Moves forward by count bytes; false when that many could not be skipped.
        virtual bool skip(uint64_t count) = 0;
        virtual bool write(const void* data, uint64_t size) = 0;
        // Copies up to size bytes without moving; reports the number copied. PE_INSUFFICIENT_DATA when
        // fewer than size bytes were available.
        virtual PResult peek(void* buffer, uint64_t size, uint64_t* copied) = 0;
        virtual bool close() = 0;
        // Whether the stream is usable.
        virtual bool isOpen() = 0;

        // The next byte (0-255), or kEndOfStream at the end.
        uint32_t readByte();

        // The file name and the address (the location that starts with its resource-type prefix, for
        // example "file:"); null when none was given or it was empty.
        const char* getName() const { return m_name; }
        const char* getPath() const { return m_path; }
        // Set by the opener for a stream opened to be read.
        bool isReadStream() const { return m_readFlag != 0; }
        // Seconds spent waiting for data: what the asynchronous stream waited for its producer and what
        // derived file streams spent in their raw reads.
        double getWaitTime() const { return m_waitTime; }

        // Replaces the name with a string-heap copy of the text (null for a null or empty text).
        void setName(const char* name);

        // The stream of the first resource type whose prefix starts the address; null when none matches.
        static PStream* s_open(const char* name, const char* address, bool readFlag);
        // Opens as s_open and applies the filters to the stream when it is open (see s_applyFilters).
        static PStream* s_openFiltered(const char* name, const char* address, bool readFlag, uint32_t filterArgument);
        // Hands an open stream to every filter until a whole round leaves it unchanged, and returns the
        // stream to use from then on. When a filter fails, or filters keep replacing the stream past a
        // sane depth, the stream is closed and deleted and the result is null.
        static PStream* s_applyFilters(PStream* stream, uint32_t argument);
        // Closes an open stream, deletes it and empties the slot.
        static void s_closeAndDelete(PStream** slot);
        // Reads the rest of the stream in 2048-byte chunks into one PMalloc block, which the caller frees
        // with PFree. With terminator one zero byte follows the data, and a second one when
        // secondTerminator is set as well (the second flag alone adds nothing). The size, terminators
        // included, is stored at the address when one is given. Null when memory runs out or the content
        // does not fit a 32-bit size (every chunk is then freed); an empty stream still gives a block.
        static void* s_readAll(PStream* stream, uint32_t* size, bool terminator, bool secondTerminator);

    protected:
        PStream();
        PStream(const char* name, const char* path, bool readFlag);

        void addWaitTime(double seconds) { m_waitTime += seconds; }

    private:
        static char* copyText(const char* text);
        static void freeText(char* text);

        // Two words the core clears at construction and never reads; they keep the record's layout.
        uint64_t m_reserved0 = 0;
        char* m_name = nullptr;
        char* m_path = nullptr;
        uint8_t m_readFlag = 0;
        double m_waitTime = 0.0;
        uint64_t m_reserved1 = 0;
    };

    // A stream that knows its size and position and can move to any position.
    class DAZE_API PSeekableStream : public PStream
    {
    public:
        virtual uint64_t getSize() = 0;
        virtual uint64_t getPosition() = 0;
        // Origin 0: from the start, 1: from the position, 2: back from the end. The new position is
        // stored at the address when one is given.
        virtual bool seek(int64_t offset, uint64_t* newPosition, uint32_t origin) = 0;

    protected:
        PSeekableStream() = default;
        PSeekableStream(const char* name, const char* path, bool readFlag) : PStream(name, path, readFlag) {}
    };

    // A block of stream memory and where it came from.
    struct SStreamBuffer
    {
        void* pointer = nullptr;
        uint64_t size = 0;
        uint32_t value = 0;
        uint8_t fromSystemPages = 0;
    };

    // Where stream buffers come from. The default instance takes PMalloc, or whole pages of
    // PMemoryManager::systemAllocate when asked for system pages.
    class DAZE_API PStreamBufferAllocator
    {
    public:
        PStreamBufferAllocator() = default;
        PStreamBufferAllocator(const PStreamBufferAllocator&) = delete;
        PStreamBufferAllocator& operator=(const PStreamBufferAllocator&) = delete;
        virtual ~PStreamBufferAllocator();

        // Fills the record; its pointer stays null when the memory cannot be had. System pages raise the
        // size to a multiple of the page size, which the record keeps.
        virtual void allocate(SStreamBuffer& record, uint64_t size, bool fromSystemPages);
        // Returns the memory as it was taken and clears the record.
        virtual void free(SStreamBuffer& record);

        static PStreamBufferAllocator* s_getDefault();
    };

    // The state shared by the buffered streams.
    struct SBufferedStreamState
    {
        uint8_t* buffer = nullptr;
        uint64_t blockSize = 0;
        uint8_t alignedMode = 0;
        // Bytes of the buffer that hold data, and the read position among them.
        uint64_t valid = 0;
        uint64_t position = 0;
        // Bytes written into the buffer and not yet handed to rawWrite.
        uint64_t pending = 0;
        SStreamBuffer allocation;
    };

    // A sequential buffered stream over a raw reader or writer that a derived class supplies.
    class DAZE_API PBufferedStream : public PStream
    {
    public:
        static constexpr uint64_t kMinBlockSize = 2048;
        // The largest count skip accepts.
        static constexpr uint64_t kMaxSkip = 0x80000000ull;

        // Frees the buffer. Derived classes close the stream in their own destructors, so that pending
        // bytes reach their raw writer.
        ~PBufferedStream() override;

        // Whole blocks go straight into the caller's memory (except in aligned mode), the rest through
        // the buffer; stops after a fill that brought less than a block.
        uint64_t read(void* buffer, uint64_t size) override;
        // False for more than kMaxSkip bytes, and when the data ended before count bytes were skipped.
        bool skip(uint64_t count) override;
        // Whole blocks are written at once, the remainder is kept in the buffer; the logical and of the
        // raw writes.
        bool write(const void* data, uint64_t size) override;
        PResult peek(void* buffer, uint64_t size, uint64_t* copied) override;
        // Flushes, closes the raw side and forgets the buffered bytes; false when the pending bytes could
        // not be written.
        bool close() override;

        // Writes the pending bytes.
        virtual bool flush();
        // The bytes left in the buffer, reading the next block when none are; 0 at the end.
        virtual uint64_t fill();
        // Reads into the caller's memory without the buffer.
        virtual uint64_t readDirect(void* buffer, uint64_t size);
        virtual bool rawSeekRelative(int64_t offset) = 0;
        virtual bool rawWrite(const void* data, uint64_t size) = 0;
        virtual void rawClose() = 0;
        virtual uint64_t rawRead(void* buffer, uint64_t size) = 0;

        uint64_t getBlockSize() const { return m_state.blockSize; }
        bool isAlignedMode() const { return m_state.alignedMode != 0; }

    protected:
        // Block sizes below kMinBlockSize become kMinBlockSize. In aligned mode the buffer is a whole
        // number of system pages, otherwise a PMalloc block.
        PBufferedStream(const char* name, const char* path, bool readFlag, uint64_t blockSize, bool alignedMode);
        // For derived classes that supply their own buffers: no buffer is allocated.
        PBufferedStream(const char* name, const char* path, bool readFlag, uint64_t blockSize);

        SBufferedStreamState m_state;
    };

    // A seekable buffered stream: getSize and getPosition come from the derived class and give the raw
    // size and position.
    class DAZE_API PBufferedSeekableStream : public PSeekableStream
    {
    public:
        static constexpr uint64_t kMinBlockSize = PBufferedStream::kMinBlockSize;
        static constexpr uint64_t kMaxSkip = PBufferedStream::kMaxSkip;

        ~PBufferedSeekableStream() override;

        uint64_t read(void* buffer, uint64_t size) override;
        bool skip(uint64_t count) override;
        bool write(const void* data, uint64_t size) override;
        PResult peek(void* buffer, uint64_t size, uint64_t* copied) override;
        bool close() override;
        // A target inside the buffered bytes only moves the buffer position. Otherwise a read stream
        // moves the raw side to the start of the target's block and refills; a stream being written
        // first writes its pending bytes and then moves the raw side to the target itself. False, the
        // position kept, for a target before the start or beyond the size or a refused raw seek.
        bool seek(int64_t offset, uint64_t* newPosition, uint32_t origin) override;

        virtual bool flush();
        virtual uint64_t fill();
        virtual uint64_t readDirect(void* buffer, uint64_t size);
        virtual bool rawSeekRelative(int64_t offset) = 0;
        virtual bool rawWrite(const void* data, uint64_t size) = 0;
        virtual void rawClose() = 0;
        virtual uint64_t rawRead(void* buffer, uint64_t size) = 0;
        // Moves the raw side to an absolute position.
        virtual bool rawSeek(uint64_t position) = 0;

        uint64_t getBlockSize() const { return m_state.blockSize; }
        bool isAlignedMode() const { return m_state.alignedMode != 0; }

    protected:
        PBufferedSeekableStream(const char* name, const char* path, bool readFlag, uint64_t blockSize, bool alignedMode);
        PBufferedSeekableStream(const char* name, const char* path, bool readFlag, uint64_t blockSize);

        SBufferedStreamState m_state;
    };

    // A read-only stream fed block by block by a producer on another thread. The stream posts a buffer
    // to fill (request-posted semaphore), the producer fills it and signals data-ready; while the
    // stream consumes one buffer the producer fills the other. A request of size 0 asks the producer
    // to stop: it completes that request with the end-of-data flag and takes no further request.
    class DAZE_API PAsyncStream : public PBufferedStream
    {
    public:
        // A request record: where to write, how much (the producer replaces it with the bytes it wrote)
        // and whether the data ends with it.
        struct SRequest
        {
            uint8_t* buffer = nullptr;
            uint64_t size = 0;
            uint8_t endOfData = 0;
        };

        // Stops the producer (see finish) and frees the buffers and semaphores.
        ~PAsyncStream() override;

        // An asynchronous stream cannot be written.
        bool write(const void* data, uint64_t size) override;
        // Stops the producer before the raw side closes.
        bool close() override;
        uint64_t fill() override;
        // Lets the producer write whole blocks straight into the caller's memory.
        uint64_t readDirect(void* buffer, uint64_t size) override;
        bool rawSeekRelative(int64_t offset) override;
        bool rawWrite(const void* data, uint64_t size) override;
        uint64_t rawRead(void* buffer, uint64_t size) override;
        // Starts the producer; called once, on the first read, after the first request was posted.
        virtual void startProducer() = 0;

        // Producer side: waits for a posted request and returns it; the producer writes at most size
        // bytes to its buffer, stores the number written in size, sets endOfData when the data ends
        // there, then calls completeRequest.
        SRequest* waitForRequest();
        // The same without waiting: null when no request is posted.
        SRequest* tryTakeRequest();
        void completeRequest();

        // Waits until the producer has stopped: any request in flight is completed and, unless the data
        // already ended, an empty request is posted and awaited. Called by close and the destructor.
        void finish();

        bool isStarted() const { return m_started != 0; }
        bool isEndOfData() const { return m_endOfData != 0; }

    protected:
        // The allocator (the default one when null) provides the two one-block buffers, from system pages
        // in aligned mode.
        PAsyncStream(const char* name, const char* path, uint64_t blockSize, bool alignedMode, PStreamBufferAllocator* allocator = nullptr);

    private:
        bool start();
        void post(uint8_t* buffer, uint64_t size);
        SRequest* waitForData();
        uint8_t* otherBuffer(const uint8_t* buffer) const;

        PStreamBufferAllocator* m_allocator = nullptr;
        SStreamBuffer m_buffers[2];
        SRequest m_requests[2];
        SRequest* m_currentRequest = nullptr;
        SRequest* m_nextRequest = nullptr;
        uint8_t* m_bufferAddresses[2] = {nullptr, nullptr};
        void* m_requestPosted = nullptr;
        void* m_dataReady = nullptr;
        uint8_t m_started = 0;
        uint8_t m_endOfData = 0;
        // A request is posted whose data has not been taken yet, and the size it asked for.
        uint8_t m_inFlight = 0;
        uint64_t m_postedSize = 0;
    };

    // A way to open streams: a resource type opens the addresses that start with its prefix; an entry
    // without prefix is a filter that may replace an opened stream by another one that reads through it.
    class DAZE_API PResourceType : public PNamedSemantic<PResourceType>
    {
    public:
        using OpenFunction = PStream* (*)(const char* name, const char* address, bool readFlag, uint32_t userValue);
        // Returns the stream to use from then on: the same stream when the filter does not apply, a new
        // stream that has taken over (and released) the old one, or null when wrapping failed (the old
        // stream is then left to the caller).
        using FilterFunction = PStream* (*)(PStream* stream, uint32_t argument);

        PResourceType(const char* prefix, OpenFunction open, uint32_t userValue);
        explicit PResourceType(FilterFunction filter);

        const char* getPrefix() const { return getName(); }
        OpenFunction getOpenFunction() const { return m_open; }
        uint32_t getUserValue() const { return m_userValue; }
        FilterFunction getFilterFunction() const { return m_filter; }

    private:
        OpenFunction m_open = nullptr;
        uint32_t m_userValue = 0;
        FilterFunction m_filter = nullptr;
    };

    // Resource types and filters are pushed at the front of the list whatever their prefix: filters have
    // none. Registering an entry that is already in the list gives 18.
    template <>
    DAZE_API PResult PNamedSemantic<PResourceType>::registerObject(PResourceType* object);
}
