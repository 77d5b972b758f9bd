// The engine-wide listener list and the dispatch of engine events.
#include "Engine/World/WorldGame/wgaEventListener.h"

#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "SceneCore/Core/PObject.h"

namespace Korrin
{
    wgaEventReceiver* wgaEventListener::s_first = nullptr;

    wgaEventReceiver::~wgaEventReceiver() = default;

    void wgaEventReceiver::onEvent(const kriEvent&) {}

    wgaEventListener::wgaEventListener()
    {
        for (wgaEventReceiver* r = s_first; r != nullptr; r = r->getNext())
            if (r == this)
                return;
        setNext(s_first);
        s_first = this;
    }

    wgaEventListener::~wgaEventListener()
    {
        if (s_first == this)
        {
            s_first = getNext();
            return;
        }
        for (wgaEventReceiver* r = s_first; r != nullptr; r = r->getNext())
            if (r->getNext() == this)
            {
                r->setNext(getNext());
                return;
            }
    }

    void wgaEventListener::s_sendEvent(const kriEvent& event)
    {
        // A listener may unlink itself while it handles the event: read the link first.
        for (wgaEventReceiver* r = s_first; r != nullptr;)
        {
            wgaEventReceiver* next = r->getNext();
            r->onEvent(event);
            r = next;
        }
        amaSessionManager* sessions = amaSessionManager::s_instance;
        if (sessions == nullptr)
            return;
        if (event.kind == 2)
        {
            // An object event reaches the managers of the object's session.
            amaThreadSessionContext context(sessions->getSessionIdFromObject(static_cast<DAZE::PObject*>(event.object)));
            sessions->sendEventToSessions(event);
            return;
        }
        sessions->sendEventToSessions(event);
    }
}
