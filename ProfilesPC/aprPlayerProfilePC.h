// aprPlayerProfilePC: the player as the local user of the machine, "PC User", identified by the
// computer name, a hyphen and the user name.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API aprPlayerProfilePC final : public aprPlayerProfile
    {
    public:
        static constexpr const char16_t* kDisplayName = u"PC User";

        // Asks the system for the computer name (NetBIOS form) and the user name and keeps
        // "computer-user".
        aprPlayerProfilePC();

        const char* getUserId() override { return s_text(m_machineUser); }
        const char* getUserName() override { return s_text(m_machineUser); }
        const char16_t* getDisplayName() override { return kDisplayName; }
        void refreshFromPlatform() override {}
        void platformHook() override {}

    private:
        CommonCore::ccString m_machineUser;
    };
}
