// Reflection registration of the sound zone target.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: smuSoundZoneTarget, the listener side of the
    // sound zones, with the reverb field "reverbZoneChanged".
    KORRIN_API void registerSmuSoundZoneTargetReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
