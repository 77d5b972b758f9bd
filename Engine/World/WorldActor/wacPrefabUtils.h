// wacPrefabUtils: the prefab services of the world. Here: the registration of the prefab element
// classes, done by the asynchronous start-up and undone at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API wacPrefabUtils
    {
    public:
        // Registers the prefab element classes; true. A second call registers nothing more.
        static bool s_registerElementClasses();
        // Unregisters them; nothing when they are not registered.
        static void s_unregisterElementClasses();
        static bool s_areElementClassesRegistered();
    };
}
