// Reflection registration of the physics components.
#include "Engine/Physic/phReflectedTypes.h"

namespace Korrin
{
    // Registers phActorComponentBase, the base of the physics components. The class is not part of the engine yet,
    // so there is nothing to file: the builder is left as it was given.
    void registerPhActorComponentBaseReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers phActorComponentRigidBody, the physic actor component with the fields "physicActorType",
    // "actorDesc", "shapeDesc" and the rest of its fields. The class is not part of the engine yet, so there is
    // nothing to file: the builder is left as it was given.
    void registerPhActorComponentRigidBodyReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
