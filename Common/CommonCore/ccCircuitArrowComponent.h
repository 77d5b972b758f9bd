// ccCircuitArrowComponent: a single or double arrow with a two-colour gradient, drawn at an element of
// a circuit document.
#pragma once

#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccCircuitTypes.h"

namespace CommonCore
{
    class CC_API ccCircuitArrowComponent : public ccCircuitDrawComponent
    {
    public:
        ccCircuitArrowComponent() = default;
        // The arrow starts not reversed.
        ccCircuitArrowComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition, const Vector2f& size,
                                const Vectormath::Aos::Vector4& colorA, const Vectormath::Aos::Vector4& colorB, bool usingDoubleArrow);
        ccCircuitArrowComponent(const ccCircuitArrowComponent&) = default;
        ccCircuitArrowComponent& operator=(const ccCircuitArrowComponent&) = default;
        ~ccCircuitArrowComponent() override;

        ccCircuitComponent* clone() const override;
        const char* getManagedType() const override;

        const Vector2f& getSize() const { return m_size; }
        Interop::Color getColorA() const { return ccCircuitColorOpaque(m_colorA); }
        Interop::Color getColorB() const { return ccCircuitColorOpaque(m_colorB); }
        bool isUsingDoubleArrow() const { return m_usingDoubleArrow; }
        bool isReversed() const { return m_reversed; }
        void setReversed(bool reversed) { m_reversed = reversed; }

    private:
        Vector2f m_size;
        Vectormath::Aos::Vector4 m_colorA;
        Vectormath::Aos::Vector4 m_colorB;
        bool m_usingDoubleArrow = false;
        bool m_reversed = false;
    };
}
