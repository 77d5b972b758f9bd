// The scene core's part in reflection: one registration call that files the scene core's reflected types.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace DAZE
{
    // Registers the scene core's reflected types through the builder: the name-hash entry that every scene
    // object carries ("DAZE::PObjectHashEntry"), then the classes of the scene objects, the scene nodes and the
    // further scene-core classes. Called once by the reflection manager, after the common value types and before
    // the engine modules' classes.
    DAZE_API void registerDAZEReflectedTypes(CommonCore::ccReflectedTypeBuilder& builder);
}
