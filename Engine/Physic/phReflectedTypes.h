// Reflection registration of the physics components.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: phActorComponentBase, the base of the
    // physics components.
    KORRIN_API void registerPhActorComponentBaseReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: phActorComponentRigidBody, the physic actor
    // component with the fields "physicActorType", "actorDesc", "shapeDesc" and the rest of its fields.
    KORRIN_API void registerPhActorComponentRigidBodyReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
