// The profile managers and user profiles of the stores (Steam, the Epic Games Store through the
// store-profile plug-in, GOG): the player is the store account, whose identifier and name come from the
// plug-in's profile object.
#pragma once

#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccUniString.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class pieProfileAPI;

    // Sets a store profile's texts from the plug-in: the user id in decimal ("%llu"), the user name, and
    // the name widened one unit per byte. Nothing without a plug-in object.
    KORRIN_API void aprReadStoreUser(pieProfileAPI* store, CommonCore::ccString& id, CommonCore::ccString& name,
                                     CommonCore::ccUniString& wideName);

    // ---- User profiles ----

    class KORRIN_API aprPlayerProfileSteam final : public aprPlayerProfile
    {
    public:
        // Reads identifier and names from the plug-in at once.
        explicit aprPlayerProfileSteam(pieProfileAPI* store);
        const char* getUserId() override { return s_text(m_userId); }
        const char* getUserName() override { return s_text(m_userName); }
        const char16_t* getDisplayName() override;
        void platformHook() override {}

    private:
        CommonCore::ccString m_userId;
        CommonCore::ccString m_userName;
        CommonCore::ccUniString m_wideName;
    };

    class KORRIN_API aprPlayerProfileGOG final : public aprPlayerProfile
    {
    public:
        // Empty texts until refreshFromPlatform.
        explicit aprPlayerProfileGOG(pieProfileAPI* store) : m_store(store) {}
        // Reads identifier and names from the plug-in.
        void refreshFromPlatform() override;
        const char* getUserId() override { return s_text(m_userId); }
        const char* getUserName() override { return s_text(m_userName); }
        const char16_t* getDisplayName() override;
        void platformHook() override {}

    private:
        pieProfileAPI* m_store;
        CommonCore::ccString m_userId;
        CommonCore::ccString m_userName;
        CommonCore::ccUniString m_wideName;
    };

    class KORRIN_API aprPlayerProfileEGS final : public aprPlayerProfile
    {
    public:
        // Empty texts; with a plug-in object, registers the login callback that fills the texts of the
        // profile manager's local user.
        explicit aprPlayerProfileEGS(pieProfileAPI* store);
        void refreshFromPlatform() override {}
        const char* getUserId() override { return s_text(m_userId); }
        const char* getUserName() override { return s_text(m_userName); }
        const char16_t* getDisplayName() override;
        void platformHook() override {}
        // Sets identifier and names from the plug-in (what the login callback does).
        void readFromStore(pieProfileAPI* store);

    private:
        CommonCore::ccString m_userId;
        CommonCore::ccString m_userName;
        CommonCore::ccUniString m_wideName;
    };

    // ---- Managers ----

    // What the three store managers share: the plug-in's object, the local user, getLocalUser, the
    // per-frame tick and the destruction that drops the local user first.
    class KORRIN_API aprProfileManagerStore : public aprProfileManager
    {
    public:
        explicit aprProfileManagerStore(pieProfileAPI* store) : m_store(store) {}
        ~aprProfileManagerStore() override;
        aprPlayerProfile* getLocalUser() override { return m_localUser.get(); }
        aprPlayerProfile* getLocalUser(uint32_t /*index*/) override { return m_localUser.get(); }
        // Ticks the plug-in (the login callbacks run from it); main thread only.
        void update() override;
        pieProfileAPI* getStore() const { return m_store; }

    protected:
        pieProfileAPI* m_store;
        aprSmartPointer<aprPlayerProfile> m_localUser;
    };

    class KORRIN_API aprProfileManagerSteam final : public aprProfileManagerStore
    {
    public:
        explicit aprProfileManagerSteam(pieProfileAPI* store) : aprProfileManagerStore(store) {}
        // Starts the plug-in with an empty login callback, then makes an aprPlayerProfileSteam the local user.
        bool initialise() override;
    };

    class KORRIN_API aprProfileManagerGOG final : public aprProfileManagerStore
    {
    public:
        explicit aprProfileManagerGOG(pieProfileAPI* store) : aprProfileManagerStore(store) {}
        // Makes an empty aprPlayerProfileGOG the local user, then starts the plug-in with a login callback
        // that refreshes it.
        bool initialise() override;
    };

    class KORRIN_API aprProfileManagerEGS final : public aprProfileManagerStore
    {
    public:
        explicit aprProfileManagerEGS(pieProfileAPI* store) : aprProfileManagerStore(store) {}
        // Starts the plug-in with an empty login callback, then makes an aprPlayerProfileEGS the local user.
        bool initialise() override;
    };
}
