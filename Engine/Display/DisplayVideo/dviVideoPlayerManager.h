// dviVideoPlayerManager: the video player manager, created by the asynchronous start-up and destroyed
// at shutdown.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API dviVideoPlayerManager
    {
    public:
        static dviVideoPlayerManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static dviVideoPlayerManager* s_create();
        static void s_destroy();

        // ---- Frame ----
        // The players' per-frame update, on the main thread.
        void update() { ++m_updateCount; }
        unsigned getUpdateCount() const { return m_updateCount; }

    private:
        unsigned m_updateCount = 0;
        dviVideoPlayerManager() = default;
    };
}
