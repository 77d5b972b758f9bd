// ccCircuitEllipseComponent: a filled ellipse drawn at an element of a circuit document.
#pragma once

#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccCircuitTypes.h"

namespace CommonCore
{
    class CC_API ccCircuitEllipseComponent : public ccCircuitDrawComponent
    {
    public:
        ccCircuitEllipseComponent() = default;
        ccCircuitEllipseComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition, const Vector2f& size,
                                  const Vectormath::Aos::Vector4& color);
        ccCircuitEllipseComponent(const ccCircuitEllipseComponent&) = default;
        ccCircuitEllipseComponent& operator=(const ccCircuitEllipseComponent&) = default;
        ~ccCircuitEllipseComponent() override;

        ccCircuitComponent* clone() const override;
        const char* getManagedType() const override;

        const Vector2f& getSize() const { return m_size; }
        Interop::Color getColor() const { return ccCircuitColorOpaque(m_color); }

    private:
        Vector2f m_size;
        Vectormath::Aos::Vector4 m_color;
    };
}
