// aprSavedGame: one record of the saved-game list, filled from a save file's header.
#pragma once

#include "Common/CommonCore/ccDate.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API aprSavedGame
    {
    public:
        aprSavedGame() = default;
        virtual ~aprSavedGame() = default;

        uint32_t m_slotKind = 0;         // 0 numbered save, 1 to 3 autosave 1 to 3, 4 quicksave
        uint8_t m_description[120] = {}; // the game's description block; starts with the playthrough id
        CommonCore::ccDate m_date;       // local date and time of the time stamp
        uint32_t m_screenshot = 0;       // screenshot database id, 0 when none
        uint32_t m_formatVersion = 0;
        bool m_tooNew = false;
        bool m_unreadable = false; // the header did not read, or the last write of this record failed
        uint64_t m_sortTime = 0;   // the header's time stamp, 0 when unreadable
    };
}
