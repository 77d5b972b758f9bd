// The test store plug-in: exports createProfileAPI and closeProfileAPI like a store plug-in, and the
// record of what it was asked.
#include "ProfilesPC/tests/store/aprTestStore.h"

#include <cstring>
#include <new>

#define APR_TEST_STORE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    using namespace Korrin;

    aprTestStore::Record s_record;

    class TestStoreProfile final : public pieProfileAPI
    {
    public:
        explicit TestStoreProfile(pieMemoryCallbacks* memory) : m_memory(memory) {}
        pieMemoryCallbacks* memory() const { return m_memory; }

        bool init(uint32_t) override
        {
            ++s_record.inits;
            return true;
        }
        void shutdown() override {}
        void setLoginCallback(pieCallback callback) override
        {
            ++s_record.setLoginCallbackCalls;
            m_loginCallback = callback;
            m_loginPending = true;
        }
        void initialise(pieCallback callback) override
        {
            ++s_record.initialiseCalls;
            s_record.initialiseHadCallback = callback.function != nullptr;
            m_initialiseCallback = callback;
            m_initialisePending = true;
        }
        void tick() override
        {
            ++s_record.ticks;
            if (!s_record.loginOnTick)
                return;
            // Each callback runs once, after the login.
            if (m_initialisePending)
            {
                m_initialisePending = false;
                if (m_initialiseCallback.function != nullptr)
                    m_initialiseCallback.function(m_initialiseCallback.context);
            }
            if (m_loginPending)
            {
                m_loginPending = false;
                if (m_loginCallback.function != nullptr)
                    m_loginCallback.function(m_loginCallback.context);
            }
        }
        int32_t findStoreLanguage(const CommonCore::ccVector<CommonCore::ccString>&) override { return -1; }
        uint64_t getUserId() override
        {
            ++s_record.getUserIdCalls;
            return s_record.userId;
        }
        const char* getUserName() override
        {
            ++s_record.getUserNameCalls;
            return s_record.userName;
        }
        bool unlockAchievement(const char* id) override
        {
            if (s_record.unlockCount < aprTestStore::kMaxUnlocks && id != nullptr)
            {
                std::strncpy(s_record.unlocked[s_record.unlockCount], id, aprTestStore::kMaxIdentifier - 1);
                ++s_record.unlockCount;
            }
            return true;
        }
        void openStorePageForItem(const char*) override {}
        void openStorePage() override {}
        void reportStatValues(uint32_t a, uint32_t b, uint32_t c) override
        {
            ++s_record.statReports;
            s_record.statValues[0] = a;
            s_record.statValues[1] = b;
            s_record.statValues[2] = c;
        }
        void reportSystemInfo(const pieSystemInfo* info) override
        {
            ++s_record.surveys;
            if (info != nullptr)
                s_record.survey = *info;
        }
        void setEngineContext(void*) override {}
        void setSlotString(int32_t, const char*) override {}
        const char* tokenToString(int32_t) override { return nullptr; }
        const char* getSlotString(int32_t) override { return nullptr; }
        bool handleCrash(const void*) override { return true; }

    private:
        pieMemoryCallbacks* m_memory;
        pieCallback m_loginCallback;
        pieCallback m_initialiseCallback;
        bool m_loginPending = false;
        bool m_initialisePending = false;
    };

    TestStoreProfile* s_profile = nullptr;
}

// The single profile object, allocated through the engine's memory callbacks.
APR_TEST_STORE_EXPORT Korrin::pieProfileAPI* createProfileAPI(Korrin::pieMemoryCallbacks* memory, Korrin::pieErrorCallbacks*)
{
    ++s_record.creates;
    if (memory == nullptr || s_profile != nullptr)
        return nullptr;
    void* block = memory->memoryAlloc(sizeof(TestStoreProfile), __FILE__, __LINE__, "TestStoreProfile");
    if (block == nullptr)
        return nullptr;
    s_profile = new (block) TestStoreProfile(memory);
    return s_profile;
}

APR_TEST_STORE_EXPORT void closeProfileAPI()
{
    ++s_record.closes;
    if (s_profile == nullptr)
        return;
    pieMemoryCallbacks* memory = s_profile->memory();
    s_profile->~TestStoreProfile();
    memory->memoryFree(s_profile, __FILE__, __LINE__);
    s_profile = nullptr;
}

APR_TEST_STORE_EXPORT aprTestStore::Record* aprTestStoreGetRecord() { return &s_record; }
