// Tree-list views of circuits: the column configuration (ccCircuitTLVConfigColumn, ccCircuitTLVConfig)
// and the tree of rows (ccCircuitTLVElemColumn cells in ccCircuitTLVElement rows).
#pragma once

#include "Common/CommonCore/ccCircuitList.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccStaticString.h"
#include "Common/CommonCore/ccString.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccCircuitTLVConfigColumn
    {
    public:
        ccCircuitTLVConfigColumn() = default;
        // defaultWidth in pixels.
        ccCircuitTLVConfigColumn(const ccString& text, uint32_t defaultWidth) : m_text(text), m_defaultWidth(defaultWidth) {}

        // The column header.
        const ccString& getText() const { return m_text; }
        uint32_t getDefaultWidth() const { return m_defaultWidth; }

    private:
        ccString m_text;
        uint32_t m_defaultWidth = 0;
    };

    class CC_API ccCircuitTLVConfig
    {
    public:
        ccCircuitTLVConfig();
        ccCircuitTLVConfig(const ccCircuitTLVConfig& other);
        ccCircuitTLVConfig(ccCircuitTLVConfig&& other) noexcept;
        ccCircuitTLVConfig& operator=(const ccCircuitTLVConfig& other);
        ccCircuitTLVConfig& operator=(ccCircuitTLVConfig&& other) noexcept;
        ~ccCircuitTLVConfig();

        const ccVector<ccCircuitTLVConfigColumn>& getColumns() const { return m_columns.get(); }
        // The editor fills the columns through this form.
        ccVector<ccCircuitTLVConfigColumn>& getColumns() { return m_columns.get(); }

    private:
        ccCircuitList<ccCircuitTLVConfigColumn> m_columns;
    };

    // One cell of a row after the label.
    class CC_API ccCircuitTLVElemColumn
    {
    public:
        // Display colour (255, 255, 255, 0), text colour all zero.
        ccCircuitTLVElemColumn();
        // The text colour starts all zero.
        ccCircuitTLVElemColumn(const ccString& text, const Vectormath::Aos::Vector4& displayColor);
        ccCircuitTLVElemColumn(const ccString& text, const Vectormath::Aos::Vector4& displayColor,
                               const Vectormath::Aos::Vector4& textColor);

        const ccString& getText() const { return m_text; }
        void setText(const ccString& text) { m_text = text; }
        Interop::Color getDisplayColor() const { return ccCircuitColorOpaque(m_displayColor); }
        Interop::Color getTextColor() const { return ccCircuitColorOpaque(m_textColor); }

    private:
        ccString m_text;
        Vectormath::Aos::Vector4 m_displayColor;
        Vectormath::Aos::Vector4 m_textColor;
    };

    // One row, with its child rows by value.
    class CC_API ccCircuitTLVElement
    {
    public:
        static constexpr uint32_t kIdMaxLen = 128;
        static constexpr uint32_t kNameMaxLen = 64;

        ccCircuitTLVElement();
        // id, moduleName and circuitName are C strings: the copies keep at most 128, 64 and 64
        // characters, and a null text leaves them empty.
        ccCircuitTLVElement(const char* id, const ccString& label, const ccVector<ccCircuitTLVElemColumn>& columns,
                            const ccVector<ccCircuitTLVElement>& subElements, const char* moduleName = nullptr,
                            apiObjectHandle moduleHandle = 0, const char* circuitName = nullptr, apiObjectHandle circuitHandle = 0,
                            bool expandedByDefault = true, int32_t userData = 0, void* userDataPtr = nullptr);
        ccCircuitTLVElement(const ccCircuitTLVElement& other);
        ccCircuitTLVElement(ccCircuitTLVElement&& other) noexcept;
        ccCircuitTLVElement& operator=(const ccCircuitTLVElement& other);
        ccCircuitTLVElement& operator=(ccCircuitTLVElement&& other) noexcept;
        ~ccCircuitTLVElement();

        const ccStaticString<kIdMaxLen>& getId() const { return m_id; }
        // The text of the first column.
        const ccString& getLabel() const { return m_label; }
        const ccVector<ccCircuitTLVElemColumn>& getColumns() const { return m_columns.get(); }
        const ccVector<ccCircuitTLVElement>& getSubElements() const { return m_subElements.get(); }
        ccVector<ccCircuitTLVElement>& getSubElements() { return m_subElements.get(); }
        const ccStaticString<kNameMaxLen>& getModuleName() const { return m_moduleName; }
        apiObjectHandle getModuleHandle() const { return m_moduleHandle; }
        const ccStaticString<kNameMaxLen>& getCircuitName() const { return m_circuitName; }
        apiObjectHandle getCircuitHandle() const { return m_circuitHandle; }
        bool isExpandedByDefault() const { return m_expandedByDefault; }
        int32_t getUserData() const { return m_userData; }
        // Not owned.
        void* getUserDataPtr() const { return m_userDataPtr; }

    private:
        ccStaticString<kIdMaxLen> m_id;
        ccString m_label;
        ccCircuitList<ccCircuitTLVElemColumn> m_columns;
        ccCircuitList<ccCircuitTLVElement> m_subElements;
        ccStaticString<kNameMaxLen> m_moduleName;
        apiObjectHandle m_moduleHandle = 0;
        ccStaticString<kNameMaxLen> m_circuitName;
        apiObjectHandle m_circuitHandle = 0;
        bool m_expandedByDefault = true;
        int32_t m_userData = 0;
        void* m_userDataPtr = nullptr;
    };
}
