// Reflection registration of the GUI's element classes.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: gumBase, the base of the GUI objects.
    KORRIN_API void registerGumBaseReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: gumElement, the GUI element (derived from
    // gumBase).
    KORRIN_API void registerGumElementReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: gumTextPresenter, the element that lays out
    // text.
    KORRIN_API void registerGumTextPresenterReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
