// Reflection registration of the sound zone target.
#include "Engine/Sound/SoundMusic/smuReflectedTypes.h"

namespace Korrin
{
    // Registers smuSoundZoneTarget, the listener side of the sound zones, with the reverb field
    // "reverbZoneChanged". The class is not part of the engine yet, so there is nothing to file: the builder is left
    // as it was given.
    void registerSmuSoundZoneTargetReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
