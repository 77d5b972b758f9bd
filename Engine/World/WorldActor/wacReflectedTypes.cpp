// Reflection registration of the world's entity and component classes.
#include "Engine/World/WorldActor/wacReflectedTypes.h"

namespace Korrin
{
    // Registers wacEntity, the root class of world entities. The class is not part of the engine yet, so there is
    // nothing to file: the builder is left as it was given.
    void registerWacEntityReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wacComponent, the base class of the components attached to entities. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerWacComponentReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wacGameComponent, the component that ties an entity to its game-module object (derived from
    // wacComponent). The class is not part of the engine yet, so there is nothing to file: the builder is left as
    // it was given.
    void registerWacGameComponentReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
