// The arrow component of circuit documents.
#include "Common/CommonCore/ccCircuitArrowComponent.h"

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitArrowComponent";
    }

    ccCircuitArrowComponent::ccCircuitArrowComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition,
                                                     const Vector2f& size, const Vectormath::Aos::Vector4& colorA,
                                                     const Vectormath::Aos::Vector4& colorB, bool usingDoubleArrow)
        : ccCircuitDrawComponent(slot, offset, rotation, centeredOnPosition), m_size(size), m_colorA(colorA), m_colorB(colorB),
          m_usingDoubleArrow(usingDoubleArrow)
    {
    }

    ccCircuitArrowComponent::~ccCircuitArrowComponent() = default;

    ccCircuitComponent* ccCircuitArrowComponent::clone() const { return s_create<ccCircuitArrowComponent>(kSourceFile, __LINE__, *this); }

    const char* ccCircuitArrowComponent::getManagedType() const { return "wrwCircuitArrowComponent"; }
}
