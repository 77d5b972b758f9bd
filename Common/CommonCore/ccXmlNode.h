// ccXmlNode: the base of every node of the common library's XML tree (children, source file and line,
// inheritance link, text and node variables, variable conditions, the resolution pass), and
// ccXmlVariableReference, the stand-in for the children of a node variable until the tree is resolved.
#pragma once

#include "Common/CommonCore/ccAVLTree.h"
#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFreeList.h"
#include "Common/CommonCore/ccMap.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"

#include <cstddef>
#include <cstdint>

namespace CommonCore
{
    class ccXmlDocument;
    class ccXmlElement;
    class ccXmlNode;
    class ccXmlVariableReference;

    enum ccEXmlNodeKind : uint32_t
    {
        ccEXmlNodeKind_None = 0,
        ccEXmlNodeKind_Element = 1,
        // 2 is reserved and never created.
        ccEXmlNodeKind_Document = 3,
        ccEXmlNodeKind_VariableReference = 4,
    };

    // How an element takes the children of its inheritance source ("inheritFrom" or "mergeFrom").
    enum ccEXmlInheritanceMode : uint32_t
    {
        ccEXmlInheritanceMode_Inherit = 0,
        ccEXmlInheritanceMode_Merge = 1,
    };

    // Flags of a variable condition; the flags for one name are ORed together.
    enum ccEXmlNodeVariableCondition : uint32_t
    {
        ccEXmlNodeVariableCondition_None = 0,
        // Drop the node when the variable is undefined.
        ccEXmlNodeVariableCondition_IgnoreIfUndefined = 1,
        // Drop the node when the variable is defined.
        ccEXmlNodeVariableCondition_IgnoreIfDefined = 2,
    };

    // Size of the fixed name and value fields of the variables: at most 511 characters are kept.
    inline constexpr uint32_t kXmlVariableTextSize = 512;

    // A text variable: name and value, each cut to 511 characters.
    struct CC_API ccXmlStringVariable
    {
        ccXmlStringVariable(const char* variableName, const char* variableValue);

        char name[kXmlVariableTextSize];
        char value[kXmlVariableTextSize];
    };

    // A node variable: its name (cut to 511 characters) and the node that holds its content. The
    // owning node deletes that node; its parent is the owning node, but it is not among its children.
    struct CC_API ccXmlNodeVariable
    {
        ccXmlNodeVariable(const char* variableName, ccXmlNode* variableNode);

        char name[kXmlVariableTextSize];
        ccXmlNode* node;
    };

    // Orders condition names by the string's byte-wise less-than (a null name first).
    struct ccXmlConditionNameLess
    {
        bool operator()(const ccString& a, const ccString& b) const { return ccStringText::less(a.c_str(), b.c_str()); }
        bool operator()(const char* a, const ccString& b) const { return ccStringText::less(a, b.c_str()); }
        bool operator()(const ccString& a, const char* b) const { return ccStringText::less(a.c_str(), b); }
    };

    // What the nodes one load builds may still take, in units of about one byte of tree memory (a node's
    // own size, its texts, attributes, variables and conditions), and how deep its trees may nest. The
    // loader grants units in proportion to the bytes of the files it reads; every node it builds and every
    // copy or expansion takes from them, so a small file cannot make a huge tree. Once too few are left the
    // budget stays spent and every later take fails. One budget belongs to one load.
    class CC_API ccXmlCopyBudget
    {
    public:
        ccXmlCopyBudget(uint64_t units, uint32_t maxDepth) : m_units(units), m_maxDepth(maxDepth) {}

        void grant(uint64_t units)
        {
            if (!m_spent)
                m_units = units > UINT64_MAX - m_units ? UINT64_MAX : m_units + units;
        }
        // False, and spent from then on, when fewer than units are left.
        bool take(uint64_t units)
        {
            if (m_spent || units > m_units)
            {
                m_spent = true;
                return false;
            }
            m_units -= units;
            return true;
        }
        bool isSpent() const { return m_spent; }
        uint64_t getUnits() const { return m_units; }
        // Levels of nodes below a document; a copy that would nest deeper fails.
        uint32_t getMaxDepth() const { return m_maxDepth; }
        // Set by a copy that would have nested too deep.
        bool isTooDeep() const { return m_tooDeep; }
        void setTooDeep() { m_tooDeep = true; }

        // Units of one node alone (without its children): its object, name, source file, compared
        // attribute, text variables and conditions, and for an element its attributes and text.
        static uint64_t s_nodeUnits(const ccXmlNode& node);

    private:
        uint64_t m_units;
        uint32_t m_maxDepth;
        bool m_spent = false;
        bool m_tooDeep = false;
    };

    // Base of every node. Functions report success as a bool or a null pointer; names are compared
    // without regard to case unless stated.
    class CC_API ccXmlNode
    {
    public:
        using ConditionTraits = ccMapTreeTraits<ccString, uint32_t, ccXmlConditionNameLess>;
        using ConditionTree = ccAVLTree<ConditionTraits>;
        using ConditionEntry = ConditionTraits::Node;

        // Condition entries come from the node's own free list, in blocks of this many.
        static constexpr uint32_t kConditionNodesPerBlock = 73;
        // Path segments are cut to this many characters.
        static constexpr uint32_t kMaxPathSegmentLength = 255;

        // Nodes are allocated through the common library's memory hooks; null when that fails.
        static void* operator new(std::size_t size) noexcept;
        static void operator delete(void* block) noexcept;

        // Kind 0, empty strings, no links, no variables, no conditions.
        ccXmlNode();
        ccXmlNode(const ccXmlNode&) = delete;
        ccXmlNode& operator=(const ccXmlNode&) = delete;
        // Deletes the children, the node variables' nodes and the conditions.
        virtual ~ccXmlNode();

        // Deep copy: createEmpty, copyFrom into it, then the clone of every child appended in order.
        // The result has no parent; null when an allocation failed.
        virtual ccXmlNode* clone() const;
        // The same deep copy drawing on a budget: each copied node takes its units, and a subtree more than
        // maxHeight levels high (the node itself counting as one) is not copied. Null when the budget is
        // spent, the subtree is too high or an allocation failed.
        ccXmlNode* clone(ccXmlCopyBudget* budget, uint32_t maxHeight) const;
        // A new node of the same class with default fields (an element keeps its name, a variable
        // reference its variable name, a document its file name).
        virtual ccXmlNode* createEmpty() const;
        // Copies into the target the name, source file and line, inheritance source and mode, text
        // variables and conditions (not node variables, children or the compared-attribute name).
        virtual bool copyFrom(ccXmlNode* target) const;
        // Completes the node once its subtree is resolved: nothing for the base and documents.
        virtual bool expand();
        // Whether the node is kept by its variable conditions: always for the base and documents.
        virtual bool checkConditions() const;

        // ---- Fields ----

        const char* getName() const { return m_name.c_str(); }
        const ccString& getNameString() const { return m_name; }
        void setName(const char* name) { m_name = name; }
        ccXmlNode* getParent() const { return m_parent; }
        uint32_t getKind() const { return m_kind; }
        ccXmlNode* getFirstChild() const { return m_firstChild; }
        ccXmlNode* getLastChild() const { return m_lastChild; }
        uint32_t getChildCount() const { return m_childCount; }
        ccXmlNode* getPreviousSibling() const { return m_previousSibling; }
        ccXmlNode* getNextSibling() const { return m_nextSibling; }
        ccXmlNode* getInheritanceSource() const { return m_inheritanceSource; }
        uint32_t getInheritanceMode() const { return m_inheritanceMode; }
        const ccString& getComparedAttribute() const { return m_comparedAttribute; }
        const ccString& getSourceFile() const { return m_sourceFile; }
        void setSourceFile(const char* fileName) { m_sourceFile = fileName; }
        uint32_t getSourceLine() const { return m_sourceLine; }
        void setSourceLine(uint32_t line) { m_sourceLine = line; }
        const ccVector<ccXmlStringVariable>& getStringVariables() const { return m_stringVariables; }
        const ccVector<ccXmlNodeVariable>& getNodeVariables() const { return m_nodeVariables; }
        const ConditionTree& getConditions() const { return m_conditions; }

        // ---- Tree and lookups ----

        // Topmost ancestor (the node itself when it has no parent).
        ccXmlNode* getRoot() const;
        // The root of the node's tree when it is a document, else null.
        ccXmlDocument* getDocument() const;
        ccXmlElement* getFirstElementChild() const;
        ccXmlElement* getNextElementSibling() const;
        ccXmlNode* findFirstChildOfKind(uint32_t kind) const;
        // The child with that name below the node reached by the path ("/"-separated names; a null
        // path is this node, an empty one gives null), any kind.
        ccXmlNode* findChild(const char* name, const char* path = nullptr) const;
        // As findChild, but the first child of that name counts only if it is an element.
        ccXmlElement* findChildElement(const char* name, const char* path = nullptr) const;
        // The node reached by walking the path from this node; null when a step fails or the path is empty.
        ccXmlNode* findNode(const char* path) const;
        // Number of children with that name; 0 for a null name.
        uint32_t countChildren(const char* name) const;
        // First later sibling with that name, any kind.
        ccXmlNode* findNextSibling(const char* name) const;
        // As findNextSibling, counted only if it is an element.
        ccXmlElement* findNextSiblingElement(const char* name) const;

        // Links the child as last child and makes this node its parent. False for a null child, this
        // node itself or one of its ancestors; a child linked elsewhere is unlinked first.
        bool appendChild(ccXmlNode* child);
        // Links the child right after the given child of this node (at the front when that is null).
        // False for a null child, this node or an ancestor, or an "after" that is not a child of this node.
        bool insertChildAfter(ccXmlNode* after, ccXmlNode* child);
        // Removes the node from its parent and siblings; the caller owns it afterwards.
        void unlink();

        bool isElement() const { return m_kind == ccEXmlNodeKind_Element; }
        bool isDocument() const { return m_kind == ccEXmlNodeKind_Document; }
        bool isVariableReference() const { return m_kind == ccEXmlNodeKind_VariableReference; }
        ccXmlElement* asElement();
        const ccXmlElement* asElement() const;
        ccXmlDocument* asDocument();
        const ccXmlDocument* asDocument() const;
        ccXmlVariableReference* asVariableReference();
        const ccXmlVariableReference* asVariableReference() const;

        // ---- Inheritance, variables and conditions ----

        // The source is a plain reference: it must outlive this node.
        void setInheritance(ccXmlNode* source, uint32_t mode);
        void setComparedAttribute(const char* name) { m_comparedAttribute = name; }
        // Appends a text variable (no duplicate check); false for a null name or a failed allocation.
        bool addStringVariable(const char* name, const char* value);
        // Appends a node variable and makes this node the variable node's parent; the node must be
        // detached. False for a null name or node, an attached node, or a failed allocation.
        bool addNodeVariable(const char* name, ccXmlNode* node);
        // Case-sensitive lookups: the node's own variables (first of that name), then the same lookup
        // from the parent, then the inheritance chain (source, its source, ...; not the sources' parents).
        const ccXmlStringVariable* findStringVariable(const char* name) const;
        const ccXmlNodeVariable* findNodeVariable(const char* name) const;
        // The same lookups, adding to visited the number of nodes and variables they looked at.
        const ccXmlStringVariable* findStringVariable(const char* name, uint64_t& visited) const;
        const ccXmlNodeVariable* findNodeVariable(const char* name, uint64_t& visited) const;
        // The condition flags for that name (case-sensitive), 0 when absent.
        uint32_t getCondition(const char* name) const;
        // ORs the flags into the name's entry, creating it with 0 first; false for a null name or a
        // failed allocation.
        bool addConditionFlags(const char* name, uint32_t flags);

        // The resolution pass on this subtree: resolve every node variable's node, then each child that
        // passes its conditions (the others are deleted), then expand this node. Every step runs; true
        // when all of them succeeded.
        bool resolve();
        // The same pass, with the copies of the variable expansions drawing on the budget (null: no limit);
        // depth is this node's level below its document.
        bool resolve(ccXmlCopyBudget* budget, uint32_t depth);

    protected:
        explicit ccXmlNode(uint32_t kind);

        ccString m_name;
        ccXmlNode* m_parent = nullptr;
        uint32_t m_kind = ccEXmlNodeKind_None;
        ccXmlNode* m_firstChild = nullptr;
        ccXmlNode* m_lastChild = nullptr;
        uint32_t m_childCount = 0;
        ccXmlNode* m_previousSibling = nullptr;
        ccXmlNode* m_nextSibling = nullptr;
        ccXmlNode* m_inheritanceSource = nullptr;
        uint32_t m_inheritanceMode = ccEXmlInheritanceMode_Inherit;
        ccString m_comparedAttribute;
        ccString m_sourceFile;
        uint32_t m_sourceLine = 0;
        ccVector<ccXmlStringVariable> m_stringVariables;
        ccVector<ccXmlNodeVariable> m_nodeVariables;
        ConditionTree m_conditions;
        ccFreeList m_conditionNodes;

    private:
        bool isSelfOrAncestor(const ccXmlNode* node) const;
        void clearConditions();
        // The walk of findStringVariable and findNodeVariable over one list type.
        template <typename Variable>
        const Variable* findVariable(const char* name, const ccVector<Variable> ccXmlNode::*list, uint64_t* visited) const;
    };

    // Stands for the children of the node variable of its name; replaced by copies of them when the
    // element above it expands.
    class CC_API ccXmlVariableReference : public ccXmlNode
    {
    public:
        explicit ccXmlVariableReference(const char* variableName);
        ~ccXmlVariableReference() override;

        ccXmlNode* createEmpty() const override;
        bool copyFrom(ccXmlNode* target) const override;

        const char* getVariableName() const { return m_variableName.c_str(); }

    private:
        ccString m_variableName;
    };
}
