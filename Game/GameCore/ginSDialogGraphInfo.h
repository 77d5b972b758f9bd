// ginSDialogGraphInfo: the game module's description of one dialog graph for the sound-authoring tool,
// with one ginSDialogPropositionInfo per line of the graph. The texts are the game's pooled texts.
#pragma once

#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace Korrin
{
    struct ginSDialogPropositionInfo
    {
        // The line's localisation key text (the line's key is this text without its first character).
        const char* locKey = nullptr;
        // The speaker's name; equal names are one and the same text.
        const char* speaker = nullptr;
    };

    struct ginSDialogGraphInfo
    {
        CommonCore::ccVector<ginSDialogPropositionInfo> propositions;
        const char* name = nullptr;
        // 0 Cinematic, 1 FreeCam, 2 Ambiance.
        uint32_t dialogType = 0;
    };
}
