// ccStringUtil value conversions: text forms of booleans, numbers (with named limits), vectors,
// matrices and float arrays, readable numbers for display, and 8-bit / 16-bit text conversion.
#include "Common/CommonCore/ccStringUtil.h"

#include "Common/CommonCore/ccTokenDictionary.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace CommonCore
{
    namespace
    {
        // Named limits accepted by the numeric readers, one dictionary per type. The 64-bit tables
        // hold the 32-bit limits, as the data files have always spelled them.
        const ccTokenDictionaryBase<char> s_charLimits[] = {{"CHAR_MAX", 127}, {"CHAR_MIN", -128}, {nullptr, 0}};
        const ccTokenDictionaryBase<unsigned char> s_ucharLimits[] = {{"UCHAR_MAX", 255}, {"UCHAR_MIN", 0}, {nullptr, 0}};
        const ccTokenDictionaryBase<short> s_shortLimits[] = {{"SHRT_MAX", 32767}, {"SHRT_MIN", -32768}, {nullptr, 0}};
        const ccTokenDictionaryBase<unsigned short> s_ushortLimits[] = {{"USHRT_MAX", 65535}, {"USHRT_MIN", 0}, {nullptr, 0}};
        const ccTokenDictionaryBase<int> s_intLimits[] = {{"INT_MAX", 2147483647}, {"INT_MIN", -2147483647 - 1}, {nullptr, 0}};
        const ccTokenDictionaryBase<unsigned int> s_uintLimits[] = {{"UINT_MAX", 4294967295u}, {"UINT_MIN", 0}, {nullptr, 0}};
        const ccTokenDictionaryBase<int64_t> s_longLimits[] = {{"LONG_MAX", 2147483647}, {"LONG_MIN", -2147483647 - 1}, {nullptr, 0}};
        const ccTokenDictionaryBase<uint64_t> s_ulongLimits[] = {{"ULONG_MAX", 4294967295u}, {"ULONG_MIN", 0}, {nullptr, 0}};
        const ccTokenDictionaryBase<char16_t> s_wcharLimits[] = {{"WCHAR_MAX", 65535}, {"WCHAR_MIN", 0}, {nullptr, 0}};
        const ccTokenDictionaryBase<float> s_floatLimits[] = {
            {"FLT_MAX", 3.402823466e38f}, {"-FLT_MAX", -3.402823466e38f}, {"FLT_MIN", 1.175494351e-38f}, {nullptr, 0.0f}};
        const ccTokenDictionaryBase<double> s_doubleLimits[] = {{"DBL_MAX", 1.7976931348623157e308},
                                                                {"-DBL_MAX", -1.7976931348623157e308},
                                                                {"DBL_MIN", 2.2250738585072014e-308},
                                                                {nullptr, 0.0}};

        // Stack copies: integers and vectors read at most 255 characters, floating point and matrices 511.
        constexpr uint32_t SHORT_COPY = 256;
        constexpr uint32_t LONG_COPY = 512;
        // Longest field of a float array.
        constexpr uint32_t MAX_FIELD = 255;

        // Copies at most N - 1 bytes of the text without its ' ' characters; returns the length.
        template <uint32_t N>
        uint32_t copyWithoutSpaces(const char* text, char (&buffer)[N])
        {
            uint32_t length = 0;
            for (uint32_t i = 0; text != nullptr && i < N - 1 && text[i] != 0; ++i)
            {
                if (text[i] != ' ')
                    buffer[length++] = text[i];
            }
            buffer[length] = 0;
            return length;
        }

        // The first count characters of the text equal the (lower-case) word, ignoring ASCII case.
        bool startsWithWordI(const char* text, const char* word, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (ccStringUtil::toLower(text[i]) != word[i] || text[i] == 0)
                    return false;
            }
            return true;
        }

        bool equalsWordI(const char* text, const char* word)
        {
            uint32_t length = static_cast<uint32_t>(std::strlen(word));
            return startsWithWordI(text, word, length) && text[length] == 0;
        }

        inline bool isBlank(char character)
        {
            auto byte = static_cast<unsigned char>(character);
            return byte >= 1 && byte <= 32;
        }

        // "%f": leading white space skipped, as long a number as possible, the rest ignored.
        bool scanFloat(const char* text, float& out)
        {
            char* end = nullptr;
            float value = std::strtof(text, &end);
            if (end == text)
                return false;
            out = value;
            return true;
        }

        bool scanDouble(const char* text, double& out)
        {
            char* end = nullptr;
            double value = std::strtod(text, &end);
            if (end == text)
                return false;
            out = value;
            return true;
        }

        // The value of a named limit; the dictionary default (0) is stored even when no name matches.
        template <typename Out, typename T>
        bool lookUpLimit(const ccTokenDictionaryBase<T>* dictionary, const char* text, Out& out)
        {
            bool found = false;
            out = static_cast<Out>(ccTokenDictionaryBase<T>::stringToValue(dictionary, text, &found));
            return found;
        }

        template <typename Value, typename T>
        bool parseFloating(const char* text, Value& out, bool strict, const ccTokenDictionaryBase<T>* dictionary,
                           bool (*scan)(const char*, Value&))
        {
            if (text == nullptr || text[0] == 0)
                return false;
            char copy[LONG_COPY];
            copyWithoutSpaces(text, copy);
            if (strict && std::strchr(copy, ',') != nullptr)
                return false;
            // inf and nan are names, not numbers, here.
            bool named = startsWithWordI(copy, "inf", 3) || startsWithWordI(copy, "nan", 3);
            if (!named && scan(copy, out))
                return true;
            return lookUpLimit(dictionary, text, out);
        }

        enum class ccEScanResult
        {
            Value,      // a number in range
            OutOfRange, // a number the type cannot hold
            NoNumber,   // nothing that reads as a number
        };

        // "%i" (decimal, 0x hexadecimal, 0 octal) or "%u" (decimal), checked against the type's range.
        // A hexadecimal or octal text may also give a signed type its bit pattern ("0xFF" is -1 for
        // an 8-bit value).
        template <typename T>
        ccEScanResult scanInteger(const char* text, T& out)
        {
            const char* start = text;
            while (std::isspace(static_cast<unsigned char>(*start)) != 0)
                ++start;
            bool negative = *start == '-';
            const char* digits = start + ((*start == '-' || *start == '+') ? 1 : 0);
            if (!(*digits >= '0' && *digits <= '9'))
                return ccEScanResult::NoNumber;
            bool radixPrefixed = digits[0] == '0' && digits[1] != 0;
            int base = std::numeric_limits<T>::is_signed ? 0 : 10;

            errno = 0;
            char* end = nullptr;
            unsigned long long magnitude = std::strtoull(digits, &end, base);
            if (end == digits)
                return ccEScanResult::NoNumber;
            if (errno == ERANGE)
                return ccEScanResult::OutOfRange;

            using Unsigned = std::make_unsigned_t<T>;
            constexpr auto unsignedMax = static_cast<unsigned long long>(std::numeric_limits<Unsigned>::max());
            if constexpr (std::numeric_limits<T>::is_signed)
            {
                constexpr auto positiveMax = static_cast<unsigned long long>(std::numeric_limits<T>::max());
                if (negative)
                {
                    if (magnitude > positiveMax + 1)
                        return ccEScanResult::OutOfRange;
                    out = static_cast<T>(static_cast<Unsigned>(0ull - magnitude));
                    return ccEScanResult::Value;
                }
                bool bitPattern = radixPrefixed && base == 0;
                if (magnitude > (bitPattern ? unsignedMax : positiveMax))
                    return ccEScanResult::OutOfRange;
                out = static_cast<T>(static_cast<Unsigned>(magnitude));
                return ccEScanResult::Value;
            }
            else
            {
                (void)radixPrefixed;
                if (magnitude > unsignedMax || (negative && magnitude != 0))
                    return ccEScanResult::OutOfRange;
                out = static_cast<T>(magnitude);
                return ccEScanResult::Value;
            }
        }

        template <typename Value, typename T>
        bool parseInteger(const char* text, Value& out, const ccTokenDictionaryBase<T>* dictionary)
        {
            if (text == nullptr || text[0] == 0)
                return false;
            char copy[SHORT_COPY];
            copyWithoutSpaces(text, copy);
            if (std::strpbrk(copy, ",.") != nullptr)
                return false;
            Value value{};
            switch (scanInteger(copy, value))
            {
            case ccEScanResult::Value:
                out = value;
                return true;
            case ccEScanResult::OutOfRange:
                return false;
            case ccEScanResult::NoNumber:
                break;
            }
            return lookUpLimit(dictionary, text, out);
        }

        // Splits the copy at any of the separators and reads up to count fields with "%f" through the
        // store callback; a field that does not read fails. Returns the number of fields read, or -1.
        template <typename Store>
        int32_t readComponents(char* copy, const char* separators, uint32_t count, Store store)
        {
            uint32_t read = 0;
            char* field = copy;
            while (read < count)
            {
                char* end = field + std::strcspn(field, separators);
                bool last = *end == 0;
                *end = 0;
                float value = 0.0f;
                if (!scanFloat(field, value))
                    return -1;
                store(read, value);
                ++read;
                if (last)
                    break;
                field = end + 1;
            }
            return static_cast<int32_t>(read);
        }

        template <uint32_t Count, typename Store>
        bool readVector(const char* text, Store store)
        {
            char copy[SHORT_COPY];
            if (copyWithoutSpaces(text, copy) == 0)
                return false;
            return readComponents(copy, ";,", Count, store) == static_cast<int32_t>(Count);
        }

        // One field of a float array: blanks skipped before it; it ends at ';', a blank, the end or
        // (inside a group) '}'; whatever follows it up to the next ';' is passed over.
        bool readArrayField(const char*& cursor, bool inGroup, float& value)
        {
            auto endsField = [inGroup](char c) { return c == 0 || c == ';' || isBlank(c) || (inGroup && c == '}'); };
            const char* begin = cursor;
            while (isBlank(*begin))
                ++begin;
            const char* end = begin;
            while (!endsField(*end))
                ++end;
            auto length = static_cast<uint32_t>(end - begin);
            if (length > MAX_FIELD)
                return false;
            char field[MAX_FIELD + 1];
            std::memcpy(field, begin, length);
            field[length] = 0;
            value = static_cast<float>(std::atof(field));
            while (*end != 0 && *end != ';' && !(inGroup && *end == '}'))
                ++end;
            cursor = *end == ';' ? end + 1 : end;
            return true;
        }

        inline void widen(const char* text, char16_t* out, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
                out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
        }

        // Units to narrow: count <= 0 means all, else at most count (the terminator still ends the text).
        uint32_t unitsToNarrow(const char16_t* text, int32_t count)
        {
            uint32_t length = 0;
            while (text[length] != 0 && (count <= 0 || length < static_cast<uint32_t>(count)))
                ++length;
            return length;
        }

        bool narrowable(const char16_t* text, uint32_t count, uint32_t mode)
        {
            if (mode != ccStringUtil::UNI_TO_STRING_STRICT)
                return true;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (text[i] > 255)
                    return false;
            }
            return true;
        }

        inline void narrow(const char16_t* text, char* out, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
                out[i] = text[i] > 255 ? '?' : static_cast<char>(text[i]);
        }

        inline double wide(float value) { return static_cast<double>(value); }
    }

    // ---- Booleans and numbers ----

    bool ccStringUtil::stringToBool(const char* text, bool& out)
    {
        char copy[SHORT_COPY];
        copyWithoutSpaces(text, copy);
        if (equalsWordI(copy, "true"))
        {
            out = true;
            return true;
        }
        if (equalsWordI(copy, "false"))
        {
            out = false;
            return true;
        }
        return false;
    }

    void ccStringUtil::boolToString(bool value, ccString& out) { out = value ? "true" : "false"; }

    bool ccStringUtil::stringToFloat(const char* text, float& out, bool strict)
    {
        return parseFloating(text, out, strict, s_floatLimits, scanFloat);
    }

    bool ccStringUtil::stringToDouble(const char* text, double& out, bool strict)
    {
        return parseFloating(text, out, strict, s_doubleLimits, scanDouble);
    }

    bool ccStringUtil::stringToInt8(const char* text, int8_t& out) { return parseInteger(text, out, s_charLimits); }
    bool ccStringUtil::stringToUInt8(const char* text, uint8_t& out) { return parseInteger(text, out, s_ucharLimits); }
    bool ccStringUtil::stringToInt16(const char* text, int16_t& out) { return parseInteger(text, out, s_shortLimits); }
    bool ccStringUtil::stringToUInt16(const char* text, uint16_t& out) { return parseInteger(text, out, s_ushortLimits); }
    bool ccStringUtil::stringToInt32(const char* text, int32_t& out) { return parseInteger(text, out, s_intLimits); }
    bool ccStringUtil::stringToUInt32(const char* text, uint32_t& out) { return parseInteger(text, out, s_uintLimits); }
    bool ccStringUtil::stringToInt64(const char* text, int64_t& out) { return parseInteger(text, out, s_longLimits); }
    bool ccStringUtil::stringToUInt64(const char* text, uint64_t& out) { return parseInteger(text, out, s_ulongLimits); }

    bool ccStringUtil::stringToWChar(const char* text, char16_t& out)
    {
        if (text == nullptr || text[0] == 0)
            return false;
        char copy[SHORT_COPY];
        copyWithoutSpaces(text, copy);
        if (std::strpbrk(copy, ",.") != nullptr)
            return false;
        // "%lc" reads one character; each byte stands for the code point of the same value.
        if (copy[0] != 0)
        {
            out = static_cast<char16_t>(static_cast<unsigned char>(copy[0]));
            return true;
        }
        return lookUpLimit(s_wcharLimits, text, out);
    }

    // ---- Vectors, matrices and float arrays ----

    bool ccStringUtil::stringToVector2(const char* text, Vector2f& out)
    {
        return readVector<2>(text, [&out](uint32_t i, float value) { (i == 0 ? out.x : out.y) = value; });
    }

    bool ccStringUtil::stringToVector3(const char* text, Vectormath::Aos::Vector3& out)
    {
        return readVector<3>(text, [&out](uint32_t i, float value) { out.setElem(static_cast<int>(i), value); });
    }

    bool ccStringUtil::stringToVector4(const char* text, Vectormath::Aos::Vector4& out)
    {
        return readVector<4>(text, [&out](uint32_t i, float value) { out.setElem(static_cast<int>(i), value); });
    }

    bool ccStringUtil::stringToMatrix4(const char* text, Vectormath::Aos::Matrix4& out)
    {
        char copy[LONG_COPY];
        if (copyWithoutSpaces(text, copy) == 0)
            return false;
        // Row by row: the k-th value is row k / 4, column k % 4.
        auto store = [&out](uint32_t k, float value) { out.setElem(static_cast<int>(k % 4), static_cast<int>(k / 4), value); };
        return readComponents(copy, ";", 16, store) == 16;
    }

    void ccStringUtil::vector2ToString(ccString& out, const Vector2f& value) { out.format("%f; %f", wide(value.x), wide(value.y)); }

    void ccStringUtil::vector3ToString(ccString& out, const Vectormath::Aos::Vector3& value)
    {
        out.format("%f; %f; %f", wide(value.getX()), wide(value.getY()), wide(value.getZ()));
    }

    void ccStringUtil::vector4ToString(ccString& out, const Vectormath::Aos::Vector4& value)
    {
        out.format("%f; %f; %f; %f", wide(value.getX()), wide(value.getY()), wide(value.getZ()), wide(value.getW()));
    }

    void ccStringUtil::matrix4ToString(ccString& out, const Vectormath::Aos::Matrix4& value)
    {
        auto e = [&value](int row, int col) { return wide(value.getElem(col, row)); };
        out.format("%f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f; %f", e(0, 0), e(0, 1), e(0, 2), e(0, 3), e(1, 0), e(1, 1),
                   e(1, 2), e(1, 3), e(2, 0), e(2, 1), e(2, 2), e(2, 3), e(3, 0), e(3, 1), e(3, 2), e(3, 3));
    }

    bool ccStringUtil::stringToFloatArray(const char* text, float* out, uint32_t count)
    {
        if (text == nullptr || text[0] == 0)
            return count == 0;
        const char* cursor = text;
        uint32_t read = 0;
        while (read < count)
        {
            if (*skipBlanks(cursor) == 0)
                break;
            float value = 0.0f;
            if (!readArrayField(cursor, false, value))
                return false;
            out[read++] = value;
        }
        return read == count;
    }

    bool ccStringUtil::stringToFloatArrays(const char* text, float* out, uint32_t groupCount, uint32_t valuesPerGroup)
    {
        const char* cursor = text != nullptr ? text : "";
        uint32_t groups = 0;
        while (groups < groupCount)
        {
            const char* open = std::strchr(cursor, '{');
            if (open == nullptr)
                break;
            cursor = open + 1;
            uint32_t read = 0;
            for (;;)
            {
                char next = *skipBlanks(cursor);
                if (next == 0 || next == '}')
                    break;
                float value = 0.0f;
                if (!readArrayField(cursor, true, value))
                    return false;
                if (read < valuesPerGroup)
                    out[uint64_t(groups) * valuesPerGroup + read] = value;
                ++read;
            }
            cursor = skipBlanks(cursor);
            if (*cursor != '}' || read != valuesPerGroup)
                return false;
            ++cursor;
            ++groups;
        }
        return groups == groupCount;
    }

    uint32_t ccStringUtil::printFloat(char (&buffer)[FLOAT_TEXT_SIZE], float value)
    {
        int written = std::snprintf(buffer, sizeof(buffer), "%f", wide(value));
        if (written < 0)
        {
            buffer[0] = 0;
            return 0;
        }
        return static_cast<uint32_t>(written) < FLOAT_TEXT_SIZE ? static_cast<uint32_t>(written) : FLOAT_TEXT_SIZE - 1;
    }

    // ---- Readable numbers ----

    char* ccStringUtil::formatToReadableNumber(char* buffer, uint32_t size, int64_t value)
    {
        if (buffer == nullptr || size == 0)
            return buffer;
        if (value >= 0)
        {
            auto v = static_cast<uint64_t>(value);
            auto group = [v](uint64_t unit) { return static_cast<unsigned>((v / unit) % 1000); };
            if (v > 999999999)
                std::snprintf(buffer, size, "%llu %03u %03u %03u", static_cast<unsigned long long>(v / 1000000000), group(1000000),
                              group(1000), group(1));
            else if (v >= 1000000)
                std::snprintf(buffer, size, "%u %03u %03u", group(1000000), group(1000), group(1));
            else if (v >= 1000)
                std::snprintf(buffer, size, "%u %03u", group(1000), group(1));
            else
                std::snprintf(buffer, size, "%u", group(1));
            return buffer;
        }
        // Negative values: at most three groups, the leading one holding everything above a million.
        uint64_t m = 0ull - static_cast<uint64_t>(value);
        auto group = [m](uint64_t unit) { return static_cast<unsigned>((m / unit) % 1000); };
        if (m <= 999)
            std::snprintf(buffer, size, "-%u", group(1));
        else if (m <= 999999)
            std::snprintf(buffer, size, "-%u %03u", group(1000), group(1));
        else
            std::snprintf(buffer, size, "-%llu %03u %03u", static_cast<unsigned long long>(m / 1000000), group(1000), group(1));
        return buffer;
    }

    char* ccStringUtil::formatToShortReadableNumber(char* buffer, uint32_t size, int64_t value)
    {
        if (buffer == nullptr || size == 0)
            return buffer;
        // The range follows the magnitude; a negative value prints as its magnitude with a minus sign.
        uint64_t m = value < 0 ? 0ull - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        const char* minus = value < 0 ? "-" : "";
        auto whole = [m](uint64_t unit) { return static_cast<unsigned long long>(m / unit); };
        auto part = [m](uint64_t unit, uint64_t divisor) { return static_cast<unsigned>(((m / unit) % 1000) / divisor); };
        if (m > 9999999999ull)
            std::snprintf(buffer, size, "%s%llu.%01u G", minus, whole(1000000000), part(1000000, 100));
        else if (m > 999999999)
            std::snprintf(buffer, size, "%s%llu.%02u G", minus, whole(1000000000), part(1000000, 10));
        else if (m > 9999999)
            std::snprintf(buffer, size, "%s%llu.%01u M", minus, whole(1000000), part(1000, 100));
        else if (m > 999999)
            std::snprintf(buffer, size, "%s%llu.%02u M", minus, whole(1000000), part(1000, 10));
        else if (m > 9999)
            std::snprintf(buffer, size, "%s%llu.%01u K", minus, whole(1000), part(1, 100));
        else if (m > 999)
            std::snprintf(buffer, size, "%s%llu.%02u K", minus, whole(1000), part(1, 10));
        else
            std::snprintf(buffer, size, "%lld  ", static_cast<long long>(value));
        return buffer;
    }

    // ---- 8-bit and 16-bit text ----

    bool ccStringUtil::intToUni(int32_t value, char16_t* buffer, uint32_t bufferBytes)
    {
        char text[16];
        int written = std::snprintf(text, sizeof(text), "%d", value);
        if (buffer == nullptr || written < 0 || bufferBytes / sizeof(char16_t) < static_cast<uint32_t>(written) + 1)
            return false;
        widen(text, buffer, static_cast<uint32_t>(written) + 1);
        return true;
    }

    bool ccStringUtil::stringToUni(const char* text, ccUniString& out)
    {
        if (text == nullptr)
        {
            if (out.c_str() != nullptr)
                out.forceLen(0);
            return false;
        }
        auto length = static_cast<uint32_t>(std::strlen(text));
        out.forceLen(length);
        if (out.len() != length || out.c_str() == nullptr)
            return false;
        widen(text, out.getBuffer(), length);
        return true;
    }

    bool ccStringUtil::stringToUni(const char* text, char16_t* buffer, uint32_t bufferBytes)
    {
        if (text == nullptr || buffer == nullptr)
            return false;
        auto length = static_cast<uint32_t>(std::strlen(text));
        if (bufferBytes / sizeof(char16_t) < uint64_t(length) + 1)
            return false;
        widen(text, buffer, length + 1);
        return true;
    }

    bool ccStringUtil::uniToString(const char16_t* text, ccString& out, uint32_t mode, int32_t count)
    {
        if (text == nullptr)
            return false;
        uint32_t length = unitsToNarrow(text, count);
        if (!narrowable(text, length, mode))
            return false;
        if (length == 0)
        {
            out.clear();
            return true;
        }
        out.resize(length);
        if (out.len() != length)
            return false;
        narrow(text, out.getBuffer(), length);
        return true;
    }

    bool ccStringUtil::uniToString(const char16_t* text, char* buffer, uint32_t size, uint32_t mode, int32_t count)
    {
        if (text == nullptr || buffer == nullptr)
            return false;
        uint32_t length = unitsToNarrow(text, count);
        if (size < uint64_t(length) + 1 || !narrowable(text, length, mode))
            return false;
        narrow(text, buffer, length);
        buffer[length] = 0;
        return true;
    }

    uint32_t ccStringUtil::utf8SequenceLength(uint8_t lead)
    {
        if (lead < 128)
            return 1;
        if ((lead & 0x20) == 0)
            return 2;
        if ((lead & 0x10) == 0)
            return 3;
        if ((lead & 0x08) == 0)
            return 4;
        return (lead & 0x04) != 0 ? 6 : 5;
    }
}
