// Pins and palette items of the circuit editors.
#include "Common/CommonCore/ccCircuitPaletteItem.h"

#include <utility>

namespace CommonCore
{
    namespace
    {
        const char* textOrNull(const ccString& text) { return text.isEmpty() ? nullptr : text.c_str(); }
    }

    const char* ccCircuitPin::getDisplayName() const { return textOrNull(m_displayName); }
    const char* ccCircuitPin::getType() const { return textOrNull(m_type); }

    ccCircuitPaletteItem::ccCircuitPaletteItem() = default;

    ccCircuitPaletteItem::ccCircuitPaletteItem(ccECircuitModuleCategory category, const ccString& type, const ccString& displayName,
                                               const ccString& description, ccVector<ccCircuitPin> inputPins,
                                               ccVector<ccCircuitPin> outputPins, const ccString& paletteCategory)
        : m_category(category), m_paletteCategory(paletteCategory), m_type(type), m_displayName(displayName), m_description(description),
          m_inputPins(std::move(inputPins)), m_outputPins(std::move(outputPins))
    {
    }

    ccCircuitPaletteItem::ccCircuitPaletteItem(ccECircuitModuleCategory category, const ccString& type, const ccString& displayName,
                                               const ccString& description, ccVector<ccCircuitPin> inputPins,
                                               ccVector<ccCircuitPin> outputPins, const Vectormath::Aos::Vector4& topColor,
                                               const Vectormath::Aos::Vector4& bottomColor, const ccString& paletteCategory)
        : m_category(category), m_paletteCategory(paletteCategory), m_type(type), m_displayName(displayName), m_description(description),
          m_inputPins(std::move(inputPins)), m_outputPins(std::move(outputPins)), m_topColor(topColor), m_bottomColor(bottomColor)
    {
    }

    ccCircuitPaletteItem::ccCircuitPaletteItem(const ccCircuitPaletteItem& other) = default;
    ccCircuitPaletteItem::ccCircuitPaletteItem(ccCircuitPaletteItem&& other) noexcept = default;
    ccCircuitPaletteItem& ccCircuitPaletteItem::operator=(const ccCircuitPaletteItem& other) = default;
    ccCircuitPaletteItem& ccCircuitPaletteItem::operator=(ccCircuitPaletteItem&& other) noexcept = default;
    ccCircuitPaletteItem::~ccCircuitPaletteItem() = default;

    const char* ccCircuitPaletteItem::getPaletteCategory() const { return textOrNull(m_paletteCategory); }
    const char* ccCircuitPaletteItem::getType() const { return textOrNull(m_type); }
    const char* ccCircuitPaletteItem::getDisplayName() const { return textOrNull(m_displayName); }
    const char* ccCircuitPaletteItem::getDescription() const { return textOrNull(m_description); }

    ccVector<ccCircuitPin> ccCircuitPaletteItem::getInputPins() const { return ccCircuitList<ccCircuitPin>::s_copyOf(m_inputPins.get()); }
    ccVector<ccCircuitPin> ccCircuitPaletteItem::getOutputPins() const { return ccCircuitList<ccCircuitPin>::s_copyOf(m_outputPins.get()); }
}
