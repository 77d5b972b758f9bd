// The XML scene file parser: its tokenizer and reader, its writer, the data-type rows it formats values
// by, and the half-precision conversions of "half" data.
#include "SceneCore/Core/PXMLParser.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PDataTypeInfo.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PFakeLinkProxy.h"
#include "SceneCore/Core/PLinkProxy.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PObject.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace DAZE
{
    namespace
    {
        // The families of data types (their base type ids) decide how a value is written and read.
        enum EKind : uint8_t
        {
            EKind_Float = PDataTypeInfo::EId_Float,
            EKind_UInt = PDataTypeInfo::EId_UInt,
            EKind_Short = PDataTypeInfo::EId_Short,
            EKind_UShort = PDataTypeInfo::EId_UShort,
            EKind_UChar = PDataTypeInfo::EId_UChar,
            EKind_Int = PDataTypeInfo::EId_Int,
            EKind_Half = PDataTypeInfo::EId_Half,
            EKind_Char = PDataTypeInfo::EId_Char,
            EKind_ShortUnorm = PDataTypeInfo::EId_ShortUnorm,
            EKind_None = PDataTypeInfo::EId_Null,
        };

        // Values per line of a written block: a line break stands before every such value but the first.
        uint32_t valuesPerLine(uint8_t kind)
        {
            switch (kind)
            {
            case EKind_Float:
            case EKind_Half:
                return 8;
            case EKind_UChar:
                return 32;
            default:
                return 16;
            }
        }

        bool isWhitespace(uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        // ---- Numbers: a value token must be a number of its kind, whole; an empty token is 0 ----

        bool parseInteger(const char* text, int64_t minimum, int64_t maximum, int64_t& value)
        {
            value = 0;
            if (*text == '\0')
                return true;
            bool negative = false;
            if (*text == '+' || *text == '-')
                negative = *text++ == '-';
            if (*text == '\0')
                return false;
            // Accumulated as a magnitude up to 2^63, which holds every int64 value.
            const uint64_t limit = negative ? uint64_t(1) << 63 : uint64_t(std::numeric_limits<int64_t>::max());
            uint64_t magnitude = 0;
            for (; *text != '\0'; ++text)
            {
                if (*text < '0' || *text > '9')
                    return false;
                const uint64_t digit = uint64_t(*text - '0');
                if (magnitude > (limit - digit) / 10)
                    return false;
                magnitude = magnitude * 10 + digit;
            }
            const int64_t signedValue = negative
                                            ? (magnitude == uint64_t(1) << 63 ? std::numeric_limits<int64_t>::min() : -int64_t(magnitude))
                                            : int64_t(magnitude);
            if (signedValue < minimum || signedValue > maximum)
                return false;
            value = signedValue;
            return true;
        }

        bool parseInt32(const char* text, int32_t& value)
        {
            int64_t wide = 0;
            if (!parseInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), wide))
                return false;
            value = int32_t(wide);
            return true;
        }

        // One decimal number of [begin, end) (C locale form, "nan" and "inf" included), narrowed to float.
        bool parseFloat(const char* begin, const char* end, float& value)
        {
            value = 0.0f;
            if (begin == end)
                return true;
            if (*begin == '+')
                ++begin;
            double wide = 0.0;
            const std::from_chars_result parsed = std::from_chars(begin, end, wide, std::chars_format::general);
            if (parsed.ec != std::errc() || parsed.ptr != end)
                return false;
            if (std::isfinite(wide) && std::fabs(wide) > double(FLT_MAX))
                value = wide < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            else
                value = float(wide);
            return true;
        }

        bool parseFloat(const char* text, float& value) { return parseFloat(text, text + std::strlen(text), value); }

        // count floats separated by whitespace; an empty text gives zeros.
        bool parseFloats(const char* text, float* values, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
                values[i] = 0.0f;
            const char* p = text;
            while (isWhitespace(uint8_t(*p)))
                ++p;
            if (*p == '\0')
                return true;
            for (uint32_t i = 0; i < count; ++i)
            {
                while (isWhitespace(uint8_t(*p)))
                    ++p;
                const char* start = p;
                while (*p != '\0' && !isWhitespace(uint8_t(*p)))
                    ++p;
                if (start == p || !parseFloat(start, p, values[i]))
                    return false;
            }
            while (isWhitespace(uint8_t(*p)))
                ++p;
            return *p == '\0';
        }

        // Hexadecimal digits up to the first other character; the low 8 bits count.
        uint8_t parseHexByte(const char* text)
        {
            uint32_t value = 0;
            for (; *text != '\0'; ++text)
            {
                const char c = *text;
                uint32_t digit = 0;
                if (c >= '0' && c <= '9')
                    digit = uint32_t(c - '0');
                else if (c >= 'a' && c <= 'f')
                    digit = uint32_t(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    digit = uint32_t(c - 'A' + 10);
                else
                    break;
                value = value * 16 + digit;
            }
            return uint8_t(value);
        }

        // ---- Formatting (locale-independent) ----

        char* formatFloat(char* out, char* end, float value)
        {
            return std::to_chars(out, end, double(value), std::chars_format::scientific, 9).ptr;
        }

        char* formatInteger(char* out, char* end, int64_t value) { return std::to_chars(out, end, value).ptr; }

        // A name the tokenizer reads back whole: not empty, no whitespace, quote, "=" or ">".
        bool isWritableName(const char* name)
        {
            if (name == nullptr || *name == '\0')
                return false;
            for (const char* p = name; *p != '\0'; ++p)
                if (isWhitespace(uint8_t(*p)) || *p == '"' || *p == '=' || *p == '>')
                    return false;
            return true;
        }

        // Appends text to a bounded buffer; false when it does not fit with its terminator.
        bool append(char* buffer, uint32_t size, uint32_t& length, const char* text)
        {
            const std::size_t add = std::strlen(text);
            if (length + add + 1 > size)
                return false;
            std::memcpy(buffer + length, text, add + 1);
            length += uint32_t(add);
            return true;
        }

        PAttributeDefinition s_fileAttributes[] = {
            {"version", &PXMLParser::s_versionAttributeId, PAT_STRING},
        };
    }

    int32_t PXMLParser::s_versionAttributeId = 0;
    PElement PXMLParser::s_fileElement("DAZEFILE", nullptr, nullptr, s_fileAttributes, 1, 0);
    PElement PXMLParser::s_element(&PParser::s_element);
    PElement PXMLParser::s_declarationElement("?xml", nullptr, nullptr, nullptr, 0, 0);

    PXMLParser::PXMLParser(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
        : PParser(stream, database, linkHandler)
    {
        m_token = static_cast<char*>(PMalloc(kInitialTokenCapacity));
        m_tokenCapacity = m_token != nullptr ? kInitialTokenCapacity : 0;
        resetState();
    }

    PXMLParser::~PXMLParser()
    {
        PFree(m_token);
        m_token = nullptr;
        m_tokenCapacity = 0;
    }

    PElement* PXMLParser::getElement() const { return &s_element; }

    bool PXMLParser::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PXMLParser::resetState()
    {
        setCurrentElement(nullptr);
        m_pendingEnd = false;
        m_whitespacePending = false;
        m_openElements = 0;
        m_tokenLength = 0;
        m_writeDepth = 0;
        m_startTagOpen = false;
    }

    void PXMLParser::open(PStream* stream, PDatabase* database, PLinkResolverLoadHandler* linkHandler)
    {
        PParser::open(stream, database, linkHandler);
        resetState();
    }

    void PXMLParser::close()
    {
        PParser::close();
        resetState();
    }

    uint32_t PXMLParser::getPassCount() { return 1; }

    bool PXMLParser::isBinary() { return false; }

    // ---- Reading ----

    int32_t PXMLParser::deliver(bool inQuote)
    {
        PStream* stream = getStream();
        for (;;)
        {
            const uint32_t byte = stream->readByte();
            if (byte == PStream::kEndOfStream)
                return -1;
            if (inQuote)
                return int32_t(byte);
            if (isWhitespace(byte))
            {
                if (m_whitespacePending)
                    continue;
                m_whitespacePending = true;
                return ' ';
            }
            m_whitespacePending = false;
            return int32_t(byte);
        }
    }

    bool PXMLParser::reserveToken(PResult& failure)
    {
        if (m_tokenLength >= kMaxTokenLength)
        {
            failure = PE_CORRUPT_DATA;
            return false;
        }
        if (m_tokenLength + 2 < m_tokenCapacity)
            return true;
        const uint32_t grown = m_tokenCapacity * 2;
        char* token = static_cast<char*>(PRealloc(m_token, grown));
        if (token == nullptr)
        {
            failure = PE_OUT_OF_MEMORY;
            return false;
        }
        m_token = token;
        m_tokenCapacity = grown;
        return true;
    }

    bool PXMLParser::accountTag(PElement* element, bool selfClosed, PResult& failure)
    {
        if (element == PElement::getEndTagElement())
        {
            if (m_openElements == 0)
            {
                failure = PE_CORRUPT_DATA;
                return false;
            }
            --m_openElements;
            return true;
        }
        if (selfClosed || element == &s_declarationElement)
            return true;
        if (m_openElements >= kMaxNesting)
        {
            failure = PE_CORRUPT_DATA;
            return false;
        }
        ++m_openElements;
        return true;
    }

    bool PXMLParser::storeValue(int32_t id)
    {
        const char* text = m_token;
        switch (s_getAttributeType(id))
        {
        case PAT_INT32:
        {
            int32_t value = 0;
            return parseInt32(text, value) && storeAttribute(id, &value, sizeof(value));
        }
        case PAT_STRING:
        case PAT_LINK:
        {
            // A longer text keeps its first kMaxStringLength characters.
            const uint32_t length = m_tokenLength < kMaxStringLength ? m_tokenLength : kMaxStringLength;
            return storeString(id, text, length);
        }
        case PAT_FLOAT:
        {
            float value = 0.0f;
            return parseFloat(text, value) && storeAttribute(id, &value, sizeof(value));
        }
        case PAT_FLOAT2:
        case PAT_FLOAT3:
        case PAT_FLOAT4:
        {
            const uint32_t count = s_getAttributeType(id) - PAT_FLOAT2 + 2;
            float values[4] = {};
            return parseFloats(text, values, count) && storeAttribute(id, values, count * uint32_t(sizeof(float)));
        }
        case PAT_INT64:
        {
            int64_t value = 0;
            return parseInteger(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value) &&
                   storeAttribute(id, &value, sizeof(value));
        }
        default:
            return false;
        }
    }

    bool PXMLParser::readItem(bool stopAtElementEnds, EReadOutcome& outcome, PResult& failure)
    {
        PElement* const endTag = PElement::getEndTagElement();
        if (m_pendingEnd && stopAtElementEnds)
        {
            m_pendingEnd = false;
            setCurrentElement(endTag);
            outcome = EReadOutcome::Element;
            return true;
        }
        m_pendingEnd = false;
        setCurrentElement(nullptr);
        m_tokenLength = 0;
        if (getStream() == nullptr)
        {
            failure = PE_INSUFFICIENT_DATA;
            return false;
        }
        if (m_token == nullptr)
        {
            failure = PE_OUT_OF_MEMORY;
            return false;
        }

        enum class EState : uint8_t
        {
            Tag,
            Attributes,
            Value,
        };
        EState state = EState::Tag;
        // Levels of elements being skipped: unknown ones, and whatever stands inside them.
        uint32_t depth = 0;
        bool inQuote = false;
        int32_t attribute = 0;
        // An end tag whose name was followed by a blank: it takes effect at its ">".
        bool endTagOpen = false;

        for (;;)
        {
            const int32_t c = deliver(inQuote);
            if (c < 0)
            {
                // A clean end only between tags, with every element read closed.
                setCurrentElement(nullptr);
                if (state == EState::Tag && m_tokenLength == 0 && !inQuote && depth == 0 && m_openElements == 0)
                {
                    outcome = EReadOutcome::End;
                    return true;
                }
                failure = PE_INSUFFICIENT_DATA;
                return false;
            }
            if (!reserveToken(failure))
                return false;
            // The writer never writes a zero byte outside "char" data; one would cut a name or a value short.
            if (c == 0)
            {
                failure = PE_CORRUPT_DATA;
                return false;
            }

            char ender = 0;
            if (c == '"')
            {
                inQuote = !inQuote;
                if (!inQuote)
                    ender = '"';
            }
            else if (!inQuote && c == ' ')
            {
                ender = ' ';
            }
            else
            {
                m_token[m_tokenLength++] = char(c);
                if (!inQuote && (c == '=' || c == '>'))
                    ender = char(c);
            }
            if (ender == 0)
                continue;

            m_token[m_tokenLength] = '\0';
            const uint32_t length = m_tokenLength;
            char* const token = m_token;

            switch (state)
            {
            case EState::Tag:
            {
                if (length == 0)
                    break;
                if (token[0] != '<')
                {
                    // A value: delivered at the top level, skipped inside an element being skipped.
                    if (depth == 0)
                    {
                        setCurrentElement(nullptr);
                        outcome = EReadOutcome::Text;
                        return true;
                    }
                    break;
                }
                clearAttributes();
                const bool closed = ender == '>';
                if (closed)
                    token[length - 1] = '\0';
                PElement* const element = PElement::tokeniseElement(token + 1);
                setCurrentElement(element);
                const bool isEnd = element == endTag;
                if (!isEnd && (element == nullptr || depth > 0))
                {
                    if (++depth > kMaxNesting)
                    {
                        failure = PE_CORRUPT_DATA;
                        return false;
                    }
                }
                if (closed)
                {
                    if (depth == 0)
                    {
                        if (!accountTag(element, false, failure))
                            return false;
                        if (!isEnd || stopAtElementEnds)
                        {
                            outcome = EReadOutcome::Element;
                            return true;
                        }
                    }
                    else if (isEnd)
                    {
                        --depth;
                    }
                }
                else if (ender == ' ')
                {
                    state = EState::Attributes;
                    endTagOpen = isEnd;
                }
                else if (isEnd && depth > 0)
                {
                    --depth;
                }
                break;
            }
            case EState::Attributes:
            {
                if (length == 0)
                    break;
                if (ender == '>')
                {
                    const bool selfClosed = length >= 2 && token[length - 2] == '/';
                    if (endTagOpen)
                    {
                        endTagOpen = false;
                        state = EState::Tag;
                        if (depth > 0)
                        {
                            --depth;
                            break;
                        }
                        if (!accountTag(endTag, false, failure))
                            return false;
                        if (stopAtElementEnds)
                        {
                            outcome = EReadOutcome::Element;
                            return true;
                        }
                        break;
                    }
                    if (depth == 0)
                    {
                        if (!accountTag(getCurrentElement(), selfClosed, failure))
                            return false;
                        m_pendingEnd = selfClosed;
                        outcome = EReadOutcome::Element;
                        return true;
                    }
                    state = EState::Tag;
                    if (selfClosed)
                        --depth;
                    break;
                }
                if (ender == '=')
                    token[length - 1] = '\0';
                attribute = 0;
                PElement* const element = getCurrentElement();
                if (element != nullptr && depth == 0)
                {
                    const PAttributeDefinition* definition = element->findAttribute(token);
                    if (definition != nullptr && definition->id != nullptr && *definition->id > 0 &&
                        *definition->id <= getAttributeIdCount())
                        attribute = *definition->id;
                }
                state = EState::Value;
                break;
            }
            case EState::Value:
                if (attribute != 0 && !storeValue(attribute))
                {
                    failure = PE_CORRUPT_DATA;
                    return false;
                }
                attribute = 0;
                state = EState::Attributes;
                break;
            }
            m_tokenLength = 0;
        }
    }

    PElement* PXMLParser::nextElement(bool stopAtElementEnds)
    {
        setLastResult(PE_NO_ERROR);
        EReadOutcome outcome = EReadOutcome::End;
        PResult failure = PE_NO_ERROR;
        if (!readItem(stopAtElementEnds, outcome, failure))
        {
            setLastResult(failure);
            return nullptr;
        }
        switch (outcome)
        {
        case EReadOutcome::Element:
            return getCurrentElement();
        case EReadOutcome::Text:
            // A value where an element is due.
            setLastResult(PE_CORRUPT_DATA);
            return nullptr;
        case EReadOutcome::End:
        default:
            return nullptr;
        }
    }

    PElement* PXMLParser::skipElement()
    {
        setLastResult(PE_UNSUPPORTED);
        return nullptr;
    }

    PResult PXMLParser::readHeader()
    {
        PStream* stream = getStream();
        if (stream == nullptr)
            return PE_INSUFFICIENT_DATA;
        // The UTF-8 byte-order mark that may stand before the declaration.
        uint8_t mark[3] = {};
        uint64_t copied = 0;
        if (stream->peek(mark, sizeof(mark), &copied) == PE_NO_ERROR && copied == 3 && mark[0] == 0xEF && mark[1] == 0xBB &&
            mark[2] == 0xBF)
            stream->skip(3);

        PElement* const expected[] = {&s_declarationElement, &s_fileElement};
        for (PElement* element : expected)
        {
            if (nextElement(false) != element)
            {
                const PResult failure = getLastResult();
                return failure == PE_INSUFFICIENT_DATA || failure == PE_OUT_OF_MEMORY ? failure : PE_CORRUPT_DATA;
            }
        }
        return PE_NO_ERROR;
    }

    PResult PXMLParser::readData(uint32_t dataType, void* buffer, uint32_t count)
    {
        const PDataTypeInfo* type = PDataTypeInfo::s_find(dataType);
        if (type == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        PStream* stream = getStream();
        if (stream == nullptr)
            return PE_INSUFFICIENT_DATA;
        auto* out = static_cast<uint8_t*>(buffer);

        if (type->baseTypeId == EKind_Char)
        {
            // Exactly count raw bytes between two double quotes; only whitespace before the first.
            for (;;)
            {
                const uint32_t byte = stream->readByte();
                if (byte == PStream::kEndOfStream)
                    return PE_INSUFFICIENT_DATA;
                if (byte == '"')
                    break;
                if (!isWhitespace(byte))
                    return PE_CORRUPT_DATA;
            }
            uint64_t got = 0;
            while (got < count)
            {
                const uint64_t read = stream->read(out + got, count - got);
                if (read == 0)
                    break;
                got += read;
            }
            if (got < count)
                return PE_INSUFFICIENT_DATA;
            const uint32_t closing = stream->readByte();
            if (closing == PStream::kEndOfStream)
                return PE_INSUFFICIENT_DATA;
            if (closing != '"')
                return PE_CORRUPT_DATA;
            m_whitespacePending = false;
            setCurrentElement(nullptr);
            return PE_NO_ERROR;
        }

        const uint64_t total = uint64_t(count) * type->componentCount;
        for (uint64_t i = 0; i < total; ++i)
        {
            EReadOutcome outcome = EReadOutcome::End;
            PResult failure = PE_NO_ERROR;
            if (!readItem(false, outcome, failure))
                return failure;
            if (outcome == EReadOutcome::End)
                return PE_INSUFFICIENT_DATA;
            if (outcome == EReadOutcome::Element)
                return PE_CORRUPT_DATA;
            const char* text = m_token;
            switch (type->baseTypeId)
            {
            case EKind_Float:
            {
                float value = 0.0f;
                if (!parseFloat(text, value))
                    return PE_CORRUPT_DATA;
                std::memcpy(out, &value, sizeof(value));
                break;
            }
            case EKind_UInt:
            case EKind_Int:
            {
                int32_t value = 0;
                if (!parseInt32(text, value))
                    return PE_CORRUPT_DATA;
                std::memcpy(out, &value, sizeof(value));
                break;
            }
            case EKind_Short:
            case EKind_UShort:
            case EKind_ShortUnorm:
            {
                int32_t value = 0;
                if (!parseInt32(text, value))
                    return PE_CORRUPT_DATA;
                const uint16_t low = uint16_t(uint32_t(value) & 0xFFFFu);
                std::memcpy(out, &low, sizeof(low));
                break;
            }
            case EKind_UChar:
                *out = parseHexByte(text);
                break;
            case EKind_Half:
            {
                float value = 0.0f;
                if (!parseFloat(text, value))
                    return PE_CORRUPT_DATA;
                const uint16_t half = s_floatToHalf(value);
                std::memcpy(out, &half, sizeof(half));
                break;
            }
            default:
                // Kinds without a form of their own ("NULL"): the value is consumed, nothing stored.
                break;
            }
            out += type->componentSize;
        }
        return PE_NO_ERROR;
    }

    // ---- Half precision ----

    uint16_t PXMLParser::s_floatToHalf(float value)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t sign = bits >> 31;
        const uint32_t exponent = (bits >> 23) & 0xFFu;
        const uint32_t fraction = bits & 0x7FFFFFu;
        uint32_t e = 0;
        uint32_t m = 0;
        if (exponent == 255)
        {
            e = 31;
            m = fraction != 0 ? 1 : 0;
        }
        else if (exponent == 0)
        {
        }
        else if (exponent >= 143)
        {
            e = 31;
        }
        else if (exponent >= 113)
        {
            e = exponent - 112;
            m = fraction >> 13;
        }
        else if (exponent >= 104)
        {
            m = (fraction | 0x800000u) >> (126 - exponent);
        }
        else if (exponent == 103)
        {
            m = 1;
        }
        return uint16_t(sign << 15 | e << 10 | m);
    }

    float PXMLParser::s_halfToFloat(uint16_t half)
    {
        const uint32_t sign = uint32_t(half >> 15) << 31;
        const uint32_t e = (half >> 10) & 0x1Fu;
        const uint32_t m = half & 0x3FFu;
        if (e == 0)
        {
            const float magnitude = std::ldexp(float(m), -24);
            return sign != 0 ? -magnitude : magnitude;
        }
        if (e == 31)
            return std::bit_cast<float>(sign | 0xFFu << 23 | (m != 0 ? 1u : 0u));
        return std::bit_cast<float>(sign | (e + 112) << 23 | m << 13);
    }

    // ---- Writing ----

    bool PXMLParser::write(const void* bytes, uint64_t size)
    {
        PStream* stream = getStream();
        return stream != nullptr && stream->write(bytes, size);
    }

    bool PXMLParser::writeText(const char* text) { return write(text, std::strlen(text)); }

    bool PXMLParser::closeStartTag()
    {
        if (!m_startTagOpen)
            return true;
        m_startTagOpen = false;
        setCurrentElement(nullptr);
        return writeText(">\n");
    }

    PResult PXMLParser::writeHeader(uint32_t)
    {
        m_writeDepth = 0;
        m_startTagOpen = false;
        setCurrentElement(nullptr);
        if (!writeText(kDeclaration))
            return PE_FUNCTION_FAILED;
        PResult result = beginElement(&s_fileElement);
        if (result != PE_NO_ERROR)
            return result;
        // The version text up to its first blank.
        char version[kValueTextSize];
        const char* text = getVersionText();
        const char* blank = text != nullptr ? std::strchr(text, ' ') : nullptr;
        if (blank != nullptr && std::size_t(blank - text) < sizeof(version))
        {
            std::memcpy(version, text, std::size_t(blank - text));
            version[blank - text] = '\0';
        }
        else
        {
            std::strcpy(version, kFallbackVersion);
        }
        return writeAttribute(s_versionAttributeId, PAT_STRING, version);
    }

    PResult PXMLParser::writeFooter()
    {
        if (m_writeDepth != 1 || m_writeStack[0] != &s_fileElement)
            return PE_CORRUPT_DATA;
        return endElement();
    }

    PResult PXMLParser::beginElement(PElement* element)
    {
        if (element == nullptr)
            return PE_NULL_POINTER;
        const char* name = element->getName();
        if (name == nullptr || *name == '\0')
            return PE_FUNCTION_FAILED;
        if (!isWritableName(name) || name[0] == '/' || m_writeDepth >= kMaxNesting)
            return PE_INVALID_VALUE;
        if (!closeStartTag() || !writeText("<") || !writeText(name) || !writeText(" "))
            return PE_FUNCTION_FAILED;
        m_writeStack[m_writeDepth++] = element;
        m_startTagOpen = true;
        setCurrentElement(element);
        return PE_NO_ERROR;
    }

    PResult PXMLParser::writeEndTag()
    {
        if (m_writeDepth == 0)
            return PE_CORRUPT_DATA;
        PElement* element = m_writeStack[m_writeDepth - 1];
        if (!closeStartTag() || !writeText("</") || !writeText(element->getName()) || !writeText(">\n"))
            return PE_FUNCTION_FAILED;
        --m_writeDepth;
        return PE_NO_ERROR;
    }

    PResult PXMLParser::endEmptyElement()
    {
        if (m_writeDepth == 0)
            return PE_CORRUPT_DATA;
        if (!m_startTagOpen)
            return writeEndTag();
        m_startTagOpen = false;
        setCurrentElement(nullptr);
        if (!writeText(" />\n"))
            return PE_FUNCTION_FAILED;
        --m_writeDepth;
        return PE_NO_ERROR;
    }

    PResult PXMLParser::endElement() { return writeEndTag(); }

    PResult PXMLParser::checkAttribute(int32_t id, const char*& name)
    {
        if (!m_startTagOpen)
            return PE_CORRUPT_DATA;
        const PAttributeDefinition* definition = PElement::s_getAttribute(id);
        if (definition == nullptr)
            return PE_CORRUPT_DATA;
        if (definition->name == nullptr || definition->name[0] == '\0')
            return PE_FUNCTION_FAILED;
        if (!isWritableName(definition->name))
            return PE_INVALID_VALUE;
        name = definition->name;
        return PE_NO_ERROR;
    }

    PResult PXMLParser::writeAttributeText(const char* name, const char* text)
    {
        // The value ends at the next double quote: a text holding one cannot be written.
        if (std::strchr(text, '"') != nullptr)
            return PE_INVALID_VALUE;
        if (!writeText(name) || !writeText("=\"") || !writeText(text) || !writeText("\" "))
            return PE_FUNCTION_FAILED;
        return PE_NO_ERROR;
    }

    PResult PXMLParser::writeAttribute(int32_t id, uint32_t type, const void* value)
    {
        if (value == nullptr)
            return PE_NULL_POINTER;
        const char* name = nullptr;
        const PResult checked = checkAttribute(id, name);
        if (checked != PE_NO_ERROR)
            return checked;

        char text[kValueTextSize];
        char* const end = text + sizeof(text) - 1;
        char* out = text;
        switch (type)
        {
        case PAT_INT32:
        {
            int32_t number = 0;
            std::memcpy(&number, value, sizeof(number));
            out = formatInteger(out, end, number);
            break;
        }
        case PAT_INT64:
        {
            int64_t number = 0;
            std::memcpy(&number, value, sizeof(number));
            out = formatInteger(out, end, number);
            break;
        }
        case PAT_FLOAT:
        case PAT_FLOAT2:
        case PAT_FLOAT3:
        case PAT_FLOAT4:
        {
            const uint32_t count = type == PAT_FLOAT ? 1 : type - PAT_FLOAT2 + 2;
            float numbers[4] = {};
            std::memcpy(numbers, value, count * sizeof(float));
            for (uint32_t i = 0; i < count; ++i)
            {
                if (i != 0)
                    *out++ = ' ';
                out = formatFloat(out, end, numbers[i]);
            }
            break;
        }
        case PAT_STRING:
            return writeAttributeText(name, static_cast<const char*>(value));
        default:
            // Links are written by writeLinkAttribute; types 0 and above 8 have no form.
            return PE_INSUFFICIENT_INFORMATION;
        }
        *out = '\0';
        return writeAttributeText(name, text);
    }

    PResult PXMLParser::writeLinkAttribute(int32_t id, uint32_t type, PLinkProxyBase* link)
    {
        if (link == nullptr)
            return PE_NULL_POINTER;
        const char* name = nullptr;
        const PResult checked = checkAttribute(id, name);
        if (checked != PE_NO_ERROR)
            return checked;
        if (type != PAT_LINK)
            return PE_INSUFFICIENT_INFORMATION;

        char text[kLinkTextSize];
        text[0] = '\0';
        uint32_t length = 0;
        bool fits = true;
        PObject* target = link->get();
        if (target != nullptr && target->isTypeOf(&PFakeLinkProxy::s_element))
        {
            // A placeholder keeps the database's name (lower case) and the object's name as texts.
            const auto* fake = static_cast<const PFakeLinkProxy*>(target);
            fits = append(text, sizeof(text), length, fake->getLowerCaseName()) && append(text, sizeof(text), length, "#") &&
                   append(text, sizeof(text), length, fake->getFakeName());
        }
        else if (target == nullptr)
        {
            // The name the pending request for this proxy asks for, when there is one.
            if (PLinkResolver::findLinkName(link, text, sizeof(text)) != PE_NO_ERROR)
                text[0] = '\0';
        }
        else
        {
            const char* targetName = target->getName();
            if (targetName == nullptr || targetName[0] == '\0')
                return PE_NOT_FOUND;
            PDatabase* database = target->getDatabase();
            const bool otherDatabase = database != getDatabase();
            const char* databaseName = database != nullptr ? database->getName() : nullptr;
            if (otherDatabase && (databaseName == nullptr || databaseName[0] == '\0'))
                return PE_NOT_FOUND;
            if (!target->isTransient())
            {
                fits = (!otherDatabase || append(text, sizeof(text), length, databaseName)) && append(text, sizeof(text), length, "#") &&
                       append(text, sizeof(text), length, targetName);
            }
        }
        // A name cut to the text slot would name another object when read back.
        if (!fits)
            return PE_INVALID_VALUE;
        return writeAttributeText(name, text);
    }

    PResult PXMLParser::writeData(uint32_t dataType, const void* buffer, uint32_t count)
    {
        const PDataTypeInfo* type = PDataTypeInfo::s_find(dataType);
        if (type == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        const uint8_t kind = type->baseTypeId;
        if (kind > EKind_ShortUnorm || kind % 4 != 0)
            return PE_INVALID_VALUE;
        const auto* in = static_cast<const uint8_t*>(buffer);
        // "char" data is read back as exactly count raw bytes: a zero byte would end the text early.
        if (kind == EKind_Char && std::memchr(in, 0, count) != nullptr)
            return PE_INVALID_VALUE;
        // Values belong to an element: at the top level they would break the file.
        if (m_writeDepth == 0)
            return PE_CORRUPT_DATA;
        if (!closeStartTag())
            return PE_FUNCTION_FAILED;

        if (kind == EKind_Char)
        {
            if (!writeText("\"") || (count != 0 && !write(in, count)) || !writeText("\""))
                return PE_FUNCTION_FAILED;
            return PE_NO_ERROR;
        }

        const uint64_t total = uint64_t(count) * type->componentCount;
        const uint32_t perLine = valuesPerLine(kind);
        char text[kValueTextSize];
        char* const end = text + sizeof(text) - 2;
        for (uint64_t i = 0; i < total; ++i, in += type->componentSize)
        {
            char* out = text;
            if (i != 0 && i % perLine == 0)
                *out++ = '\n';
            switch (kind)
            {
            case EKind_Float:
            {
                float value = 0.0f;
                std::memcpy(&value, in, sizeof(value));
                out = formatFloat(out, end, value);
                break;
            }
            case EKind_UInt:
            case EKind_Int:
            {
                int32_t value = 0;
                std::memcpy(&value, in, sizeof(value));
                out = formatInteger(out, end, value);
                break;
            }
            case EKind_Short:
            case EKind_ShortUnorm:
            {
                int16_t value = 0;
                std::memcpy(&value, in, sizeof(value));
                out = formatInteger(out, end, value);
                break;
            }
            case EKind_UShort:
            {
                uint16_t value = 0;
                std::memcpy(&value, in, sizeof(value));
                out = formatInteger(out, end, value);
                break;
            }
            case EKind_UChar:
                out = std::to_chars(out, end, uint32_t(*in), 16).ptr;
                break;
            case EKind_Half:
            {
                uint16_t value = 0;
                std::memcpy(&value, in, sizeof(value));
                out = formatFloat(out, end, s_halfToFloat(value));
                break;
            }
            default:
                return PE_INVALID_VALUE;
            }
            *out++ = ' ';
            if (!write(text, uint64_t(out - text)))
                return PE_FUNCTION_FAILED;
        }
        return PE_NO_ERROR;
    }
}
