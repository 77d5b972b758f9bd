// ccMemoryStream: the growable byte buffer behind the binary form of the serialize context. Values are
// appended in order while writing and taken back in the same order after a seek to 0.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdint>

namespace CommonCore
{
    // The stream stores no length in its bytes: a reader must read exactly what the writer wrote. It
    // remembers how far it was written, and reads never go past that.
    class CC_API ccMemoryStream
    {
    public:
        // Each growth adds this many bytes (as many steps as a write needs).
        static constexpr uint32_t kGrowthStep = 500;

        ccMemoryStream() = default;
        ccMemoryStream(const ccMemoryStream&) = delete;
        ccMemoryStream& operator=(const ccMemoryStream&) = delete;
        // Frees the buffer.
        virtual ~ccMemoryStream();

        // Appends size bytes at the cursor. When position + size reaches the capacity, the buffer first
        // grows by 500-byte steps until the bytes fit below it. Bytes skipped by a seek past the written
        // end are zeroed. False, with nothing written, for null data or when the buffer cannot grow.
        bool write(const void* data, uint32_t size);
        // Copies size bytes from the cursor and advances; false, with the destination untouched, when
        // there is no buffer or fewer than size bytes were written after the position.
        bool read(void* destination, uint32_t size);
        // Moves the cursor to the position; ignored without a buffer or at or past the capacity.
        void seek(uint32_t position);
        // Makes the capacity exactly size bytes, keeping the first min(size, capacity) bytes; returns the
        // cursor (null for size 0, and when the allocation fails, which leaves the stream as it was). A
        // position or written end beyond the new capacity is brought back to it.
        uint8_t* reserve(uint32_t size);

        const uint8_t* getBuffer() const { return m_buffer; }
        uint32_t getCapacity() const { return m_capacity; }
        uint32_t getPosition() const { return m_position; }
        // Bytes written from the start of the buffer: the end of the readable data.
        uint32_t getSize() const { return m_size; }

    private:
        uint8_t* m_buffer = nullptr;
        uint32_t m_capacity = 0;
        // m_buffer + m_position, or null while there is no buffer.
        uint8_t* m_cursor = nullptr;
        uint32_t m_position = 0;
        uint32_t m_size = 0;
    };
}
