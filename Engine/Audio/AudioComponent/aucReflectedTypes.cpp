// Reflection registration of the audio components.
#include "Engine/Audio/AudioComponent/aucReflectedTypes.h"

namespace Korrin
{
    // Registers aucCoAudioComponent, the base of every audio component. The class is not part of the engine yet,
    // so there is nothing to file: the builder is left as it was given.
    void registerAucCoAudioComponentReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers aucCoAudioComponentWithEvents, the audio component that plays a list of events (derived from
    // aucCoAudioComponent). The class is not part of the engine yet, so there is nothing to file: the builder is
    // left as it was given.
    void registerAucCoAudioComponentWithEventsReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers aucCoAudioEmitter, the positioned sound source. The class is not part of the engine yet, so there
    // is nothing to file: the builder is left as it was given.
    void registerAucCoAudioEmitterReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers aucCoAudioZone, the audio zone with the fields "transmissionLoss", "priority", "reverb" and the
    // rest of its fields. The class is not part of the engine yet, so there is nothing to file: the builder is left
    // as it was given.
    void registerAucCoAudioZoneReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
