// ccUniString: the 16-bit (UTF-16 code unit) string used for displayed and localised text.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdarg>
#include <cstdint>

namespace CommonCore
{
    // Fields: buffer (owned, null when empty), units + 1 (0: empty, no terminator), capacity in units.
    // Every buffer comes from the general heap with the tag "W_String"; growth is exact.
    class CC_API ccUniString
    {
    public:
        ccUniString() : m_buffer(nullptr), m_length(0), m_capacity(0) {}
        ccUniString(const char16_t* text, uint32_t count);
        ccUniString(const ccUniString& other);
        ccUniString(ccUniString&& other) noexcept;
        ~ccUniString();

        ccUniString& operator=(const ccUniString& other);
        ccUniString& operator=(ccUniString&& other) noexcept;

        // Replaces the text by count units of the given text, in a new buffer of exactly count + 1 units.
        void assign(const char16_t* text, uint32_t count);
        // Appends count units; the buffer grows to exactly what is needed.
        void append(const char16_t* text, uint32_t count);
        // Makes room for n units, terminator included (nothing when the text already takes that many).
        void reserve(uint32_t n);
        // Sets the length to n units with a terminator at n; the first n units are what the buffer holds.
        void forceLen(uint32_t n);
        // Frees the buffer; the string becomes empty.
        void destroy();

        // printf-style formatting of a 16-bit format with the wide printer's conventions of the
        // system: %s, %ls and %ws take a 16-bit text, %hs and %S an 8-bit text (each byte widened
        // to the code point of the same value); %c, %lc and %wc take a 16-bit unit, %hc and %C an
        // 8-bit character; the numeric conversions (d i u o x X f F e E g G a A p) and their flags,
        // widths, precisions ('*' included) and length modifiers (hh h l ll j z t L) are the C
        // library's; "%%" is a percent sign. A placeholder that is none of these (%n included) is
        // copied as text (only its '*' fields take arguments). A null text argument prints "(null)". The text is
        // built in a 1024-unit buffer, so at most 1023 units are kept, and then stored in a new
        // buffer of exactly its length + 1. A null format gives an empty text.
        void format(const char16_t* formatText, ...);
        void formatV(const char16_t* formatText, va_list args);

        const char16_t* c_str() const { return m_buffer; }
        char16_t* getBuffer() { return m_buffer; }
        uint32_t len() const { return m_length == 0 ? 0 : m_length - 1; }
        bool empty() const { return m_length <= 1; }
        bool isEmpty() const { return empty(); }
        uint32_t getCapacity() const { return m_capacity; }

    private:
        static char16_t* allocateUnits(uint32_t units);
        static void freeUnits(char16_t* buffer);

        char16_t* m_buffer;
        uint32_t m_length;
        uint32_t m_capacity;
    };

    static_assert(sizeof(ccUniString) == 16, "buffer pointer, length + 1 and capacity");
}
