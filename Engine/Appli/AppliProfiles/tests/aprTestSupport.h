// Shared helpers of the profile tests: the calling thread as the engine's main thread for a scope, and
// a listener that records the engine events it receives.
#pragma once

#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/World/WorldGame/wgaEventListener.h"
#include "SceneCore/Core/DAZEOS.h"

#include <utility>
#include <vector>

namespace aprTestSupport
{
    // Makes the calling thread the main thread for the object's life.
    class MainThreadScope
    {
    public:
        MainThreadScope() : m_previous(g_mainThreadID) { g_mainThreadID = DAZE::DAZEOS::getCurrentThreadID(); }
        ~MainThreadScope() { g_mainThreadID = m_previous; }
        MainThreadScope(const MainThreadScope&) = delete;
        MainThreadScope& operator=(const MainThreadScope&) = delete;

    private:
        uint32_t m_previous;
    };

    // Records {kind, sub-kind} of every engine event.
    class EventRecorder final : public Korrin::wgaEventListener
    {
    public:
        void onEvent(const Korrin::kriEvent& event) override { events.emplace_back(event.kind, event.subKind); }
        std::vector<std::pair<uint32_t, uint32_t>> events;
    };
}
