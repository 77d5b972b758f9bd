// The achievement managers of the PC layer: none unlocks without a store; the store managers pass the
// achievement's identifier to the store plug-in.
#include "ProfilesPC/aprAchievementManagerPC.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"
#include "ProfileInterfaceEGS/pieProfileAPI.h"
#include "ProfilesPC/aprProfileManagerPC.h"

namespace Korrin
{
    aprAchievementManager* aprAchievementManagerPC::s_create(int32_t storeKind, pieProfileAPI* storeProfile)
    {
        if (!amaIsMainThread() || aprAchievementManager::s_instance != nullptr)
            return nullptr;
        // Each constructor makes itself aprAchievementManager::s_instance.
        switch (storeKind)
        {
        case aprProfileManagerPC::kStoreSteam:
            return new aprAchievementManagerSteam(storeProfile);
        case aprProfileManagerPC::kStoreEGS:
            return new aprAchievementManagerEGS(storeProfile);
        case aprProfileManagerPC::kStoreGOG:
            return new aprAchievementManagerGOG(storeProfile);
        default:
            return new aprAchievementManagerPC();
        }
    }

    aprAchievementManager* aprAchievementManagerPC::s_create()
    {
        amaEnvironment* environment = amaEnvironment::s_instance;
        if (environment == nullptr)
            return s_create(-1, nullptr);
        return s_create(environment->getStoreKind(), environment->getStoreProfile());
    }

    void aprAchievementManagerStore::unlockAchievement(aprPlayerProfile* /*profile*/, uint32_t achievementId)
    {
        if (m_store == nullptr || !amaIsMainThread())
            return;
        if (const char* identifier = s_findIdentifier(achievementId))
            m_store->unlockAchievement(identifier);
    }
}
