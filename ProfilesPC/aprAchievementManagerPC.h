// The achievement managers of the PC layer: aprAchievementManagerPC (no store) keeps the base behaviour;
// the Steam, GOG and Epic Games Store managers unlock achievements through the store plug-in. The PC
// layer creates the one of its store kind.
#pragma once

#include "Engine/Appli/AppliProfiles/aprAchievementManager.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class pieProfileAPI;

    class KORRIN_API aprAchievementManagerPC : public aprAchievementManager
    {
    public:
        // Constructs the manager of the store kind (0 Steam, 1 the Epic Games Store, 2 GOG, calling the
        // given profile object, which may be null; any other value aprAchievementManagerPC); it becomes
        // aprAchievementManager::s_instance. Null off the main thread or when a manager exists already.
        static aprAchievementManager* s_create(int32_t storeKind, pieProfileAPI* storeProfile);
        // The same with the store kind and the store profile of the environment.
        static aprAchievementManager* s_create();

        aprAchievementManagerPC() = default;
    };

    // The store managers: unlocking looks the id up in the game's achievement dictionary and passes the
    // identifier to the plug-in (main thread only; the profile is not used).
    class KORRIN_API aprAchievementManagerStore : public aprAchievementManager
    {
    public:
        explicit aprAchievementManagerStore(pieProfileAPI* store) : m_store(store) {}
        void unlockAchievement(aprPlayerProfile* profile, uint32_t achievementId) override;

    private:
        pieProfileAPI* m_store;
    };

    class KORRIN_API aprAchievementManagerSteam final : public aprAchievementManagerStore
    {
    public:
        using aprAchievementManagerStore::aprAchievementManagerStore;
    };

    class KORRIN_API aprAchievementManagerEGS final : public aprAchievementManagerStore
    {
    public:
        using aprAchievementManagerStore::aprAchievementManagerStore;
    };

    class KORRIN_API aprAchievementManagerGOG final : public aprAchievementManagerStore
    {
    public:
        using aprAchievementManagerStore::aprAchievementManagerStore;
    };
}
