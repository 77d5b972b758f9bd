// ccString: the common library's 16-byte 8-bit string. Up to 14 characters live inside
// the object; longer texts live in one owned heap buffer.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdarg>
#include <cstdint>

namespace CommonCore
{
    // Two forms share the 16 bytes, told apart by bit 0 of the first byte (the heap flag):
    //  short: u8 header (bit 0 = 0, bits 1-7 = length + 1), then 15 bytes of characters;
    //  long:  u32 header (bit 0 = 1, bits 1-31 = length + 1), u32 capacity, buffer pointer.
    // A stored length + 1 of 0 is the null string (c_str is null); 1 is the empty string.
    class CC_API ccString
    {
    public:
        static constexpr uint32_t SHORT_STRING_MAX_LEN = 14;
        static constexpr uint32_t SHORT_STRING_MAX_LEN_WITH_ZERO = 15;
        // Buffers of this capacity or more come from the general heap, smaller ones from the string heap.
        static constexpr uint32_t LARGE_BUFFER_SIZE = 1024;
        // Length argument meaning "up to the terminator".
        static constexpr uint32_t WHOLE_TEXT = ~0u;

        ccString() : m_data{} {}
        ccString(const char* text);
        ccString(const char* text, uint32_t length);
        ccString(const ccString& other);
        ccString(ccString&& other) noexcept;
        ~ccString()
        {
            if (isLong())
                release();
        }

        ccString& operator=(const char* text);
        ccString& operator=(const ccString& other);
        ccString& operator=(ccString&& other) noexcept;

        // Copies length bytes of the text (WHOLE_TEXT: up to its terminator). A null or empty
        // text makes the string null.
        void copy(const char* text, uint32_t length = WHOLE_TEXT);

        // Frees the heap buffer without touching the fields (the object must be reset or dropped next).
        void release();
        // Null string; a long string keeps its buffer.
        void clear();
        void reset() { clear(); }
        // Frees the heap buffer and zeroes the object.
        void destroy();
        // Zeroes the object without freeing anything.
        void initDefault();

        const char* c_str() const { return lenField() == 0 ? nullptr : getBuffer(); }
        const char* str() const { return c_str(); }
        operator const char*() const { return c_str(); }
        // The storage: the inline characters of a short string (never null) or the heap buffer.
        const char* getBuffer() const { return isLong() ? heapBuffer() : inlineChars(); }
        char* getBuffer() { return isLong() ? heapBuffer() : inlineChars(); }

        uint32_t len() const
        {
            uint32_t field = lenField();
            return field == 0 ? 0 : field - 1;
        }
        bool isEmpty() const { return len() == 0; }
        bool empty() const { return len() == 0; }
        uint32_t getCapacity() const { return isLong() ? heapCapacity() : SHORT_STRING_MAX_LEN_WITH_ZERO; }
        bool isLong() const { return (m_data[0] & 1u) != 0; }
        bool isShort() const { return !isLong(); }
        void setAsLong() { m_data[0] = static_cast<uint8_t>(m_data[0] | 1u); }
        void setAsShort() { m_data[0] = static_cast<uint8_t>(m_data[0] & ~1u); }

        // Room for n characters and a terminator.
        void reserve(uint32_t n);
        // Sets the length to n with a terminator at n; the first n characters are what the storage holds.
        void forceLen(uint32_t n);
        void resize(uint32_t n);

        // printf-style; at most 1023 characters are kept.
        void format(const char* formatText, ...) __attribute__((format(printf, 2, 3)));
        void formatV(const char* formatText, va_list args) __attribute__((format(printf, 2, 0)));

        ccString& operator+=(char character);
        ccString& operator+=(int value);
        ccString& operator+=(unsigned int value);
        ccString& operator+=(float value);
        ccString& operator+=(const char* text);
        ccString& operator+=(const ccString& other);
        // Appends exactly count bytes of the text.
        void peq(const char* text, uint32_t count);
        void append(const char* begin, const char* end);

        // Inserts the text at the position (clamped to the length).
        void insert(uint32_t position, const char* text);
        // Removes up to count characters from the position (which must not exceed the length).
        void remove(uint32_t position, uint32_t count);
        void replace(char from, char to);
        // Replaces every occurrence of a substring, left to right, never rescanning inserted text.
        void replace(const char* from, const char* to);

        // Equality and order: where either side is null, equality holds only when both are null.
        bool operator==(const ccString& other) const;
        bool operator!=(const ccString& other) const { return !(*this == other); }
        bool operator==(const char* text) const { return equals(text); }
        bool operator!=(const char* text) const { return !equals(text); }
        bool equals(const char* text) const;
        bool equalsI(const char* text) const;
        bool equalsI(const ccString& other) const;
        // Byte-wise order; a null string comes before every text.
        bool operator<(const char* text) const;
        bool prefixEquals(const char* text) const;
        bool prefixEqualsI(const char* text) const;
        bool startWith(const char* text) const;
        bool startWithI(const char* text) const;
        bool endWith(const char* text) const;
        bool endWithI(const char* text) const;

        // Searches answer -1 when nothing is found.
        int32_t indexOf(char character, uint32_t start = 0) const;
        int32_t indexOf(const char* text, uint32_t start = 0) const;
        int32_t indexOfAny(const char* characters, uint32_t start = 0) const;
        int32_t lastIndexOf(char character) const;
        int32_t lastIndexOf(const char* text) const;
        int32_t lastIndexOfAny(const char* characters) const;

        // No bounds check: the caller keeps the index within the length.
        template <typename Index>
        const char& operator[](Index index) const
        {
            return getBuffer()[index];
        }
        template <typename Index>
        char& operator[](Index index)
        {
            return getBuffer()[index];
        }

        // Heap buffers: string heap (tag "String") below 1024 bytes, general heap (tag "StringLarge") from 1024.
        static char* s_internalAllocate(uint32_t size);
        static void s_internalFree(char* buffer, uint32_t capacity);

    private:
        bool grow(uint32_t bytes);
        void makeNull();
        bool ownsText(const char* text) const;

        // The fields are read and written bytewise: the two forms overlay the same 16 bytes.
        uint32_t lenField() const
        {
            if (!isLong())
                return static_cast<uint32_t>(m_data[0] >> 1);
            uint32_t header;
            __builtin_memcpy(&header, m_data, sizeof(header));
            return header >> 1;
        }
        void setLenField(uint32_t field)
        {
            if (!isLong())
            {
                m_data[0] = static_cast<uint8_t>(field << 1);
                return;
            }
            uint32_t header = (field << 1) | 1u;
            __builtin_memcpy(m_data, &header, sizeof(header));
        }
        uint32_t heapCapacity() const
        {
            uint32_t capacity;
            __builtin_memcpy(&capacity, m_data + 4, sizeof(capacity));
            return capacity;
        }
        char* heapBuffer() const
        {
            char* buffer;
            __builtin_memcpy(&buffer, m_data + 8, sizeof(buffer));
            return buffer;
        }
        void setLong(uint32_t field, uint32_t capacity, char* buffer)
        {
            uint32_t header = (field << 1) | 1u;
            __builtin_memcpy(m_data, &header, sizeof(header));
            __builtin_memcpy(m_data + 4, &capacity, sizeof(capacity));
            __builtin_memcpy(m_data + 8, &buffer, sizeof(buffer));
        }
        const char* inlineChars() const { return reinterpret_cast<const char*>(m_data + 1); }
        char* inlineChars() { return reinterpret_cast<char*>(m_data + 1); }

        alignas(8) uint8_t m_data[16];
    };

    static_assert(sizeof(ccString) == 16, "ccString is a 16-byte value shared with the string utilities");

    CC_API ccString operator+(const ccString& left, const char* right);
    CC_API ccString operator+(const ccString& left, char right);
    CC_API ccString operator+(const ccString& left, int right);
    CC_API ccString operator+(const ccString& left, unsigned int right);
    CC_API ccString operator+(const ccString& left, const ccString& right);

    // Text algorithms shared by the 8-bit string types. Each takes the string's text pointer
    // (null for a null string) and its length, and follows the null rule of ccString.
    namespace ccStringText
    {
        CC_API int compareI(const char* a, const char* b);
        CC_API int compareNI(const char* a, const char* b, uint32_t count);
        CC_API bool equals(const char* text, const char* other);
        CC_API bool equalsI(const char* text, const char* other);
        CC_API bool less(const char* text, const char* other);
        CC_API bool prefixEquals(const char* text, uint32_t length, const char* other, bool ignoreCase);
        CC_API bool startWith(const char* text, const char* prefix, bool ignoreCase);
        CC_API bool endWith(const char* text, uint32_t length, const char* suffix, bool ignoreCase);
        CC_API int32_t indexOf(const char* text, uint32_t length, char character, uint32_t start);
        CC_API int32_t indexOf(const char* text, uint32_t length, const char* search, uint32_t start);
        CC_API int32_t indexOfAny(const char* text, uint32_t length, const char* characters, uint32_t start);
        CC_API int32_t lastIndexOf(const char* text, uint32_t length, char character);
        CC_API int32_t lastIndexOf(const char* text, uint32_t length, const char* search);
        CC_API int32_t lastIndexOfAny(const char* text, uint32_t length, const char* characters);
    }
}
