// Reflection registration of the renderer's classes: the light intensity effect and the light helper.
#include "Engine/Display/DisplayRender/dreReflectedTypes.h"

namespace Korrin
{
    // Registers the intensity-effect class dreLightBehavior with the fields "intensity", "intensityEffectName",
    // "timeLeft" and "intensityStep". The class is not part of the engine yet, so there is nothing to file: the
    // builder is left as it was given.
    void registerIntensityEffectReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dreLightHelper, the light helper with the fields "lightHelperLayer", "enableForCubeMaps" and the
    // rest of its fields. The class is not part of the engine yet, so there is nothing to file: the builder is left
    // as it was given.
    void registerDreLightHelperReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
