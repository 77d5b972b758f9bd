// ccUniString: exact-size buffers from the general heap, assignment, appending and formatting
// of 16-bit text.
#include "Common/CommonCore/ccUniString.h"

#include "Common/CommonCore/ccCommon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace CommonCore
{
    namespace
    {
        const char* const kSourceFile = "Common/CommonCore/ccUniString";

        // Formatting keeps at most this many units, terminator included.
        constexpr uint32_t kFormatBufferSize = 1024;

        // The formatted text: at most kFormatBufferSize - 1 units; what does not fit is cut.
        struct WideFormatBuffer
        {
            char16_t units[kFormatBufferSize];
            uint32_t count = 0;

            bool full() const { return count >= kFormatBufferSize - 1; }
            void put(char16_t unit)
            {
                if (!full())
                    units[count++] = unit;
            }
            void repeat(char16_t unit, uint32_t times)
            {
                for (; times > 0 && !full(); --times)
                    put(unit);
            }
        };

        // A precision beyond this value changes no kept unit (every digit a double or long double
        // has lies before it; past it come only zeros, beyond the kept text), so it is capped
        // there and the work of one placeholder stays bounded whatever the format says. Widths
        // cost only the units that are kept; they are read up to the C library's limit.
        constexpr int64_t kPrecisionLimit = 16500;
        constexpr int64_t kWidthLimit = INT32_MAX;

        bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

        // Reads a run of decimal digits, capped at limit.
        int64_t readField(const char16_t*& p, int64_t limit)
        {
            int64_t value = 0;
            for (; isDigit(*p); ++p)
                value = std::min<int64_t>(value * 10 + (*p - u'0'), limit);
            return value;
        }

        enum class Length
        {
            None,
            Char,       // hh
            Short,      // h
            Long,       // l, and w of texts and characters
            LongLong,   // ll
            Max,        // j
            Size,       // z
            Difference, // t
            LongDouble, // L
        };

        // A text in its field: cut to precision units when one is given (-1: none), padded with
        // blanks to width on the left, or on the right when leftAlign. 8-bit text is widened byte
        // by byte.
        template <typename Char>
        void putText(WideFormatBuffer& out, const Char* text, bool leftAlign, int64_t width, int64_t precision)
        {
            if (text == nullptr)
            {
                putText(out, u"(null)", leftAlign, width, precision);
                return;
            }
            int64_t length = 0;
            while (text[length] != 0 && (precision < 0 || length < precision))
                ++length;
            const uint32_t padding = length < width ? static_cast<uint32_t>(std::min<int64_t>(width - length, kFormatBufferSize)) : 0u;
            if (!leftAlign)
                out.repeat(u' ', padding);
            for (int64_t i = 0; i < length && !out.full(); ++i)
                out.put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
            if (leftAlign)
                out.repeat(u' ', padding);
        }

        // The flags of a placeholder.
        struct Flags
        {
            bool leftAlign = false; // '-'
            bool zeroPad = false;   // '0'
            char passed[4] = {};    // '+', ' ' and '#', handed on to the C library
        };

        // One numeric conversion: the C library prints the body ("%", the passed flags, ".*" when a
        // precision is given, then the length and conversion, for example "lld"), and the field
        // is padded here: blanks after it when left-aligned, zeros after its sign and "0x" prefix
        // when zero-padded (canZeroPad: no integer precision, a finite value), blanks before it
        // otherwise. The C library's format is assembled from the checked characters of the
        // placeholder only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        template <typename Value>
        void putNumber(WideFormatBuffer& out, const Flags& flags, int64_t width, int64_t precision, bool canZeroPad, const char* conversion,
                       Value value)
        {
            char directive[16];
            std::snprintf(directive, sizeof(directive), "%%%s%s%s", flags.passed, precision < 0 ? "" : ".*", conversion);
            char narrow[kFormatBufferSize];
            int written = precision < 0 ? std::snprintf(narrow, sizeof(narrow), directive, value)
                                        : std::snprintf(narrow, sizeof(narrow), directive, static_cast<int>(precision), value);
            if (written < 0)
                return;
            const int64_t length = written;
            const size_t stored = std::min(static_cast<size_t>(written), sizeof(narrow) - 1);
            const uint32_t padding = width > length ? static_cast<uint32_t>(std::min<int64_t>(width - length, kFormatBufferSize)) : 0u;

            size_t prefix = 0;
            const bool zeroPad = flags.zeroPad && !flags.leftAlign && canZeroPad;
            if (zeroPad)
            {
                if (stored > 0 && (narrow[0] == '-' || narrow[0] == '+' || narrow[0] == ' '))
                    prefix = 1;
                if (stored >= prefix + 2 && narrow[prefix] == '0' && (narrow[prefix + 1] == 'x' || narrow[prefix + 1] == 'X'))
                    prefix += 2;
            }
            auto putBody = [&](size_t from, size_t to)
            {
                for (size_t i = from; i < to && !out.full(); ++i)
                    out.put(static_cast<char16_t>(static_cast<unsigned char>(narrow[i])));
            };
            if (flags.leftAlign)
            {
                putBody(0, stored);
                out.repeat(u' ', padding);
            }
            else if (zeroPad)
            {
                putBody(0, prefix);
                out.repeat(u'0', padding);
                putBody(prefix, stored);
            }
            else
            {
                out.repeat(u' ', padding);
                putBody(0, stored);
            }
        }
#pragma GCC diagnostic pop

        // The 16-bit printf of the system. Every argument is taken here, in placeholder order.
        void formatWide(WideFormatBuffer& out, const char16_t* format, va_list args)
        {
            if (format == nullptr)
                return;
            const char16_t* p = format;
            while (*p != 0 && !out.full())
            {
                if (*p != u'%')
                {
                    out.put(*p++);
                    continue;
                }
                const char16_t* placeholder = p++;

                // Flags; each passed one is kept once, so the C library's format stays short.
                Flags flags;
                uint32_t passedCount = 0;
                for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0'; ++p)
                {
                    const char flag = static_cast<char>(*p);
                    if (flag == '-')
                        flags.leftAlign = true;
                    else if (flag == '0')
                        flags.zeroPad = true;
                    else if (std::memchr(flags.passed, flag, passedCount) == nullptr)
                        flags.passed[passedCount++] = flag;
                }

                int64_t width = 0;
                if (*p == u'*')
                {
                    int64_t given = va_arg(args, int);
                    if (given < 0)
                    {
                        // A negative width argument is the '-' flag and its absolute value.
                        flags.leftAlign = true;
                        given = -given;
                    }
                    width = given;
                    ++p;
                }
                else
                    width = readField(p, kWidthLimit);

                int64_t precision = -1;
                if (*p == u'.')
                {
                    ++p;
                    if (*p == u'*')
                    {
                        int given = va_arg(args, int);
                        precision = given < 0 ? -1 : std::min<int64_t>(given, kPrecisionLimit);
                        ++p;
                    }
                    else
                        precision = readField(p, kPrecisionLimit);
                }

                Length length = Length::None;
                bool narrow = false; // h or hh: an 8-bit text or character
                if (*p == u'h')
                {
                    ++p;
                    length = Length::Short;
                    narrow = true;
                    if (*p == u'h')
                    {
                        ++p;
                        length = Length::Char;
                    }
                }
                else if (*p == u'l')
                {
                    ++p;
                    length = Length::Long;
                    if (*p == u'l')
                    {
                        ++p;
                        length = Length::LongLong;
                    }
                }
                else if (*p == u'w')
                {
                    ++p;
                    length = Length::Long;
                }
                else if (*p == u'j' || *p == u'z' || *p == u't' || *p == u'L')
                {
                    length = *p == u'j' ? Length::Max : *p == u'z' ? Length::Size : *p == u't' ? Length::Difference : Length::LongDouble;
                    ++p;
                }

                switch (*p)
                {
                case u'%':
                    out.put(u'%');
                    break;

                case u'd':
                case u'i':
                {
                    long long value = 0;
                    switch (length)
                    {
                    case Length::Char:
                        value = static_cast<signed char>(va_arg(args, int));
                        break;
                    case Length::Short:
                        value = static_cast<short>(va_arg(args, int));
                        break;
                    case Length::Long:
                        value = va_arg(args, long);
                        break;
                    case Length::Max:
                        value = static_cast<long long>(va_arg(args, intmax_t));
                        break;
                    case Length::Size:
                    case Length::Difference:
                        value = static_cast<long long>(va_arg(args, ptrdiff_t));
                        break;
                    case Length::LongLong:
                    case Length::LongDouble:
                        value = va_arg(args, long long);
                        break;
                    case Length::None:
                        value = va_arg(args, int);
                        break;
                    }
                    putNumber(out, flags, width, precision, precision < 0, "lld", value);
                    break;
                }

                case u'u':
                case u'o':
                case u'x':
                case u'X':
                {
                    unsigned long long value = 0;
                    switch (length)
                    {
                    case Length::Char:
                        value = static_cast<unsigned char>(va_arg(args, unsigned int));
                        break;
                    case Length::Short:
                        value = static_cast<unsigned short>(va_arg(args, unsigned int));
                        break;
                    case Length::Long:
                        value = va_arg(args, unsigned long);
                        break;
                    case Length::Max:
                        value = static_cast<unsigned long long>(va_arg(args, uintmax_t));
                        break;
                    case Length::Size:
                    case Length::Difference:
                        value = static_cast<unsigned long long>(va_arg(args, size_t));
                        break;
                    case Length::LongLong:
                    case Length::LongDouble:
                        value = va_arg(args, unsigned long long);
                        break;
                    case Length::None:
                        value = va_arg(args, unsigned int);
                        break;
                    }
                    const char* conversion = *p == u'u' ? "llu" : *p == u'o' ? "llo" : *p == u'x' ? "llx" : "llX";
                    putNumber(out, flags, width, precision, precision < 0, conversion, value);
                    break;
                }

                case u'f':
                case u'F':
                case u'e':
                case u'E':
                case u'g':
                case u'G':
                case u'a':
                case u'A':
                {
                    const char letter = static_cast<char>(*p);
                    if (length == Length::LongDouble)
                    {
                        const long double value = va_arg(args, long double);
                        const char conversion[3] = {'L', letter, 0};
                        putNumber(out, flags, width, precision, std::isfinite(value), conversion, value);
                    }
                    else
                    {
                        const double value = va_arg(args, double);
                        const char conversion[2] = {letter, 0};
                        putNumber(out, flags, width, precision, std::isfinite(value), conversion, value);
                    }
                    break;
                }

                case u'p':
                    putNumber(out, flags, width, precision, false, "p", va_arg(args, void*));
                    break;

                case u'c':
                case u'C':
                {
                    // %c is a 16-bit unit, %hc and %C an 8-bit character (widened).
                    const int given = va_arg(args, int);
                    const char16_t unit =
                        narrow || *p == u'C' ? static_cast<char16_t>(static_cast<unsigned char>(given)) : static_cast<char16_t>(given);
                    const uint32_t padding = width > 1 ? static_cast<uint32_t>(width - 1) : 0u;
                    if (!flags.leftAlign)
                        out.repeat(u' ', padding);
                    out.put(unit);
                    if (flags.leftAlign)
                        out.repeat(u' ', padding);
                    break;
                }

                case u's':
                case u'S':
                    // %s is a 16-bit text, %hs and %S an 8-bit one.
                    if (narrow || *p == u'S')
                        putText(out, va_arg(args, const char*), flags.leftAlign, width, precision);
                    else
                        putText(out, va_arg(args, const char16_t*), flags.leftAlign, width, precision);
                    break;

                default:
                    // Not a placeholder of this printer (or the format ended inside one): its
                    // text is kept as it stands and no argument is taken.
                    while (placeholder != p && !out.full())
                        out.put(*placeholder++);
                    continue;
                }
                ++p;
            }
        }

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

    ccUniString::ccUniString(const char16_t* text, uint32_t count) : m_buffer(nullptr), m_length(0), m_capacity(0) { assign(text, count); }

    ccUniString::ccUniString(const ccUniString& other) : m_buffer(nullptr), m_length(0), m_capacity(0)
    {
        assign(other.m_buffer, other.len());
    }

    ccUniString::ccUniString(ccUniString&& other) noexcept
        : m_buffer(other.m_buffer), m_length(other.m_length), m_capacity(other.m_capacity)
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

    void ccUniString::format(const char16_t* formatText, ...)
    {
        va_list args;
        va_start(args, formatText);
        formatV(formatText, args);
        va_end(args);
    }

    void ccUniString::formatV(const char16_t* formatText, va_list args)
    {
        // An argument may point into this string's own buffer: the text is finished in the stack
        // buffer before the old buffer goes.
        WideFormatBuffer out;
        formatWide(out, formatText, args);
        char16_t* fresh = allocateUnits(out.count + 1);
        if (fresh == nullptr)
            return;
        std::memcpy(fresh, out.units, out.count * sizeof(char16_t));
        fresh[out.count] = 0;
        freeUnits(m_buffer);
        m_buffer = fresh;
        m_length = out.count + 1;
        m_capacity = out.count + 1;
    }
}
