// The activity manager: one text the game sets and reads back, and hooks without effect.
#include "Engine/Appli/AppliProfiles/aprActivityManager.h"

namespace Korrin
{
    aprActivityManager* aprActivityManager::s_instance = nullptr;

    aprActivityManager* aprActivityManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new aprActivityManager();
        return s_instance;
    }

    void aprActivityManager::s_destroy()
    {
        aprActivityManager* instance = s_instance;
        s_instance = nullptr;
        delete instance;
    }

    aprActivityManager::~aprActivityManager()
    {
        m_activityText.destroy();
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprActivityManager::onEvent(const kriEvent& /*event*/) {}
    bool aprActivityManager::initialise() { return true; }
    void aprActivityManager::activityHook0() {}
    void aprActivityManager::activityHook1(void* /*a*/) {}
    void aprActivityManager::activityHook2(void* /*a*/, void* /*b*/) {}
    void aprActivityManager::activityHook3(void* /*a*/, void* /*b*/) {}
    void aprActivityManager::activityHook4(void* /*a*/, void* /*b*/) {}
    void aprActivityManager::activityHook5(void* /*a*/, void* /*b*/, uint32_t /*c*/) {}
    void aprActivityManager::activityHook6(void* /*a*/, void* /*b*/) {}
    void aprActivityManager::activityHook7(void* /*a*/, void* /*b*/) {}

    void aprActivityManager::setActivityText(const void* owner, const char* text)
    {
        if (owner != nullptr)
            m_activityText.copy(text);
    }

    const char* aprActivityManager::getActivityText(const void* owner) const
    {
        if (owner == nullptr || m_activityText.empty())
            return nullptr;
        return m_activityText.c_str();
    }
}
