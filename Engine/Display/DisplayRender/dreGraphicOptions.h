// dreGraphicOptions: the graphic options object, created by the start-up. Here it holds the
// vertical-synchronisation setting and the window it was last applied to.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PWindow;
}

namespace Korrin
{
    class KORRIN_API dreGraphicOptions
    {
    public:
        static dreGraphicOptions* s_instance;
        // Creates the options; the instance, also when it existed already.
        static dreGraphicOptions* s_create();
        static void s_destroy();

        // Applies the options for the window's display: the window becomes the one they apply to.
        void applyToWindow(DAZE::PWindow* window) { m_window = window; }
        DAZE::PWindow* getWindow() const { return m_window; }

        // Vertical synchronisation, 0 to 4; a larger value is taken as 4.
        uint8_t getVerticalSync() const { return m_verticalSync; }
        void setVerticalSync(uint8_t value) { m_verticalSync = value > 4 ? 4 : value; }

        // ---- Frame ----
        // Changes of the options wait until the frame applies them.
        void setPendingChanges(bool pending) { m_pendingChanges = pending; }
        bool hasPendingChanges() const { return m_pendingChanges; }
        // Applies the pending changes; they are no longer pending.
        void applyPendingChanges()
        {
            m_pendingChanges = false;
            ++m_appliedCount;
        }
        uint32_t getAppliedCount() const { return m_appliedCount; }

    private:
        bool m_pendingChanges = false;
        uint32_t m_appliedCount = 0;
        dreGraphicOptions() = default;
        DAZE::PWindow* m_window = nullptr;
        uint8_t m_verticalSync = 1;
    };
}
