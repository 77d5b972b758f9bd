// PMemoryStream: a seekable stream over memory. It reads from a buffer the caller owns, or writes into
// a buffer that it owns and grows, so that serialisers work on memory exactly as on files. Also the
// copy of a counted block from one stream to another.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEStream.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PMemoryStream : public PSeekableStream
    {
    public:
        // readable: the buffer holds size bytes of content to read (else the stream starts empty, to be
        // written). ownsBuffer: the buffer comes from PMalloc; the stream may grow it and frees it.
        PMemoryStream(void* buffer, uint64_t size, bool ownsBuffer, bool readable);
        PMemoryStream(const char* name, const char* path, void* buffer, uint64_t size, bool ownsBuffer, bool readable);
        // An owned, growable stream; a buffer of the initial capacity is allocated when it is not 0.
        PMemoryStream(uint64_t initialCapacity, bool readable);
        // Frees an owned buffer.
        ~PMemoryStream() override;

        // 0 at the end; otherwise copies min(count, size - position) bytes and advances.
        uint64_t read(void* buffer, uint64_t count) override;
        // False when count exceeds 0x80000000 or the position is at the end; a skip past the end stops
        // at the end and gives false.
        bool skip(uint64_t count) override;
        // Writes at the position, growing an owned buffer to max(2 x capacity, needed); advances and
        // extends the end. Writes nothing and gives false when the bytes do not fit a buffer the stream
        // does not own, or when the growth cannot be allocated.
        bool write(const void* data, uint64_t count) override;
        PResult peek(void* buffer, uint64_t count, uint64_t* copied) override;
        // Memory has nothing to release: the content stays readable until the stream is destroyed.
        bool close() override;
        bool isOpen() override;
        uint64_t getSize() override;
        uint64_t getPosition() override;
        // Origin 0: offset; 1: position + offset; 2: size - offset; any other origin moves to 0. False,
        // position unchanged, when the target is negative or beyond the end.
        bool seek(int64_t offset, uint64_t* newPosition, uint32_t origin) override;

        // Copies the bytes at offset without moving the position or the end; false when they do not fit
        // the capacity (the buffer never grows here).
        bool writeAt(uint64_t offset, const void* data, uint64_t count);
        // Grows an owned buffer smaller than n to n bytes; false when that allocation fails.
        bool reserve(uint64_t n);
        // Owned buffers only (false otherwise): 0 frees the buffer, another n reallocates it to n bytes;
        // capacity = size = n and the position is clamped to n. False, nothing changed, when the
        // allocation fails.
        bool resize(uint64_t n);
        // Replaces the content with up to capacity bytes read from the other stream, an owned buffer
        // first growing to the other stream's size and afterwards shrinking to what was read; capacity =
        // size = bytes read, the position clamped. False when an allocation fails (nothing read then).
        bool readFrom(PSeekableStream* stream);

        // Reads a 32-bit byte count (machine order) from the source, writes it to the destination, then
        // copies that many bytes in pieces of at most 256. The bytes copied, the count field included,
        // are reported at the address when one is given. False at the first failed or short read or
        // failed write.
        static bool s_copyCountedBlock(PStream* source, PStream* destination, uint64_t* copied);
        // Largest piece of s_copyCountedBlock.
        static constexpr uint32_t kCopyPieceSize = 256;

        uint64_t size() const { return m_size; }
        uint64_t tell() const { return m_position; }
        uint64_t getCapacity() const { return m_capacity; }
        bool ownsBuffer() const { return m_ownsBuffer != 0; }
        // The content's first byte; the bytes up to the end are contiguous.
        uint8_t* getBuffer() { return m_data; }
        const uint8_t* getBuffer() const { return m_data; }

    private:
        bool reallocate(uint64_t n);

        uint8_t* m_data = nullptr;
        uint64_t m_capacity = 0;
        uint8_t m_ownsBuffer = 0;
        uint64_t m_position = 0;
        uint64_t m_size = 0;
    };
}
