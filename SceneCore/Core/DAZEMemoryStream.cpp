// The memory stream: reads over a caller's buffer, writes into an owned buffer that doubles as it grows;
// and the counted-block copy between streams.
#include "SceneCore/Core/DAZEMemoryStream.h"

#include "SceneCore/Core/PMemoryManager.h"

#include <cstring>

namespace DAZE
{
    namespace
    {
        constexpr uint64_t kMaxSkip = 0x80000000ull;
    }

    PMemoryStream::PMemoryStream(void* buffer, uint64_t size, bool ownsBuffer, bool readable)
        : PMemoryStream(nullptr, nullptr, buffer, size, ownsBuffer, readable)
    {
    }

    PMemoryStream::PMemoryStream(const char* name, const char* path, void* buffer, uint64_t size, bool ownsBuffer, bool readable)
        : PSeekableStream(name, path, readable), m_data(static_cast<uint8_t*>(buffer)), m_capacity(buffer != nullptr ? size : 0),
          m_ownsBuffer(ownsBuffer ? 1 : 0), m_position(0), m_size(readable && buffer != nullptr ? size : 0)
    {
    }

    PMemoryStream::PMemoryStream(uint64_t initialCapacity, bool readable) : PSeekableStream(nullptr, nullptr, readable), m_ownsBuffer(1)
    {
        if (initialCapacity != 0)
        {
            m_data = static_cast<uint8_t*>(PMalloc(initialCapacity));
            if (m_data != nullptr)
                m_capacity = initialCapacity;
        }
    }

    PMemoryStream::~PMemoryStream()
    {
        if (m_ownsBuffer != 0)
            PFree(m_data);
        m_data = nullptr;
        m_capacity = 0;
        m_position = 0;
        m_size = 0;
    }

    uint64_t PMemoryStream::read(void* buffer, uint64_t count)
    {
        if (m_position >= m_size || count == 0 || buffer == nullptr)
            return 0;
        uint64_t available = m_size - m_position;
        uint64_t n = count < available ? count : available;
        std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }

    bool PMemoryStream::skip(uint64_t count)
    {
        if (count > kMaxSkip || m_position >= m_size)
            return false;
        if (count <= m_size - m_position)
        {
            m_position += count;
            return true;
        }
        m_position = m_size;
        return false;
    }

    bool PMemoryStream::write(const void* data, uint64_t count)
    {
        if (count == 0)
            return true;
        if (data == nullptr)
            return false;
        if (m_position > m_capacity || count > m_capacity - m_position)
        {
            if (m_ownsBuffer == 0 || count > UINT64_MAX - m_position)
                return false;
            uint64_t needed = m_position + count;
            uint64_t doubled = m_capacity <= UINT64_MAX / 2 ? m_capacity * 2 : UINT64_MAX;
            if (!reallocate(doubled > needed ? doubled : needed))
                return false;
        }
        std::memcpy(m_data + m_position, data, count);
        m_position += count;
        if (m_position > m_size)
            m_size = m_position;
        return true;
    }

    PResult PMemoryStream::peek(void* buffer, uint64_t count, uint64_t* copied)
    {
        if (copied != nullptr)
            *copied = 0;
        if (buffer == nullptr && count != 0)
            return PE_NULL_POINTER;
        uint64_t available = m_position < m_size ? m_size - m_position : 0;
        uint64_t n = count < available ? count : available;
        if (n != 0)
            std::memcpy(buffer, m_data + m_position, n);
        if (copied != nullptr)
            *copied = n;
        return n == count ? PE_NO_ERROR : PE_INSUFFICIENT_DATA;
    }

    bool PMemoryStream::close() { return true; }

    bool PMemoryStream::isOpen() { return true; }

    uint64_t PMemoryStream::getSize() { return m_size; }

    uint64_t PMemoryStream::getPosition() { return m_position; }

    bool PMemoryStream::seek(int64_t offset, uint64_t* newPosition, uint32_t origin)
    {
        // The target is checked against 0 and the end before it is formed, so no offset can wrap around.
        uint64_t magnitude = offset < 0 ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
        uint64_t target = 0;
        switch (origin)
        {
        case 0:
            if (offset < 0 || magnitude > m_size)
                return false;
            target = magnitude;
            break;
        case 1:
            if (offset < 0 ? magnitude > m_position : magnitude > m_size - m_position)
                return false;
            target = offset < 0 ? m_position - magnitude : m_position + magnitude;
            break;
        case 2:
            if (offset < 0 ? magnitude != 0 : magnitude > m_size)
                return false;
            target = m_size - magnitude;
            break;
        default:
            target = 0;
            break;
        }
        m_position = target;
        if (newPosition != nullptr)
            *newPosition = m_position;
        return true;
    }

    bool PMemoryStream::writeAt(uint64_t offset, const void* data, uint64_t count)
    {
        if (offset > m_capacity || count > m_capacity - offset)
            return false;
        if (count == 0)
            return true;
        if (data == nullptr)
            return false;
        std::memcpy(m_data + offset, data, count);
        return true;
    }

    bool PMemoryStream::reserve(uint64_t n)
    {
        if (m_ownsBuffer == 0 || m_capacity >= n)
            return m_capacity >= n;
        return reallocate(n);
    }

    bool PMemoryStream::resize(uint64_t n)
    {
        if (m_ownsBuffer == 0)
            return false;
        if (n == 0)
        {
            PFree(m_data);
            m_data = nullptr;
            m_capacity = 0;
        }
        else if (!reallocate(n))
        {
            return false;
        }
        m_size = n;
        if (m_position > n)
            m_position = n;
        return true;
    }

    bool PMemoryStream::readFrom(PSeekableStream* stream)
    {
        if (stream == nullptr)
            return false;
        uint64_t wanted = stream->getSize();
        if (m_ownsBuffer != 0 && m_capacity < wanted && !reallocate(wanted))
            return false;

        uint64_t got = 0;
        while (got < m_capacity)
        {
            uint64_t n = stream->read(m_data + got, m_capacity - got);
            if (n == 0)
                break;
            got += n;
        }

        if (m_ownsBuffer != 0 && got != m_capacity)
        {
            if (got == 0)
            {
                PFree(m_data);
                m_data = nullptr;
            }
            else
            {
                // Shrinking keeps the block when the allocator refuses: the content is already in place.
                reallocate(got);
            }
        }
        m_capacity = got;
        m_size = got;
        if (m_position > got)
            m_position = got;
        return true;
    }

    bool PMemoryStream::s_copyCountedBlock(PStream* source, PStream* destination, uint64_t* copied)
    {
        if (copied != nullptr)
            *copied = 0;
        if (source == nullptr || destination == nullptr)
            return false;
        uint32_t count = 0;
        if (source->read(&count, sizeof(count)) != sizeof(count) || !destination->write(&count, sizeof(count)))
            return false;
        uint64_t done = sizeof(count);
        if (copied != nullptr)
            *copied = done;
        // The count comes from the data: the copy goes through one small piece, never a block of that
        // size, and stops where the source runs dry.
        uint8_t piece[kCopyPieceSize];
        uint32_t remaining = count;
        while (remaining != 0)
        {
            uint32_t step = remaining < kCopyPieceSize ? remaining : kCopyPieceSize;
            if (source->read(piece, step) != step || !destination->write(piece, step))
                return false;
            remaining -= step;
            done += step;
            if (copied != nullptr)
                *copied = done;
        }
        return true;
    }

    bool PMemoryStream::reallocate(uint64_t n)
    {
        uint8_t* block = static_cast<uint8_t*>(PRealloc(m_data, n));
        if (block == nullptr)
            return false;
        m_data = block;
        m_capacity = n;
        return true;
    }
}
