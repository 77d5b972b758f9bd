// ccCircuitProgressBarComponent: a progress bar, with an optional background and a caption, drawn at
// an element of a circuit document.
#pragma once

#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccCircuitTypes.h"
#include "Common/CommonCore/ccString.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccCircuitProgressBarComponent : public ccCircuitDrawComponent
    {
    public:
        // Directions are agreed between the editors and the front end; 0 is the default.
        enum EFillingDirection : uint32_t
        {
        };

        ccCircuitProgressBarComponent() = default;
        ccCircuitProgressBarComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition, const Vector2f& size,
                                      bool usingBackground, const Vectormath::Aos::Vector4& backgroundColor,
                                      const Vectormath::Aos::Vector4& fillingColor, EFillingDirection fillingDirection, float progress,
                                      const ccString& text);
        ccCircuitProgressBarComponent(const ccCircuitProgressBarComponent&) = default;
        ccCircuitProgressBarComponent& operator=(const ccCircuitProgressBarComponent&) = default;
        ~ccCircuitProgressBarComponent() override;

        ccCircuitComponent* clone() const override;
        const char* getManagedType() const override;

        const Vector2f& getSize() const { return m_size; }
        bool isUsingBackground() const { return m_usingBackground; }
        Interop::Color getBackgroundColor() const { return ccCircuitColorOpaque(m_backgroundColor); }
        Interop::Color getFillingColor() const { return ccCircuitColorOpaque(m_fillingColor); }
        EFillingDirection getFillingDirection() const { return m_fillingDirection; }
        float getProgress() const { return m_progress; }
        const ccString& getText() const { return m_text; }

    private:
        Vector2f m_size;
        bool m_usingBackground = false;
        Vectormath::Aos::Vector4 m_backgroundColor;
        Vectormath::Aos::Vector4 m_fillingColor;
        EFillingDirection m_fillingDirection = EFillingDirection(0);
        float m_progress = 0.0f;
        ccString m_text;
    };
}
