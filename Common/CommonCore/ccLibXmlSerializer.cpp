// ccLibXmlSerializer: builds the ".sli" node tree of library objects: one element per object, one
// attribute per scalar or text field, each value in the text form of the XML values.
#include "Common/CommonCore/ccLibXmlSerializer.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Platform/Vectormath/Vectormath.h"

namespace CommonCore
{
    ccLibXmlSerializer::ccLibXmlSerializer(const ccFileName& fileName)
        : m_document(new ccXmlDocument(fileName)), m_ownsDocument(1), m_current(m_document)
    {
    }

    ccLibXmlSerializer::ccLibXmlSerializer(ccXmlNode* node)
        : m_document(node != nullptr ? node->getDocument() : nullptr), m_ownsDocument(0), m_current(node)
    {
    }

    ccLibXmlSerializer::~ccLibXmlSerializer()
    {
        if (m_ownsDocument != 0)
            delete m_document;
    }

    bool ccLibXmlSerializer::beginElement(const char* name)
    {
        if (m_current == nullptr)
            return false;
        ccXmlElement* element = new ccXmlElement(name);
        if (!m_current->appendChild(element))
        {
            delete element;
            return false;
        }
        m_current = element;
        return true;
    }

    void ccLibXmlSerializer::endElement()
    {
        if (m_current != nullptr && m_current->getParent() != nullptr)
            m_current = m_current->getParent();
    }

    ccXmlElement* ccLibXmlSerializer::getCurrentElement() const { return m_current != nullptr ? m_current->asElement() : nullptr; }

    ccXmlAttribute* ccLibXmlSerializer::attributeFor(const char* name)
    {
        ccXmlElement* element = getCurrentElement();
        if (element == nullptr)
            return nullptr;
        // Refused when the element already has the name: the existing attribute then takes the value.
        element->addAttribute(name, "");
        return element->findAttribute(name);
    }

    // ---- Typed writes: the virtual operation forwards to its non-virtual twin ----

#define CC_LIB_XML_WRITE(NAME, VALUE_TYPE, SET)                                                                                            \
    bool ccLibXmlSerializer::NAME(const char* name, VALUE_TYPE value) { return NAME##Direct(name, value); }                                \
    bool ccLibXmlSerializer::NAME##Direct(const char* name, VALUE_TYPE value)                                                              \
    {                                                                                                                                      \
        ccXmlAttribute* attribute = attributeFor(name);                                                                                    \
        if (attribute != nullptr)                                                                                                          \
            attribute->SET;                                                                                                                \
        return true;                                                                                                                       \
    }

    CC_LIB_XML_WRITE(writeText, const char*, setValue(value))
    CC_LIB_XML_WRITE(writeInt8, int8_t, setValue(static_cast<int32_t>(value)))
    CC_LIB_XML_WRITE(writeString, const ccString&, setValue(value))
    CC_LIB_XML_WRITE(writeFloat, float, setValue(value))
    CC_LIB_XML_WRITE(writeUInt64, uint64_t, setValue(value))
    CC_LIB_XML_WRITE(writeInt64, int64_t, setValue(value))
    CC_LIB_XML_WRITE(writeUInt, uint32_t, setValue(value))
    CC_LIB_XML_WRITE(writeInt, int32_t, setValue(value))
    CC_LIB_XML_WRITE(writeBool, bool, setValue(value))
    CC_LIB_XML_WRITE(writeIntegralVector4, const Vectormath::Aos::Vector4&, setIntVectorValue(value))
    CC_LIB_XML_WRITE(writeIntegralVector3, const Vectormath::Aos::Vector3&, setIntVectorValue(value))
    CC_LIB_XML_WRITE(writeVector4, const Vectormath::Aos::Vector4&, setValue(value))
    CC_LIB_XML_WRITE(writeVector3, const Vectormath::Aos::Vector3&, setValue(value))
    CC_LIB_XML_WRITE(writeVector2, const Vector2f&, setValue(value))

#undef CC_LIB_XML_WRITE

    namespace
    {
        // The token writers append, so the text is emptied first.
        template <typename T>
        void setTokenText(ccXmlAttribute* attribute, T value, const ccTokenDictionaryBase<T>* dictionary, bool flagSet)
        {
            attribute->setValue("");
            if (flagSet)
                attribute->appendFlagsValue(dictionary, value);
            else
                attribute->appendEnumValue(dictionary, value);
        }
    }

    bool ccLibXmlSerializer::writeEnum64(const char* name, uint64_t value, const ccTokenDictionaryBase<uint64_t>* dictionary, bool flagSet)
    {
        return writeEnum64Direct(name, value, dictionary, flagSet);
    }

    bool ccLibXmlSerializer::writeEnum64Direct(const char* name, uint64_t value, const ccTokenDictionaryBase<uint64_t>* dictionary,
                                               bool flagSet)
    {
        ccXmlAttribute* attribute = attributeFor(name);
        if (attribute != nullptr)
            setTokenText(attribute, value, dictionary, flagSet);
        return true;
    }

    bool ccLibXmlSerializer::writeEnum(const char* name, uint32_t value, const ccTokenDictionaryBase<unsigned int>* dictionary,
                                       bool flagSet)
    {
        return writeEnumDirect(name, value, dictionary, flagSet);
    }

    bool ccLibXmlSerializer::writeEnumDirect(const char* name, uint32_t value, const ccTokenDictionaryBase<unsigned int>* dictionary,
                                             bool flagSet)
    {
        ccXmlAttribute* attribute = attributeFor(name);
        if (attribute != nullptr)
            setTokenText(attribute, value, dictionary, flagSet);
        return true;
    }
}
