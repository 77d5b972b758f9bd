// winpInputManagerPC: the PC input manager of a session.
#pragma once

#include "Engine/World/WorldInput/winpInputManager.h"

namespace Korrin
{
    class KORRIN_API winpInputManagerPC final : public winpInputManager
    {
    public:
        winpInputManagerPC() = default;
    };
}
