// The base profile manager: the active profile, the game's profile callbacks and the documents' pool.
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"

#include "Common/CommonCore/ccJSONHelper.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaMainThread.h"
#include "Engine/Appli/AppliProfiles/aprImmediateResult.h"
#include "SceneCore/Core/DAZEOS.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<aprProfileManager::GameStartReport> s_gameStartReport{nullptr};
    }

    aprProfileManager* aprProfileManager::s_instance = nullptr;

    void aprProfileManager::s_destroy()
    {
        // The destructor clears s_instance.
        delete s_instance;
    }

    aprProfileManager::aprProfileManager()
    {
        m_baseAllocator = new CommonCore::ccJSONAllocator();
        m_documentPool = new aprSettingsAllocator(kDocumentPoolChunkSize, m_baseAllocator);
        aprPlayerProfile::s_getProfileLock().getWaitEvent().initialize();
        aprPlayerProfile::s_setDocumentAllocators(m_documentPool, m_baseAllocator);
        s_instance = this;
    }

    aprProfileManager::~aprProfileManager()
    {
        while (m_callbacks != nullptr)
        {
            SCallbackNode* node = m_callbacks;
            m_callbacks = node->next;
            delete node;
        }
        if (m_activeProfile)
        {
            m_activeProfile.reset();
            broadcastProfileChanged();
        }
        aprPlayerProfile::s_setDocumentAllocators(nullptr, nullptr);
        aprPlayerProfile::s_getProfileLock().getWaitEvent().terminate();
        // Frees every chunk of the pool.
        delete m_documentPool;
        m_documentPool = nullptr;
        delete m_baseAllocator;
        m_baseAllocator = nullptr;
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprProfileManager::onEvent(const kriEvent& /*event*/) {}

    bool aprProfileManager::initialise() { return true; }

    void aprProfileManager::update() {}

    void aprProfileManager::platformHook(void* /*argument*/) {}

    uthAsyncResult* aprProfileManager::platformRequest1(void* /*argument*/) { return aprImmediateResult::s_create(0); }

    uthAsyncResult* aprProfileManager::platformRequest2(void* /*argument*/) { return aprImmediateResult::s_create(0); }

    uthAsyncResult* aprProfileManager::platformRequest3(void* /*argument*/) { return aprImmediateResult::s_create(0); }

    uthAsyncResult* aprProfileManager::platformRequest4(void* /*argument*/) { return aprImmediateResult::s_create(1); }

    void aprProfileManager::profileHook1(aprPlayerProfile* /*profile*/) {}

    void aprProfileManager::profileHook2(aprPlayerProfile* /*profile*/) {}

    void aprProfileManager::setActiveProfile(aprPlayerProfile* profile)
    {
        if (!amaIsMainThread())
            return;
        if (profile == nullptr && !m_activeProfile)
            return;
        // The new reference is taken before the previous one is dropped.
        aprSmartPointer<aprPlayerProfile> previous = m_activeProfile;
        m_activeProfile = profile;
        bool changed = previous.get() != profile;
        previous.reset();
        broadcastProfileChanged();
        if (changed && m_activeProfile)
        {
            if (GameStartReport report = s_gameStartReport.load(std::memory_order_acquire))
                report();
        }
    }

    aprPlayerProfile* aprProfileManager::getActiveProfile() const { return amaIsMainThread() ? m_activeProfile.get() : nullptr; }

    void aprProfileManager::addProfileCallback(void* context, ProfileCallback function)
    {
        if (!amaIsMainThread())
            return;
        m_callbacks = new SCallbackNode{m_callbacks, context, function};
    }

    void aprProfileManager::removeProfileCallbacks(void* context)
    {
        if (!amaIsMainThread())
            return;
        SCallbackNode** link = &m_callbacks;
        while (*link != nullptr)
        {
            SCallbackNode* node = *link;
            if (node->context == context)
            {
                *link = node->next;
                delete node;
            }
            else
            {
                link = &node->next;
            }
        }
    }

    uint32_t aprProfileManager::countProfileCallbacks(const void* context) const
    {
        uint32_t count = 0;
        for (const SCallbackNode* node = m_callbacks; node != nullptr; node = node->next)
            if (context == nullptr || node->context == context)
                ++count;
        return count;
    }

    void aprProfileManager::s_setGameStartReport(GameStartReport report) { s_gameStartReport.store(report, std::memory_order_release); }

    void aprProfileManager::broadcastProfileChanged()
    {
        kriEvent event;
        event.kind = kProfileChangedEventKind;
        event.subKind = kProfileChangedEventSubKind;
        wgaEventListener::s_sendEvent(event);
    }
}
