// Reflection registration of the renderer's classes: the light intensity effect and the light helper.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: the intensity-effect class dreLightBehavior
    // with the fields "intensity", "intensityEffectName", "timeLeft" and "intensityStep".
    KORRIN_API void registerIntensityEffectReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dreLightHelper, the light helper with the
    // fields "lightHelperLayer", "enableForCubeMaps" and the rest of its fields.
    KORRIN_API void registerDreLightHelperReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
