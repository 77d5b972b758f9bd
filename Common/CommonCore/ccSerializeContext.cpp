// The serialize context: binary values through a memory stream, XML values read from an element tree.
#include "Common/CommonCore/ccSerializeContext.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Common/CommonCore/ccXmlNode.h"
#include "Platform/Vectormath/Vectormath.h"

#include <bit>
#include <cstring>
#include <utility>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccSerializeContext";

        void storeU32(uint8_t* bytes, uint32_t value)
        {
            bytes[0] = uint8_t(value);
            bytes[1] = uint8_t(value >> 8);
            bytes[2] = uint8_t(value >> 16);
            bytes[3] = uint8_t(value >> 24);
        }

        uint32_t loadU32(const uint8_t* bytes)
        {
            return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        }
    }

    ccSerializable::~ccSerializable() = default;

    void* ccSerializeContext::operator new(std::size_t size) noexcept { return memoryAlloc(size, kSourceFile, __LINE__, nullptr); }

    void ccSerializeContext::operator delete(void* block) noexcept
    {
        if (block != nullptr)
            memoryFree(block, kSourceFile, __LINE__);
    }

    ccSerializeContext::ccSerializeContext() = default;

    ccSerializeContext::ccSerializeContext(uint32_t direction, uint32_t format, ccXmlNode* document, const char* classId,
                                           ccXmlNode* element)
        : m_direction(direction), m_format(format), m_document(document), m_element(element != nullptr ? element : document),
          m_classId(classId)
    {
    }

    ccSerializeContext::ccSerializeContext(uint32_t direction, uint32_t format, ccMemoryStream* stream, const char* classId)
        : m_direction(direction), m_format(format), m_stream(stream), m_classId(classId)
    {
    }

    ccSerializeContext::~ccSerializeContext() = default;

    void ccSerializeContext::s_destroy(ccSerializeContext* context)
    {
        if (context == nullptr)
            return;
        delete context->m_document;
        context->m_document = nullptr;
        delete context;
    }

    // ---- Shared steps ----

    bool ccSerializeContext::isUsable(const char* name) const { return name != nullptr && (m_element != nullptr || m_stream != nullptr); }

    bool ccSerializeContext::isBinaryRead() const { return m_direction == EDirection_Read; }

    bool ccSerializeContext::writeBytes(const void* data, uint32_t size) { return m_stream != nullptr && m_stream->write(data, size); }

    bool ccSerializeContext::readBytes(void* data, uint32_t size) { return m_stream != nullptr && m_stream->read(data, size); }

    // One little-endian u32 in the binary form, either direction.
    bool ccSerializeContext::serializeU32(uint32_t& value)
    {
        uint8_t bytes[4];
        if (m_direction == EDirection_Write)
        {
            storeU32(bytes, value);
            return writeBytes(bytes, 4);
        }
        if (m_direction != EDirection_Read || !readBytes(bytes, 4))
            return false;
        value = loadU32(bytes);
        return true;
    }

    // count little-endian floats in the binary form, either direction; nothing is stored on a short read.
    bool ccSerializeContext::serializeFloats(float* values, uint32_t count)
    {
        uint8_t bytes[64];
        if (count * 4 > sizeof(bytes))
            return false;
        if (m_direction == EDirection_Write)
        {
            for (uint32_t i = 0; i < count; ++i)
                storeU32(bytes + 4 * i, std::bit_cast<uint32_t>(values[i]));
            return writeBytes(bytes, count * 4);
        }
        if (m_direction != EDirection_Read || !readBytes(bytes, count * 4))
            return false;
        for (uint32_t i = 0; i < count; ++i)
            values[i] = std::bit_cast<float>(loadU32(bytes + 4 * i));
        return true;
    }

    // A text in the binary form: u32 n = length + 1, then the text and its terminator.
    bool ccSerializeContext::serializeText(ccString& value)
    {
        if (m_direction == EDirection_Write)
        {
            uint32_t length = value.len();
            uint32_t count = length + 1;
            uint8_t bytes[4];
            storeU32(bytes, count);
            const char terminator = 0;
            return writeBytes(bytes, 4) && (length == 0 || writeBytes(value.c_str(), length)) && writeBytes(&terminator, 1);
        }
        if (m_direction != EDirection_Read || m_stream == nullptr)
            return false;
        uint32_t count = 0;
        if (!serializeU32(count))
            return false;
        if (count == 0)
        {
            value.clear();
            return false;
        }
        // A count beyond the written bytes is a short read: the text is not sized for it.
        if (uint64_t(m_stream->getPosition()) + count > m_stream->getSize())
            return false;
        value.reserve(count);
        if (value.getCapacity() < count || !readBytes(value.getBuffer(), count))
            return false;
        value.forceLen(count - 1);
        return true;
    }

    // The XML read of one value into a copy, stored only when the typed read answers 0. The value name
    // "[value]" addresses the current element's text (when elementTextName allows it); otherwise the
    // attribute form reads the current element's attribute and the child-element form the text of the
    // child element that the name (or path) reaches.
    template <typename Value, typename AttributeRead, typename TextRead>
    bool ccSerializeContext::readXml(const char* name, EValueForm form, bool elementTextName, Value& value, AttributeRead attributeRead,
                                     TextRead textRead) const
    {
        if (m_direction != EDirection_Read || m_element == nullptr)
            return false;
        const ccXmlElement* element = nullptr;
        bool fromText = true;
        if (elementTextName && std::strcmp(name, kElementTextName) == 0)
        {
            element = m_element->asElement();
        }
        else if (form == EValueForm_ChildElement)
        {
            ccXmlNode* child = m_element->findNode(name);
            element = child != nullptr ? child->asElement() : nullptr;
        }
        else
        {
            element = m_element->asElement();
            fromText = false;
        }
        if (element == nullptr)
            return false;
        Value read{};
        uint32_t result = fromText ? textRead(*element, read) : attributeRead(*element, name, read);
        if (result != ccEXmlResult_Success)
            return false;
        value = std::move(read);
        return true;
    }

    // ---- Values ----

    namespace
    {
        // The typed reads of ccXmlElement for one output type.
        template <typename Value>
        uint32_t readAttribute(const ccXmlElement& element, const char* name, Value& out)
        {
            return element.getAttributeValue(name, out);
        }

        template <typename Value>
        uint32_t readText(const ccXmlElement& element, Value& out)
        {
            return element.getTextValue(out);
        }
    }

    bool ccSerializeContext::serializeVector3(const char* name, Vectormath::Aos::Vector3& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            float values[3] = {value.getX(), value.getY(), value.getZ()};
            if (!serializeFloats(values, 3))
                return false;
            value.setX(values[0]).setY(values[1]).setZ(values[2]);
            return true;
        }
        if (m_format != EFormat_Xml)
            return false;
        // Only x, y and z are taken: the lane after z keeps what it held.
        Vectormath::Aos::Vector3 read;
        if (!readXml(name, form, true, read, readAttribute<Vectormath::Aos::Vector3>, readText<Vectormath::Aos::Vector3>))
            return false;
        value.setX(read.getX()).setY(read.getY()).setZ(read.getZ());
        return true;
    }

    bool ccSerializeContext::serializeVector4(const char* name, Vectormath::Aos::Vector4& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            float values[4] = {value.getX(), value.getY(), value.getZ(), value.getW()};
            if (!serializeFloats(values, 4))
                return false;
            value = Vectormath::Aos::Vector4(values[0], values[1], values[2], values[3]);
            return true;
        }
        return m_format == EFormat_Xml &&
               readXml(name, form, true, value, readAttribute<Vectormath::Aos::Vector4>, readText<Vectormath::Aos::Vector4>);
    }

    bool ccSerializeContext::serializeMatrix4(const char* name, Vectormath::Aos::Matrix4& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            // The sixteen floats in memory order: column after column.
            float values[16];
            for (int column = 0; column < 4; ++column)
            {
                for (int row = 0; row < 4; ++row)
                    values[column * 4 + row] = value.getElem(column, row);
            }
            if (!serializeFloats(values, 16))
                return false;
            for (int column = 0; column < 4; ++column)
            {
                const float* lane = values + column * 4;
                value.setCol(column, Vectormath::Aos::Vector4(lane[0], lane[1], lane[2], lane[3]));
            }
            return true;
        }
        return m_format == EFormat_Xml &&
               readXml(name, form, true, value, readAttribute<Vectormath::Aos::Matrix4>, readText<Vectormath::Aos::Matrix4>);
    }

    bool ccSerializeContext::serializeBool(const char* name, bool& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            // One byte; any byte but 0 reads as true.
            uint8_t byte = value ? 1 : 0;
            if (m_direction == EDirection_Write)
                return writeBytes(&byte, 1);
            if (!isBinaryRead() || !readBytes(&byte, 1))
                return false;
            value = byte != 0;
            return true;
        }
        return m_format == EFormat_Xml && readXml(name, form, true, value, readAttribute<bool>, readText<bool>);
    }

    bool ccSerializeContext::serializeInt(const char* name, int32_t& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            uint32_t bits = uint32_t(value);
            if (!serializeU32(bits))
                return false;
            value = int32_t(bits);
            return true;
        }
        return m_format == EFormat_Xml && readXml(name, form, true, value, readAttribute<int32_t>, readText<int32_t>);
    }

    bool ccSerializeContext::serializeInt(const char* name, uint32_t& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
            return serializeU32(value);
        int32_t read = 0;
        if (m_format != EFormat_Xml || !readXml(name, form, true, read, readAttribute<int32_t>, readText<int32_t>))
            return false;
        value = uint32_t(read);
        return true;
    }

    bool ccSerializeContext::serializeFloat(const char* name, float& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
            return serializeFloats(&value, 1);
        return m_format == EFormat_Xml && readXml(name, form, true, value, readAttribute<float>, readText<float>);
    }

    bool ccSerializeContext::serializeString(const char* name, ccString& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
            return serializeText(value);
        return m_format == EFormat_Xml && readXml(name, form, true, value, readAttribute<ccString>, readText<ccString>);
    }

    bool ccSerializeContext::serializeFileName(const char* name, ccFileName& value, EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
        {
            ccString text(value.toString());
            if (m_direction == EDirection_Write)
                return serializeText(text);
            bool read = serializeText(text);
            // A stored n of 0 empties the name as it empties a string; a short read leaves it.
            if (read || text.isEmpty())
                value.set(text.c_str());
            return read;
        }
        return m_format == EFormat_Xml && readXml(name, form, true, value, readAttribute<ccFileName>, readText<ccFileName>);
    }

    bool ccSerializeContext::serializeTokenIndex(const char* name, uint32_t& index, const char* const* names, uint32_t count,
                                                 EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
            return serializeU32(index);
        auto attribute = [names, count](const ccXmlElement& element, const char* attributeName, uint32_t& out)
        { return element.getAttributeValue(attributeName, names, count, out); };
        auto text = [names, count](const ccXmlElement& element, uint32_t& out) { return element.getTextValue(names, count, out); };
        return m_format == EFormat_Xml && readXml(name, form, form != EValueForm_ChildElement, index, attribute, text);
    }

    bool ccSerializeContext::serializeTokenValue(const char* name, uint32_t& value, const ccTokenDictionaryBase<unsigned int>* dictionary,
                                                 EValueForm form)
    {
        if (!isUsable(name))
            return false;
        if (m_format == EFormat_Binary)
            return serializeU32(value);
        auto attribute = [dictionary](const ccXmlElement& element, const char* attributeName, uint32_t& out)
        { return element.getAttributeValue(attributeName, dictionary, out); };
        auto text = [dictionary](const ccXmlElement& element, uint32_t& out) { return element.getTextValue(dictionary, out); };
        return m_format == EFormat_Xml && readXml(name, form, true, value, attribute, text);
    }

    bool ccSerializeContext::serializeObject(ccSerializable* object, bool required)
    {
        static_cast<void>(required);
        if (object == nullptr)
            return false;
        if (m_format == EFormat_Binary)
        {
            ccSerializeContext child(m_direction, EFormat_Binary, m_stream, m_classId.c_str());
            return object->serialize(child);
        }
        if (m_format != EFormat_Xml)
            return false;
        if (m_direction == EDirection_Write)
            return true;
        ccXmlElement* element = m_element != nullptr ? m_element->getFirstElementChild() : nullptr;
        if (element == nullptr)
            return false;
        ccSerializeContext child(m_direction, m_format, m_document, m_classId.c_str(), element);
        return object->serialize(child);
    }

    bool ccSerializeContext::hasElement(const char* name) const
    {
        if (name == nullptr || m_format != EFormat_Xml || m_direction != EDirection_Read || m_element == nullptr)
            return false;
        return m_element->findChildElement(name) != nullptr;
    }
}
