// The installed game context.
#include "Engine/World/WorldGame/wgaGameContext.h"

namespace Korrin
{
    wgaGameContextBase* wgaGameContextBase::s_gameContext = nullptr;
}
