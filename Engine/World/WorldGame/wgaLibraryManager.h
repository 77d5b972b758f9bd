// The engine's game-data library manager: its process-wide switches and the one manager instance to
// which the memory hooks of library values forward.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccLibraryManagerBase;
}

namespace Korrin
{
    class KORRIN_API wgaLibraryManager
    {
    public:
        // Whether binary library images (".slb") may be used: on at start; the application
        // configuration switches it off to force the XML form of every library.
        static void setUseBinaryLibraries(bool use);
        static bool s_getUseBinaryLibraries();

        // The engine's one library manager, null until it is created. The manager registers itself when
        // it is created and clears the registration when it is destroyed.
        static CommonCore::ccLibraryManagerBase* s_getInstance();
        static void s_setInstance(CommonCore::ccLibraryManagerBase* manager);
    };
}
