// ccBufferedStringBase: storage decisions (inline array or exact heap buffer), editing and
// formatting of the buffered strings; comparisons and searches follow ccString's rules.
#include "Common/CommonCore/ccBufferedString.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccString.h"

#include <cstdio>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccBufferedString";

        // Buffers of this capacity or more come from the general heap.
        constexpr uint32_t kLargeBufferSize = 1024;
        // Formatting keeps at most this many bytes, terminator included.
        constexpr uint32_t kFormatBufferSize = 1024;

        uint32_t minU32(uint32_t a, uint32_t b) { return a < b ? a : b; }

        bool isWithin(const char* pointer, const char* storage, uint32_t size)
        {
            if (pointer == nullptr || storage == nullptr)
                return false;
            auto address = reinterpret_cast<uintptr_t>(pointer);
            auto begin = reinterpret_cast<uintptr_t>(storage);
            return address >= begin && address < begin + size;
        }
    }

    char* ccBufferedStringBase::internalAllocate(uint32_t bytes)
    {
        if (bytes < kLargeBufferSize)
            return static_cast<char*>(memoryStringAlloc(bytes, kSourceFile, __LINE__, "String"));
        return static_cast<char*>(memoryAlloc(bytes, kSourceFile, __LINE__, "StringLarge"));
    }

    void ccBufferedStringBase::internalFree(char* buffer, uint32_t capacity)
    {
        if (buffer == nullptr)
            return;
        if (capacity < kLargeBufferSize)
            memoryStringFree(buffer, kSourceFile, __LINE__);
        else
            memoryFree(buffer, kSourceFile, __LINE__);
    }

    // ---- Storage ----

    bool ccBufferedStringBase::reserveStorage(uint32_t bytes, char* inlineArray, uint32_t inlineSize)
    {
        if (m_length >= bytes)
            return true;
        char* storage = bytes <= inlineSize ? inlineArray : internalAllocate(bytes);
        if (storage == nullptr)
            return false;
        if (m_buffer != nullptr && m_buffer != storage)
        {
            std::memcpy(storage, m_buffer, m_length);
            if (m_buffer != inlineArray)
                internalFree(m_buffer, m_capacity);
        }
        // Storage reserved for an empty string still reads as an empty text.
        if (m_length == 0)
            storage[0] = 0;
        m_buffer = storage;
        m_capacity = bytes;
        return true;
    }

    bool ccBufferedStringBase::ensureCapacity(uint32_t bytes, char* inlineArray, uint32_t inlineSize)
    {
        if (m_capacity >= bytes)
            return true;
        return reserveStorage(bytes, inlineArray, inlineSize);
    }

    void ccBufferedStringBase::destroyStorage(const char* inlineArray)
    {
        if (m_buffer != nullptr && m_buffer != inlineArray)
            internalFree(m_buffer, m_capacity);
        m_buffer = nullptr;
        m_length = 0;
        m_capacity = 0;
    }

    void ccBufferedStringBase::moveFrom(ccBufferedStringBase& other, const char* otherInline, char* inlineArray, uint32_t inlineSize)
    {
        if (other.m_buffer == nullptr)
            return;
        if (other.m_buffer != otherInline)
        {
            m_buffer = other.m_buffer;
            m_length = other.m_length;
            m_capacity = other.m_capacity;
            other.m_buffer = nullptr;
            other.m_length = 0;
            other.m_capacity = 0;
            return;
        }
        // Text in the other's inline array is copied: nothing may point into another object.
        copyText(other.m_buffer, other.len(), inlineArray, inlineSize);
    }

    // ---- Text ----

    void ccBufferedStringBase::copyText(const char* text, uint32_t count, char* inlineArray, uint32_t inlineSize)
    {
        if (text == nullptr || count == 0)
        {
            destroyStorage(inlineArray);
            return;
        }
        // The new storage is filled before an old heap buffer goes: the text may lie in it.
        char* target = count + 1 <= inlineSize ? inlineArray : internalAllocate(count + 1);
        if (target == nullptr)
            return;
        std::memmove(target, text, count);
        target[count] = 0;
        if (m_buffer != nullptr && m_buffer != inlineArray && m_buffer != target)
            internalFree(m_buffer, m_capacity);
        m_buffer = target;
        m_length = count + 1;
        m_capacity = count + 1;
    }

    void ccBufferedStringBase::appendText(const char* text, uint32_t count, char* inlineArray, uint32_t inlineSize)
    {
        if (count == 0 || text == nullptr)
            return;
        // A piece of the own text is found again after the storage may have moved.
        bool own = isWithin(text, m_buffer, m_capacity);
        size_t offset = own ? static_cast<size_t>(text - m_buffer) : 0;
        uint32_t needed = m_length + count + (m_length == 0 ? 1 : 0);
        if (needed > m_capacity && !reserveStorage(needed, inlineArray, inlineSize))
            return;
        if (own)
            text = m_buffer + offset;
        uint32_t start = m_length == 0 ? 0 : m_length - 1;
        std::memmove(m_buffer + start, text, count);
        m_length = start + count + 1;
        m_buffer[start + count] = 0;
    }

    void ccBufferedStringBase::formatInto(char* inlineArray, uint32_t inlineSize, const char* formatText, va_list args)
    {
        char buffer[kFormatBufferSize];
        int written = std::vsnprintf(buffer, sizeof(buffer), formatText != nullptr ? formatText : "", args);
        if (written < 0)
            buffer[0] = 0;
        buffer[kFormatBufferSize - 1] = 0;
        copyText(buffer, static_cast<uint32_t>(std::strlen(buffer)), inlineArray, inlineSize);
    }

    void ccBufferedStringBase::insertText(uint32_t position, const char* text, char* inlineArray, uint32_t inlineSize)
    {
        if (text == nullptr || text[0] == 0)
            return;
        uint32_t count = static_cast<uint32_t>(std::strlen(text));
        uint32_t oldLength = len();
        position = minU32(position, oldLength);
        uint32_t newLength = oldLength + count;
        bool own = isWithin(text, m_buffer, m_capacity);
        size_t source = own ? static_cast<size_t>(text - m_buffer) : 0;
        if (!ensureCapacity(newLength + 1, inlineArray, inlineSize))
            return;
        std::memmove(m_buffer + position + count, m_buffer + position, oldLength - position);
        if (!own)
        {
            std::memcpy(m_buffer + position, text, count);
        }
        else
        {
            // The inserted text is part of the own text and the tail has just moved right by
            // count: its bytes before the position are where they were, the others count further.
            uint32_t before = source < position ? minU32(count, static_cast<uint32_t>(position - source)) : 0;
            std::memmove(m_buffer + position, m_buffer + source, before);
            std::memmove(m_buffer + position + before, m_buffer + source + before + count, count - before);
        }
        m_buffer[newLength] = 0;
        m_length = newLength + 1;
    }

    void ccBufferedStringBase::replaceText(const char* from, const char* to, char* inlineArray, uint32_t inlineSize)
    {
        if (from == nullptr || from[0] == 0)
            return;
        // Texts taken from the own storage would change under the edits: work from copies.
        ccBufferedString<128> fromCopy;
        ccBufferedString<128> toCopy;
        if (isWithin(from, m_buffer, m_capacity))
        {
            fromCopy = from;
            from = fromCopy.c_str();
        }
        if (to == nullptr)
            to = "";
        if (isWithin(to, m_buffer, m_capacity))
        {
            toCopy = to;
            to = toCopy.c_str() != nullptr ? toCopy.c_str() : "";
        }
        uint32_t fromLength = static_cast<uint32_t>(std::strlen(from));
        uint32_t toLength = static_cast<uint32_t>(std::strlen(to));
        uint32_t position = 0;
        while (!isEmpty() && position < len())
        {
            const char* hit = std::strstr(m_buffer + position, from);
            if (hit == nullptr)
                break;
            uint32_t at = static_cast<uint32_t>(hit - m_buffer);
            remove(at, fromLength);
            insertText(at, to, inlineArray, inlineSize);
            position = at + toLength;
        }
    }

    void ccBufferedStringBase::setLength(uint32_t n, char* inlineArray, uint32_t inlineSize)
    {
        if (!ensureCapacity(n + 1, inlineArray, inlineSize))
            return;
        m_length = n + 1;
        m_buffer[n] = 0;
    }

    void ccBufferedStringBase::clear()
    {
        if (m_buffer != nullptr)
            m_buffer[0] = 0;
        m_length = 0;
    }

    void ccBufferedStringBase::remove(uint32_t position, uint32_t count)
    {
        uint32_t length = len();
        if (m_buffer == nullptr || m_length == 0 || position > length)
            return;
        count = minU32(count, length - position);
        uint32_t newLength = length - count;
        m_length = newLength + 1;
        std::memmove(m_buffer + position, m_buffer + position + count, length - position - count);
        m_buffer[newLength] = 0;
    }

    void ccBufferedStringBase::replace(char from, char to)
    {
        if (m_buffer == nullptr)
            return;
        uint32_t length = len();
        for (uint32_t i = 0; i < length; ++i)
        {
            if (m_buffer[i] == from)
                m_buffer[i] = to;
        }
    }

    // ---- Comparison and search ----

    bool ccBufferedStringBase::operator==(const ccBufferedStringBase& other) const
    {
        if (m_buffer == nullptr || other.m_buffer == nullptr)
            return m_buffer == other.m_buffer;
        return len() == other.len() && std::memcmp(m_buffer, other.m_buffer, len()) == 0;
    }

    bool ccBufferedStringBase::equals(const char* text) const { return ccStringText::equals(m_buffer, text); }

    bool ccBufferedStringBase::equalsI(const char* text) const { return ccStringText::equalsI(m_buffer, text); }

    bool ccBufferedStringBase::operator<(const char* text) const { return ccStringText::less(m_buffer, text); }

    bool ccBufferedStringBase::prefixEquals(const char* text) const { return ccStringText::prefixEquals(m_buffer, len(), text, false); }

    bool ccBufferedStringBase::prefixEqualsI(const char* text) const { return ccStringText::prefixEquals(m_buffer, len(), text, true); }

    bool ccBufferedStringBase::startWith(const char* text) const { return ccStringText::startWith(m_buffer, text, false); }

    bool ccBufferedStringBase::startWithI(const char* text) const { return ccStringText::startWith(m_buffer, text, true); }

    bool ccBufferedStringBase::endWith(const char* text) const { return ccStringText::endWith(m_buffer, len(), text, false); }

    bool ccBufferedStringBase::endWithI(const char* text) const { return ccStringText::endWith(m_buffer, len(), text, true); }

    int32_t ccBufferedStringBase::indexOf(char character, uint32_t start) const
    {
        return ccStringText::indexOf(m_buffer, len(), character, start);
    }

    int32_t ccBufferedStringBase::indexOf(const char* text, uint32_t start) const
    {
        return ccStringText::indexOf(m_buffer, len(), text, start);
    }

    int32_t ccBufferedStringBase::indexOfAny(const char* characters, uint32_t start) const
    {
        return ccStringText::indexOfAny(m_buffer, len(), characters, start);
    }

    int32_t ccBufferedStringBase::lastIndexOf(char character) const { return ccStringText::lastIndexOf(m_buffer, len(), character); }

    int32_t ccBufferedStringBase::lastIndexOf(const char* text) const { return ccStringText::lastIndexOf(m_buffer, len(), text); }

    int32_t ccBufferedStringBase::lastIndexOfAny(const char* characters) const
    {
        return ccStringText::lastIndexOfAny(m_buffer, len(), characters);
    }
}
