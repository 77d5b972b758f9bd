// Reflection registration of the world's entity and component classes.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: wacEntity, the root class of world entities.
    KORRIN_API void registerWacEntityReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wacComponent, the base class of the
    // components attached to entities.
    KORRIN_API void registerWacComponentReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wacGameComponent, the component that ties an
    // entity to its game-module object (derived from wacComponent).
    KORRIN_API void registerWacGameComponentReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
