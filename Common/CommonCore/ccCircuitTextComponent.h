// ccCircuitTextComponent: a text drawn at an element of a circuit document.
#pragma once

#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccString.h"

#include <cstdint>

namespace CommonCore
{
    class CC_API ccCircuitTextComponent : public ccCircuitDrawComponent
    {
    public:
        // Alignments are agreed between the editors and the front end; 0 is the default.
        enum ETextAlignment : uint32_t
        {
        };
        enum EParagraphAlignment : uint32_t
        {
        };

        ccCircuitTextComponent() = default;
        ccCircuitTextComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition, const ccString& text,
                               ETextAlignment textAlignment, EParagraphAlignment paragraphAlignment, const Vector2f& layoutSize);
        ccCircuitTextComponent(const ccCircuitTextComponent&) = default;
        ccCircuitTextComponent& operator=(const ccCircuitTextComponent&) = default;
        ~ccCircuitTextComponent() override;

        ccCircuitComponent* clone() const override;
        const char* getManagedType() const override;

        const ccString& getText() const { return m_text; }
        ETextAlignment getTextAlignment() const { return m_textAlignment; }
        EParagraphAlignment getParagraphAlignment() const { return m_paragraphAlignment; }
        const Vector2f& getLayoutSize() const { return m_layoutSize; }

    private:
        ccString m_text;
        ETextAlignment m_textAlignment = ETextAlignment(0);
        EParagraphAlignment m_paragraphAlignment = EParagraphAlignment(0);
        Vector2f m_layoutSize;
    };
}
