// The scene core's streams: name handling, the whole-stream read, the resource-type registry with its
// filters, stream buffer allocation, the buffered streams and the double-buffered asynchronous stream.
#include "SceneCore/Core/DAZEStream.h"

#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        // One chunk of a whole-stream read: the next chunk, the bytes it holds, then the bytes.
        struct SReadChunk
        {
            SReadChunk* next;
            uint64_t count;
            uint8_t data[PStream::kReadAllChunkSize];
        };

        void freeChunks(SReadChunk* chunk)
        {
            while (chunk != nullptr)
            {
                SReadChunk* next = chunk->next;
                PFree(chunk);
                chunk = next;
            }
        }

        // Rounds of filtering after which a stream that filters keep replacing is given up: each round
        // unwraps one container, and real data nests a few levels at most.
        constexpr uint32_t kMaxFilterRounds = 64;

        uint64_t minimum(uint64_t a, uint64_t b) { return a < b ? a : b; }

        // ---- The algorithms of the buffered streams, shared by the sequential and the seekable one ----

        template <class TStream>
        uint64_t bufferedRead(TStream& stream, SBufferedStreamState& state, void* buffer, uint64_t size)
        {
            if (size == 0)
                return 0;
            uint8_t* out = static_cast<uint8_t*>(buffer);
            uint64_t done = 0;
            for (;;)
            {
                // Whole blocks skip the buffer while it holds nothing more.
                if (state.alignedMode == 0)
                {
                    while (state.position >= state.valid && size - done >= state.blockSize)
                    {
                        uint64_t blocks = (size - done) / state.blockSize * state.blockSize;
                        uint64_t got = stream.readDirect(out + done, blocks);
                        if (got == 0)
                            return done;
                        done += minimum(got, blocks);
                        if (done == size)
                            return done;
                    }
                }
                uint64_t buffered = stream.fill();
                if (buffered == 0)
                    break;
                uint64_t count = minimum(buffered, size - done);
                std::memcpy(out + done, state.buffer + state.position, count);
                state.position += count;
                done += count;
                // A fill that brought less than a block reached the end of the data.
                if (done == size || state.valid != state.blockSize)
                    break;
            }
            return done;
        }

        template <class TStream>
        uint64_t bufferedFill(TStream& stream, SBufferedStreamState& state)
        {
            if (state.position < state.valid)
                return state.valid - state.position;
            state.position = 0;
            state.valid = 0;
            if (state.buffer == nullptr)
                return 0;
            uint64_t got = stream.rawRead(state.buffer, state.blockSize);
            state.valid = minimum(got, state.blockSize);
            return state.valid;
        }

        template <class TStream>
        bool bufferedWrite(TStream& stream, SBufferedStreamState& state, const void* data, uint64_t size)
        {
            if (size == 0)
                return true;
            if (state.buffer == nullptr || data == nullptr)
                return false;
            const uint8_t* in = static_cast<const uint8_t*>(data);
            bool result = true;
            if (state.pending + size >= state.blockSize)
            {
                if (state.pending != 0)
                {
                    uint64_t part = state.blockSize - state.pending;
                    std::memcpy(state.buffer + state.pending, in, part);
                    result = stream.rawWrite(state.buffer, state.blockSize) && result;
                    in += part;
                    size -= part;
                    state.pending = 0;
                }
                while (size >= state.blockSize)
                {
                    if (state.alignedMode != 0)
                    {
                        std::memcpy(state.buffer, in, state.blockSize);
                        result = stream.rawWrite(state.buffer, state.blockSize) && result;
                    }
                    else
                    {
                        result = stream.rawWrite(in, state.blockSize) && result;
                    }
                    in += state.blockSize;
                    size -= state.blockSize;
                }
            }
            std::memcpy(state.buffer + state.pending, in, size);
            state.pending += size;
            return result;
        }

        template <class TStream>
        bool bufferedFlush(TStream& stream, SBufferedStreamState& state)
        {
            if (state.pending == 0)
                return true;
            bool result = stream.rawWrite(state.buffer, state.pending);
            state.pending = 0;
            return result;
        }

        template <class TStream>
        bool bufferedClose(TStream& stream, SBufferedStreamState& state)
        {
            bool flushed = stream.flush();
            stream.rawClose();
            state.valid = 0;
            state.position = 0;
            state.pending = 0;
            return flushed;
        }

        template <class TStream>
        bool bufferedSkip(TStream& stream, SBufferedStreamState& state, uint64_t count)
        {
            if (count > PBufferedStream::kMaxSkip)
                return false;
            if (count == 0)
                return true;
            uint64_t remaining = count;
            for (;;)
            {
                uint64_t buffered = stream.fill();
                if (buffered == 0)
                    return false;
                uint64_t step = minimum(buffered, remaining);
                state.position += step;
                remaining -= step;
                if (remaining == 0 || state.valid != state.blockSize)
                    break;
            }
            // The data may end inside the last block before the count is used up: that skip fell short.
            return remaining == 0;
        }

        template <class TStream>
        PResult bufferedPeek(TStream& stream, SBufferedStreamState& state, void* buffer, uint64_t size, uint64_t* copied)
        {
            if (copied != nullptr)
                *copied = 0;
            if (buffer == nullptr && size != 0)
                return PE_NULL_POINTER;
            uint64_t buffered = size != 0 ? stream.fill() : state.valid - minimum(state.position, state.valid);
            uint64_t count = minimum(buffered, size);
            if (count != 0)
                std::memcpy(buffer, state.buffer + state.position, count);
            if (copied != nullptr)
                *copied = count;
            return count < size ? PE_INSUFFICIENT_DATA : PE_NO_ERROR;
        }

        void allocateStreamBuffer(SBufferedStreamState& state, uint64_t blockSize, bool alignedMode)
        {
            state.blockSize = blockSize < PBufferedStream::kMinBlockSize ? PBufferedStream::kMinBlockSize : blockSize;
            state.alignedMode = alignedMode ? 1 : 0;
            PStreamBufferAllocator::s_getDefault()->allocate(state.allocation, state.blockSize, alignedMode);
            state.buffer = static_cast<uint8_t*>(state.allocation.pointer);
        }

        void freeStreamBuffer(SBufferedStreamState& state)
        {
            if (state.allocation.pointer != nullptr)
                PStreamBufferAllocator::s_getDefault()->free(state.allocation);
            state.buffer = nullptr;
        }
    }

    // ---- PStream ----

    PStream::PStream() = default;

    PStream::PStream(const char* name, const char* path, bool readFlag)
        : m_name(copyText(name)), m_path(copyText(path)), m_readFlag(readFlag ? 1 : 0)
    {
    }

    PStream::~PStream()
    {
        freeText(m_name);
        freeText(m_path);
    }

    void PStream::setName(const char* name)
    {
        char* copy = copyText(name);
        freeText(m_name);
        m_name = copy;
    }

    char* PStream::copyText(const char* text)
    {
        if (text == nullptr || text[0] == 0)
            return nullptr;
        return PStringHeap2::s_copyText(text, "SceneCore/Core/DAZEStream", __LINE__);
    }

    void PStream::freeText(char* text)
    {
        if (text != nullptr && PStringHeap2::s_get() != nullptr)
            PStringHeap2::s_get()->free(text);
    }

    uint32_t PStream::readByte()
    {
        uint8_t byte = 0;
        return read(&byte, 1) == 1 ? byte : kEndOfStream;
    }

    PStream* PStream::s_open(const char* name, const char* address, bool readFlag)
    {
        if (address == nullptr)
            return nullptr;
        for (PResourceType* type = PResourceType::getFirst(); type != nullptr; type = type->getNext())
        {
            const char* prefix = type->getPrefix();
            if (prefix == nullptr || type->getOpenFunction() == nullptr)
                continue;
            if (std::strncmp(address, prefix, std::strlen(prefix)) == 0)
                return type->getOpenFunction()(name, address, readFlag, type->getUserValue());
        }
        return nullptr;
    }

    PStream* PStream::s_openFiltered(const char* name, const char* address, bool readFlag, uint32_t filterArgument)
    {
        PStream* stream = s_open(name, address, readFlag);
        if (stream == nullptr || !stream->isOpen())
            return stream;
        return s_applyFilters(stream, filterArgument);
    }

    PStream* PStream::s_applyFilters(PStream* stream, uint32_t argument)
    {
        for (uint32_t round = 0; stream != nullptr && stream->isOpen(); ++round)
        {
            if (round == kMaxFilterRounds)
            {
                s_closeAndDelete(&stream);
                return nullptr;
            }
            bool changed = false;
            for (PResourceType* type = PResourceType::getFirst(); type != nullptr && stream->isOpen(); type = type->getNext())
            {
                if (type->getPrefix() != nullptr || type->getFilterFunction() == nullptr)
                    continue;
                PStream* filtered = type->getFilterFunction()(stream, argument);
                if (filtered == nullptr)
                {
                    s_closeAndDelete(&stream);
                    return nullptr;
                }
                if (filtered != stream)
                {
                    stream = filtered;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        return stream;
    }

    void PStream::s_closeAndDelete(PStream** slot)
    {
        if (slot == nullptr || *slot == nullptr)
            return;
        PStream* stream = *slot;
        *slot = nullptr;
        if (stream->isOpen())
            stream->close();
        delete stream;
    }

    void* PStream::s_readAll(PStream* stream, uint32_t* size, bool terminator, bool secondTerminator)
    {
        if (size != nullptr)
            *size = 0;
        if (stream == nullptr)
            return nullptr;

        uint64_t terminators = terminator ? (secondTerminator ? 2 : 1) : 0;
        SReadChunk* first = nullptr;
        SReadChunk* last = nullptr;
        uint64_t total = 0;
        for (;;)
        {
            SReadChunk* chunk = static_cast<SReadChunk*>(PMalloc(sizeof(SReadChunk)));
            if (chunk == nullptr)
            {
                freeChunks(first);
                return nullptr;
            }
            chunk->next = nullptr;
            chunk->count = minimum(stream->read(chunk->data, kReadAllChunkSize), kReadAllChunkSize);
            if (chunk->count == 0)
            {
                PFree(chunk);
                break;
            }
            if (last != nullptr)
                last->next = chunk;
            else
                first = chunk;
            last = chunk;
            total += chunk->count;
            // The size is reported in 32 bits: larger content is refused before it grows further.
            if (total + terminators > UINT32_MAX)
            {
                freeChunks(first);
                return nullptr;
            }
        }

        uint8_t* block = static_cast<uint8_t*>(PMalloc(total + terminators));
        if (block == nullptr)
        {
            freeChunks(first);
            return nullptr;
        }
        uint64_t at = 0;
        for (SReadChunk* chunk = first; chunk != nullptr; chunk = chunk->next)
        {
            std::memcpy(block + at, chunk->data, chunk->count);
            at += chunk->count;
        }
        std::memset(block + total, 0, terminators);
        freeChunks(first);
        if (size != nullptr)
            *size = static_cast<uint32_t>(total + terminators);
        return block;
    }

    // ---- Resource types ----

    PResourceType::PResourceType(const char* prefix, OpenFunction open, uint32_t userValue)
        : PNamedSemantic<PResourceType>(prefix), m_open(open), m_userValue(userValue)
    {
    }

    PResourceType::PResourceType(FilterFunction filter) : PNamedSemantic<PResourceType>(nullptr), m_filter(filter) {}

    template <>
    PResult PNamedSemantic<PResourceType>::registerObject(PResourceType* object)
    {
        if (object == nullptr)
            return PE_NULL_POINTER;
        return s_pushFront(object) ? PE_NO_ERROR : PE_NAME_EXISTS;
    }

    // ---- Stream buffer allocation ----

    PStreamBufferAllocator::~PStreamBufferAllocator() = default;

    void PStreamBufferAllocator::allocate(SStreamBuffer& record, uint64_t size, bool fromSystemPages)
    {
        record = SStreamBuffer{};
        record.fromSystemPages = fromSystemPages ? 1 : 0;
        if (!fromSystemPages)
        {
            record.pointer = PMalloc(size);
            record.size = record.pointer != nullptr ? size : 0;
            return;
        }
        uint64_t page = PMemoryManager::getPageSize();
        if (size == 0 || size > UINT64_MAX - page)
            return;
        uint64_t rounded = (size + page - 1) / page * page;
        record.pointer = PMemoryManager::systemAllocate(rounded);
        record.size = record.pointer != nullptr ? rounded : 0;
    }

    void PStreamBufferAllocator::free(SStreamBuffer& record)
    {
        if (record.pointer != nullptr)
        {
            if (record.fromSystemPages != 0)
                PMemoryManager::systemFree(record.pointer);
            else
                PFree(record.pointer);
        }
        record = SStreamBuffer{};
    }

    PStreamBufferAllocator* PStreamBufferAllocator::s_getDefault()
    {
        static PStreamBufferAllocator s_default;
        return &s_default;
    }

    // ---- PBufferedStream ----

    PBufferedStream::PBufferedStream(const char* name, const char* path, bool readFlag, uint64_t blockSize, bool alignedMode)
        : PStream(name, path, readFlag)
    {
        allocateStreamBuffer(m_state, blockSize, alignedMode);
    }

    PBufferedStream::PBufferedStream(const char* name, const char* path, bool readFlag, uint64_t blockSize) : PStream(name, path, readFlag)
    {
        m_state.blockSize = blockSize < kMinBlockSize ? kMinBlockSize : blockSize;
    }

    PBufferedStream::~PBufferedStream() { freeStreamBuffer(m_state); }

    uint64_t PBufferedStream::read(void* buffer, uint64_t size)
    {
        if (buffer == nullptr)
            return 0;
        return bufferedRead(*this, m_state, buffer, size);
    }

    bool PBufferedStream::skip(uint64_t count) { return bufferedSkip(*this, m_state, count); }

    bool PBufferedStream::write(const void* data, uint64_t size) { return bufferedWrite(*this, m_state, data, size); }

    PResult PBufferedStream::peek(void* buffer, uint64_t size, uint64_t* copied)
    {
        return bufferedPeek(*this, m_state, buffer, size, copied);
    }

    bool PBufferedStream::close() { return bufferedClose(*this, m_state); }

    bool PBufferedStream::flush() { return bufferedFlush(*this, m_state); }

    uint64_t PBufferedStream::fill() { return bufferedFill(*this, m_state); }

    uint64_t PBufferedStream::readDirect(void* buffer, uint64_t size) { return rawRead(buffer, size); }

    // ---- PBufferedSeekableStream ----

    PBufferedSeekableStream::PBufferedSeekableStream(const char* name, const char* path, bool readFlag, uint64_t blockSize,
                                                     bool alignedMode)
        : PSeekableStream(name, path, readFlag)
    {
        allocateStreamBuffer(m_state, blockSize, alignedMode);
    }

    PBufferedSeekableStream::PBufferedSeekableStream(const char* name, const char* path, bool readFlag, uint64_t blockSize)
        : PSeekableStream(name, path, readFlag)
    {
        m_state.blockSize = blockSize < kMinBlockSize ? kMinBlockSize : blockSize;
    }

    PBufferedSeekableStream::~PBufferedSeekableStream() { freeStreamBuffer(m_state); }

    uint64_t PBufferedSeekableStream::read(void* buffer, uint64_t size)
    {
        if (buffer == nullptr)
            return 0;
        return bufferedRead(*this, m_state, buffer, size);
    }

    bool PBufferedSeekableStream::skip(uint64_t count) { return bufferedSkip(*this, m_state, count); }

    bool PBufferedSeekableStream::write(const void* data, uint64_t size) { return bufferedWrite(*this, m_state, data, size); }

    PResult PBufferedSeekableStream::peek(void* buffer, uint64_t size, uint64_t* copied)
    {
        return bufferedPeek(*this, m_state, buffer, size, copied);
    }

    bool PBufferedSeekableStream::close() { return bufferedClose(*this, m_state); }

    bool PBufferedSeekableStream::flush() { return bufferedFlush(*this, m_state); }

    uint64_t PBufferedSeekableStream::fill() { return bufferedFill(*this, m_state); }

    uint64_t PBufferedSeekableStream::readDirect(void* buffer, uint64_t size) { return rawRead(buffer, size); }

    bool PBufferedSeekableStream::seek(int64_t offset, uint64_t* newPosition, uint32_t origin)
    {
        // Pending bytes belong where they were written: they go out before the raw side moves.
        bool writing = m_state.pending != 0 || !isReadStream();
        if (m_state.pending != 0 && !flush())
            return false;

        uint64_t raw = getPosition();
        uint64_t unread = m_state.valid - minimum(m_state.position, m_state.valid);
        uint64_t current = raw >= unread ? raw - unread : 0;
        uint64_t size = getSize();

        // The target as a signed 64-bit value; overflow counts as out of range.
        int64_t target = 0;
        bool representable = true;
        switch (origin)
        {
        case 0:
            target = offset;
            break;
        case 1:
            representable = current <= uint64_t(INT64_MAX) && !__builtin_add_overflow(int64_t(current), offset, &target);
            break;
        case 2:
            representable = size <= uint64_t(INT64_MAX) && !__builtin_sub_overflow(int64_t(size), offset, &target);
            break;
        default:
            target = 0;
            break;
        }
        if (!representable)
            return false;

        // Inside the buffered bytes only the buffer position moves.
        uint64_t bufferStart = current - minimum(m_state.position, current);
        if (!writing && target >= 0 && uint64_t(target) >= bufferStart && uint64_t(target) - bufferStart <= m_state.valid &&
            m_state.valid != 0)
        {
            m_state.position = uint64_t(target) - bufferStart;
        }
        else
        {
            if (target < 0 || uint64_t(target) > size)
                return false;
            uint64_t goal = uint64_t(target);
            if (writing)
            {
                if (!rawSeek(goal))
                    return false;
                m_state.valid = 0;
                m_state.position = 0;
            }
            else
            {
                uint64_t blockStart = goal / m_state.blockSize * m_state.blockSize;
                if (!rawSeek(blockStart))
                    return false;
                m_state.valid = 0;
                m_state.position = 0;
                fill();
                uint64_t inBlock = goal - blockStart;
                // A raw side that delivers less than the data up to the target leaves the position at
                // what it delivered, and the seek fails.
                if (inBlock > m_state.valid)
                {
                    m_state.position = m_state.valid;
                    return false;
                }
                m_state.position = inBlock;
            }
        }
        if (newPosition != nullptr)
            *newPosition = uint64_t(target);
        return true;
    }

    // ---- PAsyncStream ----

    PAsyncStream::PAsyncStream(const char* name, const char* path, uint64_t blockSize, bool alignedMode, PStreamBufferAllocator* allocator)
        : PBufferedStream(name, path, true, blockSize),
          m_allocator(allocator != nullptr ? allocator : PStreamBufferAllocator::s_getDefault())
    {
        m_state.alignedMode = alignedMode ? 1 : 0;
        for (SStreamBuffer& buffer : m_buffers)
            m_allocator->allocate(buffer, m_state.blockSize, alignedMode);
        m_bufferAddresses[0] = static_cast<uint8_t*>(m_buffers[0].pointer);
        m_bufferAddresses[1] = static_cast<uint8_t*>(m_buffers[1].pointer);
        m_currentRequest = &m_requests[0];
        m_nextRequest = &m_requests[1];
        if (DAZEOS::createSemaphore(&m_requestPosted, 0, 1) != PE_NO_ERROR)
            m_requestPosted = nullptr;
        if (DAZEOS::createSemaphore(&m_dataReady, 0, 2) != PE_NO_ERROR)
            m_dataReady = nullptr;
    }

    PAsyncStream::~PAsyncStream()
    {
        finish();
        DAZEOS::closeHandle(m_requestPosted);
        DAZEOS::closeHandle(m_dataReady);
        m_state.buffer = nullptr;
        for (SStreamBuffer& buffer : m_buffers)
            m_allocator->free(buffer);
    }

    bool PAsyncStream::write(const void*, uint64_t) { return false; }

    bool PAsyncStream::close()
    {
        finish();
        return PBufferedStream::close();
    }

    bool PAsyncStream::rawSeekRelative(int64_t) { return false; }

    bool PAsyncStream::rawWrite(const void*, uint64_t) { return false; }

    uint64_t PAsyncStream::rawRead(void*, uint64_t) { return 0; }

    uint8_t* PAsyncStream::otherBuffer(const uint8_t* buffer) const
    {
        return buffer == m_bufferAddresses[0] ? m_bufferAddresses[1] : m_bufferAddresses[0];
    }

    bool PAsyncStream::start()
    {
        if (m_started != 0)
            return true;
        if (m_bufferAddresses[0] == nullptr || m_bufferAddresses[1] == nullptr || m_requestPosted == nullptr || m_dataReady == nullptr)
        {
            // Without its buffers or semaphores the stream has no data.
            m_endOfData = 1;
            return false;
        }
        post(m_bufferAddresses[0], m_state.blockSize);
        m_started = 1;
        startProducer();
        return true;
    }

    void PAsyncStream::post(uint8_t* buffer, uint64_t size)
    {
        m_nextRequest->buffer = buffer;
        m_nextRequest->size = size;
        m_nextRequest->endOfData = 0;
        m_postedSize = size;
        m_inFlight = 1;
        DAZEOS::signalSemaphore(m_requestPosted, nullptr);
    }

    PAsyncStream::SRequest* PAsyncStream::waitForData()
    {
        uint64_t before = DAZEOS::getTimerTicks();
        DAZEOS::waitSemaphore(m_dataReady);
        uint64_t after = DAZEOS::getTimerTicks();
        uint64_t frequency = DAZEOS::getTimerFrequency();
        if (frequency != 0 && after > before)
            addWaitTime(double(after - before) / double(frequency));
        m_inFlight = 0;
        SRequest* done = m_nextRequest;
        m_nextRequest = m_currentRequest;
        m_currentRequest = done;
        // A producer never reports more than it was asked for.
        done->size = minimum(done->size, m_postedSize);
        return done;
    }

    PAsyncStream::SRequest* PAsyncStream::waitForRequest()
    {
        if (m_requestPosted == nullptr)
            return nullptr;
        DAZEOS::waitSemaphore(m_requestPosted);
        return m_nextRequest;
    }

    PAsyncStream::SRequest* PAsyncStream::tryTakeRequest()
    {
        bool taken = false;
        if (m_requestPosted == nullptr || DAZEOS::tryWaitSemaphore(m_requestPosted, &taken) != PE_NO_ERROR || !taken)
            return nullptr;
        return m_nextRequest;
    }

    void PAsyncStream::completeRequest() { DAZEOS::signalSemaphore(m_dataReady, nullptr); }

    uint64_t PAsyncStream::fill()
    {
        if (m_state.position < m_state.valid)
            return m_state.valid - m_state.position;
        m_state.valid = 0;
        m_state.position = 0;
        if (m_started == 0 && !start())
            return 0;
        if (m_inFlight == 0)
            return 0;
        SRequest* data = waitForData();
        m_state.buffer = data->buffer;
        m_state.valid = data->size;
        m_endOfData = data->endOfData;
        // While this block is consumed the producer fills the other buffer.
        if (m_endOfData == 0)
            post(otherBuffer(data->buffer), m_state.blockSize);
        return m_state.valid;
    }

    uint64_t PAsyncStream::readDirect(void* buffer, uint64_t size)
    {
        if (m_started == 0 && !start())
            return 0;
        if (m_inFlight == 0 || buffer == nullptr || size == 0)
            return 0;
        uint8_t* out = static_cast<uint8_t*>(buffer);

        SRequest* data = waitForData();
        uint8_t* block = data->buffer;
        uint64_t got = minimum(data->size, size);
        bool ended = data->endOfData != 0;

        // The producer writes the rest of the caller's range in place while the block is copied; the
        // range stays contiguous only behind a full block.
        bool inPlace = !ended && got == m_state.blockSize && size > m_state.blockSize;
        if (inPlace)
            post(out + m_state.blockSize, size - m_state.blockSize);
        std::memcpy(out, block, got);
        uint64_t total = got;
        m_state.buffer = block;
        m_state.valid = 0;
        m_state.position = 0;
        if (inPlace)
        {
            SRequest* direct = waitForData();
            total += direct->size;
            ended = direct->endOfData != 0;
        }
        m_endOfData = ended ? 1 : 0;
        if (!ended)
            post(otherBuffer(block), m_state.blockSize);
        return total;
    }

    void PAsyncStream::finish()
    {
        if (m_started == 0)
            return;
        if (m_inFlight != 0)
        {
            SRequest* data = waitForData();
            if (data->endOfData != 0)
                m_endOfData = 1;
        }
        if (m_endOfData == 0)
        {
            post(nullptr, 0);
            waitForData();
            m_endOfData = 1;
        }
        m_state.valid = 0;
        m_state.position = 0;
    }
}
