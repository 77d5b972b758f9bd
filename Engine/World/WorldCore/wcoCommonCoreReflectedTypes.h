// Registration of the common value types (numbers, vector math, strings, file names, tags, references
// and the three container families) with the value codecs that store them in archives and prototypes.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers the 32 common value types, in their fixed order and under their fixed ids, then ends the
    // registration. The first registration function of the engine's registry: later classes refer to these
    // types by id. Refusals (an id already held) are not reported.
    KORRIN_API void registerCommonCoreReflectedTypes(CommonCore::ccReflectedTypeBuilder& builder);
}
