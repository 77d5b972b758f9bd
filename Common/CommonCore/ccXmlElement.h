// ccXmlElement: an XML element of the common library's tree: its attributes and its text, their typed
// reads, the %NAME% substitution and the expansion of node-variable references.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccXmlNode.h"
#include "Common/CommonCore/ccXmlValue.h"

#include <cstdint>

namespace CommonCore
{
    // Attributes and texts are owned lists in insertion order. The parser and addText keep one text
    // item per element: later text is joined to it with a newline.
    class CC_API ccXmlElement : public ccXmlNode
    {
    public:
        explicit ccXmlElement(const char* name);
        ~ccXmlElement() override;

        // An element of the same name.
        ccXmlNode* createEmpty() const override;
        // The node part, then the attributes not yet present in the target (walked from the last to the
        // first, so a copy lists them in reverse order), then the texts (also from the last).
        bool copyFrom(ccXmlNode* target) const override;
        // Substitutes the text variables in the attribute values, then replaces every variable-reference
        // child by copies of the referenced node variable's children.
        bool expand() override;
        // The expansion with the copies drawing on a budget (null: no limit); depth is the element's level
        // below its document, so copies inserted below it may be at most the budget's depth minus depth
        // levels high.
        bool expand(ccXmlCopyBudget* budget, uint32_t depth);
        // False at the first condition entry (ascending names) whose flag 2 meets a defined variable or
        // whose flag 1 meets an undefined one.
        bool checkConditions() const override;
        // The same check, the variable lookups drawing on the budget (null: no limit); false too when the
        // budget is spent.
        bool checkConditions(ccXmlCopyBudget* budget) const;

        // ---- Attributes ----

        // Appends a new attribute; false for a null name, a name already present (case ignored) or a
        // failed allocation.
        bool addAttribute(const char* name, const char* value);
        // Deletes the attribute of that name; false when absent.
        bool removeAttribute(const char* name);
        ccXmlAttribute* findAttribute(const char* name) const;
        ccXmlAttribute* getFirstAttribute() const { return m_firstAttribute; }
        ccXmlAttribute* getLastAttribute() const { return m_lastAttribute; }

        // ---- Text ----

        // Joins the text to the element's text with a newline, or creates the text item; false for a
        // null text or a failed allocation.
        bool addText(const char* text);
        // Null: deletes the first text; otherwise the first text equal to it (case-sensitive). False when none.
        bool removeText(const char* text);
        // The first text equal to it (case-sensitive).
        ccXmlValue* findText(const char* text) const;
        ccXmlValue* getFirstText() const { return m_firstText; }
        ccXmlValue* getLastText() const { return m_lastText; }
        // The first text's characters; null when the element has no text.
        const char* getText() const;

        // The first element child named exactly like the template whose attribute of that name has
        // exactly the value of the template's attribute; null when the template lacks the attribute.
        ccXmlElement* findChildMatching(const ccXmlElement* templateElement, const char* attributeName) const;
        // Replaces %NAME% in every attribute value by the text variable NAME (%FILENAME% by the source
        // file name without extension). False at the first unknown name, whose attribute is left as it was.
        bool substituteVariables();

        // ---- Typed reads: 7 for a null name, 1 for a missing attribute, else the value's code ----

        uint32_t getAttributeValue(const char* name, ccString& out) const;
        uint32_t getAttributeValue(const char* name, ccFileName& out) const;
        uint32_t getAttributeValue(const char* name, char* buffer, uint32_t size) const;
        uint32_t getAttributeValue(const char* name, bool& out) const;
        uint32_t getAttributeValue(const char* name, int32_t& out) const;
        uint32_t getAttributeValue(const char* name, float& out) const;
        uint32_t getAttributeValue(const char* name, Vectormath::Aos::Vector3& out) const;
        uint32_t getAttributeValue(const char* name, Vectormath::Aos::Vector4& out) const;
        uint32_t getAttributeValue(const char* name, Vectormath::Aos::Matrix4& out) const;
        uint32_t getAttributeValue(const char* name, const char* const* names, uint32_t count, uint32_t& index) const;
        uint32_t getAttributeValue(const char* name, const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const;

        // ---- Typed reads of the first text: 2 when the element has no text, else the value's code ----

        uint32_t getTextValue(ccString& out) const;
        uint32_t getTextValue(ccFileName& out) const;
        uint32_t getTextValue(char* buffer, uint32_t size) const;
        uint32_t getTextValue(bool& out) const;
        uint32_t getTextValue(int32_t& out) const;
        uint32_t getTextValue(float& out) const;
        uint32_t getTextValue(Vector2f& out) const;
        uint32_t getTextValue(Vectormath::Aos::Vector3& out) const;
        uint32_t getTextValue(Vectormath::Aos::Vector4& out) const;
        uint32_t getTextValue(Vectormath::Aos::Matrix4& out) const;
        uint32_t getTextValue(const char* const* names, uint32_t count, uint32_t& index) const;
        uint32_t getTextValue(const ccTokenDictionaryBase<unsigned int>* dictionary, uint32_t& out) const;

    private:
        // Appends an item to one of the two lists, or takes it out.
        template <typename Item>
        static void linkItem(Item* item, Item*& first, Item*& last);
        template <typename Item>
        static void unlinkItem(Item* item, Item*& first, Item*& last);
        // The attribute read through the given value reader, with the attribute result codes.
        template <typename Read>
        uint32_t readAttribute(const char* name, Read read) const;
        template <typename Read>
        uint32_t readText(Read read) const;
        bool expandReferences(ccXmlCopyBudget* budget, uint32_t depth);
        // The substitution, with the growth of the values drawing on the budget (null: no limit).
        bool substituteVariables(ccXmlCopyBudget* budget);

        ccXmlAttribute* m_firstAttribute = nullptr;
        ccXmlAttribute* m_lastAttribute = nullptr;
        ccXmlValue* m_firstText = nullptr;
        ccXmlValue* m_lastText = nullptr;
    };
}
