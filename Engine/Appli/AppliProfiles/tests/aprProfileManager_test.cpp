// The base profile manager: the active profile with its change event and game-start report, the
// profile callbacks, the fixed results of its requests, the shared document pool and the main-thread
// test.
#include "Engine/Appli/AppliProfiles/aprProfileManager.h"

#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliProfiles/tests/aprTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace aprProfileManager_test
{
    using namespace Korrin;
    using aprTestSupport::EventRecorder;
    using aprTestSupport::MainThreadScope;

    int s_reports = 0;
    void countReport() { ++s_reports; }

    class TestProfile final : public aprPlayerProfile
    {
    public:
        const char* getUserId() override { return "id"; }
        const char* getUserName() override { return "name"; }
        const char16_t* getDisplayName() override { return u"Test"; }
        void platformHook() override {}
    };

    class TestManager final : public aprProfileManager
    {
    public:
        aprPlayerProfile* getLocalUser() override { return nullptr; }
        aprPlayerProfile* getLocalUser(uint32_t) override { return nullptr; }
    };

    class aprProfileManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_reports = 0;
            aprProfileManager::s_setGameStartReport(&countReport);
        }
        void TearDown() override { aprProfileManager::s_setGameStartReport(nullptr); }

        static const std::pair<uint32_t, uint32_t> kChanged;
        MainThreadScope m_main;
    };
    const std::pair<uint32_t, uint32_t> aprProfileManagerTest::kChanged{3u, 19u};

    TEST_F(aprProfileManagerTest, InstanceLivesWithTheManager)
    {
        EXPECT_EQ(aprProfileManager::s_instance, nullptr);
        auto* manager = new TestManager();
        EXPECT_EQ(aprProfileManager::s_instance, manager);
        EXPECT_TRUE(manager->initialise());
        manager->update();
        EXPECT_EQ(manager->getActiveProfile(), nullptr);
        aprProfileManager::s_destroy();
        EXPECT_EQ(aprProfileManager::s_instance, nullptr);
        aprProfileManager::s_destroy();
    }

    TEST_F(aprProfileManagerTest, SettingTheSameProfileTwiceReportsOnce)
    {
        TestManager manager;
        EventRecorder events;
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        manager.setActiveProfile(profile.get());
        manager.setActiveProfile(profile.get());
        EXPECT_EQ(manager.getActiveProfile(), profile.get());
        EXPECT_EQ(profile->getRefCount(), 2u);
        ASSERT_EQ(events.events.size(), 2u);
        EXPECT_EQ(events.events[0], kChanged);
        EXPECT_EQ(events.events[1], kChanged);
        EXPECT_EQ(s_reports, 1);

        aprSmartPointer<aprPlayerProfile> other(new TestProfile());
        manager.setActiveProfile(other.get());
        EXPECT_EQ(s_reports, 2);
        EXPECT_EQ(profile->getRefCount(), 1u);
        manager.setActiveProfile(nullptr);
        EXPECT_EQ(other->getRefCount(), 1u);
    }

    TEST_F(aprProfileManagerTest, NullProfileClearsOrDoesNothing)
    {
        TestManager manager;
        EventRecorder events;
        manager.setActiveProfile(nullptr);
        EXPECT_TRUE(events.events.empty());

        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        manager.setActiveProfile(profile.get());
        manager.setActiveProfile(nullptr);
        EXPECT_EQ(manager.getActiveProfile(), nullptr);
        EXPECT_EQ(events.events.size(), 2u);
        EXPECT_EQ(s_reports, 1);
        EXPECT_EQ(profile->getRefCount(), 1u);
    }

    TEST_F(aprProfileManagerTest, DestroyingTheManagerDropsTheActiveProfile)
    {
        EventRecorder events;
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        {
            TestManager manager;
            manager.setActiveProfile(profile.get());
            EXPECT_EQ(profile->getRefCount(), 2u);
        }
        EXPECT_EQ(profile->getRefCount(), 1u);
        ASSERT_EQ(events.events.size(), 2u);
        EXPECT_EQ(events.events[1], kChanged);
        // Without an active profile the destruction broadcasts nothing.
        {
            TestManager manager;
        }
        EXPECT_EQ(events.events.size(), 2u);
    }

    TEST_F(aprProfileManagerTest, CallbacksArePushedAndRemovedByContext)
    {
        TestManager manager;
        int a = 0;
        int b = 0;
        auto function = [](void*, uint32_t) {};
        manager.addProfileCallback(&a, function);
        manager.addProfileCallback(&b, function);
        manager.addProfileCallback(&a, function);
        EXPECT_EQ(manager.countProfileCallbacks(nullptr), 3u);
        manager.removeProfileCallbacks(&a);
        EXPECT_EQ(manager.countProfileCallbacks(&a), 0u);
        EXPECT_EQ(manager.countProfileCallbacks(&b), 1u);
        manager.removeProfileCallbacks(&a);
        EXPECT_EQ(manager.countProfileCallbacks(nullptr), 1u);
        // The node left is freed with the manager (the address sanitizer reports a leak otherwise).
    }

    TEST_F(aprProfileManagerTest, RequestsGiveImmediateResults)
    {
        TestManager manager;
        struct Case
        {
            uthAsyncResult* result;
            uint32_t value;
        };
        const Case cases[] = {
            {manager.platformRequest1(nullptr), 0},
            {manager.platformRequest2(nullptr), 0},
            {manager.platformRequest3(nullptr), 0},
            {manager.platformRequest4(nullptr), 1},
        };
        for (const Case& c : cases)
        {
            ASSERT_NE(c.result, nullptr);
            EXPECT_TRUE(c.result->isDone());
            c.result->wait();
            EXPECT_EQ(c.result->getResult(), c.value);
            EXPECT_EQ(c.result->getRefCount(), 1u);
            c.result->release();
        }
    }

    TEST_F(aprProfileManagerTest, DocumentsShareThePoolWhileTheManagerLives)
    {
        EXPECT_EQ(aprPlayerProfile::s_getDocumentPool(), nullptr);
        {
            TestManager manager;
            aprSettingsAllocator* pool = aprPlayerProfile::s_getDocumentPool();
            ASSERT_NE(pool, nullptr);
            EXPECT_EQ(pool->Capacity(), 0u);
            aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
            EXPECT_EQ(&profile->getSettingsDocument().GetAllocator(), pool);
            profile->readSettingsText("{\"a\":\"text\"}", 12);
            EXPECT_EQ(pool->Capacity(), size_t(aprProfileManager::kDocumentPoolChunkSize));
        }
        EXPECT_EQ(aprPlayerProfile::s_getDocumentPool(), nullptr);
        // A profile made without a manager has a pool of its own.
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        profile->readSettingsText("[1]", 3);
        EXPECT_TRUE(profile->getSettingsDocument().IsArray());
    }

    TEST_F(aprProfileManagerTest, OtherThreadsGetNothing)
    {
        TestManager manager;
        aprSmartPointer<aprPlayerProfile> profile(new TestProfile());
        manager.setActiveProfile(profile.get());
        aprPlayerProfile* seen = profile.get();
        std::thread other(
            [&]
            {
                seen = manager.getActiveProfile();
                manager.setActiveProfile(nullptr);
                manager.addProfileCallback(&manager, [](void*, uint32_t) {});
            });
        other.join();
        EXPECT_EQ(seen, nullptr);
        EXPECT_EQ(manager.getActiveProfile(), profile.get());
        EXPECT_EQ(manager.countProfileCallbacks(nullptr), 0u);
    }
}
