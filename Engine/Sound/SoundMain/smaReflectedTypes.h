// Reflection registration of the sound system's components.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: smaSoundKeyComponent, the component that
    // plays a sound key.
    KORRIN_API void registerSmaSoundKeyComponentReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: smaSoundRandomComponent, the component that
    // plays a random choice of sounds.
    KORRIN_API void registerSmaSoundRandomComponentReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
