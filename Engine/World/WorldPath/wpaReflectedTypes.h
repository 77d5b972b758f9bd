// Reflection registration of the navigation classes.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: wpaNavShapeBase, the base of the navigation
    // shapes.
    KORRIN_API void registerWpaNavShapeBaseReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: wpaNavLink, the link between two navigation
    // areas.
    KORRIN_API void registerWpaNavLinkReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
