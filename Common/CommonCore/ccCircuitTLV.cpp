// Tree-list views of circuits: column configurations, cells and rows.
#include "Common/CommonCore/ccCircuitTLV.h"

#include <utility>

namespace CommonCore
{
    ccCircuitTLVConfig::ccCircuitTLVConfig() = default;
    ccCircuitTLVConfig::ccCircuitTLVConfig(const ccCircuitTLVConfig& other) = default;
    ccCircuitTLVConfig::ccCircuitTLVConfig(ccCircuitTLVConfig&& other) noexcept = default;
    ccCircuitTLVConfig& ccCircuitTLVConfig::operator=(const ccCircuitTLVConfig& other) = default;
    ccCircuitTLVConfig& ccCircuitTLVConfig::operator=(ccCircuitTLVConfig&& other) noexcept = default;
    ccCircuitTLVConfig::~ccCircuitTLVConfig() = default;

    ccCircuitTLVElemColumn::ccCircuitTLVElemColumn() : m_displayColor(255.0f, 255.0f, 255.0f, 0.0f) {}

    ccCircuitTLVElemColumn::ccCircuitTLVElemColumn(const ccString& text, const Vectormath::Aos::Vector4& displayColor)
        : m_text(text), m_displayColor(displayColor)
    {
    }

    ccCircuitTLVElemColumn::ccCircuitTLVElemColumn(const ccString& text, const Vectormath::Aos::Vector4& displayColor,
                                                   const Vectormath::Aos::Vector4& textColor)
        : m_text(text), m_displayColor(displayColor), m_textColor(textColor)
    {
    }

    ccCircuitTLVElement::ccCircuitTLVElement() = default;

    ccCircuitTLVElement::ccCircuitTLVElement(const char* id, const ccString& label, const ccVector<ccCircuitTLVElemColumn>& columns,
                                             const ccVector<ccCircuitTLVElement>& subElements, const char* moduleName,
                                             apiObjectHandle moduleHandle, const char* circuitName, apiObjectHandle circuitHandle,
                                             bool expandedByDefault, int32_t userData, void* userDataPtr)
        : m_id(id), m_label(label), m_columns(columns), m_subElements(subElements), m_moduleName(moduleName), m_moduleHandle(moduleHandle),
          m_circuitName(circuitName), m_circuitHandle(circuitHandle), m_expandedByDefault(expandedByDefault), m_userData(userData),
          m_userDataPtr(userDataPtr)
    {
    }

    ccCircuitTLVElement::ccCircuitTLVElement(const ccCircuitTLVElement& other) = default;
    ccCircuitTLVElement::ccCircuitTLVElement(ccCircuitTLVElement&& other) noexcept = default;

    // Copies first, then moves the copy in: the source may be one of this row's child rows, which
    // the assignment destroys.
    ccCircuitTLVElement& ccCircuitTLVElement::operator=(const ccCircuitTLVElement& other)
    {
        if (this != &other)
        {
            ccCircuitTLVElement copy(other);
            *this = std::move(copy);
        }
        return *this;
    }

    ccCircuitTLVElement& ccCircuitTLVElement::operator=(ccCircuitTLVElement&& other) noexcept = default;
    ccCircuitTLVElement::~ccCircuitTLVElement() = default;
}
