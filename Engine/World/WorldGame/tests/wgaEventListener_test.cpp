// Engine-wide event listeners: their list (newest first, linked once, unlinked on destruction) and the
// dispatch of an event to them and then to the calling thread's current session.
#include "Engine/World/WorldGame/wgaEventListener.h"

#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wgaEventListener_test
{
    using namespace Korrin;

    std::vector<std::string>* s_log = nullptr;

    class Named final : public wgaEventListener
    {
    public:
        explicit Named(const char* name) : m_name(name) {}
        void onEvent(const kriEvent& event) override { s_log->push_back(m_name + " " + std::to_string(event.kind)); }

    private:
        std::string m_name;
    };

    class SessionManager final : public wgaEventReceiver
    {
    public:
        void onEvent(const kriEvent& event) override { s_log->push_back("session " + std::to_string(event.kind)); }
    };

    TEST(EventListener, NewestFirstThenTheCurrentSession)
    {
        std::vector<std::string> log;
        s_log = &log;
        amaSessionManager* sessions = amaSessionManager::s_create();
        sessions->createSession(50);
        SessionManager* manager = new SessionManager();
        amaSession* session = sessions->getSession(50);
        manager->setNext(session->listeners);
        session->listeners = manager;
        {
            Named older("older");
            Named newer("newer");
            EXPECT_EQ(wgaEventListener::s_getFirst(), &newer);
            kriEvent event;
            event.kind = 3;
            {
                amaThreadSessionContext context(50);
                wgaEventListener::s_sendEvent(event);
            }
            wgaEventListener::s_sendEvent(event);
        }
        // Without a current session the event reaches the listeners only.
        EXPECT_EQ(log, (std::vector<std::string>{"newer 3", "older 3", "session 3", "newer 3", "older 3"}));
        // Destruction unlinks both.
        for (wgaEventReceiver* r = wgaEventListener::s_getFirst(); r != nullptr; r = r->getNext())
            EXPECT_EQ(dynamic_cast<Named*>(r), nullptr);
        sessions->destroyAllSessions();
        amaSessionManager::s_destroy();
        s_log = nullptr;
    }

    TEST(EventListener, UnlinksFromTheMiddle)
    {
        Named* first = new Named("first");
        Named second("second");
        Named third("third");
        delete first;
        EXPECT_EQ(wgaEventListener::s_getFirst(), &third);
        EXPECT_EQ(third.getNext(), &second);
        EXPECT_NE(second.getNext(), first);
    }
}
