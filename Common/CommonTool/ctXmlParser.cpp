// ctXmlParser: drives expat through callbacks to build the XML tree, applying the keywords of the format
// (includes, inheritance, variables, conditions), then runs the resolution pass over the loaded tree.
#include "Common/CommonTool/ctXmlParser.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccTokenDictionary.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Korrin
{
    using CommonCore::ccFileName;
    using CommonCore::ccString;
    using CommonCore::ccStringUtil;
    using CommonCore::ccTokenDictionaryBase;
    using CommonCore::ccVector;
    using CommonCore::ccXmlAttribute;
    using CommonCore::ccXmlCopyBudget;
    using CommonCore::ccXmlDocument;
    using CommonCore::ccXmlElement;
    using CommonCore::ccXmlNode;
    using CommonCore::ccXmlVariableReference;

    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonTool/ctXmlParser";

        // Character data shorter than this is copied on the stack.
        constexpr uint32_t kStackTextSize = 1024;

        // What character data means; every start tag resets it to content, keyword start tags then set their own.
        enum EState : uint32_t
        {
            State_Content = 0,
            State_Include = 1,
            State_IncludeNode = 2,
            State_IncludeChildNodes = 3,
            State_InheritFrom = 4,
            State_Variables = 5,
            State_Conditions = 6,
            State_ValidRoot = 7,
        };

        enum EElementKeyword : unsigned int
        {
            ElementKeyword_None = 0,
            ElementKeyword_ValidRoot,
            ElementKeyword_Include,
            ElementKeyword_IncludeNode,
            ElementKeyword_IncludeChildNodes,
            ElementKeyword_InheritFrom,
            ElementKeyword_Inheritable,
            ElementKeyword_XmlVariables,
            ElementKeyword_XmlVariable,
            ElementKeyword_XmlVariableConditions,
            ElementKeyword_XmlVariableDefined,
            ElementKeyword_XmlVariableUndefined,
        };

        enum EAttributeKeyword : unsigned int
        {
            AttributeKeyword_None = 0,
            AttributeKeyword_IgnoreIfDefined,
            AttributeKeyword_IgnoreIfUndefined,
            AttributeKeyword_InheritFrom,
            AttributeKeyword_MergeFrom,
            AttributeKeyword_ComparedAttribute,
        };

        // Keywords are matched without regard to case, as the dictionaries match tokens.
        const ccTokenDictionaryBase<unsigned int> s_elementKeywords[] = {
            {"Xml_Valid_Root", ElementKeyword_ValidRoot},
            {"include", ElementKeyword_Include},
            {"includeNode", ElementKeyword_IncludeNode},
            {"includeChildNodes", ElementKeyword_IncludeChildNodes},
            {"inheritFrom", ElementKeyword_InheritFrom},
            {"inheritable", ElementKeyword_Inheritable},
            {"XmlVariables", ElementKeyword_XmlVariables},
            {"XmlVariable", ElementKeyword_XmlVariable},
            {"XmlVariableConditions", ElementKeyword_XmlVariableConditions},
            {"XmlVariableDefined", ElementKeyword_XmlVariableDefined},
            {"XmlVariableUndefined", ElementKeyword_XmlVariableUndefined},
            {nullptr, ElementKeyword_None},
        };

        const ccTokenDictionaryBase<unsigned int> s_attributeKeywords[] = {
            {"ignoreIfXmlVariableDefined", AttributeKeyword_IgnoreIfDefined},
            {"ignoreIfXmlVariableUndefined", AttributeKeyword_IgnoreIfUndefined},
            {"inheritFrom", AttributeKeyword_InheritFrom},
            {"mergeFrom", AttributeKeyword_MergeFrom},
            {"inheritFromComparedAttribute", AttributeKeyword_ComparedAttribute},
            {nullptr, AttributeKeyword_None},
        };

        // Passes over the names that cannot be keywords of a table without the dictionary's token matching. A
        // token without wildcards or number placeholder matches only a name of its own length whose first
        // letter is its own (ASCII case ignored); a table holding any other token lets every name through.
        class KeywordFilter
        {
        public:
            explicit KeywordFilter(const ccTokenDictionaryBase<unsigned int>* table)
            {
                for (const ccTokenDictionaryBase<unsigned int>* entry = table; entry->token != nullptr; ++entry)
                {
                    std::size_t length = std::strlen(entry->token);
                    if (length == 0 || length >= 64 || std::strpbrk(entry->token, "*?[") != nullptr)
                        m_passAll = true;
                    else
                        m_lengths |= uint64_t(1) << length;
                    unsigned char first = lowerAscii(static_cast<unsigned char>(entry->token[0]));
                    m_letters[first >> 6] |= uint64_t(1) << (first & 63u);
                }
            }

            bool mayMatch(const char* name) const
            {
                if (m_passAll || name == nullptr)
                    return true;
                unsigned char first = lowerAscii(static_cast<unsigned char>(name[0]));
                if ((m_letters[first >> 6] >> (first & 63u) & 1u) == 0)
                    return false;
                std::size_t length = std::strlen(name);
                return length < 64 && (m_lengths >> length & 1u) != 0;
            }

        private:
            static unsigned char lowerAscii(unsigned char c)
            {
                return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
            }

            uint64_t m_lengths = 0;
            uint64_t m_letters[4] = {};
            bool m_passAll = false;
        };

        const KeywordFilter& elementKeywordFilter()
        {
            static const KeywordFilter s_filter(s_elementKeywords);
            return s_filter;
        }

        const KeywordFilter& attributeKeywordFilter()
        {
            static const KeywordFilter s_filter(s_attributeKeywords);
            return s_filter;
        }

        // The table's value for the name, as the dictionary gives it (the end entry's value when it is no keyword).
        unsigned int findKeyword(const ccTokenDictionaryBase<unsigned int>* table, const KeywordFilter& filter, const char* name,
                                 bool* found)
        {
            if (filter.mayMatch(name))
                return ccTokenDictionaryBase<unsigned int>::stringToValue(table, name, found);
            *found = false;
            const ccTokenDictionaryBase<unsigned int>* end = table;
            while (end->token != nullptr)
                ++end;
            return end->value;
        }

        // The expat context names of the sub-parsers of included files and inherited documents.
        constexpr const char* kIncludeContext = "include";
        constexpr const char* kInheritFromContext = "inheritFrom";

        // Saves the current node across "XmlVariable" and "inheritable" blocks; an entry is popped only by
        // the end tag at its own depth.
        class ctXmlParserNodeStack
        {
        public:
            struct Entry
            {
                uint32_t depth;
                ccXmlNode* node;
            };

            bool push(uint32_t depth, ccXmlNode* node) { return m_entries.push_back(Entry{depth, node}) != nullptr; }

            // Pops the top entry when it was pushed at this depth.
            bool popAt(uint32_t depth, ccXmlNode*& node)
            {
                if (m_entries.empty() || m_entries.back().depth != depth)
                    return false;
                node = m_entries.back().node;
                m_entries.pop_back();
                return true;
            }

        private:
            ccVector<Entry> m_entries;
        };

        // The bounds a load can break; each is reported once, naming the file being read.
        constexpr const char* kBoundNesting = "its elements nest deeper than the 1024 levels a document may have";
        constexpr const char* kBoundCycle = "it includes or inherits from a file whose read is in progress";
        constexpr const char* kBoundBudget =
            "its elements, includes, copies and expansions would build a larger tree than the size of its files allows";
        constexpr const char* kBoundCopyDepth = "a copy would nest elements deeper than the 1024 levels a document may have";

        // What every context of one load shares.
        struct SLoadState
        {
            // Normalised names of the files whose read is in progress: a file met again among them
            // includes or inherits from itself.
            ccVector<ccString> openFiles;
            // Element nesting over all the contexts, each file read counting as one level. It is never
            // below the depth in its tree of the node that receives new elements and copies.
            uint32_t nesting = 0;
            // Normalised names of the files read so far, sorted: each grants its share of the budget once.
            ccVector<ccString> grantedFiles;
            ccXmlCopyBudget budget{ctXmlParser::kUnitsBase, ctXmlParser::kMaxElementDepth};
            // The first bound the load broke, and the file being read then.
            const char* brokenBound = nullptr;
            ccFileName brokenIn;
        };

        // One per file tree being filled: the main load and every inherited document have their own; an
        // included file shares the context of the file that includes it.
        struct ctXmlParserContext
        {
            ctXmlParserContext() = default;
            ctXmlParserContext(const ctXmlParserContext&) = delete;
            ctXmlParserContext& operator=(const ctXmlParserContext&) = delete;
            // Blocks of node variables left open by a failed read never reached an owner.
            ~ctXmlParserContext()
            {
                for (ccXmlElement* element : pendingVariables)
                    delete element;
            }

            ctXmlFileOpener* opener = nullptr;
            ccVector<ccXmlDocument*>* documents = nullptr;
            ccXmlDocument* document = nullptr;
            ccFileName fileName;
            XML_Parser parser = nullptr;
            ccXmlNode* currentNode = nullptr;
            uint32_t state = State_Content;
            ctXmlParserNodeStack nodeStack;
            uint32_t depth = 0;
            bool error = false;

            SLoadState* load = nullptr;
            // The detached elements of open "XmlVariable" blocks, innermost last.
            ccVector<ccXmlElement*> pendingVariables;
        };

        bool readFile(ctXmlParserContext& context, const ccFileName& fileName);

        ctXmlParserContext& contextOf(void* userData) { return *static_cast<ctXmlParserContext*>(userData); }

        // The value of a keyword element's attribute; those names are compared case-sensitively.
        const char* findKeywordAttribute(const XML_Char** attributes, int count, const char* name)
        {
            for (int i = 0; i + 1 < count; i += 2)
            {
                if (std::strcmp(attributes[i], name) == 0)
                    return attributes[i + 1];
            }
            return nullptr;
        }

        void setSource(const ctXmlParserContext& context, ccXmlNode* node)
        {
            node->setSourceFile(context.fileName.c_str());
            node->setSourceLine(static_cast<uint32_t>(XML_GetCurrentLineNumber(context.parser)));
        }

        // A fault after which the tree being built is no longer consistent: nothing more is read.
        void abortRead(ctXmlParserContext& context)
        {
            context.error = true;
            XML_StopParser(context.parser, XML_FALSE);
        }

        void noteBound(ctXmlParserContext& context, const char* bound)
        {
            if (context.load->brokenBound == nullptr)
            {
                context.load->brokenBound = bound;
                context.load->brokenIn = context.fileName;
            }
        }

        // Takes units from the load's budget; when it is spent the read stops.
        bool take(ctXmlParserContext& context, uint64_t units)
        {
            if (context.load->budget.take(units))
                return true;
            noteBound(context, kBoundBudget);
            abortRead(context);
            return false;
        }

        // How high a copy appended below the current node may be: the nesting never underestimates that
        // node's depth.
        uint32_t copyHeight(const ctXmlParserContext& context, uint32_t levelsBelow)
        {
            uint64_t used = uint64_t(context.load->nesting) + levelsBelow;
            return used < ctXmlParser::kMaxElementDepth ? uint32_t(ctXmlParser::kMaxElementDepth - used) : 0;
        }

        uint64_t lengthOf(const char* text) { return ccStringUtil::getLength(text); }

        // The first child of that name among the parent's, counted only if it is an element. Every child
        // looked at costs a unit of the budget. False when the search is over: an element was found, or the
        // budget is spent (found null).
        bool findChildElement(ctXmlParserContext& context, const ccXmlNode* parent, const char* name, ccXmlElement*& found)
        {
            found = nullptr;
            if (name == nullptr || name[0] == 0)
                return true;
            for (ccXmlNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                if (!take(context, 1))
                    return false;
                if (ccStringUtil::isEqualI(child->getName(), name))
                {
                    found = child->asElement();
                    return found == nullptr;
                }
            }
            return true;
        }

        // The element an "inheritFrom"/"mergeFrom" attribute or an "includeNode"/"includeChildNodes" text
        // names: the first hit among the top-level children of the context's document, then the children
        // of the given node, then the top-level children of the inherited documents from the last to the
        // first. A hit is the first child of that name, counted only if it is an element.
        ccXmlElement* findNamedElement(ctXmlParserContext& context, const ccXmlNode* siblings, const char* name)
        {
            ccXmlElement* element = nullptr;
            if (!findChildElement(context, context.document, name, element))
                return element;
            if (siblings != nullptr && !findChildElement(context, siblings, name, element))
                return element;
            for (uint32_t i = context.documents->size(); i-- > 0;)
            {
                if (!findChildElement(context, (*context.documents)[i], name, element))
                    return element;
            }
            return nullptr;
        }

        // A copy of the node appended to the parent, drawing on the budget; maxHeight levels at most.
        bool appendCopy(ctXmlParserContext& context, ccXmlNode* parent, const ccXmlNode* node, uint32_t maxHeight)
        {
            ccXmlCopyBudget& budget = context.load->budget;
            ccXmlNode* copy = node->clone(&budget, maxHeight);
            if (copy != nullptr && parent->appendChild(copy))
                return true;
            delete copy;
            if (budget.isSpent() || budget.isTooDeep())
            {
                noteBound(context, budget.isTooDeep() ? kBoundCopyDepth : kBoundBudget);
                abortRead(context);
            }
            return false;
        }

        // ---- Start tags ----

        // Attributes of an ordinary element: keyword attributes act on the element, the others are stored.
        bool processAttributes(ctXmlParserContext& context, ccXmlElement* element, const XML_Char** attributes, int count)
        {
            uint64_t stored = 0;
            for (int i = 0; i + 1 < count; i += 2)
            {
                const char* name = attributes[i];
                const char* value = attributes[i + 1];
                bool keyword = false;
                unsigned int which = findKeyword(s_attributeKeywords, attributeKeywordFilter(), name, &keyword);
                // A stored attribute is compared with those stored before it; a keyword's value is kept.
                if (!take(context, sizeof(ccXmlAttribute) + lengthOf(name) + lengthOf(value) + stored))
                    return false;
                if (!keyword)
                {
                    if (!element->addAttribute(name, value))
                        return false;
                    ++stored;
                    continue;
                }
                switch (which)
                {
                case AttributeKeyword_IgnoreIfDefined:
                    if (!element->addConditionFlags(value, CommonCore::ccEXmlNodeVariableCondition_IgnoreIfDefined))
                        return false;
                    break;
                case AttributeKeyword_IgnoreIfUndefined:
                    if (!element->addConditionFlags(value, CommonCore::ccEXmlNodeVariableCondition_IgnoreIfUndefined))
                        return false;
                    break;
                case AttributeKeyword_InheritFrom:
                case AttributeKeyword_MergeFrom:
                {
                    ccXmlElement* source = findNamedElement(context, element->getParent(), value);
                    // An element that names itself would copy its own children into itself without end.
                    if (source == nullptr || source == element)
                        return false;
                    element->setInheritance(source, which == AttributeKeyword_MergeFrom ? CommonCore::ccEXmlInheritanceMode_Merge
                                                                                        : CommonCore::ccEXmlInheritanceMode_Inherit);
                    break;
                }
                default:
                    element->setComparedAttribute(value);
                    break;
                }
            }
            return true;
        }

        void startKeyword(ctXmlParserContext& context, unsigned int keyword, const XML_Char** attributes, int count)
        {
            switch (keyword)
            {
            case ElementKeyword_ValidRoot:
                context.state = State_ValidRoot;
                break;
            case ElementKeyword_Include:
                context.state = State_Include;
                break;
            case ElementKeyword_IncludeNode:
                context.state = State_IncludeNode;
                break;
            case ElementKeyword_IncludeChildNodes:
            {
                context.state = State_IncludeChildNodes;
                const char* variable = findKeywordAttribute(attributes, count, "variable");
                if (variable == nullptr)
                    break;
                // Keywords that act on the current node fail before the first element: there is none.
                if (context.currentNode == nullptr)
                {
                    context.error = true;
                    break;
                }
                if (!take(context, sizeof(ccXmlVariableReference) + lengthOf(variable) + context.fileName.toString().len()))
                    break;
                ccXmlVariableReference* reference = new ccXmlVariableReference(variable);
                if (reference == nullptr)
                {
                    context.error = true;
                    break;
                }
                setSource(context, reference);
                if (!context.currentNode->appendChild(reference))
                {
                    delete reference;
                    context.error = true;
                }
                break;
            }
            case ElementKeyword_InheritFrom:
                context.state = State_InheritFrom;
                break;
            case ElementKeyword_Inheritable:
                if (context.documents->empty() || !context.nodeStack.push(context.depth, context.currentNode))
                {
                    abortRead(context);
                    break;
                }
                context.currentNode = (*context.documents)[0];
                break;
            case ElementKeyword_XmlVariables:
                context.state = State_Variables;
                break;
            case ElementKeyword_XmlVariable:
            {
                context.state = State_Variables;
                const char* name = findKeywordAttribute(attributes, count, "name");
                if (name == nullptr)
                    break;
                if (context.currentNode == nullptr)
                {
                    context.error = true;
                    break;
                }
                const char* value = findKeywordAttribute(attributes, count, "value");
                if (value != nullptr)
                {
                    if (take(context, sizeof(CommonCore::ccXmlStringVariable)) && !context.currentNode->addStringVariable(name, value))
                        context.error = true;
                    break;
                }
                // A node variable: the block's children are built under a detached element that becomes
                // the variable's content at the end tag.
                if (!take(context, sizeof(ccXmlElement) + sizeof(CommonCore::ccXmlNodeVariable) + lengthOf(name) +
                                       context.fileName.toString().len()))
                    break;
                ccXmlElement* element = new ccXmlElement(name);
                if (element == nullptr)
                {
                    abortRead(context);
                    break;
                }
                if (context.pendingVariables.push_back(element) == nullptr)
                {
                    delete element;
                    abortRead(context);
                    break;
                }
                if (!context.nodeStack.push(context.depth, context.currentNode))
                {
                    abortRead(context);
                    break;
                }
                setSource(context, element);
                context.currentNode = element;
                break;
            }
            case ElementKeyword_XmlVariableConditions:
                context.state = State_Conditions;
                break;
            case ElementKeyword_XmlVariableDefined:
            case ElementKeyword_XmlVariableUndefined:
            {
                context.state = State_Conditions;
                const char* name = findKeywordAttribute(attributes, count, "name");
                if (name == nullptr)
                    break;
                uint32_t flag = keyword == ElementKeyword_XmlVariableDefined ? CommonCore::ccEXmlNodeVariableCondition_IgnoreIfUndefined
                                                                             : CommonCore::ccEXmlNodeVariableCondition_IgnoreIfDefined;
                if (!take(context, sizeof(ccXmlNode::ConditionEntry) + lengthOf(name)))
                    break;
                if (context.currentNode == nullptr || !context.currentNode->addConditionFlags(name, flag))
                    context.error = true;
                break;
            }
            default:
                break;
            }
        }

        // Once the load broke a bound, every parser that gets control again stops at once.
        bool stopIfBroken(ctXmlParserContext& context)
        {
            if (context.load->brokenBound == nullptr)
                return false;
            abortRead(context);
            return true;
        }

        void XMLCALL onStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            ctXmlParserContext& context = contextOf(userData);
            if (stopIfBroken(context))
                return;
            ++context.depth;
            ++context.load->nesting;
            context.state = State_Content;
            if (context.load->nesting > ctXmlParser::kMaxElementDepth)
            {
                noteBound(context, kBoundNesting);
                abortRead(context);
                return;
            }
            // Attributes defaulted by a DTD are not looked at.
            int count = XML_GetSpecifiedAttributeCount(context.parser);

            bool isKeyword = false;
            unsigned int keyword = findKeyword(s_elementKeywords, elementKeywordFilter(), name, &isKeyword);
            if (isKeyword)
            {
                startKeyword(context, keyword, attributes, count);
                return;
            }

            if (!take(context, sizeof(ccXmlElement) + lengthOf(name) + context.fileName.toString().len()))
                return;
            ccXmlElement* element = new ccXmlElement(name);
            if (element == nullptr)
            {
                abortRead(context);
                return;
            }
            setSource(context, element);
            ccXmlNode* parent = context.currentNode != nullptr ? context.currentNode : context.document;
            if (!parent->appendChild(element))
            {
                delete element;
                abortRead(context);
                return;
            }
            context.currentNode = element;
            if (!processAttributes(context, element, attributes, count))
                context.error = true;
        }

        // ---- End tags ----

        // Completes an element whose inheritance source is an element: the source's missing attributes,
        // its element children not matched among the element's children (a match receives copies of their
        // element children when merging), then copies of its variable references.
        // Every lookup among the element's attributes and children takes units for what it looks at.
        bool completeInheritance(ctXmlParserContext& context, ccXmlElement* element)
        {
            ccXmlNode* sourceNode = element->getInheritanceSource();
            const ccXmlElement* source = sourceNode != nullptr ? sourceNode->asElement() : nullptr;
            if (source == nullptr)
                return true;
            bool success = true;
            uint64_t attributes = 0;
            for (const ccXmlAttribute* attribute = element->getFirstAttribute(); attribute != nullptr;
                 attribute = attribute->getNextAttribute())
                ++attributes;
            for (const ccXmlAttribute* attribute = source->getFirstAttribute(); attribute != nullptr;
                 attribute = attribute->getNextAttribute())
            {
                if (!take(context, sizeof(ccXmlAttribute) + attribute->getNameString().len() + attribute->getString().len() + attributes))
                    return false;
                if (element->findAttribute(attribute->getName()) == nullptr)
                {
                    if (element->addAttribute(attribute->getName(), attribute->getText()))
                        ++attributes;
                    else
                        success = false;
                }
            }

            // The element is the current node: its children are one level below the nesting.
            const ccString& compared = element->getComparedAttribute();
            bool merge = element->getInheritanceMode() == CommonCore::ccEXmlInheritanceMode_Merge;
            for (const ccXmlNode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                const ccXmlElement* inherited = child->asElement();
                if (inherited == nullptr)
                    continue;
                if (!take(context, 1 + uint64_t(element->getChildCount())))
                    return false;
                ccXmlElement* match = compared.isEmpty() ? element->findChildElement(inherited->getName())
                                                         : element->findChildMatching(inherited, compared.c_str());
                if (match == nullptr)
                {
                    if (!appendCopy(context, element, inherited, copyHeight(context, 0)))
                        success = false;
                }
                else if (merge)
                {
                    for (const ccXmlNode* grandChild = inherited->getFirstChild(); grandChild != nullptr;
                         grandChild = grandChild->getNextSibling())
                    {
                        if (grandChild->isElement() && !appendCopy(context, match, grandChild, copyHeight(context, 1)))
                            success = false;
                    }
                }
                if (context.load->budget.isSpent())
                    return false;
            }

            for (const ccXmlNode* child = source->getFirstChild(); child != nullptr; child = child->getNextSibling())
            {
                if (child->isVariableReference() && !appendCopy(context, element, child, copyHeight(context, 0)))
                    success = false;
            }
            return success;
        }

        void endVariable(ctXmlParserContext& context)
        {
            ccXmlNode* owner = nullptr;
            if (!context.nodeStack.popAt(context.depth, owner) || owner == nullptr)
                return;
            // Only the block's own detached element can become the variable's content.
            ccXmlElement* variable = context.pendingVariables.empty() ? nullptr : context.pendingVariables.back();
            if (variable != nullptr && context.currentNode == variable && owner->addNodeVariable(variable->getName(), variable))
                context.pendingVariables.pop_back();
            else
                context.error = true;
            context.currentNode = owner;
        }

        void XMLCALL onEndElement(void* userData, const XML_Char* name)
        {
            ctXmlParserContext& context = contextOf(userData);
            if (stopIfBroken(context))
                return;
            bool isKeyword = false;
            unsigned int keyword = findKeyword(s_elementKeywords, elementKeywordFilter(), name, &isKeyword);
            if (isKeyword)
            {
                if (keyword == ElementKeyword_XmlVariable)
                {
                    endVariable(context);
                }
                else if (keyword == ElementKeyword_Inheritable)
                {
                    ccXmlNode* saved = nullptr;
                    if (context.nodeStack.popAt(context.depth, saved))
                        context.currentNode = saved;
                }
                if (keyword != ElementKeyword_ValidRoot)
                    context.state = State_Content;
            }
            else if (context.state != State_Variables && context.state != State_Conditions && context.currentNode != nullptr)
            {
                if (ccXmlElement* element = context.currentNode->asElement())
                {
                    if (!completeInheritance(context, element))
                        context.error = true;
                }
                if (context.currentNode->getParent() != nullptr)
                    context.currentNode = context.currentNode->getParent();
            }
            if (context.depth > 0)
                --context.depth;
            if (context.load->nesting > 0)
                --context.load->nesting;
        }

        // ---- Character data ----

        // Runs a read of another file in this context with a sub-parser of the current one, then restores
        // the parser, the state and the current file name.
        bool readNested(ctXmlParserContext& context, const ccFileName& fileName, const char* entityContext, uint32_t stateAfter)
        {
            XML_Parser parser = XML_ExternalEntityParserCreate(context.parser, entityContext, nullptr);
            if (parser == nullptr)
                return false;
            XML_Parser previousParser = context.parser;
            ccFileName previousFileName = context.fileName;
            context.parser = parser;
            context.state = State_Content;
            bool success = readFile(context, fileName);
            context.parser = previousParser;
            context.state = stateAfter;
            context.fileName = previousFileName;
            XML_ParserFree(parser);
            return success;
        }

        // Reads a file named by "inheritFrom" into a new document of its own, appended to the shared
        // inherited-documents list whether the read succeeded or not.
        bool readInheritedDocument(ctXmlParserContext& context, const ccFileName& fileName)
        {
            ccXmlDocument* document = new ccXmlDocument(fileName);
            if (document == nullptr)
                return false;
            XML_Parser parser = XML_ExternalEntityParserCreate(context.parser, kInheritFromContext, nullptr);
            if (parser == nullptr)
            {
                delete document;
                return false;
            }
            bool success = false;
            {
                ctXmlParserContext inherited;
                inherited.opener = context.opener;
                inherited.documents = context.documents;
                inherited.document = document;
                inherited.parser = parser;
                inherited.load = context.load;
                XML_SetUserData(parser, &inherited);
                success = readFile(inherited, fileName);
            }
            XML_ParserFree(parser);
            if (context.documents->push_back(document) == nullptr)
            {
                delete document;
                return false;
            }
            return success;
        }

        void handleText(ctXmlParserContext& context, const char* text)
        {
            if (context.currentNode == nullptr && context.state != State_InheritFrom)
            {
                context.error = true;
                return;
            }
            switch (context.state)
            {
            case State_Content:
            {
                // Text needs an element: a document (between top-level elements, inside "inheritable") has none.
                ccXmlElement* element = context.currentNode->asElement();
                if (!take(context, sizeof(CommonCore::ccXmlValue) + lengthOf(text) + 1))
                    break;
                if (element == nullptr || !element->addText(text))
                    context.error = true;
                break;
            }
            case State_Include:
                if (!readNested(context, ccFileName(text), kIncludeContext, State_Include))
                    context.error = true;
                break;
            case State_IncludeNode:
            {
                const ccXmlElement* found = findNamedElement(context, context.currentNode->getParent(), text);
                if (found == nullptr || !appendCopy(context, context.currentNode, found, copyHeight(context, 0)))
                    context.error = true;
                break;
            }
            case State_IncludeChildNodes:
            {
                const ccXmlElement* found = findNamedElement(context, context.currentNode->getParent(), text);
                if (found == nullptr)
                {
                    context.error = true;
                    break;
                }
                // The element may be the current node itself: copies appended to it are not copied again.
                const ccXmlNode* last = found->getLastChild();
                for (const ccXmlNode* child = found->getFirstChild(); child != nullptr; child = child->getNextSibling())
                {
                    if (!appendCopy(context, context.currentNode, child, copyHeight(context, 0)))
                        context.error = true;
                    if (child == last || context.load->budget.isSpent())
                        break;
                }
                break;
            }
            case State_InheritFrom:
            {
                ccFileName fileName(text);
                for (const ccXmlDocument* document : *context.documents)
                {
                    if (document->getFileName() == fileName)
                        return;
                }
                if (!readInheritedDocument(context, fileName))
                    context.error = true;
                break;
            }
            case State_Variables:
            case State_Conditions:
                context.error = true;
                break;
            default:
                break;
            }
        }

        void XMLCALL onCharacterData(void* userData, const XML_Char* text, int length)
        {
            if (length <= 0)
                return;
            ctXmlParserContext& context = contextOf(userData);
            if (stopIfBroken(context))
                return;
            char stackBuffer[kStackTextSize];
            char* buffer = stackBuffer;
            if (static_cast<uint32_t>(length) >= kStackTextSize)
            {
                buffer = static_cast<char*>(CommonCore::memoryAlloc(uint64_t(length) + 1, kSourceFile, __LINE__, "ctXmlParser"));
                if (buffer == nullptr)
                {
                    context.error = true;
                    return;
                }
            }
            std::memcpy(buffer, text, static_cast<size_t>(length));
            buffer[length] = 0;
            // Line breaks and indentation are layout, not text.
            ccStringUtil::removeAllOf(buffer, '\t');
            ccStringUtil::removeAllOf(buffer, '\n');
            if (!ccStringUtil::isEmptyOrSpaces(buffer))
                handleText(context, buffer);
            if (buffer != stackBuffer)
                CommonCore::memoryFree(buffer, kSourceFile, __LINE__);
        }

        // ---- External entities ----

        int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char* entityContext, const XML_Char* base, const XML_Char* systemId,
                                     const XML_Char* publicId)
        {
            if (systemId == nullptr)
                return XML_STATUS_ERROR;
            ctXmlParserContext& context = contextOf(XML_GetUserData(parser));
            bool success = readNested(context, ccFileName(systemId), entityContext, context.state);
            return success ? XML_STATUS_OK : XML_STATUS_ERROR;
        }

        // ---- Files ----

        // Reads a file whole and parses it in one call with the context's current parser.
        bool readFile(ctXmlParserContext& context, const ccFileName& fileName)
        {
            context.fileName = fileName;
            if (context.opener == nullptr || context.load->brokenBound != nullptr)
                return false;

            // Names are matched without regard to case or separator style, as files are found.
            ccString key(fileName.c_str());
            ccStringUtil::normalizePath(key);
            if (context.load->openFiles.contains(key))
            {
                noteBound(context, kBoundCycle);
                return false;
            }

            DAZE::PStream* stream = context.opener->open(fileName);
            if (stream == nullptr)
                return false;
            if (!stream->isOpen())
            {
                delete stream;
                return false;
            }

            // Each read adds a default inherited document at the front of the list.
            bool success = take(context, sizeof(ccXmlDocument) + context.documents->size() + key.len());
            if (success && !fileName.toString().isEmpty() && !context.document->addFileName(fileName))
                success = false;
            if (success && context.document->addDefaultInheritedDocument() == nullptr)
                success = false;

            uint32_t size = 0;
            void* buffer = success ? DAZE::PStream::s_readAll(stream, &size, false, false) : nullptr;
            if (buffer == nullptr || size > uint64_t(INT_MAX) || context.load->openFiles.push_back(key) == nullptr)
                success = false;
            if (success)
            {
                // The first read of a file grants the budget its share; reading it again grants nothing.
                ccVector<ccString>& granted = context.load->grantedFiles;
                const ccString* at = std::lower_bound(granted.begin(), granted.end(), key,
                                                      [](const ccString& a, const ccString& b)
                                                      { return CommonCore::ccStringText::less(a.c_str(), b.c_str()); });
                uint32_t index = uint32_t(at - granted.begin());
                if (index == granted.size() || !(granted[index] == key))
                {
                    if (granted.insert(index, key) == nullptr)
                        success = false;
                    context.load->budget.grant(size * ctXmlParser::kUnitsPerInputByte);
                }
            }
            if (success)
            {
                uint32_t nesting = context.load->nesting;
                ++context.load->nesting;
                XML_Status status = XML_Parse(context.parser, static_cast<const char*>(buffer), static_cast<int>(size), XML_TRUE);
                success = status == XML_STATUS_OK && !context.error;
                context.load->nesting = nesting;
                context.load->openFiles.pop_back();
            }
            DAZE::PFree(buffer);
            stream->close();
            delete stream;
            return success;
        }
    }

    CommonCore::ccXmlDocument* ctXmlParser::loadDocument(const ccFileName& fileName, ctXmlFileOpener* opener)
    {
        ccXmlDocument* document = new ccXmlDocument(fileName);
        if (document == nullptr)
            return nullptr;

        const XML_Memory_Handling_Suite memory = {&DAZE::PMalloc, &DAZE::PRealloc, &DAZE::PFree};
        XML_Parser parser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
        if (parser == nullptr)
        {
            delete document;
            return nullptr;
        }
        XML_SetElementHandler(parser, &onStartElement, &onEndElement);
        XML_SetCharacterDataHandler(parser, &onCharacterData);
        XML_SetExternalEntityRefHandler(parser, &onExternalEntity);

        bool read = false;
        bool resolved = false;
        {
            SLoadState load;
            {
                ctXmlParserContext context;
                context.opener = opener;
                context.documents = &document->getInheritedDocuments();
                context.document = document;
                context.parser = parser;
                context.load = &load;
                XML_SetUserData(parser, &context);
                read = readFile(context, fileName);
            }
            // Expansions of node variables draw on what the read left of the budget.
            resolved = document->resolve(&load.budget, 0);
            if (load.brokenBound == nullptr && (load.budget.isSpent() || load.budget.isTooDeep()))
            {
                load.brokenBound = load.budget.isTooDeep() ? kBoundCopyDepth : kBoundBudget;
                load.brokenIn = fileName;
            }
            if (load.brokenBound != nullptr)
            {
                // A local flag: the report changes no state shared with other loads.
                bool enabled = true;
                const char* main = fileName.c_str() != nullptr ? fileName.c_str() : "";
                const char* in = load.brokenIn.c_str() != nullptr ? load.brokenIn.c_str() : "";
                CommonCore::errorMsg(
                    CommonCore::ccEErrorType_Warning, CommonCore::ccEErrorCategory_Common, kSourceFile, __LINE__, __func__, nullptr,
                    CommonCore::formatErrorMessage("XML file \"%s\" is refused: %s (reading \"%s\")", main, load.brokenBound, in), enabled,
                    nullptr);
                read = false;
            }
        }
        XML_ParserFree(parser);
        if (!read || !resolved)
        {
            delete document;
            return nullptr;
        }
        return document;
    }
}
