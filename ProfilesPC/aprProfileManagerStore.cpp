// The store profile managers (Steam, the Epic Games Store, GOG) and their user profiles, which take the
// store account's identifier and name from the store plug-in's profile object.
#include "ProfilesPC/aprProfileManagerStore.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"
#include "ProfileInterfaceEGS/pieProfileAPI.h"

namespace Korrin
{
    namespace
    {
        // The Epic Games Store's login callback: fills the texts of the profile manager's local user.
        void egsLoginCallback(void* context)
        {
            auto* store = static_cast<pieProfileAPI*>(context);
            aprProfileManager* manager = aprProfileManager::s_instance;
            if (manager == nullptr)
                return;
            if (auto* user = dynamic_cast<aprPlayerProfileEGS*>(manager->getLocalUser()))
                user->readFromStore(store);
        }

        // GOG's login callback: refreshes the local user of the manager.
        void gogLoginCallback(void* context)
        {
            auto* manager = static_cast<aprProfileManagerGOG*>(context);
            if (aprPlayerProfile* user = manager->getLocalUser())
                user->refreshFromPlatform();
        }
    }

    void aprReadStoreUser(pieProfileAPI* store, CommonCore::ccString& id, CommonCore::ccString& name, CommonCore::ccUniString& wideName)
    {
        if (store == nullptr)
            return;
        id.format("%llu", static_cast<unsigned long long>(store->getUserId()));
        name.copy(store->getUserName());
        wideName.destroy();
        if (!name.empty())
            CommonCore::ccStringUtil::stringToUni(name.c_str(), wideName);
    }

    // ---- User profiles ----

    aprPlayerProfileSteam::aprPlayerProfileSteam(pieProfileAPI* store) { aprReadStoreUser(store, m_userId, m_userName, m_wideName); }

    const char16_t* aprPlayerProfileSteam::getDisplayName() { return m_wideName.empty() ? u"" : m_wideName.c_str(); }

    void aprPlayerProfileGOG::refreshFromPlatform() { aprReadStoreUser(m_store, m_userId, m_userName, m_wideName); }

    const char16_t* aprPlayerProfileGOG::getDisplayName() { return m_wideName.empty() ? u"" : m_wideName.c_str(); }

    aprPlayerProfileEGS::aprPlayerProfileEGS(pieProfileAPI* store)
    {
        if (store != nullptr)
            store->setLoginCallback(pieCallback{&egsLoginCallback, store});
    }

    void aprPlayerProfileEGS::readFromStore(pieProfileAPI* store) { aprReadStoreUser(store, m_userId, m_userName, m_wideName); }

    const char16_t* aprPlayerProfileEGS::getDisplayName() { return m_wideName.empty() ? u"" : m_wideName.c_str(); }

    // ---- Managers ----

    aprProfileManagerStore::~aprProfileManagerStore() { m_localUser.reset(); }

    void aprProfileManagerStore::update()
    {
        if (m_store != nullptr && amaIsMainThread())
            m_store->tick();
    }

    bool aprProfileManagerSteam::initialise()
    {
        if (m_store != nullptr)
            m_store->initialise(pieCallback{});
        m_localUser = new aprPlayerProfileSteam(m_store);
        return true;
    }

    bool aprProfileManagerGOG::initialise()
    {
        m_localUser = new aprPlayerProfileGOG(m_store);
        if (m_store != nullptr)
            m_store->initialise(pieCallback{&gogLoginCallback, this});
        return true;
    }

    bool aprProfileManagerEGS::initialise()
    {
        if (m_store != nullptr)
            m_store->initialise(pieCallback{});
        m_localUser = new aprPlayerProfileEGS(m_store);
        return true;
    }
}
