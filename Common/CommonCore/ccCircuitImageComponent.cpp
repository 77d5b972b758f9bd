// The image component of circuit documents.
#include "Common/CommonCore/ccCircuitImageComponent.h"

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitImageComponent";
    }

    ccCircuitImageComponent::~ccCircuitImageComponent() = default;

    ccCircuitComponent* ccCircuitImageComponent::clone() const { return s_create<ccCircuitImageComponent>(kSourceFile, __LINE__, *this); }

    const char* ccCircuitImageComponent::getManagedType() const { return "wrwCircuitImageComponent"; }
}
