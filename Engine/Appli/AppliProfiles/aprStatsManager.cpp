// The base statistics manager: hooks without effect and fixed answers.
#include "Engine/Appli/AppliProfiles/aprStatsManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliProfiles/aprImmediateResult.h"

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "aprStatsManager.cpp";
    }

    aprStatsManager* aprStatsManager::s_instance = nullptr;

    void aprStatsManager::s_destroy()
    {
        // The destructor clears s_instance.
        delete s_instance;
    }

    aprStatsManager::aprStatsManager() { s_instance = this; }

    aprStatsManager::~aprStatsManager()
    {
        clearStatsData();
        if (s_instance == this)
            s_instance = nullptr;
    }

    void aprStatsManager::onEvent(const kriEvent& /*event*/) {}
    bool aprStatsManager::initialise() { return true; }
    void aprStatsManager::update() {}
    void aprStatsManager::statsHook1(void* /*argument*/) {}
    void aprStatsManager::statsHook2() {}
    void aprStatsManager::statsHook3(const char* /*text*/, uint32_t /*a*/, uint32_t /*b*/) {}
    void aprStatsManager::statsHook4(void* /*argument*/) {}
    void aprStatsManager::statsHook5(void* /*argument*/) {}
    void aprStatsManager::statsHook6(void* /*argument*/, uint32_t /*value*/) {}
    void aprStatsManager::reportValues(void* /*argument*/, uint32_t /*a*/, uint32_t /*b*/, uint32_t /*c*/) {}
    void aprStatsManager::reportSystemSurvey(void* /*argument*/) {}
    bool aprStatsManager::queryFlag(void* /*argument*/) { return false; }

    uthAsyncResult* aprStatsManager::statsRequest1(uint32_t /*a*/, int64_t /*b*/, uint32_t /*c*/, uint32_t /*d*/)
    {
        return aprImmediateResult::s_create(kRequestResult);
    }

    uthAsyncResult* aprStatsManager::statsRequest2(uint32_t /*a*/, int64_t /*b*/, uint32_t /*c*/, uint32_t /*d*/)
    {
        return aprImmediateResult::s_create(kRequestResult);
    }

    const void* aprStatsManager::getStatsData(uint32_t& outSize)
    {
        outSize = m_statsSize;
        return m_statsData;
    }

    uint32_t aprStatsManager::getStatsValue() { return m_statsValue; }

    uint64_t aprStatsManager::queryValue(void* /*argument*/) { return 0; }

    uint32_t aprStatsManager::clearStatsData()
    {
        if (m_statsData != nullptr)
            CommonCore::memoryFree(m_statsData, kSourceFile, __LINE__);
        m_statsData = nullptr;
        m_statsSize = 0;
        return 0;
    }
}
