// The progress-bar component of circuit documents.
#include "Common/CommonCore/ccCircuitProgressBarComponent.h"

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitProgressBarComponent";
    }

    ccCircuitProgressBarComponent::ccCircuitProgressBarComponent(ESlot slot, const Vector2f& offset, float rotation,
                                                                 bool centeredOnPosition, const Vector2f& size, bool usingBackground,
                                                                 const Vectormath::Aos::Vector4& backgroundColor,
                                                                 const Vectormath::Aos::Vector4& fillingColor,
                                                                 EFillingDirection fillingDirection, float progress, const ccString& text)
        : ccCircuitDrawComponent(slot, offset, rotation, centeredOnPosition), m_size(size), m_usingBackground(usingBackground),
          m_backgroundColor(backgroundColor), m_fillingColor(fillingColor), m_fillingDirection(fillingDirection), m_progress(progress),
          m_text(text)
    {
    }

    ccCircuitProgressBarComponent::~ccCircuitProgressBarComponent() = default;

    ccCircuitComponent* ccCircuitProgressBarComponent::clone() const
    {
        return s_create<ccCircuitProgressBarComponent>(kSourceFile, __LINE__, *this);
    }

    const char* ccCircuitProgressBarComponent::getManagedType() const { return "wrwCircuitProgressBarComponent"; }
}
