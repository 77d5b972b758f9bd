// ccCircuitPin and ccCircuitPaletteItem: the catalogue of node kinds an editor can place, each with
// its input and output pins.
#pragma once

#include "Common/CommonCore/ccCircuitList.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccString.h"

namespace CommonCore
{
    // Its texts are handed out as C strings, null when empty.
    class CC_API ccCircuitPin
    {
    public:
        ccCircuitPin() = default;
        // type: the pin's value type as text ("EXEC", "BOOL", "FLOAT" ...).
        ccCircuitPin(const ccString& displayName, const ccString& type) : m_displayName(displayName), m_type(type) {}

        const char* getDisplayName() const;
        const char* getType() const;

    private:
        ccString m_displayName;
        ccString m_type;
    };

    // One placeable node kind. Its texts are handed out as C strings, null when empty.
    class CC_API ccCircuitPaletteItem
    {
    public:
        ccCircuitPaletteItem();
        ccCircuitPaletteItem(ccECircuitModuleCategory category, const ccString& type, const ccString& displayName,
                             const ccString& description, ccVector<ccCircuitPin> inputPins, ccVector<ccCircuitPin> outputPins,
                             const ccString& paletteCategory);
        ccCircuitPaletteItem(ccECircuitModuleCategory category, const ccString& type, const ccString& displayName,
                             const ccString& description, ccVector<ccCircuitPin> inputPins, ccVector<ccCircuitPin> outputPins,
                             const Vectormath::Aos::Vector4& topColor, const Vectormath::Aos::Vector4& bottomColor,
                             const ccString& paletteCategory);
        ccCircuitPaletteItem(const ccCircuitPaletteItem& other);
        ccCircuitPaletteItem(ccCircuitPaletteItem&& other) noexcept;
        ccCircuitPaletteItem& operator=(const ccCircuitPaletteItem& other);
        ccCircuitPaletteItem& operator=(ccCircuitPaletteItem&& other) noexcept;
        ~ccCircuitPaletteItem();

        ccECircuitModuleCategory getCategory() const { return m_category; }
        const char* getPaletteCategory() const;
        const char* getType() const;
        const char* getDisplayName() const;
        const char* getDescription() const;
        // Copies of the pin lists.
        ccVector<ccCircuitPin> getInputPins() const;
        ccVector<ccCircuitPin> getOutputPins() const;
        Interop::Color getTopColor() const { return ccCircuitColorOpaque(m_topColor); }
        Interop::Color getBottomColor() const { return ccCircuitColorOpaque(m_bottomColor); }

    private:
        ccECircuitModuleCategory m_category = ccECircuitModuleCategory_None;
        ccString m_paletteCategory;
        ccString m_type;
        ccString m_displayName;
        ccString m_description;
        ccCircuitList<ccCircuitPin> m_inputPins;
        ccCircuitList<ccCircuitPin> m_outputPins;
        Vectormath::Aos::Vector4 m_topColor;
        Vectormath::Aos::Vector4 m_bottomColor;
    };
}
