// ccXmlNode and ccXmlVariableReference: tree links, lookups by name and path, variables, conditions,
// deep copies and the resolution pass of the common library's XML tree.
#include "Common/CommonCore/ccXmlNode.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccTypeName.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"

#include <cstdint>
#include <new>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccXmlNode";

        // Names are matched ignoring case; an empty or null name matches nothing.
        bool nameMatches(const ccXmlNode* node, const char* name)
        {
            return name != nullptr && name[0] != 0 && ccStringUtil::isEqualI(node->getName(), name);
        }

        ccXmlNode* firstChildNamed(const ccXmlNode* node, const char* name)
        {
            for (ccXmlNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                if (nameMatches(child, name))
                    return child;
            }
            return nullptr;
        }

        // Walks a "/"-separated path from the node; each segment (cut to 255 characters) selects the
        // first child of that name. An empty path or segment ends the walk with null.
        ccXmlNode* walkPath(const ccXmlNode* node, const char* path)
        {
            if (path == nullptr || path[0] == 0)
                return nullptr;
            ccXmlNode* at = const_cast<ccXmlNode*>(node);
            const char* cursor = path;
            bool lastSegment = false;
            while (!lastSegment && at != nullptr)
            {
                const char* begin = nullptr;
                const char* end = nullptr;
                cursor = ccStringUtil::nextToken(cursor, '/', begin, end);
                if (begin == end)
                    return nullptr;
                lastSegment = *end == 0;
                char segment[ccXmlNode::kMaxPathSegmentLength + 1];
                ccStringUtil::copyBounded(segment, sizeof(segment), begin, static_cast<uint32_t>(end - begin));
                at = firstChildNamed(at, segment);
            }
            return at;
        }

        // visited counts the nodes and variables a lookup looks at, when given.
        template <typename Variable>
        const Variable* findOwn(const ccVector<Variable>& list, const char* name, uint64_t* visited)
        {
            if (visited != nullptr)
                *visited += 1 + list.size();
            for (const Variable& variable : list)
            {
                if (ccStringUtil::isEqual(variable.name, name))
                    return &variable;
            }
            return nullptr;
        }
    }

    ccXmlStringVariable::ccXmlStringVariable(const char* variableName, const char* variableValue)
    {
        ccStringUtil::copyBounded(name, kXmlVariableTextSize, variableName, ccStringUtil::getLength(variableName));
        ccStringUtil::copyBounded(value, kXmlVariableTextSize, variableValue, ccStringUtil::getLength(variableValue));
    }

    ccXmlNodeVariable::ccXmlNodeVariable(const char* variableName, ccXmlNode* variableNode) : node(variableNode)
    {
        ccStringUtil::copyBounded(name, kXmlVariableTextSize, variableName, ccStringUtil::getLength(variableName));
    }

    void* ccXmlNode::operator new(std::size_t size) noexcept { return memoryAlloc(size, kSourceFile, __LINE__, "ccXmlNode"); }

    void ccXmlNode::operator delete(void* block) noexcept { memoryFree(block, kSourceFile, __LINE__); }

    ccXmlNode::ccXmlNode() : ccXmlNode(ccEXmlNodeKind_None) {}

    ccXmlNode::ccXmlNode(uint32_t kind)
        : m_kind(kind), m_conditionNodes(sizeof(ConditionEntry), kConditionNodesPerBlock, ccTypeName<ConditionEntry>::name_())
    {
    }

    ccXmlNode::~ccXmlNode()
    {
        ccXmlNode* child = m_firstChild;
        while (child != nullptr)
        {
            ccXmlNode* next = child->m_nextSibling;
            delete child;
            child = next;
        }
        for (ccXmlNodeVariable& variable : m_nodeVariables)
            delete variable.node;
        clearConditions();
    }

    void ccXmlNode::clearConditions()
    {
        while (ConditionEntry* entry = m_conditions.firstNode())
        {
            m_conditions.remove(entry);
            entry->~ConditionEntry();
            m_conditionNodes.free(entry);
        }
    }

    // ---- Copies ----

    ccXmlNode* ccXmlNode::clone() const { return clone(nullptr, UINT32_MAX); }

    // Without a budget nothing is counted and the height is not limited.
    ccXmlNode* ccXmlNode::clone(ccXmlCopyBudget* budget, uint32_t maxHeight) const
    {
        if (budget != nullptr)
        {
            if (maxHeight == 0)
            {
                budget->setTooDeep();
                return nullptr;
            }
            if (!budget->take(ccXmlCopyBudget::s_nodeUnits(*this)))
                return nullptr;
        }
        ccXmlNode* copy = createEmpty();
        if (copy == nullptr)
            return nullptr;
        if (!copyFrom(copy))
        {
            delete copy;
            return nullptr;
        }
        for (const ccXmlNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            ccXmlNode* childCopy = child->clone(budget, budget != nullptr ? maxHeight - 1 : maxHeight);
            if (childCopy == nullptr || !copy->appendChild(childCopy))
            {
                delete childCopy;
                delete copy;
                return nullptr;
            }
        }
        return copy;
    }

    uint64_t ccXmlCopyBudget::s_nodeUnits(const ccXmlNode& node)
    {
        uint64_t units = sizeof(ccXmlElement) + node.getNameString().len() + node.getSourceFile().len() + node.getComparedAttribute().len();
        units += uint64_t(node.getStringVariables().size()) * sizeof(ccXmlStringVariable);
        for (const ccXmlNode::ConditionEntry& entry : node.getConditions())
            units += sizeof(ccXmlNode::ConditionEntry) + entry.key.len();
        if (const ccXmlElement* element = node.asElement())
        {
            for (const ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
                 attribute = attribute->getNextAttribute())
                units += sizeof(ccXmlAttribute) + attribute->getNameString().len() + attribute->getString().len();
            for (const ccXmlValue* text = element->getFirstText(); text != nullptr; text = text->getNext())
                units += sizeof(ccXmlValue) + text->getString().len();
        }
        if (const ccXmlVariableReference* reference = node.asVariableReference())
            units += ccStringUtil::getLength(reference->getVariableName());
        return units;
    }

    ccXmlNode* ccXmlNode::createEmpty() const { return new ccXmlNode(); }

    bool ccXmlNode::copyFrom(ccXmlNode* target) const
    {
        if (target == nullptr)
            return false;
        if (target == this)
            return true;
        target->m_name = m_name;
        target->m_sourceFile = m_sourceFile;
        target->m_sourceLine = m_sourceLine;
        target->m_inheritanceSource = m_inheritanceSource;
        target->m_inheritanceMode = m_inheritanceMode;
        for (const ccXmlStringVariable& variable : m_stringVariables)
        {
            if (target->m_stringVariables.push_back(variable) == nullptr)
                return false;
        }
        for (const ConditionEntry& entry : m_conditions)
        {
            if (!target->addConditionFlags(entry.key.c_str(), entry.value))
                return false;
        }
        return true;
    }

    bool ccXmlNode::expand() { return true; }

    bool ccXmlNode::checkConditions() const { return true; }

    // ---- Tree and lookups ----

    ccXmlNode* ccXmlNode::getRoot() const
    {
        const ccXmlNode* node = this;
        while (node->m_parent != nullptr)
            node = node->m_parent;
        return const_cast<ccXmlNode*>(node);
    }

    ccXmlDocument* ccXmlNode::getDocument() const { return getRoot()->asDocument(); }

    ccXmlElement* ccXmlNode::getFirstElementChild() const
    {
        for (ccXmlNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            if (child->isElement())
                return child->asElement();
        }
        return nullptr;
    }

    ccXmlElement* ccXmlNode::getNextElementSibling() const
    {
        for (ccXmlNode* sibling = m_nextSibling; sibling != nullptr; sibling = sibling->m_nextSibling)
        {
            if (sibling->isElement())
                return sibling->asElement();
        }
        return nullptr;
    }

    ccXmlNode* ccXmlNode::findFirstChildOfKind(uint32_t kind) const
    {
        for (ccXmlNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            if (child->m_kind == kind)
                return child;
        }
        return nullptr;
    }

    ccXmlNode* ccXmlNode::findChild(const char* name, const char* path) const
    {
        const ccXmlNode* base = path == nullptr ? this : walkPath(this, path);
        return base != nullptr ? firstChildNamed(base, name) : nullptr;
    }

    ccXmlElement* ccXmlNode::findChildElement(const char* name, const char* path) const
    {
        ccXmlNode* child = findChild(name, path);
        return child != nullptr ? child->asElement() : nullptr;
    }

    ccXmlNode* ccXmlNode::findNode(const char* path) const { return walkPath(this, path); }

    uint32_t ccXmlNode::countChildren(const char* name) const
    {
        uint32_t count = 0;
        for (const ccXmlNode* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        {
            if (nameMatches(child, name))
                ++count;
        }
        return count;
    }

    ccXmlNode* ccXmlNode::findNextSibling(const char* name) const
    {
        for (ccXmlNode* sibling = m_nextSibling; sibling != nullptr; sibling = sibling->m_nextSibling)
        {
            if (nameMatches(sibling, name))
                return sibling;
        }
        return nullptr;
    }

    ccXmlElement* ccXmlNode::findNextSiblingElement(const char* name) const
    {
        ccXmlNode* sibling = findNextSibling(name);
        return sibling != nullptr ? sibling->asElement() : nullptr;
    }

    bool ccXmlNode::isSelfOrAncestor(const ccXmlNode* node) const
    {
        for (const ccXmlNode* at = this; at != nullptr; at = at->m_parent)
        {
            if (at == node)
                return true;
        }
        return false;
    }

    bool ccXmlNode::appendChild(ccXmlNode* child)
    {
        if (child != nullptr && child == m_lastChild)
            return true;
        return insertChildAfter(m_lastChild, child);
    }

    bool ccXmlNode::insertChildAfter(ccXmlNode* after, ccXmlNode* child)
    {
        // A node linked below itself would make the tree a cycle.
        if (child == nullptr || child == after || isSelfOrAncestor(child))
            return false;
        if (after != nullptr && after->m_parent != this)
            return false;
        child->unlink();
        // A node variable's node has a parent without being a child: it cannot be moved.
        if (child->m_parent != nullptr)
            return false;

        ccXmlNode* next = after != nullptr ? after->m_nextSibling : m_firstChild;
        child->m_parent = this;
        child->m_previousSibling = after;
        child->m_nextSibling = next;
        if (after != nullptr)
            after->m_nextSibling = child;
        else
            m_firstChild = child;
        if (next != nullptr)
            next->m_previousSibling = child;
        else
            m_lastChild = child;
        ++m_childCount;
        return true;
    }

    void ccXmlNode::unlink()
    {
        ccXmlNode* parent = m_parent;
        if (parent == nullptr)
            return;
        // Not among the parent's children: the node holds a node variable's content.
        if (m_previousSibling == nullptr && parent->m_firstChild != this)
            return;
        if (m_previousSibling != nullptr)
            m_previousSibling->m_nextSibling = m_nextSibling;
        else
            parent->m_firstChild = m_nextSibling;
        if (m_nextSibling != nullptr)
            m_nextSibling->m_previousSibling = m_previousSibling;
        else
            parent->m_lastChild = m_previousSibling;
        --parent->m_childCount;
        m_parent = nullptr;
        m_previousSibling = nullptr;
        m_nextSibling = nullptr;
    }

    ccXmlElement* ccXmlNode::asElement() { return isElement() ? static_cast<ccXmlElement*>(this) : nullptr; }

    const ccXmlElement* ccXmlNode::asElement() const { return isElement() ? static_cast<const ccXmlElement*>(this) : nullptr; }

    ccXmlDocument* ccXmlNode::asDocument() { return isDocument() ? static_cast<ccXmlDocument*>(this) : nullptr; }

    const ccXmlDocument* ccXmlNode::asDocument() const { return isDocument() ? static_cast<const ccXmlDocument*>(this) : nullptr; }

    ccXmlVariableReference* ccXmlNode::asVariableReference()
    {
        return isVariableReference() ? static_cast<ccXmlVariableReference*>(this) : nullptr;
    }

    const ccXmlVariableReference* ccXmlNode::asVariableReference() const
    {
        return isVariableReference() ? static_cast<const ccXmlVariableReference*>(this) : nullptr;
    }

    // ---- Inheritance, variables and conditions ----

    void ccXmlNode::setInheritance(ccXmlNode* source, uint32_t mode)
    {
        m_inheritanceSource = source;
        m_inheritanceMode = mode;
    }

    bool ccXmlNode::addStringVariable(const char* name, const char* value)
    {
        if (name == nullptr)
            return false;
        return m_stringVariables.emplace_back(name, value) != nullptr;
    }

    bool ccXmlNode::addNodeVariable(const char* name, ccXmlNode* node)
    {
        if (name == nullptr || node == nullptr || node->m_parent != nullptr || isSelfOrAncestor(node))
            return false;
        if (m_nodeVariables.emplace_back(name, node) == nullptr)
            return false;
        node->m_parent = this;
        return true;
    }

    template <typename Variable>
    const Variable* ccXmlNode::findVariable(const char* name, const ccVector<Variable> ccXmlNode::*list, uint64_t* visited) const
    {
        if (name == nullptr)
            return nullptr;
        if (const Variable* own = findOwn(this->*list, name, visited))
            return own;
        if (m_parent != nullptr)
        {
            if (const Variable* inherited = m_parent->findVariable(name, list, visited))
                return inherited;
        }
        // The inheritance chain, without the sources' parents. A second cursor moving two links per step
        // meets the next node to visit only if the chain loops; one more lap from there then visits the
        // rest of the loop, and the walk ends.
        const ccXmlNode* hare = m_inheritanceSource;
        for (const ccXmlNode* source = m_inheritanceSource; source != nullptr; source = source->m_inheritanceSource)
        {
            if (const Variable* found = findOwn(source->*list, name, visited))
                return found;
            hare = hare != nullptr ? hare->m_inheritanceSource : nullptr;
            hare = hare != nullptr ? hare->m_inheritanceSource : nullptr;
            if (hare != nullptr && hare == source->m_inheritanceSource)
            {
                const ccXmlNode* at = hare;
                do
                {
                    if (const Variable* found = findOwn(at->*list, name, visited))
                        return found;
                    at = at->m_inheritanceSource;
                } while (at != hare);
                break;
            }
        }
        return nullptr;
    }

    const ccXmlStringVariable* ccXmlNode::findStringVariable(const char* name) const
    {
        return findVariable(name, &ccXmlNode::m_stringVariables, nullptr);
    }

    const ccXmlNodeVariable* ccXmlNode::findNodeVariable(const char* name) const
    {
        return findVariable(name, &ccXmlNode::m_nodeVariables, nullptr);
    }

    const ccXmlStringVariable* ccXmlNode::findStringVariable(const char* name, uint64_t& visited) const
    {
        return findVariable(name, &ccXmlNode::m_stringVariables, &visited);
    }

    const ccXmlNodeVariable* ccXmlNode::findNodeVariable(const char* name, uint64_t& visited) const
    {
        return findVariable(name, &ccXmlNode::m_nodeVariables, &visited);
    }

    uint32_t ccXmlNode::getCondition(const char* name) const
    {
        if (name == nullptr)
            return 0;
        const ConditionEntry* entry = m_conditions.find(name);
        return entry != nullptr ? entry->value : 0;
    }

    bool ccXmlNode::addConditionFlags(const char* name, uint32_t flags)
    {
        if (name == nullptr)
            return false;
        ConditionEntry* entry = m_conditions.find(name);
        if (entry == nullptr)
        {
            void* block = m_conditionNodes.alloc();
            if (block == nullptr)
                return false;
            entry = ::new (block) ConditionEntry(ccString(name), 0u);
            m_conditions.insert(entry);
        }
        entry->value |= flags;
        return true;
    }

    bool ccXmlNode::resolve() { return resolve(nullptr, 0); }

    bool ccXmlNode::resolve(ccXmlCopyBudget* budget, uint32_t depth)
    {
        bool success = true;
        for (uint32_t i = 0; i < m_nodeVariables.size(); ++i)
        {
            if (!m_nodeVariables[i].node->resolve(budget, depth + 1))
                success = false;
        }
        ccXmlNode* child = m_firstChild;
        while (child != nullptr)
        {
            ccXmlNode* next = child->m_nextSibling;
            const ccXmlElement* childElement = child->asElement();
            if (childElement != nullptr ? childElement->checkConditions(budget) : child->checkConditions())
            {
                if (!child->resolve(budget, depth + 1))
                    success = false;
            }
            else
            {
                child->unlink();
                delete child;
            }
            child = next;
        }
        // Elements expand with the budget; every other kind through its own expansion.
        ccXmlElement* element = asElement();
        if (!(element != nullptr ? element->expand(budget, depth) : expand()))
            success = false;
        // A spent budget may have dropped a node whose conditions could not be checked.
        if (budget != nullptr && (budget->isSpent() || budget->isTooDeep()))
            success = false;
        return success;
    }

    // ---- Variable references ----

    ccXmlVariableReference::ccXmlVariableReference(const char* variableName)
        : ccXmlNode(ccEXmlNodeKind_VariableReference), m_variableName(variableName)
    {
    }

    ccXmlVariableReference::~ccXmlVariableReference() = default;

    ccXmlNode* ccXmlVariableReference::createEmpty() const { return new ccXmlVariableReference(m_variableName.c_str()); }

    bool ccXmlVariableReference::copyFrom(ccXmlNode* target) const
    {
        if (!ccXmlNode::copyFrom(target))
            return false;
        if (ccXmlVariableReference* reference = target->asVariableReference())
            reference->m_variableName = m_variableName;
        return true;
    }
}
