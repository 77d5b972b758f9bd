// wgaEventReceiver, the base of every per-session manager, and wgaEventListener, an engine-wide
// receiver linked into the global listener list for its whole life.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    struct kriEvent;

    class KORRIN_API wgaEventReceiver
    {
    public:
        wgaEventReceiver() = default;
        wgaEventReceiver(const wgaEventReceiver&) = delete;
        wgaEventReceiver& operator=(const wgaEventReceiver&) = delete;
        virtual ~wgaEventReceiver();
        virtual void onEvent(const kriEvent& event);

        wgaEventReceiver* getNext() const { return m_next; }
        void setNext(wgaEventReceiver* next) { m_next = next; }

    private:
        wgaEventReceiver* m_next = nullptr;
    };

    class KORRIN_API wgaEventListener : public wgaEventReceiver
    {
    public:
        // Links the listener at the head of the global list unless it is already in it.
        wgaEventListener();
        // Unlinks it.
        ~wgaEventListener() override;

        // Every event goes to the engine-wide listeners, newest first, then to the sessions: an object
        // event (kind 2) to the managers of the object's session, any other through the session routing.
        static void s_sendEvent(const kriEvent& event);
        static wgaEventReceiver* s_getFirst() { return s_first; }

    private:
        static wgaEventReceiver* s_first;
    };
}
