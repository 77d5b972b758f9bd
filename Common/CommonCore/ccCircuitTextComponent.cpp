// The text component of circuit documents.
#include "Common/CommonCore/ccCircuitTextComponent.h"

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitTextComponent";
    }

    ccCircuitTextComponent::ccCircuitTextComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition,
                                                   const ccString& text, ETextAlignment textAlignment,
                                                   EParagraphAlignment paragraphAlignment, const Vector2f& layoutSize)
        : ccCircuitDrawComponent(slot, offset, rotation, centeredOnPosition), m_text(text), m_textAlignment(textAlignment),
          m_paragraphAlignment(paragraphAlignment), m_layoutSize(layoutSize)
    {
    }

    ccCircuitTextComponent::~ccCircuitTextComponent() = default;

    ccCircuitComponent* ccCircuitTextComponent::clone() const { return s_create<ccCircuitTextComponent>(kSourceFile, __LINE__, *this); }

    const char* ccCircuitTextComponent::getManagedType() const { return "wrwCircuitTextComponent"; }
}
