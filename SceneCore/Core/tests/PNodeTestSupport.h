// Shared pieces of the node, root-node and traversal tests: a node class that records its
// notifications and deletions, a scripted reader of node elements and a writer that records events
// which the reader can play back.
#pragma once

#include "SceneCore/Core/PLinkRequest.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/tests/PSceneTestSupport.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace NodeTestSupport
{
    using namespace DAZE;
    using namespace SceneTest;

    // A node that logs the notifications it receives and counts deletions.
    class RecordingNode : public PNode
    {
    public:
        static PElement s_element;
        static inline std::vector<std::string>* s_log = nullptr;
        static inline int s_deleted = 0;
        RecordingNode(PDatabase* database, const char* name) : PNode(database, name) {}
        ~RecordingNode() override { ++s_deleted; }
        static PObject* s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
        {
            return new (pool) RecordingNode(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
        void onDescendantAdded(PNode* ancestor, PNode* node) override
        {
            if (s_log != nullptr)
                s_log->push_back(std::string(getName()) + " added " + node->getName() + " below " + ancestor->getName());
        }
        void onDescendantRemoved(PNode* formerParent, PNode* node) override
        {
            if (s_log != nullptr)
                s_log->push_back(std::string(getName()) + " removed " + node->getName() + " from " + formerParent->getName());
        }
    };
    inline PElement RecordingNode::s_element("TESTRECORDINGNODE", &RecordingNode::s_create, &PNode::s_element, nullptr, 0, 0);

    class NodeFixture : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            SceneFixture::SetUp();
            if (PCloneLinkRequestBase::s_freeList == nullptr)
            {
                ASSERT_EQ(PCloneLinkRequestBase::initialize(16), PE_NO_ERROR);
            }
            RecordingNode::s_log = nullptr;
            RecordingNode::s_deleted = 0;
        }
        void TearDown() override { RecordingNode::s_log = nullptr; }

        PNode* node(PDatabase& database, const char* name, PElement* element = &RecordingNode::s_element)
        {
            return make<PNode>(database, name, element);
        }
    };

    // One element of a script: its attributes and its raw float content. A null element ends the script.
    struct SNodeItem
    {
        PElement* element;
        std::vector<std::pair<int32_t, std::string>> texts;
        std::vector<std::pair<int32_t, int32_t>> integers;
        std::vector<float> data;
    };

    inline SNodeItem endTag() { return {PElement::getEndTagElement(), {}, {}, {}}; }

    // Plays a script of element starts, end tags and contents.
    class NodeScriptReader : public PParser
    {
    public:
        NodeScriptReader(PDatabase* database, std::vector<SNodeItem> items)
            : PParser(&m_stream, database, nullptr), m_items(std::move(items))
        {
            enter(0);
        }
        PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase*) override { return PE_UNSUPPORTED; }
        PResult writeAttribute(int32_t, uint32_t, const void*) override { return PE_UNSUPPORTED; }
        PResult readData(uint32_t dataType, void* buffer, uint32_t count) override
        {
            if (dataType != 0 || m_position >= m_items.size() || m_dataPosition + count > m_items[m_position].data.size())
                return PE_INSUFFICIENT_DATA;
            std::memcpy(buffer, m_items[m_position].data.data() + m_dataPosition, count * sizeof(float));
            m_dataPosition += count;
            return PE_NO_ERROR;
        }
        PResult readHeader() override { return PE_NO_ERROR; }
        PElement* nextElement(bool stopAtEnds) override
        {
            size_t position = m_position + 1;
            while (!stopAtEnds && position < m_items.size() && m_items[position].element == PElement::getEndTagElement())
                ++position;
            return enter(position);
        }
        PElement* skipElement() override
        {
            int depth = 1;
            size_t position = m_position + 1;
            for (; position < m_items.size() && depth > 0; ++position)
                depth += m_items[position].element == PElement::getEndTagElement() ? -1 : 1;
            return enter(position);
        }
        bool isBinary() override { return false; }
        PResult writeHeader(uint32_t) override { return PE_UNSUPPORTED; }
        PResult writeFooter() override { return PE_UNSUPPORTED; }
        PResult beginElement(PElement*) override { return PE_UNSUPPORTED; }
        PResult endEmptyElement() override { return PE_UNSUPPORTED; }
        PResult endElement() override { return PE_UNSUPPORTED; }
        PResult writeData(uint32_t, const void*, uint32_t) override { return PE_UNSUPPORTED; }
        size_t getPosition() const { return m_position; }

    private:
        PElement* enter(size_t position)
        {
            m_position = position;
            m_dataPosition = 0;
            clearAttributes();
            if (position >= m_items.size())
            {
                setCurrentElement(nullptr);
                return nullptr;
            }
            for (const auto& text : m_items[position].texts)
                storeString(text.first, text.second.c_str(), text.second.size());
            for (const auto& integer : m_items[position].integers)
                storeAttribute(integer.first, &integer.second, sizeof(int32_t));
            setCurrentElement(m_items[position].element);
            return m_items[position].element;
        }
        PMemoryStream m_stream{uint64_t(0), true};
        std::vector<SNodeItem> m_items;
        size_t m_position = 0;
        size_t m_dataPosition = 0;
    };

    // Records what is written as a script the reader can play back, and as text lines.
    class NodeScriptWriter : public PParser
    {
    public:
        NodeScriptWriter() : PParser(&m_stream, nullptr, nullptr) {}
        PResult writeLinkAttribute(int32_t, uint32_t, PLinkProxyBase* link) override
        {
            lines.push_back(std::string("link ") + (link->get() != nullptr ? link->get()->getName() : "<null>"));
            return PE_NO_ERROR;
        }
        PResult writeAttribute(int32_t id, uint32_t type, const void* value) override
        {
            const PAttributeDefinition* definition = PElement::s_getAttribute(id);
            const std::string name = definition != nullptr ? definition->name : "?";
            if (type == PAT_STRING)
            {
                items.back().texts.emplace_back(id, static_cast<const char*>(value));
                lines.push_back(name + "=" + static_cast<const char*>(value));
            }
            else
            {
                int32_t integer = 0;
                std::memcpy(&integer, value, sizeof(integer));
                items.back().integers.emplace_back(id, integer);
                lines.push_back(name + "=" + std::to_string(integer));
            }
            return PE_NO_ERROR;
        }
        PResult readData(uint32_t, void*, uint32_t) override { return PE_UNSUPPORTED; }
        PResult readHeader() override { return PE_UNSUPPORTED; }
        PElement* nextElement(bool) override { return nullptr; }
        PElement* skipElement() override { return nullptr; }
        bool isBinary() override { return false; }
        PResult writeHeader(uint32_t) override { return PE_NO_ERROR; }
        PResult writeFooter() override { return PE_NO_ERROR; }
        PResult beginElement(PElement* element) override
        {
            items.push_back({element, {}, {}, {}});
            lines.push_back(std::string("<") + element->getName());
            return failBegin != nullptr && std::strcmp(element->getName(), failBegin) == 0 ? PE_FUNCTION_FAILED : PE_NO_ERROR;
        }
        PResult endEmptyElement() override { return endElement(); }
        PResult endElement() override
        {
            items.push_back(endTag());
            lines.push_back(">");
            return PE_NO_ERROR;
        }
        PResult writeData(uint32_t dataType, const void* buffer, uint32_t count) override
        {
            const float* values = static_cast<const float*>(buffer);
            std::string line = "data " + std::to_string(dataType);
            for (uint32_t i = 0; i < count; ++i)
            {
                // The reader's script keeps the data on the element being written.
                for (size_t back = items.size(); back-- > 0;)
                    if (items[back].element != PElement::getEndTagElement())
                    {
                        items[back].data.push_back(values[i]);
                        break;
                    }
                line += " " + std::to_string(static_cast<int>(values[i]));
            }
            lines.push_back(line);
            return PE_NO_ERROR;
        }

        std::vector<SNodeItem> items;
        std::vector<std::string> lines;
        const char* failBegin = nullptr;

    private:
        PMemoryStream m_stream{uint64_t(0), false};
    };

    // The names of a node's children in list order.
    inline std::vector<std::string> childNames(const PNode* parent)
    {
        std::vector<std::string> names;
        for (const PNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
            names.push_back(child->getName());
        return names;
    }

    // A translation matrix (row vectors: translation in row 3).
    inline PMatrix4 translation(float x, float y, float z)
    {
        PMatrix4 matrix = PMatrix4::identity();
        matrix.setTranslation(Vectormath::Aos::Vector3(x, y, z));
        return matrix;
    }

    // The element script of a node without attributes: start, transform, bounds, then the children's scripts.
    inline std::vector<SNodeItem> nodeScript(PElement* element, const std::string& name, std::vector<SNodeItem> children = {},
                                             std::vector<std::pair<int32_t, int32_t>> integers = {})
    {
        std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<SNodeItem> items;
        items.push_back({element, {{PObject::s_idAttributeId, name}}, std::move(integers), {}});
        items.push_back({&PNode::s_transformElement, {}, {}, identity});
        items.push_back(endTag());
        items.push_back({&PNode::s_boundingBoxElement, {}, {}, {-1, -2, -3, 1, 2, 3}});
        items.push_back(endTag());
        for (auto& child : children)
            items.push_back(std::move(child));
        items.push_back(endTag());
        return items;
    }

    inline std::vector<SNodeItem> concat(std::vector<std::vector<SNodeItem>> parts)
    {
        std::vector<SNodeItem> all;
        for (auto& part : parts)
            for (auto& item : part)
                all.push_back(std::move(item));
        return all;
    }
}
