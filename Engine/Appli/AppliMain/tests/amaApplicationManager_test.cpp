// amaApplicationManager: the external event callback and the manager's place in the listener list.
#include "Engine/Appli/AppliMain/amaApplicationManager.h"

#include "Engine/Appli/AppliInterface/kriEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace amaApplicationManager_test
{
    using Korrin::amaApplicationManager;
    using Korrin::kriEvent;
    using Korrin::wgaEventListener;

    std::vector<kriEvent> s_first;
    std::vector<kriEvent> s_second;
    void first(const kriEvent& event) { s_first.push_back(event); }
    void second(const kriEvent& event) { s_second.push_back(event); }

    kriEvent makeEvent(uint32_t kind, uint32_t code, uint32_t value)
    {
        kriEvent event;
        event.kind = kind;
        event.subKind = code;
        event.value = value;
        event.data = 0x1122334455667788ull;
        event.extra = 7;
        return event;
    }

    // Each test starts and ends with no manager and no callback.
    class ApplicationManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_first.clear();
            s_second.clear();
            ASSERT_EQ(amaApplicationManager::s_instance, nullptr);
            ASSERT_EQ(amaApplicationManager::s_getEventExternalCallback(), nullptr);
        }
        void TearDown() override
        {
            amaApplicationManager::s_destroy();
            amaApplicationManager::s_unregisterEventExternalCallback(nullptr);
        }
    };

    TEST_F(ApplicationManager, CreateLinksAtHeadAndDestroyUnlinks)
    {
        wgaEventListener* const previousHead = static_cast<wgaEventListener*>(wgaEventListener::s_getFirst());
        amaApplicationManager::s_create();
        ASSERT_NE(amaApplicationManager::s_instance, nullptr);
        EXPECT_EQ(wgaEventListener::s_getFirst(), amaApplicationManager::s_instance);
        EXPECT_EQ(amaApplicationManager::s_instance->getNext(), previousHead);

        amaApplicationManager* const manager = amaApplicationManager::s_instance;
        amaApplicationManager::s_create(); // a second create keeps the one manager
        EXPECT_EQ(amaApplicationManager::s_instance, manager);

        amaApplicationManager::s_destroy();
        EXPECT_EQ(amaApplicationManager::s_instance, nullptr);
        EXPECT_EQ(wgaEventListener::s_getFirst(), previousHead);
        amaApplicationManager::s_destroy(); // nothing to destroy
    }

    TEST_F(ApplicationManager, PassesEveryFieldOfTheEventToTheCallback)
    {
        amaApplicationManager::s_create();
        amaApplicationManager::s_registerEventExternalCallback(first);
        int window = 0;
        kriEvent event = makeEvent(3, 10, 0);
        event.object = &window;
        wgaEventListener::s_sendEvent(event);
        ASSERT_EQ(s_first.size(), 1u);
        EXPECT_EQ(s_first[0].kind, 3u);
        EXPECT_EQ(s_first[0].subKind, 10u);
        EXPECT_EQ(s_first[0].object, &window);
        EXPECT_EQ(s_first[0].value, 0u);
        EXPECT_EQ(s_first[0].data, 0x1122334455667788ull);
        EXPECT_EQ(s_first[0].extra, 7u);
    }

    TEST_F(ApplicationManager, SecondRegistrationReplacesTheFirst)
    {
        amaApplicationManager::s_create();
        amaApplicationManager::s_registerEventExternalCallback(first);
        amaApplicationManager::s_registerEventExternalCallback(second);
        EXPECT_EQ(amaApplicationManager::s_getEventExternalCallback(), &second);
        wgaEventListener::s_sendEvent(makeEvent(3, 18, 2));
        EXPECT_TRUE(s_first.empty());
        ASSERT_EQ(s_second.size(), 1u);
        EXPECT_EQ(s_second[0].value, 2u);
    }

    // Unregistering clears whatever is registered, whichever function is passed.
    TEST_F(ApplicationManager, UnregisterClearsWhicheverCallbackIsPassed)
    {
        amaApplicationManager::s_create();
        for (Korrin::amaEventExternalCallback passed : {&first, &second, static_cast<Korrin::amaEventExternalCallback>(nullptr)})
        {
            amaApplicationManager::s_registerEventExternalCallback(first);
            EXPECT_TRUE(amaApplicationManager::s_unregisterEventExternalCallback(passed));
            EXPECT_EQ(amaApplicationManager::s_getEventExternalCallback(), nullptr);
        }
        wgaEventListener::s_sendEvent(makeEvent(3, 1, 0));
        EXPECT_TRUE(s_first.empty());
        EXPECT_TRUE(amaApplicationManager::s_unregisterEventExternalCallback(first)); // none registered: still true
    }

    TEST_F(ApplicationManager, WithoutCallbackEventsPassWithoutEffect)
    {
        amaApplicationManager::s_create();
        wgaEventListener::s_sendEvent(makeEvent(3, 0, 0));
        EXPECT_TRUE(s_first.empty());
        EXPECT_TRUE(s_second.empty());
    }

    // A callback registered before the manager exists hears events only while the manager exists.
    TEST_F(ApplicationManager, CallbackHearsEventsOnlyWhileTheManagerExists)
    {
        amaApplicationManager::s_registerEventExternalCallback(first);
        wgaEventListener::s_sendEvent(makeEvent(3, 0, 1));
        EXPECT_TRUE(s_first.empty());

        amaApplicationManager::s_create();
        wgaEventListener::s_sendEvent(makeEvent(3, 0, 2));
        amaApplicationManager::s_destroy();
        wgaEventListener::s_sendEvent(makeEvent(3, 1, 3));

        ASSERT_EQ(s_first.size(), 1u);
        EXPECT_EQ(s_first[0].value, 2u);
        EXPECT_EQ(amaApplicationManager::s_getEventExternalCallback(), &first); // destroying keeps the registration
    }
}
