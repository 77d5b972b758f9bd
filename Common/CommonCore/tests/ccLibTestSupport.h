// Test support for the library type system: an in-memory element tree with a stand-in reader that follows
// the library reader's rules over it, the library writer with its output copied into such a tree, and a
// 32-bit integer field kind for test classes.
#pragma once

#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibXmlDeserializer.h"
#include "Common/CommonCore/ccLibXmlSerializer.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ccLibTest
{
    // One element: attributes in order, then child elements in order.
    struct Element
    {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<std::unique_ptr<Element>> children;
        Element* parent = nullptr;

        explicit Element(std::string elementName = "") : name(std::move(elementName)) {}

        Element& attr(const std::string& key, const std::string& value)
        {
            attributes.emplace_back(key, value);
            return *this;
        }
        Element& child(const std::string& childName)
        {
            children.push_back(std::make_unique<Element>(childName));
            children.back()->parent = this;
            return *children.back();
        }
        const Element* findChild(const std::string& childName) const
        {
            for (const auto& element : children)
            {
                if (CommonCore::ccStringUtil::isEqualI(element->name.c_str(), childName.c_str()))
                    return element.get();
            }
            return nullptr;
        }
        const std::string* findAttribute(const std::string& key) const
        {
            for (const auto& attribute : attributes)
            {
                if (CommonCore::ccStringUtil::isEqualI(attribute.first.c_str(), key.c_str()))
                    return &attribute.second;
            }
            return nullptr;
        }
        // The attribute's text, or "<absent>".
        std::string attributeText(const std::string& key) const
        {
            const std::string* text = findAttribute(key);
            return text != nullptr ? *text : "<absent>";
        }
    };

    // A stand-in for the library reader over an element tree whose root is the document node (it holds no
    // XML document, so it allocates nothing through the memory hooks); the constructor enters its first
    // child (the object's element). It tracks which attributes and child elements were read.
    class Reader : public CommonCore::ccLibXmlDeserializer
    {
    public:
        Reader(Element& document, CommonCore::ccLibLoadState* state, int32_t version = 0) : ccLibXmlDeserializer(nullptr, false)
        {
            setLoadState(state);
            setVersion(version);
            if (!document.children.empty())
                push(document.children.front().get());
        }

        bool enterElement(const char* name) override
        {
            if (m_current == nullptr)
                return false;
            for (const auto& element : m_current->children)
            {
                if (CommonCore::ccStringUtil::isEqualI(element->name.c_str(), name))
                {
                    push(element.get());
                    return true;
                }
            }
            return false;
        }

        void enterFirstElement() override
        {
            if (m_current != nullptr && !m_current->children.empty())
                push(m_current->children.front().get());
        }

        bool nextElement() override
        {
            if (m_current == nullptr || m_current->parent == nullptr)
                return false;
            Element* parent = m_current->parent;
            size_t index = indexIn(parent, m_current);
            if (index + 1 >= parent->children.size())
                return false;
            if (!leaveElement(true))
                return false;
            push(parent->children[index + 1].get());
            return true;
        }

        bool leaveElement(bool pop) override
        {
            if (m_current == nullptr || m_current->parent == nullptr)
                return false;
            if (!pop)
            {
                m_current = nullptr;
                return true;
            }
            Context left = m_stack.back();
            if (m_stack.size() > 1)
            {
                m_stack.pop_back();
                Context& parent = m_stack.back();
                parent.childRead[indexIn(parent.element, left.element)] = true;
            }
            bool complete = true;
            for (bool read : left.childRead)
                complete = complete && read;
            for (bool read : left.attributeRead)
                complete = complete && read;
            // The document node is the only one without a parent; leaving the root element reaches it.
            if (complete)
                m_current = left.element->parent->parent != nullptr ? left.element->parent : nullptr;
            return complete;
        }

        uint32_t getElementCount(const char* name) const override
        {
            if (m_current == nullptr)
                return 0;
            uint32_t count = 0;
            for (const auto& element : m_current->children)
            {
                if (name == nullptr || CommonCore::ccStringUtil::isEqualI(element->name.c_str(), name))
                    ++count;
            }
            return count;
        }

        const char* getElementName() const override
        {
            return m_current != nullptr && !m_current->name.empty() ? m_current->name.c_str() : nullptr;
        }

        bool getAttributeLength(const char* name, uint32_t& length) override
        {
            const std::string* text = m_current != nullptr ? m_current->findAttribute(name) : nullptr;
            if (text == nullptr)
                return false;
            length = uint32_t(text->size());
            return true;
        }

        bool readText(const char* name, char* buffer, uint32_t bufferSize, bool& found) override
        {
            found = false;
            if (m_current == nullptr)
                return false;
            for (size_t i = 0; i < m_current->attributes.size(); ++i)
            {
                if (!CommonCore::ccStringUtil::isEqualI(m_current->attributes[i].first.c_str(), name))
                    continue;
                found = true;
                m_stack.back().attributeRead[i] = true;
                const std::string& text = m_current->attributes[i].second;
                if (buffer == nullptr || bufferSize < text.size() + 1)
                    return false;
                std::memcpy(buffer, text.c_str(), text.size() + 1);
                return true;
            }
            return false;
        }

        const Element* current() const { return m_current; }

    private:
        struct Context
        {
            Element* element;
            std::vector<bool> childRead;
            std::vector<bool> attributeRead;
        };

        static size_t indexIn(const Element* parent, const Element* child)
        {
            for (size_t i = 0; i < parent->children.size(); ++i)
            {
                if (parent->children[i].get() == child)
                    return i;
            }
            return 0;
        }

        void push(Element* element)
        {
            m_stack.push_back({element, std::vector<bool>(element->children.size()), std::vector<bool>(element->attributes.size())});
            m_current = element;
        }

        std::vector<Context> m_stack;
        Element* m_current = nullptr;
    };

    // Copies the attributes (when the node is an element) and the child elements of an XML node into an
    // element tree.
    inline void copyInto(const CommonCore::ccXmlNode& from, Element& to)
    {
        if (const CommonCore::ccXmlElement* element = from.asElement())
        {
            for (const CommonCore::ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
                 attribute = attribute->getNextAttribute())
                to.attr(attribute->getName(), attribute->getText() != nullptr ? attribute->getText() : "");
        }
        for (const CommonCore::ccXmlElement* child = from.getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
            copyInto(*child, to.child(child->getName() != nullptr ? child->getName() : ""));
    }

    // A new XML document holding the children of an element tree's document node, as the XML parser would
    // have produced it; owned by the caller (a library reader takes it).
    inline CommonCore::ccXmlDocument* makeDocument(const Element& document, const char* fileName = "test.sli")
    {
        struct Build
        {
            static void children(const Element& from, CommonCore::ccXmlNode& to)
            {
                for (const auto& child : from.children)
                {
                    CommonCore::ccXmlElement* element = new CommonCore::ccXmlElement(child->name.c_str());
                    for (const auto& attribute : child->attributes)
                        element->addAttribute(attribute.first.c_str(), attribute.second.c_str());
                    to.appendChild(element);
                    children(*child, *element);
                }
            }
        };
        CommonCore::ccXmlDocument* xml = new CommonCore::ccXmlDocument(CommonCore::ccFileName(fileName));
        Build::children(document, *xml);
        return xml;
    }

    // The tree in one line, for comparing whole outputs: <name a="1"><child /></name>; the document node (no
    // name) shows its children only.
    inline std::string toText(const Element& element)
    {
        std::string text;
        if (!element.name.empty())
        {
            text += "<" + element.name;
            for (const auto& attribute : element.attributes)
                text += " " + attribute.first + "=\"" + attribute.second + "\"";
            text += element.children.empty() ? " />" : ">";
        }
        for (const auto& child : element.children)
            text += toText(*child);
        if (!element.name.empty() && !element.children.empty())
            text += "</" + element.name + ">";
        return text;
    }

    // Owns the element that stands for the document of a Writer; a base so that it exists before the
    // library writer is constructed over it.
    struct WriterRoot
    {
        WriterRoot() : m_root(new CommonCore::ccXmlElement("")) {}
        ~WriterRoot() { delete m_root; }
        WriterRoot(const WriterRoot&) = delete;
        WriterRoot& operator=(const WriterRoot&) = delete;

        CommonCore::ccXmlElement* m_root;
    };

    // The library writer over an element that stands for the document; document() copies what was written
    // into an element tree (attributes written before any element land on the document node).
    class Writer : private WriterRoot, public CommonCore::ccLibXmlSerializer
    {
    public:
        Writer() : ccLibXmlSerializer(m_root) {}

        bool beginElement(const char* name) override
        {
            ++m_begun;
            return ccLibXmlSerializer::beginElement(name);
        }

        Element& document()
        {
            m_document.attributes.clear();
            m_document.children.clear();
            copyInto(*m_root, m_document);
            return m_document;
        }
        int begun() const { return m_begun; }
        // The elements begun, less those still open (the current node and its ancestors below the document node).
        int ended() const
        {
            int open = 0;
            for (const CommonCore::ccXmlNode* node = getCurrentNode(); node != nullptr && node != m_root; node = node->getParent())
                ++open;
            return m_begun - open;
        }

    private:
        Element m_document;
        int m_begun = 0;
    };

    // A signed 32-bit integer written in decimal, with the scalar rules: an optional missing value takes
    // the set-default callback's value; a required one fails; a present one out of version range fails.
    class Int32FieldType final : public CommonCore::ccLibFieldType
    {
    public:
        constexpr Int32FieldType() : ccLibFieldType(2) {}

        bool read(void* value, const char* fieldName, CommonCore::ccLibXmlDeserializer* reader,
                  const CommonCore::ccLibField* field) const override
        {
            uint32_t length = 0;
            if (reader->getAttributeLength(fieldName, length))
            {
                if (!field->isVersionAccepted(reader))
                    return false;
                std::vector<char> text(length + 1);
                bool found = false;
                if (!reader->readText(fieldName, text.data(), length + 1, found))
                    return false;
                char* end = nullptr;
                long parsed = std::strtol(text.data(), &end, 10);
                if (end == text.data() || *end != 0)
                    return false;
                *static_cast<int32_t*>(value) = int32_t(parsed);
                return true;
            }
            if (field->isRequired(reader))
                return false;
            if (field->getSetDefault() != nullptr)
                field->getSetDefault()(value);
            return true;
        }

        bool write(const void* value, const char* fieldName, CommonCore::ccLibWriteContext* writer, const CommonCore::ccLibField*) const override
        {
            char text[16];
            std::snprintf(text, sizeof(text), "%i", *static_cast<const int32_t*>(value));
            return writer->m_writer->writeText(fieldName, text);
        }

        void gatherPointers(void*, CommonCore::ccLibGatherContext*, const CommonCore::ccLibField*) const override {}
        void afterLoad(void* value, void*, CommonCore::ccLibLoadState*, const CommonCore::ccLibField*) const override
        {
            ++*static_cast<int32_t*>(value);
        }
        void construct(void* value, const CommonCore::ccLibField* field) const override
        {
            *static_cast<int32_t*>(value) = 0;
            if (field->getSetDefault() != nullptr)
                field->getSetDefault()(value);
        }
        void reset(void* value, const CommonCore::ccLibField* field) const override { construct(value, field); }
        void destroy(void*, const CommonCore::ccLibField*) const override {}
        void copy(const void* source, void* destination, const CommonCore::ccLibField*) const override
        {
            *static_cast<int32_t*>(destination) = *static_cast<const int32_t*>(source);
        }

        static const Int32FieldType s_instance;
    };

    inline const Int32FieldType Int32FieldType::s_instance;

    inline constexpr CommonCore::ccLibVersionRange kAnyVersion = {0, 0, 0};
}
