// ccBufferedString<N>: an 8-bit string with an inline array of N bytes that goes to the heap
// only when a text does not fit; ccBufferedStringBase holds the fields and the shared members.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdarg>
#include <cstdint>

namespace CommonCore
{
    // Fields: buffer (null until the first text, then the inline array or a heap buffer),
    // length + 1 (0: empty, no terminator), capacity of the current storage. The derived
    // template's inline array follows these fields directly; it hands the array to the
    // members that may store into it.
    class CC_API ccBufferedStringBase
    {
    public:
        const char* c_str() const { return m_buffer; }
        operator const char*() const { return m_buffer; }
        uint32_t len() const { return m_length == 0 ? 0 : m_length - 1; }
        uint32_t getBufsize() const { return m_capacity; }
        bool empty() const { return m_length == 0; }
        bool isEmpty() const { return m_length == 0; }

        // Empty text; the storage is kept.
        void clear();
        // Removes up to count characters from the position (which must not exceed the length).
        void remove(uint32_t position, uint32_t count);
        void replace(char from, char to);

        // Same rules as ccString: where either side is null, equality holds only when both are null.
        bool operator==(const ccBufferedStringBase& other) const;
        bool operator!=(const ccBufferedStringBase& other) const { return !(*this == other); }
        bool operator==(const char* text) const { return equals(text); }
        bool operator!=(const char* text) const { return !equals(text); }
        bool equals(const char* text) const;
        bool equalsI(const char* text) const;
        bool operator<(const char* text) const;
        bool prefixEquals(const char* text) const;
        bool prefixEqualsI(const char* text) const;
        bool startWith(const char* text) const;
        bool startWithI(const char* text) const;
        bool endWith(const char* text) const;
        bool endWithI(const char* text) const;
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
            return m_buffer[index];
        }
        template <typename Index>
        char& operator[](Index index)
        {
            return m_buffer[index];
        }

    protected:
        ccBufferedStringBase() : m_buffer(nullptr), m_length(0), m_capacity(0) {}
        ccBufferedStringBase(const ccBufferedStringBase&) = delete;
        ccBufferedStringBase& operator=(const ccBufferedStringBase&) = delete;
        ~ccBufferedStringBase() = default;

        // Heap buffers: string heap (tag "String") below 1024 bytes, general heap (tag "StringLarge") from 1024.
        static char* internalAllocate(uint32_t bytes);
        static void internalFree(char* buffer, uint32_t capacity);

        // The members below take the derived string's inline array and its size.
        bool reserveStorage(uint32_t bytes, char* inlineArray, uint32_t inlineSize);
        bool ensureCapacity(uint32_t bytes, char* inlineArray, uint32_t inlineSize);
        void copyText(const char* text, uint32_t count, char* inlineArray, uint32_t inlineSize);
        void appendText(const char* text, uint32_t count, char* inlineArray, uint32_t inlineSize);
        void formatInto(char* inlineArray, uint32_t inlineSize, const char* formatText, va_list args)
            __attribute__((format(printf, 4, 0)));
        void insertText(uint32_t position, const char* text, char* inlineArray, uint32_t inlineSize);
        void replaceText(const char* from, const char* to, char* inlineArray, uint32_t inlineSize);
        void setLength(uint32_t n, char* inlineArray, uint32_t inlineSize);
        void destroyStorage(const char* inlineArray);
        // Takes the other string's text: its heap buffer is taken over, inline text is copied.
        void moveFrom(ccBufferedStringBase& other, const char* otherInline, char* inlineArray, uint32_t inlineSize);

        char* m_buffer;
        uint32_t m_length;
        uint32_t m_capacity;
    };

    static_assert(sizeof(ccBufferedStringBase) == 16, "buffer pointer, length + 1 and capacity");

    template <uint32_t N>
    class CC_API ccBufferedString : public ccBufferedStringBase
    {
        static_assert(N >= 2, "the inline array holds at least one character and the terminator");

    public:
        ccBufferedString() : m_inline{} {}
        ccBufferedString(const char* text) : m_inline{} { *this = text; }
        ccBufferedString(const char* text, uint32_t count) : m_inline{} { copy(text, count); }
        ccBufferedString(const ccBufferedString& other) : ccBufferedStringBase(), m_inline{} { copy(other.c_str(), other.len()); }
        ccBufferedString(ccBufferedString&& other) noexcept : ccBufferedStringBase(), m_inline{}
        {
            moveFrom(other, other.m_inline, m_inline, N);
        }
        ~ccBufferedString() { destroyStorage(m_inline); }

        ccBufferedString& operator=(const char* text)
        {
            copy(text, text != nullptr ? textLength(text) : 0);
            return *this;
        }
        ccBufferedString& operator=(const ccBufferedString& other)
        {
            copy(other.c_str(), other.len());
            return *this;
        }
        ccBufferedString& operator=(const ccBufferedStringBase& other)
        {
            copy(other.c_str(), other.len());
            return *this;
        }
        ccBufferedString& operator=(ccBufferedString&& other) noexcept
        {
            if (&other != this)
            {
                destroyStorage(m_inline);
                moveFrom(other, other.m_inline, m_inline, N);
            }
            return *this;
        }

        // Copies exactly count bytes (a null text or a count of 0 leaves the string empty, without storage).
        void copy(const char* text, uint32_t count) { copyText(text, count, m_inline, N); }
        // Appends exactly count bytes.
        void peq(const char* text, uint32_t count) { appendText(text, count, m_inline, N); }

        ccBufferedString& operator+=(char character)
        {
            peq(&character, 1);
            return *this;
        }
        ccBufferedString& operator+=(const char* text)
        {
            if (text != nullptr)
                peq(text, textLength(text));
            return *this;
        }
        ccBufferedString& operator+=(const ccBufferedStringBase& other)
        {
            peq(other.c_str(), other.len());
            return *this;
        }

        // printf-style; at most 1023 characters are kept.
        void format(const char* formatText, ...) __attribute__((format(printf, 2, 3)))
        {
            va_list args;
            va_start(args, formatText);
            formatV(formatText, args);
            va_end(args);
        }
        void formatV(const char* formatText, va_list args) __attribute__((format(printf, 2, 0)))
        {
            formatInto(m_inline, N, formatText, args);
        }

        // Inserts the text at the position (clamped to the length).
        void insert(uint32_t position, const char* text) { insertText(position, text, m_inline, N); }
        using ccBufferedStringBase::replace;
        void replace(const char* from, const char* to) { replaceText(from, to, m_inline, N); }

        // Room for n characters and a terminator.
        void reserve(uint32_t n) { ensureCapacity(n + 1, m_inline, N); }
        // Sets the length to n with a terminator at n; the first n characters are what the storage holds.
        void forceLen(uint32_t n) { setLength(n, m_inline, N); }
        void resize(uint32_t n) { setLength(n, m_inline, N); }
        // Frees a heap buffer and forgets the storage.
        void destroy() { destroyStorage(m_inline); }

        static constexpr uint32_t getInlineSize() { return N; }

    protected:
        bool internalReserve(uint32_t bytes) { return reserveStorage(bytes, m_inline, N); }

    private:
        static uint32_t textLength(const char* text)
        {
            uint32_t length = 0;
            while (text[length] != 0)
                ++length;
            return length;
        }

        char m_inline[N];
    };
}
