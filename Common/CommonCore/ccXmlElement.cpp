// ccXmlElement: attribute and text lists, typed reads, copies, conditions, the %NAME% substitution of
// attribute values and the expansion of node-variable references.
#include "Common/CommonCore/ccXmlElement.h"

#include "Common/CommonCore/ccBufferedString.h"
#include "Common/CommonCore/ccStringUtil.h"

#include <algorithm>

namespace CommonCore
{
    namespace
    {
        unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

        // Substitutes the %NAME% parts of an attribute value, looking names up from the node. False
        // for an unknown name that is neither empty nor holds a space (the result is then incomplete).
        // Values with fewer than two '%' are copied unchanged.
        bool substitute(const ccXmlNode& node, const ccString& value, ccBufferedString<100>& result, ccXmlCopyBudget* budget)
        {
            const char* text = value.c_str();
            uint32_t length = value.len();
            uint32_t percents = 0;
            for (uint32_t i = 0; i < length; ++i)
                percents += text[i] == '%' ? 1u : 0u;
            if (percents < 2)
            {
                result.copy(text, length);
                return true;
            }

            // A leading or repeated '%' gives an empty part, a trailing one none.
            ccVector<ccString> parts;
            ccStringUtil::split(text, '%', parts);
            bool begins = text[0] == '%';
            bool ends = text[length - 1] == '%';

            if (!begins)
                result += parts[0].c_str();
            // The final part is walked only when the value ends with '%'.
            uint32_t walkEnd = ends ? parts.size() : parts.size() - 1;
            bool previousReplaced = false;
            for (uint32_t i = 1; i < walkEnd; ++i)
            {
                const ccString& part = parts[i];
                // Text between two substitutions is literal.
                if (previousReplaced)
                {
                    result += part.c_str();
                    previousReplaced = false;
                    continue;
                }
                if (part == "FILENAME")
                {
                    ccString fileName(node.getSourceFile());
                    ccStringUtil::getFileNameWithoutExtension(fileName);
                    result += fileName.c_str();
                    previousReplaced = true;
                    continue;
                }
                uint64_t visited = 0;
                const ccXmlStringVariable* variable = node.findStringVariable(part.c_str(), visited);
                if (budget != nullptr && !budget->take(visited))
                    return false;
                if (variable != nullptr)
                {
                    result += variable->value;
                    previousReplaced = true;
                    continue;
                }
                // Such a part cannot be a name: the '%' around it is ordinary text.
                if (part.isEmpty() || part.indexOf(' ') >= 0)
                {
                    result += '%';
                    result += part.c_str();
                    continue;
                }
                return false;
            }
            if (!previousReplaced)
                result += '%';
            if (!ends)
                result += parts[parts.size() - 1].c_str();
            return true;
        }
    }

    ccXmlElement::ccXmlElement(const char* name) : ccXmlNode(ccEXmlNodeKind_Element) { m_name = name; }

    ccXmlElement::~ccXmlElement()
    {
        ccXmlAttribute* attribute = m_firstAttribute;
        while (attribute != nullptr)
        {
            ccXmlAttribute* next = attribute->getNextAttribute();
            delete attribute;
            attribute = next;
        }
        ccXmlValue* text = m_firstText;
        while (text != nullptr)
        {
            ccXmlValue* next = text->getNext();
            delete text;
            text = next;
        }
    }

    template <typename Item>
    void ccXmlElement::linkItem(Item* item, Item*& first, Item*& last)
    {
        ccXmlValue* value = item;
        value->m_previous = last;
        value->m_next = nullptr;
        if (last != nullptr)
            static_cast<ccXmlValue*>(last)->m_next = item;
        else
            first = item;
        last = item;
    }

    template <typename Item>
    void ccXmlElement::unlinkItem(Item* item, Item*& first, Item*& last)
    {
        ccXmlValue* value = item;
        Item* previous = static_cast<Item*>(value->m_previous);
        Item* next = static_cast<Item*>(value->m_next);
        if (previous != nullptr)
            static_cast<ccXmlValue*>(previous)->m_next = next;
        else
            first = next;
        if (next != nullptr)
            static_cast<ccXmlValue*>(next)->m_previous = previous;
        else
            last = previous;
        value->m_previous = nullptr;
        value->m_next = nullptr;
    }

    // ---- Copies, expansion and conditions ----

    ccXmlNode* ccXmlElement::createEmpty() const { return new ccXmlElement(m_name.c_str()); }

    bool ccXmlElement::copyFrom(ccXmlNode* target) const
    {
        if (!ccXmlNode::copyFrom(target))
            return false;
        ccXmlElement* element = target->asElement();
        if (element == nullptr || element == this)
            return true;
        for (const ccXmlAttribute* attribute = m_lastAttribute; attribute != nullptr; attribute = attribute->getPreviousAttribute())
        {
            if (attribute->getNameString().isEmpty() || element->findAttribute(attribute->getName()) != nullptr)
                continue;
            if (!element->addAttribute(attribute->getName(), attribute->getText()))
                return false;
        }
        for (const ccXmlValue* text = m_lastText; text != nullptr; text = text->getPrevious())
        {
            const char* characters = text->getText();
            if (!element->addText(characters != nullptr ? characters : ""))
                return false;
        }
        return true;
    }

    bool ccXmlElement::expand() { return expand(nullptr, 0); }

    bool ccXmlElement::expand(ccXmlCopyBudget* budget, uint32_t depth)
    {
        bool substituted = substituteVariables(budget);
        bool expanded = expandReferences(budget, depth);
        return substituted && expanded;
    }

    bool ccXmlElement::expandReferences(ccXmlCopyBudget* budget, uint32_t depth)
    {
        // Copies go one level below this element: a subtree of height h then reaches depth + h.
        uint32_t maxHeight = UINT32_MAX;
        if (budget != nullptr)
            maxHeight = depth < budget->getMaxDepth() ? budget->getMaxDepth() - depth : 0;
        ccXmlNode* child = getFirstChild();
        while (child != nullptr)
        {
            ccXmlNode* next = child->getNextSibling();
            ccXmlVariableReference* reference = child->asVariableReference();
            if (reference != nullptr)
            {
                uint64_t visited = 0;
                const ccXmlNodeVariable* variable = reference->findNodeVariable(reference->getVariableName(), visited);
                if (variable == nullptr || variable->node == nullptr || (budget != nullptr && !budget->take(visited)))
                    return false;
                // A reference inside the content of its own variable would copy itself forever.
                for (const ccXmlNode* at = reference; at != nullptr; at = at->getParent())
                {
                    if (at == variable->node)
                        return false;
                }
                ccXmlNode* after = reference;
                for (const ccXmlNode* content = variable->node->getFirstChild(); content != nullptr; content = content->getNextSibling())
                {
                    ccXmlNode* copy = content->clone(budget, maxHeight);
                    if (copy == nullptr || !insertChildAfter(after, copy))
                    {
                        delete copy;
                        return false;
                    }
                    after = copy;
                }
                reference->unlink();
                delete reference;
            }
            child = next;
        }
        return true;
    }

    bool ccXmlElement::checkConditions() const { return checkConditions(nullptr); }

    bool ccXmlElement::checkConditions(ccXmlCopyBudget* budget) const
    {
        for (const ConditionEntry& entry : getConditions())
        {
            uint64_t visited = 0;
            bool defined = findStringVariable(entry.key.c_str(), visited) != nullptr;
            if (budget != nullptr && !budget->take(visited))
                return false;
            if ((entry.value & ccEXmlNodeVariableCondition_IgnoreIfDefined) != 0 && defined)
                return false;
            if ((entry.value & ccEXmlNodeVariableCondition_IgnoreIfUndefined) != 0 && !defined)
                return false;
        }
        return true;
    }

    // ---- Attributes ----

    bool ccXmlElement::addAttribute(const char* name, const char* value)
    {
        if (name == nullptr || findAttribute(name) != nullptr)
            return false;
        ccXmlAttribute* attribute = new ccXmlAttribute(name, value);
        if (attribute == nullptr)
            return false;
        linkItem(attribute, m_firstAttribute, m_lastAttribute);
        return true;
    }

    bool ccXmlElement::removeAttribute(const char* name)
    {
        ccXmlAttribute* attribute = findAttribute(name);
        if (attribute == nullptr)
            return false;
        unlinkItem(attribute, m_firstAttribute, m_lastAttribute);
        delete attribute;
        return true;
    }

    ccXmlAttribute* ccXmlElement::findAttribute(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        // A first letter that differs (ASCII case ignored) settles most comparisons without the call.
        unsigned char first = lowerAscii(static_cast<unsigned char>(name[0]));
        for (ccXmlAttribute* attribute = m_firstAttribute; attribute != nullptr; attribute = attribute->getNextAttribute())
        {
            const char* other = attribute->getName();
            if (other != nullptr && lowerAscii(static_cast<unsigned char>(other[0])) != first)
                continue;
            if (ccStringUtil::isEqualI(other, name))
                return attribute;
        }
        return nullptr;
    }

    // ---- Text ----

    bool ccXmlElement::addText(const char* text)
    {
        if (text == nullptr)
            return false;
        if (m_firstText != nullptr)
        {
            // Text arrives in many pieces (every entity reference splits it): the storage grows by half
            // again at least, so that joining n pieces copies the text a bounded number of times.
            ccString& joined = m_firstText->m_text;
            uint64_t needed = uint64_t(joined.len()) + 1 + ccStringUtil::getLength(text);
            if (needed >= UINT32_MAX / 2)
                return false;
            if (needed + 1 > joined.getCapacity())
                joined.reserve(uint32_t(std::max<uint64_t>(needed, uint64_t(joined.len()) * 3 / 2)));
            joined += '\n';
            joined += text;
            return true;
        }
        ccXmlValue* value = new ccXmlValue(text);
        if (value == nullptr)
            return false;
        linkItem(value, m_firstText, m_lastText);
        return true;
    }

    bool ccXmlElement::removeText(const char* text)
    {
        ccXmlValue* value = text == nullptr ? m_firstText : findText(text);
        if (value == nullptr)
            return false;
        unlinkItem(value, m_firstText, m_lastText);
        delete value;
        return true;
    }

    ccXmlValue* ccXmlElement::findText(const char* text) const
    {
        if (text == nullptr)
            return nullptr;
        for (ccXmlValue* value = m_firstText; value != nullptr; value = value->getNext())
        {
            if (ccStringUtil::isEqual(value->getText(), text))
                return value;
        }
        return nullptr;
    }

    const char* ccXmlElement::getText() const { return m_firstText != nullptr ? m_firstText->getText() : nullptr; }

    ccXmlElement* ccXmlElement::findChildMatching(const ccXmlElement* templateElement, const char* attributeName) const
    {
        if (templateElement == nullptr)
            return nullptr;
        const ccXmlAttribute* wanted = templateElement->findAttribute(attributeName);
        if (wanted == nullptr)
            return nullptr;
        for (ccXmlNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        {
            ccXmlElement* element = child->asElement();
            if (element == nullptr || !ccStringUtil::isEqual(element->getName(), templateElement->getName()))
                continue;
            const ccXmlAttribute* attribute = element->findAttribute(attributeName);
            if (attribute != nullptr && ccStringUtil::isEqual(attribute->getText(), wanted->getText()))
                return element;
        }
        return nullptr;
    }

    bool ccXmlElement::substituteVariables() { return substituteVariables(nullptr); }

    bool ccXmlElement::substituteVariables(ccXmlCopyBudget* budget)
    {
        for (ccXmlAttribute* attribute = m_firstAttribute; attribute != nullptr; attribute = attribute->getNextAttribute())
        {
            ccBufferedString<100> result;
            if (!substitute(*this, attribute->getString(), result, budget))
                return false;
            uint32_t before = attribute->getString().len();
            uint32_t after = ccStringUtil::getLength(result.c_str());
            if (budget != nullptr && after > before && !budget->take(after - before))
                return false;
            attribute->setValue(result.c_str());
        }
        return true;
    }

    // ---- Typed reads ----

    template <typename Read>
    uint32_t ccXmlElement::readAttribute(const char* name, Read read) const
    {
        if (name == nullptr)
            return ccEXmlResult_InvalidArgument;
        const ccXmlAttribute* attribute = findAttribute(name);
        return attribute != nullptr ? read(*attribute) : uint32_t(ccEXmlResult_NoAttribute);
    }

    template <typename Read>
    uint32_t ccXmlElement::readText(Read read) const
    {
        return m_firstText != nullptr ? read(*m_firstText) : uint32_t(ccEXmlResult_NoText);
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, ccString& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, ccFileName& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, char* buffer, uint32_t size) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(buffer, size); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, bool& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, int32_t& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, float& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, Vectormath::Aos::Vector3& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, Vectormath::Aos::Vector4& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, Vectormath::Aos::Matrix4& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, const char* const* names, uint32_t count, uint32_t& index) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getIndexValue(names, count, index); });
    }

    uint32_t ccXmlElement::getAttributeValue(const char* name, const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const
    {
        return readAttribute(name, [&](const ccXmlValue& value) { return value.getEnumValue(dictionary, out); });
    }

    uint32_t ccXmlElement::getTextValue(ccString& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(ccFileName& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(char* buffer, uint32_t size) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(buffer, size); });
    }

    uint32_t ccXmlElement::getTextValue(bool& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(int32_t& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(float& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(Vector2f& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(Vectormath::Aos::Vector3& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(Vectormath::Aos::Vector4& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(Vectormath::Aos::Matrix4& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getValue(out); });
    }

    uint32_t ccXmlElement::getTextValue(const char* const* names, uint32_t count, uint32_t& index) const
    {
        return readText([&](const ccXmlValue& value) { return value.getIndexValue(names, count, index); });
    }

    uint32_t ccXmlElement::getTextValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const
    {
        return readText([&](const ccXmlValue& value) { return value.getEnumValue(dictionary, out); });
    }
}
