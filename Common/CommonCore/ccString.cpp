// ccString: storage handling (short and long forms, exact growth), editing, formatting,
// and the comparison and search algorithms shared by the 8-bit string types.
#include "Common/CommonCore/ccString.h"

#include "Common/CommonCore/ccCommon.h"

#include <cstdio>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccString";

        // Formatting keeps at most this many bytes, terminator included.
        constexpr uint32_t kFormatBufferSize = 1024;
        // Number appends print into a buffer of this size.
        constexpr uint32_t kNumberBufferSize = 50;

        uint32_t minU32(uint32_t a, uint32_t b) { return a < b ? a : b; }
    }

    // ---- Heap buffers ----

    char* ccString::s_internalAllocate(uint32_t size)
    {
        if (size < LARGE_BUFFER_SIZE)
            return static_cast<char*>(memoryStringAlloc(size, kSourceFile, __LINE__, "String"));
        return static_cast<char*>(memoryAlloc(size, kSourceFile, __LINE__, "StringLarge"));
    }

    void ccString::s_internalFree(char* buffer, uint32_t capacity)
    {
        if (buffer == nullptr)
            return;
        if (capacity < LARGE_BUFFER_SIZE)
            memoryStringFree(buffer, kSourceFile, __LINE__);
        else
            memoryFree(buffer, kSourceFile, __LINE__);
    }

    // ---- Field access (the long-form fields are read and written bytewise: both forms share the bytes) ----

    // Whether the pointer lies in this string's current storage (its own text or spare room).
    bool ccString::ownsText(const char* text) const
    {
        if (text == nullptr)
            return false;
        const char* storage = getBuffer();
        if (storage == nullptr)
            return false;
        auto address = reinterpret_cast<uintptr_t>(text);
        auto begin = reinterpret_cast<uintptr_t>(storage);
        return address >= begin && address < begin + getCapacity();
    }

    // ---- Construction and assignment ----

    ccString::ccString(const char* text) : m_data{} { copy(text, WHOLE_TEXT); }

    ccString::ccString(const char* text, uint32_t length) : m_data{} { copy(text, length); }

    ccString::ccString(const ccString& other) : m_data{} { copy(other.c_str(), WHOLE_TEXT); }

    ccString::ccString(ccString&& other) noexcept : m_data{} { *this = static_cast<ccString&&>(other); }

    ccString& ccString::operator=(const char* text)
    {
        copy(text, WHOLE_TEXT);
        return *this;
    }

    ccString& ccString::operator=(const ccString& other)
    {
        copy(other.c_str(), WHOLE_TEXT);
        return *this;
    }

    ccString& ccString::operator=(ccString&& other) noexcept
    {
        // Moving a string into itself must keep its text, not free it first.
        if (&other == this)
            return *this;
        destroy();
        if (!other.isLong())
        {
            copy(other.c_str(), other.len());
            return *this;
        }
        std::memcpy(m_data, other.m_data, sizeof(m_data));
        other.initDefault();
        return *this;
    }

    void ccString::copy(const char* text, uint32_t length)
    {
        if (text != nullptr && text == c_str())
        {
            // The own text: nothing to do unless a shorter piece of it was asked for.
            if (length == WHOLE_TEXT || length >= len())
                return;
        }
        if (text == nullptr || text[0] == 0)
        {
            makeNull();
            return;
        }
        if (length == WHOLE_TEXT)
            length = static_cast<uint32_t>(std::strlen(text));

        if (!isLong() && length <= SHORT_STRING_MAX_LEN)
        {
            std::memmove(inlineChars(), text, length);
            inlineChars()[length] = 0;
            m_data[0] = static_cast<uint8_t>((length + 1) << 1);
            return;
        }
        if (isLong() && heapCapacity() >= length + 1)
        {
            char* buffer = heapBuffer();
            std::memmove(buffer, text, length);
            buffer[length] = 0;
            setLenField(length + 1);
            return;
        }
        // The new buffer is filled before the old one goes: the text may lie in it.
        char* fresh = s_internalAllocate(length + 1);
        if (fresh == nullptr)
            return;
        std::memcpy(fresh, text, length);
        fresh[length] = 0;
        if (isLong())
            s_internalFree(heapBuffer(), heapCapacity());
        setLong(length + 1, length + 1, fresh);
    }

    // ---- Lifetime ----

    void ccString::release()
    {
        if (isLong())
            s_internalFree(heapBuffer(), heapCapacity());
    }

    void ccString::makeNull()
    {
        if (!isLong())
        {
            std::memset(m_data, 0, sizeof(m_data));
            return;
        }
        setLenField(0);
        heapBuffer()[0] = 0;
    }

    void ccString::clear() { makeNull(); }

    void ccString::destroy()
    {
        release();
        initDefault();
    }

    void ccString::initDefault() { std::memset(m_data, 0, sizeof(m_data)); }

    // ---- Growth ----

    bool ccString::grow(uint32_t bytes)
    {
        if (!isLong())
        {
            if (bytes <= SHORT_STRING_MAX_LEN_WITH_ZERO)
                return true;
            char* fresh = s_internalAllocate(bytes);
            if (fresh == nullptr)
                return false;
            uint32_t field = lenField();
            uint32_t length = len();
            std::memcpy(fresh, inlineChars(), length);
            fresh[length] = 0;
            setLong(field, bytes, fresh);
            return true;
        }
        if (heapCapacity() >= bytes)
            return true;
        char* fresh = s_internalAllocate(bytes);
        if (fresh == nullptr)
            return false;
        uint32_t length = len();
        std::memcpy(fresh, heapBuffer(), length);
        fresh[length] = 0;
        s_internalFree(heapBuffer(), heapCapacity());
        setLong(lenField(), bytes, fresh);
        return true;
    }

    void ccString::reserve(uint32_t n) { grow(n + 1); }

    void ccString::forceLen(uint32_t n)
    {
        if (!grow(n + 1))
            return;
        setLenField(n + 1);
        getBuffer()[n] = 0;
    }

    void ccString::resize(uint32_t n)
    {
        if (!grow(n + 1))
            return;
        forceLen(n);
    }

    // ---- Formatting ----

    void ccString::format(const char* formatText, ...)
    {
        va_list args;
        va_start(args, formatText);
        formatV(formatText, args);
        va_end(args);
    }

    void ccString::formatV(const char* formatText, va_list args)
    {
        char buffer[kFormatBufferSize];
        int written = std::vsnprintf(buffer, sizeof(buffer), formatText != nullptr ? formatText : "", args);
        if (written < 0)
            buffer[0] = 0;
        // A text that did not fit keeps its first 1023 characters.
        buffer[kFormatBufferSize - 1] = 0;
        copy(buffer, WHOLE_TEXT);
    }

    // ---- Appending ----

    void ccString::peq(const char* text, uint32_t count)
    {
        if (count == 0 || text == nullptr)
            return;
        // A piece of the own text is found again after growth may have moved the storage.
        bool own = ownsText(text);
        size_t offset = own ? static_cast<size_t>(text - getBuffer()) : 0;
        uint32_t oldLength = len();
        uint32_t newLength = oldLength + count;
        if (!grow(newLength + 1))
            return;
        char* buffer = getBuffer();
        if (own)
            text = buffer + offset;
        setLenField(newLength + 1);
        std::memmove(buffer + oldLength, text, count);
        buffer[newLength] = 0;
    }

    void ccString::append(const char* begin, const char* end)
    {
        if (begin == nullptr || end <= begin)
            return;
        peq(begin, static_cast<uint32_t>(end - begin));
    }

    ccString& ccString::operator+=(char character)
    {
        peq(&character, 1);
        return *this;
    }

    ccString& ccString::operator+=(int value)
    {
        char buffer[kNumberBufferSize];
        std::snprintf(buffer, sizeof(buffer), "%d", value);
        return *this += static_cast<const char*>(buffer);
    }

    ccString& ccString::operator+=(unsigned int value)
    {
        char buffer[kNumberBufferSize];
        std::snprintf(buffer, sizeof(buffer), "%u", value);
        return *this += static_cast<const char*>(buffer);
    }

    ccString& ccString::operator+=(float value)
    {
        char buffer[kNumberBufferSize];
        std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(value));
        return *this += static_cast<const char*>(buffer);
    }

    ccString& ccString::operator+=(const char* text)
    {
        if (text != nullptr)
            peq(text, static_cast<uint32_t>(std::strlen(text)));
        return *this;
    }

    ccString& ccString::operator+=(const ccString& other)
    {
        if (!other.isEmpty())
            peq(other.c_str(), other.len());
        return *this;
    }

    // ---- Editing ----

    void ccString::insert(uint32_t position, const char* text)
    {
        if (text == nullptr)
            return;
        uint32_t count = static_cast<uint32_t>(std::strlen(text));
        uint32_t oldLength = len();
        position = minU32(position, oldLength);
        uint32_t newLength = oldLength + count;
        char* buffer = getBuffer();

        bool fits = isLong() ? heapCapacity() >= newLength + 1 : newLength <= SHORT_STRING_MAX_LEN;
        if (fits)
        {
            bool own = ownsText(text);
            size_t source = own ? static_cast<size_t>(text - buffer) : 0;
            std::memmove(buffer + position + count, buffer + position, oldLength - position);
            if (!own)
            {
                std::memcpy(buffer + position, text, count);
            }
            else
            {
                // The inserted text is part of the own text and the tail has just moved right by
                // count: its bytes before the position are where they were, the others count further.
                uint32_t before = source < position ? minU32(count, static_cast<uint32_t>(position - source)) : 0;
                std::memmove(buffer + position, buffer + source, before);
                std::memmove(buffer + position + before, buffer + source + before + count, count - before);
            }
            buffer[newLength] = 0;
            setLenField(newLength + 1);
            return;
        }

        char* fresh = s_internalAllocate(newLength + 1);
        if (fresh == nullptr)
            return;
        std::memcpy(fresh, buffer, position);
        std::memcpy(fresh + position, text, count);
        std::memcpy(fresh + position + count, buffer + position, oldLength - position);
        fresh[newLength] = 0;
        if (isLong())
            s_internalFree(heapBuffer(), heapCapacity());
        setLong(newLength + 1, newLength + 1, fresh);
    }

    void ccString::remove(uint32_t position, uint32_t count)
    {
        uint32_t length = len();
        if (c_str() == nullptr || position > length)
            return;
        count = minU32(count, length - position);
        uint32_t newLength = length - count;
        setLenField(newLength + 1);
        char* buffer = getBuffer();
        std::memmove(buffer + position, buffer + position + count, length - position - count);
        buffer[newLength] = 0;
    }

    void ccString::replace(char from, char to)
    {
        if (c_str() == nullptr)
            return;
        char* buffer = getBuffer();
        uint32_t length = len();
        for (uint32_t i = 0; i < length; ++i)
        {
            if (buffer[i] == from)
                buffer[i] = to;
        }
    }

    void ccString::replace(const char* from, const char* to)
    {
        if (from == nullptr || from[0] == 0)
            return;
        // Texts taken from the own storage would change under the edits: work from copies.
        ccString fromCopy;
        ccString toCopy;
        if (ownsText(from))
        {
            fromCopy.copy(from, WHOLE_TEXT);
            from = fromCopy.c_str();
        }
        if (to == nullptr)
            to = "";
        if (ownsText(to))
        {
            toCopy.copy(to, WHOLE_TEXT);
            to = toCopy.c_str() != nullptr ? toCopy.c_str() : "";
        }
        uint32_t fromLength = static_cast<uint32_t>(std::strlen(from));
        uint32_t toLength = static_cast<uint32_t>(std::strlen(to));
        uint32_t position = 0;
        while (!isEmpty() && position < len())
        {
            const char* text = c_str();
            const char* hit = std::strstr(text + position, from);
            if (hit == nullptr)
                break;
            uint32_t at = static_cast<uint32_t>(hit - text);
            remove(at, fromLength);
            insert(at, to);
            position = at + toLength;
        }
    }

    // ---- Comparison and search ----

    bool ccString::operator==(const ccString& other) const
    {
        const char* text = c_str();
        const char* otherText = other.c_str();
        if (text == nullptr || otherText == nullptr)
            return text == otherText;
        return len() == other.len() && std::memcmp(text, otherText, len()) == 0;
    }

    bool ccString::equals(const char* text) const { return ccStringText::equals(c_str(), text); }

    bool ccString::equalsI(const char* text) const { return ccStringText::equalsI(c_str(), text); }

    bool ccString::equalsI(const ccString& other) const
    {
        const char* text = c_str();
        const char* otherText = other.c_str();
        if (text == nullptr || otherText == nullptr)
            return text == otherText;
        return len() == other.len() && ccStringText::compareI(text, otherText) == 0;
    }

    bool ccString::operator<(const char* text) const { return ccStringText::less(c_str(), text); }

    bool ccString::prefixEquals(const char* text) const { return ccStringText::prefixEquals(c_str(), len(), text, false); }

    bool ccString::prefixEqualsI(const char* text) const { return ccStringText::prefixEquals(c_str(), len(), text, true); }

    bool ccString::startWith(const char* text) const { return ccStringText::startWith(c_str(), text, false); }

    bool ccString::startWithI(const char* text) const { return ccStringText::startWith(c_str(), text, true); }

    bool ccString::endWith(const char* text) const { return ccStringText::endWith(c_str(), len(), text, false); }

    bool ccString::endWithI(const char* text) const { return ccStringText::endWith(c_str(), len(), text, true); }

    int32_t ccString::indexOf(char character, uint32_t start) const { return ccStringText::indexOf(c_str(), len(), character, start); }

    int32_t ccString::indexOf(const char* text, uint32_t start) const { return ccStringText::indexOf(c_str(), len(), text, start); }

    int32_t ccString::indexOfAny(const char* characters, uint32_t start) const
    {
        return ccStringText::indexOfAny(c_str(), len(), characters, start);
    }

    int32_t ccString::lastIndexOf(char character) const { return ccStringText::lastIndexOf(c_str(), len(), character); }

    int32_t ccString::lastIndexOf(const char* text) const { return ccStringText::lastIndexOf(c_str(), len(), text); }

    int32_t ccString::lastIndexOfAny(const char* characters) const { return ccStringText::lastIndexOfAny(c_str(), len(), characters); }

    // ---- Free operators ----

    ccString operator+(const ccString& left, const char* right)
    {
        ccString result(left);
        result += right;
        return result;
    }

    ccString operator+(const ccString& left, char right)
    {
        ccString result(left);
        result += right;
        return result;
    }

    ccString operator+(const ccString& left, int right)
    {
        ccString result(left);
        result += right;
        return result;
    }

    ccString operator+(const ccString& left, unsigned int right)
    {
        ccString result(left);
        result += right;
        return result;
    }

    ccString operator+(const ccString& left, const ccString& right)
    {
        ccString result(left);
        result += right;
        return result;
    }

    // ---- Shared text algorithms ----

    namespace ccStringText
    {
        namespace
        {
            // ASCII only, independent of the locale.
            int lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

            bool inSet(char c, const char* characters)
            {
                for (const char* p = characters; *p != 0; ++p)
                {
                    if (*p == c)
                        return true;
                }
                return false;
            }
        }

        int compareI(const char* a, const char* b)
        {
            for (;; ++a, ++b)
            {
                int ca = lowerAscii(static_cast<unsigned char>(*a));
                int cb = lowerAscii(static_cast<unsigned char>(*b));
                if (ca != cb || ca == 0)
                    return ca - cb;
            }
        }

        int compareNI(const char* a, const char* b, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                int ca = lowerAscii(static_cast<unsigned char>(a[i]));
                int cb = lowerAscii(static_cast<unsigned char>(b[i]));
                if (ca != cb || ca == 0)
                    return ca - cb;
            }
            return 0;
        }

        bool equals(const char* text, const char* other)
        {
            if (text == nullptr || other == nullptr)
                return text == other;
            return std::strcmp(text, other) == 0;
        }

        bool equalsI(const char* text, const char* other)
        {
            if (text == nullptr || other == nullptr)
                return text == other;
            return compareI(text, other) == 0;
        }

        bool less(const char* text, const char* other)
        {
            // A null text comes first; nothing comes before a null text.
            if (text == nullptr || other == nullptr)
                return text == nullptr && other != nullptr;
            return std::strcmp(text, other) < 0;
        }

        bool prefixEquals(const char* text, uint32_t length, const char* other, bool ignoreCase)
        {
            if (text == nullptr || other == nullptr)
                return false;
            uint32_t count = minU32(length, static_cast<uint32_t>(std::strlen(other)));
            return ignoreCase ? compareNI(text, other, count) == 0 : std::strncmp(text, other, count) == 0;
        }

        bool startWith(const char* text, const char* prefix, bool ignoreCase)
        {
            if (text == nullptr || prefix == nullptr)
                return false;
            uint32_t count = static_cast<uint32_t>(std::strlen(prefix));
            return ignoreCase ? compareNI(text, prefix, count) == 0 : std::strncmp(text, prefix, count) == 0;
        }

        bool endWith(const char* text, uint32_t length, const char* suffix, bool ignoreCase)
        {
            if (text == nullptr || suffix == nullptr)
                return false;
            uint32_t count = static_cast<uint32_t>(std::strlen(suffix));
            if (count > length)
                return false;
            const char* tail = text + (length - count);
            return ignoreCase ? compareI(tail, suffix) == 0 : std::strcmp(tail, suffix) == 0;
        }

        int32_t indexOf(const char* text, uint32_t length, char character, uint32_t start)
        {
            if (text == nullptr || length == 0 || start >= length)
                return -1;
            for (const char* p = text + start; *p != 0; ++p)
            {
                if (*p == character)
                    return static_cast<int32_t>(p - text);
            }
            return -1;
        }

        int32_t indexOf(const char* text, uint32_t length, const char* search, uint32_t start)
        {
            if (text == nullptr || search == nullptr || length == 0 || start >= length)
                return -1;
            const char* hit = std::strstr(text + start, search);
            return hit != nullptr ? static_cast<int32_t>(hit - text) : -1;
        }

        int32_t indexOfAny(const char* text, uint32_t length, const char* characters, uint32_t start)
        {
            if (text == nullptr || characters == nullptr || length == 0 || start >= length)
                return -1;
            for (const char* p = text + start; *p != 0; ++p)
            {
                if (inSet(*p, characters))
                    return static_cast<int32_t>(p - text);
            }
            return -1;
        }

        int32_t lastIndexOf(const char* text, uint32_t length, char character)
        {
            if (text == nullptr)
                return -1;
            // The terminator is the first byte looked at.
            for (int64_t i = length; i >= 0; --i)
            {
                if (text[i] == character)
                    return static_cast<int32_t>(i);
            }
            return -1;
        }

        int32_t lastIndexOf(const char* text, uint32_t length, const char* search)
        {
            if (text == nullptr || search == nullptr)
                return -1;
            const char* end = text + length;
            const char* hit = std::strstr(text, search);
            int32_t last = -1;
            while (hit != nullptr)
            {
                last = static_cast<int32_t>(hit - text);
                if (hit >= end)
                    break;
                // Occurrences may overlap: search again from one past the hit.
                hit = std::strstr(hit + 1, search);
            }
            return last;
        }

        int32_t lastIndexOfAny(const char* text, uint32_t length, const char* characters)
        {
            if (text == nullptr || characters == nullptr)
                return -1;
            // The terminator is looked at too, but a set (itself a C string) never holds a zero.
            for (int64_t i = length; i >= 0; --i)
            {
                if (inSet(text[i], characters))
                    return static_cast<int32_t>(i);
            }
            return -1;
        }
    }
}
