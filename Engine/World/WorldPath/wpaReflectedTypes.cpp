// Reflection registration of the navigation classes.
#include "Engine/World/WorldPath/wpaReflectedTypes.h"

namespace Korrin
{
    // Registers wpaNavShapeBase, the base of the navigation shapes. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerWpaNavShapeBaseReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers wpaNavLink, the link between two navigation areas. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerWpaNavLinkReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
