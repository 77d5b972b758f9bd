// The ellipse component of circuit documents.
#include "Common/CommonCore/ccCircuitEllipseComponent.h"

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitEllipseComponent";
    }

    ccCircuitEllipseComponent::ccCircuitEllipseComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition,
                                                         const Vector2f& size, const Vectormath::Aos::Vector4& color)
        : ccCircuitDrawComponent(slot, offset, rotation, centeredOnPosition), m_size(size), m_color(color)
    {
    }

    ccCircuitEllipseComponent::~ccCircuitEllipseComponent() = default;

    ccCircuitComponent* ccCircuitEllipseComponent::clone() const
    {
        return s_create<ccCircuitEllipseComponent>(kSourceFile, __LINE__, *this);
    }

    const char* ccCircuitEllipseComponent::getManagedType() const { return "wrwCircuitEllipseComponent"; }
}
