// ccXmlValue and ccXmlAttribute: typed reads and writes of XML attribute values and element texts
// through the common library's value conversions and token dictionaries.
#include "Common/CommonCore/ccXmlValue.h"

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cmath>
#include <cstring>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccXmlValue";

        uint32_t parsed(bool success) { return success ? ccEXmlResult_Success : ccEXmlResult_ParseError; }

        // The text with every space removed; removed tells whether there was any.
        ccString withoutSpaces(const ccString& text, bool& removed)
        {
            ccString copy(text);
            removed = ccStringUtil::removeAllOf(copy, ' ') != 0;
            return copy;
        }

        template <typename Vector>
        uint32_t readIntVector(const char* text, Vector& out, bool (*parse)(const char*, Vector&), int components)
        {
            Vector value(out);
            if (!parse(text, value))
                return ccEXmlResult_ParseError;
            for (int i = 0; i < components; ++i)
                value[i] = std::trunc(value[i]);
            out = value;
            return ccEXmlResult_Success;
        }

        template <typename T>
        uint32_t readEnum(const ccTokenDictionaryBase<T>* dictionary, const ccString& text, T& out)
        {
            if (dictionary == nullptr)
                return ccEXmlResult_InvalidArgument;
            bool removed = false;
            ccString copy = withoutSpaces(text, removed);
            bool found = false;
            const T* value = &ccTokenDictionaryBase<T>::stringToValue(dictionary, copy.c_str(), &found);
            if (!found && removed)
                value = &ccTokenDictionaryBase<T>::stringToValue(dictionary, text.c_str(), &found);
            out = *value;
            return found ? ccEXmlResult_Success : ccEXmlResult_UnknownToken;
        }

        template <typename T>
        uint32_t readFlags(const ccTokenDictionaryBase<T>* dictionary, const ccString& text, T& out)
        {
            if (dictionary == nullptr)
                return ccEXmlResult_InvalidArgument;
            bool removed = false;
            ccString copy = withoutSpaces(text, removed);
            bool found = false;
            out = ccTokenDictionaryBase<T>::stringToFlags(dictionary, copy.c_str(), &found);
            return found ? ccEXmlResult_Success : ccEXmlResult_UnknownToken;
        }
    }

    void* ccXmlValue::operator new(std::size_t size) noexcept { return memoryAlloc(size, kSourceFile, __LINE__, "ccXmlValue"); }

    void ccXmlValue::operator delete(void* block) noexcept { memoryFree(block, kSourceFile, __LINE__); }

    ccXmlValue::~ccXmlValue() = default;

    ccXmlAttribute::~ccXmlAttribute() = default;

    // ---- Reads ----

    uint32_t ccXmlValue::getValue(ccString& out) const
    {
        out = m_text;
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(ccFileName& out) const
    {
        out.set(m_text.c_str());
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(char* buffer, uint32_t size) const
    {
        if (buffer == nullptr)
            return ccEXmlResult_InvalidArgument;
        uint32_t length = m_text.len();
        if (length == 0)
            return ccEXmlResult_Success;
        if (size < length + 1)
            return ccEXmlResult_InvalidArgument;
        std::memcpy(buffer, m_text.c_str(), length + 1);
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(ccBufferedString<32>& out) const
    {
        out.copy(m_text.c_str(), m_text.len());
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(ccBufferedString<64>& out) const
    {
        out.copy(m_text.c_str(), m_text.len());
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(ccBufferedString<128>& out) const
    {
        out.copy(m_text.c_str(), m_text.len());
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(bool& out) const { return parsed(ccStringUtil::stringToBool(m_text.c_str(), out)); }

    uint32_t ccXmlValue::getValue(int32_t& out) const { return parsed(ccStringUtil::stringToInt32(m_text.c_str(), out)); }

    uint32_t ccXmlValue::getValue(uint32_t& out) const
    {
        int32_t value = 0;
        if (!ccStringUtil::stringToInt32(m_text.c_str(), value) || value < 0)
            return ccEXmlResult_ParseError;
        out = static_cast<uint32_t>(value);
        return ccEXmlResult_Success;
    }

    uint32_t ccXmlValue::getValue(int64_t& out) const { return parsed(ccStringUtil::stringToInt64(m_text.c_str(), out)); }

    uint32_t ccXmlValue::getValue(uint64_t& out) const { return parsed(ccStringUtil::stringToUInt64(m_text.c_str(), out)); }

    uint32_t ccXmlValue::getValue(float& out) const { return parsed(ccStringUtil::stringToFloat(m_text.c_str(), out, true)); }

    uint32_t ccXmlValue::getValue(Vector2f& out) const { return parsed(ccStringUtil::stringToVector2(m_text.c_str(), out)); }

    uint32_t ccXmlValue::getValue(Vectormath::Aos::Vector3& out) const
    {
        return parsed(ccStringUtil::stringToVector3(m_text.c_str(), out));
    }

    uint32_t ccXmlValue::getValue(Vectormath::Aos::Vector4& out) const
    {
        return parsed(ccStringUtil::stringToVector4(m_text.c_str(), out));
    }

    uint32_t ccXmlValue::getValue(Vectormath::Aos::Matrix4& out) const
    {
        return parsed(ccStringUtil::stringToMatrix4(m_text.c_str(), out));
    }

    uint32_t ccXmlValue::getIntVectorValue(Vectormath::Aos::Vector3& out) const
    {
        return readIntVector(m_text.c_str(), out, &ccStringUtil::stringToVector3, 3);
    }

    uint32_t ccXmlValue::getIntVectorValue(Vectormath::Aos::Vector4& out) const
    {
        return readIntVector(m_text.c_str(), out, &ccStringUtil::stringToVector4, 4);
    }

    uint32_t ccXmlValue::getIndexValue(const char* const* names, uint32_t count, uint32_t& index) const
    {
        if (names == nullptr)
            return ccEXmlResult_InvalidArgument;
        bool removed = false;
        ccString copy = withoutSpaces(m_text, removed);
        for (uint32_t i = 0; i < count; ++i)
        {
            if (ccStringUtil::isEqual(copy.c_str(), names[i]))
            {
                index = i;
                return ccEXmlResult_Success;
            }
        }
        // A name that itself holds spaces only matches the text as stored.
        if (removed)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (ccStringUtil::isEqual(m_text.c_str(), names[i]))
                {
                    index = i;
                    return ccEXmlResult_Success;
                }
            }
        }
        return ccEXmlResult_UnknownToken;
    }

    uint32_t ccXmlValue::getEnumValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const
    {
        return readEnum(dictionary, m_text, out);
    }

    uint32_t ccXmlValue::getEnumValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t& out) const
    {
        return readEnum(dictionary, m_text, out);
    }

    uint32_t ccXmlValue::getFlagsValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const
    {
        return readFlags(dictionary, m_text, out);
    }

    uint32_t ccXmlValue::getFlagsValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t& out) const
    {
        return readFlags(dictionary, m_text, out);
    }

    // ---- Writes ----

    void ccXmlValue::setValue(const ccString& text) { m_text = text; }

    void ccXmlValue::setValue(const char* text) { m_text = text; }

    void ccXmlValue::setValue(bool value) { ccStringUtil::boolToString(value, m_text); }

    void ccXmlValue::setValue(int32_t value) { m_text.format("%i", value); }

    void ccXmlValue::setValue(uint32_t value) { m_text.format("%u", value); }

    void ccXmlValue::setValue(int64_t value) { m_text.format("%lli", static_cast<long long>(value)); }

    void ccXmlValue::setValue(uint64_t value) { m_text.format("%llu", static_cast<unsigned long long>(value)); }

    void ccXmlValue::setValue(float value) { m_text.format("%f", static_cast<double>(value)); }

    void ccXmlValue::setValue(const Vector2f& value) { ccStringUtil::vector2ToString(m_text, value); }

    void ccXmlValue::setValue(const Vectormath::Aos::Vector3& value) { ccStringUtil::vector3ToString(m_text, value); }

    void ccXmlValue::setValue(const Vectormath::Aos::Vector4& value) { ccStringUtil::vector4ToString(m_text, value); }

    void ccXmlValue::setValue(const Vectormath::Aos::Matrix4& value) { ccStringUtil::matrix4ToString(m_text, value); }

    void ccXmlValue::appendEnumValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value)
    {
        m_text += ccTokenDictionaryBase<unsigned int>::valueToString(dictionary, value);
    }

    void ccXmlValue::appendEnumValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t value)
    {
        m_text += ccTokenDictionaryBase<uint64_t>::valueToString(dictionary, value);
    }

    void ccXmlValue::appendFlagsValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t value)
    {
        ccTokenDictionaryBase<unsigned int>::s_flagsToString(m_text, dictionary, value, true);
    }

    void ccXmlValue::appendFlagsValue(const ccTokenDictionaryBase<uint64_t>* dictionary, uint64_t value)
    {
        ccTokenDictionaryBase<uint64_t>::s_flagsToString(m_text, dictionary, value, true);
    }
}
