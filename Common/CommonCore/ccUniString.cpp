// ccUniString: exact-size buffers from the general heap, assignment, appending and formatting
// of 16-bit text.
#include "Common/CommonCore/ccUniString.h"

#include "Common/CommonCore/ccCommon.h"

#include <cstdio>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccUniString";

        // Formatting keeps at most this many units, terminator included.
        constexpr uint32_t kFormatBufferSize = 1024;

        bool isWithin(const char16_t* pointer, const char16_t* storage, uint32_t units)
        {
            if (pointer == nullptr || storage == nullptr)
                return false;
            auto address = reinterpret_cast<uintptr_t>(pointer);
            auto begin = reinterpret_cast<uintptr_t>(storage);
            return address >= begin && address < begin + uint64_t(units) * sizeof(char16_t);
        }
    }

    char16_t* ccUniString::allocateUnits(uint32_t units)
    {
        return static_cast<char16_t*>(memoryAlloc(uint64_t(units) * sizeof(char16_t), kSourceFile, __LINE__, "W_String"));
    }

    void ccUniString::freeUnits(char16_t* buffer)
    {
        if (buffer != nullptr)
            memoryFree(buffer, kSourceFile, __LINE__);
    }

    ccUniString::ccUniString(const char16_t* text, uint32_t count) : m_buffer(nullptr), m_length(0), m_capacity(0)
    {
        assign(text, count);
    }

    ccUniString::ccUniString(const ccUniString& other) : m_buffer(nullptr), m_length(0), m_capacity(0)
    {
        assign(other.m_buffer, other.len());
    }

    ccUniString::ccUniString(ccUniString&& other) noexcept : m_buffer(other.m_buffer), m_length(other.m_length), m_capacity(other.m_capacity)
    {
        other.m_buffer = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
    }

    ccUniString::~ccUniString() { freeUnits(m_buffer); }

    ccUniString& ccUniString::operator=(const ccUniString& other)
    {
        if (&other != this)
            assign(other.m_buffer, other.len());
        return *this;
    }

    ccUniString& ccUniString::operator=(ccUniString&& other) noexcept
    {
        if (&other == this)
            return *this;
        freeUnits(m_buffer);
        m_buffer = other.m_buffer;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_buffer = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
        return *this;
    }

    void ccUniString::destroy()
    {
        freeUnits(m_buffer);
        m_buffer = nullptr;
        m_length = 0;
        m_capacity = 0;
    }

    void ccUniString::assign(const char16_t* text, uint32_t count)
    {
        if (text == nullptr || count == 0)
        {
            destroy();
            return;
        }
        // The new buffer is filled before the old one goes: the text may lie in it.
        char16_t* fresh = allocateUnits(count + 1);
        if (fresh == nullptr)
            return;
        std::memcpy(fresh, text, count * sizeof(char16_t));
        fresh[count] = 0;
        freeUnits(m_buffer);
        m_buffer = fresh;
        m_length = count + 1;
        m_capacity = count + 1;
    }

    void ccUniString::append(const char16_t* text, uint32_t count)
    {
        if (text == nullptr || count == 0)
            return;
        // A piece of the own text is found again after the buffer may have moved.
        bool own = isWithin(text, m_buffer, m_capacity);
        size_t offset = own ? static_cast<size_t>(text - m_buffer) : 0;
        uint32_t needed = m_length + count + (m_length == 0 ? 1 : 0);
        if (needed > m_capacity)
        {
            char16_t* fresh = allocateUnits(needed);
            if (fresh == nullptr)
                return;
            if (m_buffer != nullptr)
                std::memcpy(fresh, m_buffer, m_length * sizeof(char16_t));
            freeUnits(m_buffer);
            m_buffer = fresh;
            m_capacity = needed;
        }
        if (own)
            text = m_buffer + offset;
        uint32_t start = m_length == 0 ? 0 : m_length - 1;
        std::memmove(m_buffer + start, text, count * sizeof(char16_t));
        m_length = start + count + 1;
        m_buffer[start + count] = 0;
    }

    void ccUniString::reserve(uint32_t n)
    {
        if (m_length >= n)
            return;
        char16_t* fresh = allocateUnits(n);
        if (fresh == nullptr)
            return;
        if (m_buffer != nullptr && m_length != 0)
            std::memcpy(fresh, m_buffer, m_length * sizeof(char16_t));
        else
            fresh[0] = 0; // reserved room of an empty string still reads as an empty text
        freeUnits(m_buffer);
        m_buffer = fresh;
        m_capacity = n;
    }

    void ccUniString::forceLen(uint32_t n)
    {
        if (m_capacity < n + 1)
        {
            reserve(n + 1);
            if (m_capacity < n + 1)
                return;
        }
        m_length = n + 1;
        m_buffer[n] = 0;
    }

    void ccUniString::format(const char* formatText, ...)
    {
        va_list args;
        va_start(args, formatText);
        formatV(formatText, args);
        va_end(args);
    }

    void ccUniString::formatV(const char* formatText, va_list args)
    {
        // There is no 16-bit printf: the text is printed narrow, then each byte is widened.
        char narrow[kFormatBufferSize];
        int written = std::vsnprintf(narrow, sizeof(narrow), formatText != nullptr ? formatText : "", args);
        if (written < 0)
            narrow[0] = 0;
        narrow[kFormatBufferSize - 1] = 0;
        uint32_t count = static_cast<uint32_t>(std::strlen(narrow));
        char16_t* fresh = allocateUnits(count + 1);
        if (fresh == nullptr)
            return;
        for (uint32_t i = 0; i < count; ++i)
            fresh[i] = static_cast<char16_t>(static_cast<unsigned char>(narrow[i]));
        fresh[count] = 0;
        freeUnits(m_buffer);
        m_buffer = fresh;
        m_length = count + 1;
        m_capacity = count + 1;
    }
}
