// Reflection registration of the sound system's components.
#include "Engine/Sound/SoundMain/smaReflectedTypes.h"

namespace Korrin
{
    // Registers smaSoundKeyComponent, the component that plays a sound key. The class is not part of the engine
    // yet, so there is nothing to file: the builder is left as it was given.
    void registerSmaSoundKeyComponentReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers smaSoundRandomComponent, the component that plays a random choice of sounds. The class is not part
    // of the engine yet, so there is nothing to file: the builder is left as it was given.
    void registerSmaSoundRandomComponentReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
