// Reflection registration of the static triggers, the two-way streaming zone list and the visibility zones.
#include "Engine/World/WorldGame/wgaReflectedTypes.h"

namespace Korrin
{
    // Registers wgaStaticTriggerTarget, the listener side of the static triggers. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerWgaStaticTriggerTargetReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wgaTwoWayStreamingZoneList, the trigger component with the field "localDirection" (derived from
    // wacComponent). The class is not part of the engine yet, so there is nothing to file: the builder is left as
    // it was given.
    void registerWgaTwoWayStreamingZoneListReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wgaStaticTrigger, the static trigger volume. The class is not part of the engine yet, so there is
    // nothing to file: the builder is left as it was given.
    void registerWgaStaticTriggerReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wgaVisibilityZone, the zone that culls what lies outside it. The class is not part of the engine
    // yet, so there is nothing to file: the builder is left as it was given.
    void registerWgaVisibilityZoneReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
