// The game-intent manager of the PC: there is never a launch intent.
#include "Engine/Appli/AppliProfiles/aprGameIntentManager.h"

#include "Engine/Appli/AppliMain/amaMainThread.h"

namespace Korrin
{
    aprGameIntentManager* aprGameIntentManager::s_instance = nullptr;

    aprGameIntentManager* aprGameIntentManager::s_create()
    {
        if (!amaIsMainThread())
            return nullptr;
        if (s_instance == nullptr)
            s_instance = new aprGameIntentManager();
        return s_instance;
    }

    void aprGameIntentManager::s_destroy()
    {
        aprGameIntentManager* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

    aprGameIntentManager::~aprGameIntentManager()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprGameIntentManager::onEvent(const kriEvent& /*event*/) {}
    void aprGameIntentManager::update(const wcoFrameTime& /*frameTime*/) {}
    bool aprGameIntentManager::initialise() { return false; }
    bool aprGameIntentManager::hasLaunchIntent() { return false; }
}
