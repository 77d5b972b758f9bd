// wedStatsManager: the gameplay statistics manager, created by the asynchronous start-up (which lets
// it load "stats_library.sli") and destroyed at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wgaLevel;
    class KORRIN_API wedStatsManager
    {
    public:
        static constexpr const char* kStatsLibrary = "stats_library.sli";

        static wedStatsManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static wedStatsManager* s_create();
        static void s_destroy();

        // Loads "stats_library.sli" through the library manager; false when it is missing or fails,
        // or without a library manager.
        bool loadLibrary();
        bool isLibraryLoaded() const { return m_libraryLoaded; }

        // ---- Frame ----
        // The end-of-animate work for the level.
        void endAnimate(wgaLevel& level);
        uint32_t getEndAnimateCount() const { return m_endAnimateCount; }

    private:
        uint32_t m_endAnimateCount = 0;
        wedStatsManager() = default;
        bool m_libraryLoaded = false;
    };
}
