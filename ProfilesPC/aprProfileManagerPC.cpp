// The PC profile manager and the choice of the profile manager by store kind.
#include "ProfilesPC/aprProfileManagerPC.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"
#include "ProfilesPC/aprPlayerProfilePC.h"
#include "ProfilesPC/aprProfileManagerStore.h"

namespace Korrin
{
    aprProfileManager* aprProfileManagerPC::s_create(int32_t storeKind, pieProfileAPI* storeProfile)
    {
        if (!amaIsMainThread() || aprProfileManager::s_instance != nullptr)
            return nullptr;
        // Each constructor makes itself aprProfileManager::s_instance.
        switch (storeKind)
        {
        case kStoreSteam:
            return new aprProfileManagerSteam(storeProfile);
        case kStoreEGS:
            return new aprProfileManagerEGS(storeProfile);
        case kStoreGOG:
            return new aprProfileManagerGOG(storeProfile);
        default:
            return new aprProfileManagerPC();
        }
    }

    aprProfileManager* aprProfileManagerPC::s_create()
    {
        amaEnvironment* environment = amaEnvironment::s_instance;
        if (environment == nullptr)
            return s_create(-1, nullptr);
        return s_create(environment->getStoreKind(), environment->getStoreProfile());
    }

    aprProfileManagerPC::~aprProfileManagerPC() { m_localUser.reset(); }

    bool aprProfileManagerPC::initialise()
    {
        m_localUser = new aprPlayerProfilePC();
        return true;
    }
}
