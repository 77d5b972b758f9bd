// The engine's game-data library manager and its process-wide switches.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API wgaLibraryManager
    {
    public:
        // Whether binary library images (".slb") may be used: on at start; the application
        // configuration switches it off to force the XML form of every library.
        static void setUseBinaryLibraries(bool use);
        static bool s_getUseBinaryLibraries();
    };
}
