// Reflection registration of the audio components.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: aucCoAudioComponent, the base of every audio
    // component.
    KORRIN_API void registerAucCoAudioComponentReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: aucCoAudioComponentWithEvents, the audio
    // component that plays a list of events (derived from aucCoAudioComponent).
    KORRIN_API void registerAucCoAudioComponentWithEventsReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: aucCoAudioEmitter, the positioned sound
    // source.
    KORRIN_API void registerAucCoAudioEmitterReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: aucCoAudioZone, the audio zone with the
    // fields "transmissionLoss", "priority", "reverb" and the rest of its fields.
    KORRIN_API void registerAucCoAudioZoneReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
