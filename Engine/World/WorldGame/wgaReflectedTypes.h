// Reflection registration of the static triggers, the two-way streaming zone list and the visibility zones.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: wgaStaticTriggerTarget, the listener side of
    // the static triggers.
    KORRIN_API void registerWgaStaticTriggerTargetReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wgaTwoWayStreamingZoneList, the trigger
    // component with the field "localDirection" (derived from wacComponent).
    KORRIN_API void registerWgaTwoWayStreamingZoneListReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wgaStaticTrigger, the static trigger volume.
    KORRIN_API void registerWgaStaticTriggerReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wgaVisibilityZone, the zone that culls what
    // lies outside it.
    KORRIN_API void registerWgaVisibilityZoneReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
