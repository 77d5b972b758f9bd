// The bases of the circuit components.
#include "Common/CommonCore/ccCircuitComponent.h"

namespace CommonCore
{
    ccCircuitComponent::~ccCircuitComponent() = default;

    ccCircuitDrawComponent::ccCircuitDrawComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition)
        : m_slot(slot), m_offset(offset), m_rotation(rotation), m_centeredOnPosition(centeredOnPosition)
    {
    }

    ccCircuitDrawComponent::~ccCircuitDrawComponent() = default;
}
