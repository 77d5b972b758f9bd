// The boot configuration: what the start-up records about the running application before
// the engine starts (its type and its numeric tag).
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API amaEnvironmentBootConfig
    {
    public:
        // 1 the game (also the value before anything is recorded), 0 a tool such as the editor.
        static CommonCore::ccEApplicationType getApplicationType();
        static void setApplicationType(CommonCore::ccEApplicationType type);

        static CommonCore::ccEApplicationTag getApplicationTag();
        static void setApplicationTag(CommonCore::ccEApplicationTag tag);
    };
}
