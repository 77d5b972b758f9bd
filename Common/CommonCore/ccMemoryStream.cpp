// The memory stream of the binary serialize format.
#include "Common/CommonCore/ccMemoryStream.h"

#include "Common/CommonCore/ccCommon.h"

#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccMemoryStream";
    }

    ccMemoryStream::~ccMemoryStream()
    {
        if (m_buffer != nullptr)
            memoryFree(m_buffer, kSourceFile, __LINE__);
    }

    bool ccMemoryStream::write(const void* data, uint32_t size)
    {
        if (data == nullptr)
            return false;
        uint64_t end = uint64_t(m_position) + size;
        if (end >= m_capacity)
        {
            // Enough 500-byte steps for the end to lie below the new capacity; at least one.
            uint64_t steps = (end - m_capacity) / kGrowthStep + 1;
            uint64_t capacity = m_capacity + steps * kGrowthStep;
            if (capacity > UINT32_MAX)
                return false;
            uint8_t* buffer = static_cast<uint8_t*>(memoryAlloc(capacity, kSourceFile, __LINE__, nullptr));
            if (buffer == nullptr)
                return false;
            if (m_buffer != nullptr)
            {
                std::memcpy(buffer, m_buffer, m_size);
                memoryFree(m_buffer, kSourceFile, __LINE__);
            }
            m_buffer = buffer;
            m_capacity = uint32_t(capacity);
            m_cursor = m_buffer + m_position;
        }
        if (m_position > m_size)
            std::memset(m_buffer + m_size, 0, m_position - m_size);
        if (size != 0)
            std::memcpy(m_cursor, data, size);
        m_cursor += size;
        m_position += size;
        if (m_position > m_size)
            m_size = m_position;
        return true;
    }

    bool ccMemoryStream::read(void* destination, uint32_t size)
    {
        if (m_cursor == nullptr || uint64_t(m_position) + size > m_size)
            return false;
        if (size != 0)
            std::memcpy(destination, m_cursor, size);
        m_cursor += size;
        m_position += size;
        return true;
    }

    void ccMemoryStream::seek(uint32_t position)
    {
        if (m_cursor == nullptr || position >= m_capacity)
            return;
        m_position = position;
        m_cursor = m_buffer + position;
    }

    uint8_t* ccMemoryStream::reserve(uint32_t size)
    {
        uint8_t* buffer = nullptr;
        if (size != 0 && (buffer = static_cast<uint8_t*>(memoryAlloc(size, kSourceFile, __LINE__, nullptr))) == nullptr)
            return nullptr;
        if (m_size > size)
            m_size = size;
        if (m_position > size)
            m_position = size;
        if (m_buffer != nullptr)
        {
            if (buffer != nullptr)
                std::memcpy(buffer, m_buffer, m_size);
            memoryFree(m_buffer, kSourceFile, __LINE__);
        }
        m_buffer = buffer;
        m_capacity = size;
        m_cursor = buffer != nullptr ? buffer + m_position : nullptr;
        return m_cursor;
    }
}
