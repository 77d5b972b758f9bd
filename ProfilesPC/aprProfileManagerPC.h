// aprProfileManagerPC: the profile manager of a PC without a store, whose player is the local user
// ("PC User"); and the creation of the profile manager of the PC layer by store kind.
#pragma once

#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/Appli/AppliProfiles/aprSmartPointer.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class pieProfileAPI;

    class KORRIN_API aprProfileManagerPC : public aprProfileManager
    {
    public:
        // Store kinds of the environment.
        static constexpr int32_t kStoreSteam = 0;
        static constexpr int32_t kStoreEGS = 1;
        static constexpr int32_t kStoreGOG = 2;

        // Constructs the manager of the store kind (0 Steam, 1 the Epic Games Store, 2 GOG, any other
        // value this PC manager), which becomes aprProfileManager::s_instance; the store managers call the
        // given profile object (may be null: nothing to call). Null off the main thread or when a manager
        // exists already. The caller then calls initialise.
        static aprProfileManager* s_create(int32_t storeKind, pieProfileAPI* storeProfile);
        // The same with the store kind and the store profile of the environment (no environment: no store).
        static aprProfileManager* s_create();

        aprProfileManagerPC() = default;
        // Drops the local user before the base destruction.
        ~aprProfileManagerPC() override;

        // Makes an aprPlayerProfilePC the local user; true.
        bool initialise() override;
        aprPlayerProfile* getLocalUser() override { return m_localUser.get(); }
        aprPlayerProfile* getLocalUser(uint32_t /*index*/) override { return m_localUser.get(); }

    private:
        aprSmartPointer<aprPlayerProfile> m_localUser;
    };
}
