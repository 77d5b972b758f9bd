// The loaded game module's game interface.
#include "Engine/World/WorldGame/wgaGameManager.h"

namespace Korrin
{
    gcoGameInterface* wgaGameManager::s_gameInterface = nullptr;
}
