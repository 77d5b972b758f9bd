// ccXmlValue and ccXmlAttribute: the text of an XML attribute or element text item, with the typed
// reads and writes that fix how every value type is spelled in the library's XML files.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccString.h"

#include <cstddef>
#include <cstdint>

namespace Vectormath
{
    namespace Aos
    {
        class Vector3;
        class Vector4;
        class Matrix4;
    }
}

namespace CommonCore
{
    class ccFileName;
    class ccXmlElement;
    struct Vector2f;
    template <uint32_t N>
    class ccBufferedString;
    template <typename T>
    struct ccTokenDictionaryBase;

    // Result codes of the typed reads of values, attributes and element texts.
    enum ccEXmlResult : uint32_t
    {
        ccEXmlResult_Success = 0,
        // The element has no attribute of that name.
        ccEXmlResult_NoAttribute = 1,
        // The element has no text.
        ccEXmlResult_NoText = 2,
        // The text names no known token (enumerations, flag sets, name lists).
        ccEXmlResult_UnknownToken = 3,
        // The text does not parse as the requested type.
        ccEXmlResult_ParseError = 5,
        // Null output, names list or dictionary, or a buffer too small.
        ccEXmlResult_InvalidArgument = 7,
    };

    // One text item of an element's attribute or text list. The element owns the items and links
    // them; a default value has an empty text and no links.
    class CC_API ccXmlValue
    {
    public:
        // Values are allocated through the common library's memory hooks; null when that fails.
        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        ccXmlValue() = default;
        explicit ccXmlValue(const char* text) : m_text(text) {}
        ccXmlValue(const ccXmlValue&) = delete;
        ccXmlValue& operator=(const ccXmlValue&) = delete;
        virtual ~ccXmlValue();

        // The value as written in the file (null when empty).
        const char* getText() const { return m_text.c_str(); }
        const ccString& getString() const { return m_text; }
        ccXmlValue* getPrevious() const { return m_previous; }
        ccXmlValue* getNext() const { return m_next; }

        // ---- Reads: each returns a ccEXmlResult code ----

        // Copies the text; always 0.
        uint32_t getValue(ccString& out) const;
        // Sets the file name from the text (its own formatting rules); always 0.
        uint32_t getValue(ccFileName& out) const;
        // 7 when the buffer is null or cannot hold the text and its terminator; an empty text leaves
        // the buffer untouched.
        uint32_t getValue(char* buffer, uint32_t size) const;
        // Copies the text and its length (the buffered string's copy rules decide truncation); always 0.
        uint32_t getValue(ccBufferedString<32>& out) const;
        uint32_t getValue(ccBufferedString<64>& out) const;
        uint32_t getValue(ccBufferedString<128>& out) const;
        // "true" or "false" in any case, spaces ignored.
        uint32_t getValue(bool& out) const;
        uint32_t getValue(int32_t& out) const;
        // Read as a signed 32-bit integer; a negative value gives 5 and the output is left unchanged.
        uint32_t getValue(uint32_t& out) const;
        uint32_t getValue(int64_t& out) const;
        uint32_t getValue(uint64_t& out) const;
        // The strict float parser (',' refused as a decimal separator).
        uint32_t getValue(float& out) const;
        uint32_t getValue(Vector2f& out) const;
        uint32_t getValue(Vectormath::Aos::Vector3& out) const;
        uint32_t getValue(Vectormath::Aos::Vector4& out) const;
        uint32_t getValue(Vectormath::Aos::Matrix4& out) const;
        // Integer vectors: parsed as float vectors, each component then truncated toward zero (the
        // components stay floats with integer values). The output is written only on success.
        uint32_t getIntVectorValue(Vectormath::Aos::Vector3& out) const;
        uint32_t getIntVectorValue(Vectormath::Aos::Vector4& out) const;
        // Index of the first of count names equal (case-sensitive) to the text without its spaces,
        // else to the text as stored; 3 when none matches, 7 for a null names list.
        uint32_t getIndexValue(const char* const* names, uint32_t count, uint32_t& index) const;
        // Enumerations: the text without spaces looked up in the dictionary, then the text as stored
        // when spaces were removed; the output receives the last lookup's value. 0 found, 3 not found,
        // 7 for a null dictionary.
        uint32_t getEnumValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const;
        uint32_t getEnumValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t& out) const;
        // Flag sets: the text without spaces read as a '|'-separated token list; the output receives
        // the result. 0 when every item was found, 3 otherwise, 7 for a null dictionary.
        uint32_t getFlagsValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const;
        uint32_t getFlagsValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t& out) const;

        // ---- Writes: each replaces the text, except the token writers, which append ----

        void setValue(const ccString& text);
        void setValue(const char* text);
        // "true" or "false".
        void setValue(bool value);
        // "%i", "%u", "%lli", "%llu".
        void setValue(int32_t value);
        void setValue(uint32_t value);
        void setValue(int64_t value);
        void setValue(uint64_t value);
        // "%f" of the value widened to double.
        void setValue(float value);
        // Components as "%f" joined by "; " (a matrix: sixteen values).
        void setValue(const Vector2f& value);
        void setValue(const Vectormath::Aos::Vector3& value);
        void setValue(const Vectormath::Aos::Vector4& value);
        void setValue(const Vectormath::Aos::Matrix4& value);
        // Integer vectors are written as the float vectors of the same size.
        void setIntVectorValue(const Vectormath::Aos::Vector3& value) { setValue(value); }
        void setIntVectorValue(const Vectormath::Aos::Vector4& value) { setValue(value); }
        // Appends the value's token ("@Unknown" when no entry holds it).
        void appendEnumValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value);
        void appendEnumValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t value);
        // Appends the value's own token, or the tokens of the largest contained entries joined by
        // " | " (largest first); uncovered bits are dropped.
        void appendFlagsValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value);
        void appendFlagsValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t value);

    private:
        // The element keeps the list links and joins further text to its single text item.
        friend class ccXmlElement;

        ccString m_text;
        ccXmlValue* m_previous = nullptr;
        ccXmlValue* m_next = nullptr;
    };

    // An attribute: a value with a name.
    class CC_API ccXmlAttribute : public ccXmlValue
    {
    public:
        ccXmlAttribute() = default;
        ccXmlAttribute(const char* name, const char* text) : ccXmlValue(text), m_name(name) {}
        ~ccXmlAttribute() override;

        const char* getName() const { return m_name.c_str(); }
        const ccString& getNameString() const { return m_name; }
        ccXmlAttribute* getPreviousAttribute() const { return static_cast<ccXmlAttribute*>(getPrevious()); }
        ccXmlAttribute* getNextAttribute() const { return static_cast<ccXmlAttribute*>(getNext()); }

    private:
        ccString m_name;
    };
}
