// The scene core's part in reflection: one registration call that files the scene core's reflected types.
#include "SceneCore/Core/DAZEReflectedTypes.h"

namespace DAZE
{
    // The name-hash entry, the scene objects and the scene nodes are not part of the scene core yet, so there is
    // nothing to file: the builder is left as it was given.
    void registerDAZEReflectedTypes(CommonCore::ccReflectedTypeBuilder&) {}
}
