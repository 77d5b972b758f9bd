// wgaGameManager: the engine's hold on the loaded game module's game interface.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class gcoGameInterface;

    class KORRIN_API wgaGameManager
    {
    public:
        // The game interface of the loaded game module, or null when none is loaded.
        static gcoGameInterface* s_getGameInterface() { return s_gameInterface; }
        // Set by the game-module loader when the module is loaded, cleared when it is unloaded.
        static void s_setGameInterface(gcoGameInterface* gameInterface) { s_gameInterface = gameInterface; }

    private:
        static gcoGameInterface* s_gameInterface;
    };
}
