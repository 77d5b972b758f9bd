// ccLibXmlDeserializer: reads library objects from a parsed ".sli" document, keeping one bit per attribute
// and child element of every entered element so that content no field consumed fails the read.
#include "Common/CommonCore/ccLibXmlDeserializer.h"

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLinearAllocator.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "Platform/Vectormath/Vectormath.h"

#include <cstring>
#include <utility>

namespace CommonCore
{
    namespace
    {
        unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

        uint32_t wordsFor(uint32_t count) { return (count + 31) / 32; }

        void setBit(ccVector<uint32_t>& bits, uint32_t count, uint32_t index)
        {
            if (index < count)
                bits[index / 32] |= 1u << (index % 32);
        }

        bool allSet(const ccVector<uint32_t>& bits, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if ((bits[i / 32] & (1u << (i % 32))) == 0)
                    return false;
            }
            return true;
        }

        bool isComplete(const ccLibXmlDeserializer::ccElementContext& context)
        {
            return allSet(context.m_childBits, context.m_childElementCount) && allSet(context.m_attributeBits, context.m_attributeCount);
        }

        uint32_t countElements(const ccXmlNode* node, const char* name)
        {
            uint32_t count = 0;
            for (const ccXmlElement* child = node->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
            {
                if (name == nullptr || ccStringUtil::isEqualI(child->getName(), name))
                    ++count;
            }
            return count;
        }

        // The element's position among its parent's child elements.
        uint32_t positionOf(const ccXmlElement* element)
        {
            uint32_t position = 0;
            const ccXmlNode* parent = element->getParent();
            for (const ccXmlElement* child = parent->getFirstElementChild(); child != nullptr && child != element;
                 child = child->getNextElementSibling())
                ++position;
            return position;
        }

        // The name begins with the prefix, ASCII case ignored.
        bool hasPrefixI(const char* name, const char* prefix)
        {
            return name != nullptr && std::strlen(name) >= std::strlen(prefix) && ccStringUtil::lowerComparePrefix(name, prefix) == 0;
        }

        bool parsed(uint32_t result) { return result == ccEXmlResult_Success; }
    }

    ccLibXmlDeserializer::ccLibXmlDeserializer(ccXmlDocument* document, bool enterRoot) : m_document(document)
    {
        if (enterRoot && m_document != nullptr)
        {
            ccXmlElement* root = m_document->getFirstElementChild();
            if (root != nullptr)
                enter(root, 0);
        }
    }

    ccLibXmlDeserializer::~ccLibXmlDeserializer() { delete m_document; }

    bool ccLibXmlDeserializer::enter(ccXmlElement* element, uint32_t position)
    {
        if (m_contexts.size() >= kMaxElementDepth)
        {
            m_failed = true;
            return false;
        }
        ccElementContext context;
        context.m_element = element;
        context.m_position = position;
        context.m_childElementCount = countElements(element, nullptr);
        for (const ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
             attribute = attribute->getNextAttribute())
            ++context.m_attributeCount;
        if (!context.m_childBits.resize(wordsFor(context.m_childElementCount)) ||
            !context.m_attributeBits.resize(wordsFor(context.m_attributeCount)) || m_contexts.push_back(std::move(context)) == nullptr)
        {
            m_failed = true;
            return false;
        }
        m_current = element;
        return true;
    }

    ccLibXmlDeserializer::ccElementContext* ccLibXmlDeserializer::currentContext()
    {
        if (m_current == nullptr || m_contexts.empty() || m_contexts.back().m_element != m_current)
            return nullptr;
        return &m_contexts.back();
    }

    // ---- Navigation ----

    bool ccLibXmlDeserializer::enterElement(const char* name)
    {
        if (m_failed || name == nullptr)
            return false;
        ccXmlNode* scope = m_current != nullptr ? static_cast<ccXmlNode*>(m_current) : m_document;
        if (scope == nullptr)
            return false;
        // A plain name is the first child of that name; a path walks "/"-separated names the same way.
        ccXmlNode* found = scope->findNode(name);
        ccXmlElement* element = found != nullptr ? found->asElement() : nullptr;
        return element != nullptr && enter(element, positionOf(element));
    }

    void ccLibXmlDeserializer::enterFirstElement()
    {
        if (m_failed)
            return;
        ccXmlNode* scope = m_current != nullptr ? static_cast<ccXmlNode*>(m_current) : m_document;
        ccXmlElement* first = scope != nullptr ? scope->getFirstElementChild() : nullptr;
        if (first != nullptr)
            enter(first, 0);
    }

    bool ccLibXmlDeserializer::nextElement()
    {
        if (m_failed || m_current == nullptr)
            return false;
        ccXmlElement* sibling = m_current->getNextElementSibling();
        if (sibling == nullptr)
            return false;
        const ccElementContext* context = currentContext();
        uint32_t position = context != nullptr ? context->m_position + 1 : positionOf(sibling);
        if (!leaveElement(true))
            return false;
        return enter(sibling, position);
    }

    bool ccLibXmlDeserializer::leaveElement(bool pop)
    {
        if (m_current == nullptr || m_current->getParent() == nullptr)
            return false;
        if (!pop)
        {
            m_current = nullptr;
            return true;
        }
        if (m_contexts.empty())
            return false;
        if (m_contexts.size() == 1)
        {
            // The root's context stays: its bits still tell what was read.
            m_current = nullptr;
            return isComplete(m_contexts.back()) && !m_failed;
        }
        ccElementContext left(std::move(m_contexts.back()));
        m_contexts.pop_back();
        ccElementContext& parent = m_contexts.back();
        if (parent.m_element == left.m_element->getParent())
            setBit(parent.m_childBits, parent.m_childElementCount, left.m_position);
        if (!isComplete(left) || m_failed)
            return false;
        ccXmlNode* above = left.m_element->getParent();
        m_current = above->asElement();
        return true;
    }

    uint32_t ccLibXmlDeserializer::getElementCount(const char* name) const
    {
        const ccXmlNode* scope = m_current != nullptr ? static_cast<const ccXmlNode*>(m_current) : m_document;
        return scope != nullptr ? countElements(scope, name) : 0;
    }

    const char* ccLibXmlDeserializer::getElementName() const
    {
        if (m_current == nullptr)
            return nullptr;
        const char* name = m_current->getName();
        return name != nullptr && name[0] != 0 ? name : nullptr;
    }

    const char* ccLibXmlDeserializer::getSourceFile() const { return m_current != nullptr ? m_current->getSourceFile().c_str() : nullptr; }

    uint32_t ccLibXmlDeserializer::getSourceLine() const { return m_current != nullptr ? m_current->getSourceLine() : 0; }

    const char* ccLibXmlDeserializer::getIdOrName() const
    {
        if (m_current == nullptr)
            return nullptr;
        for (const ccXmlAttribute* attribute = m_current->getFirstAttribute(); attribute != nullptr;
             attribute = attribute->getNextAttribute())
        {
            if (hasPrefixI(attribute->getName(), "id") || hasPrefixI(attribute->getName(), "name"))
                return attribute->getText();
        }
        return nullptr;
    }

    // ---- Attributes ----

    const ccXmlAttribute* ccLibXmlDeserializer::findAttribute(const char* name, uint32_t& position) const
    {
        if (m_current == nullptr || name == nullptr)
            return nullptr;
        position = 0;
        // A first letter that differs (ASCII case ignored) settles most comparisons without the call.
        unsigned char first = lowerAscii(static_cast<unsigned char>(name[0]));
        for (const ccXmlAttribute* attribute = m_current->getFirstAttribute(); attribute != nullptr;
             attribute = attribute->getNextAttribute())
        {
            const char* other = attribute->getName();
            if ((other == nullptr || lowerAscii(static_cast<unsigned char>(other[0])) == first) && ccStringUtil::isEqualI(other, name))
                return attribute;
            ++position;
        }
        return nullptr;
    }

    const ccXmlAttribute* ccLibXmlDeserializer::consumeAttribute(const char* name, bool& found)
    {
        uint32_t position = 0;
        const ccXmlAttribute* attribute = findAttribute(name, position);
        found = attribute != nullptr;
        ccElementContext* context = currentContext();
        if (attribute != nullptr && context != nullptr)
            setBit(context->m_attributeBits, context->m_attributeCount, position);
        return attribute;
    }

    bool ccLibXmlDeserializer::getAttributeLength(const char* name, uint32_t& length)
    {
        uint32_t position = 0;
        const ccXmlAttribute* attribute = findAttribute(name, position);
        if (attribute == nullptr)
            return false;
        length = attribute->getString().len();
        return true;
    }

    bool ccLibXmlDeserializer::readText(const char* name, char* buffer, uint32_t bufferSize, bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        if (attribute == nullptr)
            return false;
        uint32_t length = attribute->getString().len();
        if (buffer == nullptr || bufferSize < length + 1)
            return false;
        // The value copy leaves the buffer untouched for an empty text; the caller still gets a terminated one.
        buffer[0] = 0;
        return parsed(attribute->getValue(buffer, bufferSize));
    }

    bool ccLibXmlDeserializer::markAttributeRead(const char* name)
    {
        bool found = false;
        consumeAttribute(name, found);
        return found;
    }

    void ccLibXmlDeserializer::markAllAttributesRead()
    {
        ccElementContext* context = currentContext();
        if (context == nullptr)
            return;
        for (uint32_t i = 0; i < context->m_attributeCount; ++i)
            setBit(context->m_attributeBits, context->m_attributeCount, i);
    }

    // Every typed read: find and mark the attribute, then parse its text with the value's own reader.
#define CC_LIB_XML_READ(VALUE_TYPE, GETTER)                                                                                                \
    bool ccLibXmlDeserializer::read(const char* name, VALUE_TYPE& value, bool& found)                                                      \
    {                                                                                                                                      \
        const ccXmlAttribute* attribute = consumeAttribute(name, found);                                                                   \
        return attribute != nullptr && parsed(attribute->GETTER(value));                                                                   \
    }                                                                                                                                      \
    bool ccLibXmlDeserializer::readValue(const char* name, VALUE_TYPE& value, bool& found) { return read(name, value, found); }

    CC_LIB_XML_READ(int32_t, getValue)
    CC_LIB_XML_READ(int64_t, getValue)
    CC_LIB_XML_READ(uint64_t, getValue)
    CC_LIB_XML_READ(float, getValue)
    CC_LIB_XML_READ(bool, getValue)
    CC_LIB_XML_READ(ccString, getValue)
    CC_LIB_XML_READ(ccFileName, getValue)
    CC_LIB_XML_READ(ccBufferedString<32>, getValue)
    CC_LIB_XML_READ(ccBufferedString<64>, getValue)
    CC_LIB_XML_READ(ccBufferedString<128>, getValue)
    CC_LIB_XML_READ(Vector2f, getValue)
    CC_LIB_XML_READ(Vectormath::Aos::Vector3, getValue)
    CC_LIB_XML_READ(Vectormath::Aos::Vector4, getValue)
    CC_LIB_XML_READ(Vectormath::Aos::Matrix4, getValue)

#undef CC_LIB_XML_READ

    // Read wider than the value so that every text "%u" writes comes back; negative and larger numbers are
    // refused, and the destination is written only on success.
    bool ccLibXmlDeserializer::read(const char* name, uint32_t& value, bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        int64_t wide = 0;
        if (attribute == nullptr || !parsed(attribute->getValue(wide)) || wide < 0 || wide > int64_t(UINT32_MAX))
            return false;
        value = static_cast<uint32_t>(wide);
        return true;
    }

    bool ccLibXmlDeserializer::readValue(const char* name, uint32_t& value, bool& found) { return read(name, value, found); }

    bool ccLibXmlDeserializer::read(const char* name, int8_t& value, bool& found)
    {
        int32_t wide = 0;
        if (!read(name, wide, found))
            return false;
        value = static_cast<int8_t>(wide);
        return true;
    }

    bool ccLibXmlDeserializer::readValue(const char* name, int8_t& value, bool& found) { return read(name, value, found); }

    bool ccLibXmlDeserializer::readIntegralVector(const char* name, Vectormath::Aos::Vector3& value, bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        return attribute != nullptr && parsed(attribute->getIntVectorValue(value));
    }

    bool ccLibXmlDeserializer::readIntegralVector(const char* name, Vectormath::Aos::Vector4& value, bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        return attribute != nullptr && parsed(attribute->getIntVectorValue(value));
    }

    bool ccLibXmlDeserializer::readIntegralVectorValue(const char* name, Vectormath::Aos::Vector3& value, bool& found)
    {
        return readIntegralVector(name, value, found);
    }

    bool ccLibXmlDeserializer::readIntegralVectorValue(const char* name, Vectormath::Aos::Vector4& value, bool& found)
    {
        return readIntegralVector(name, value, found);
    }

    bool ccLibXmlDeserializer::readEnum(const char* name, uint32_t& value, const ccTokenDictionaryBase<unsigned int>* dictionary,
                                        bool flagSet, bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        if (attribute == nullptr)
            return false;
        return parsed(flagSet ? attribute->getFlagsValue(dictionary, value) : attribute->getEnumValue(dictionary, value));
    }

    bool ccLibXmlDeserializer::readEnum(const char* name, uint64_t& value, const ccTokenDictionaryBase<uint64_t>* dictionary, bool flagSet,
                                        bool& found)
    {
        const ccXmlAttribute* attribute = consumeAttribute(name, found);
        if (attribute == nullptr)
            return false;
        return parsed(flagSet ? attribute->getFlagsValue(dictionary, value) : attribute->getEnumValue(dictionary, value));
    }

    // ---- Objects ----

    void* ccLibXmlDeserializer::readObject(const ccLibType* type)
    {
        if (type == nullptr || type->isAbstract() || m_current == nullptr || m_loadState == nullptr || m_loadState->m_image == nullptr)
            return nullptr;
        void* object = m_loadState->m_image->alloc(type->getSize(), true);
        if (object == nullptr)
            return nullptr;
        if (type->getConstruct() != nullptr)
            type->setTypeHeader(object);
        if (!type->readInstance(object, this) || !leaveElement(true))
            return nullptr;
        return object;
    }

    void* ccLibXmlDeserializer::readLibrary(const ccLibType*& rootType)
    {
        const char* name = getElementName();
        rootType = name != nullptr ? ccLibType::s_findByName(name) : nullptr;
        return readObject(rootType);
    }
}
