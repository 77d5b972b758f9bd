// wgaLoadingEventRecorder: the level manager's record of loading events. While it exists, each job
// of the resource link resolver reports its start and end time, its kind and the worker that ran it.
#pragma once

#include "Common/UtilityResourceManager/urmFileLoader.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API wgaLoadingEventRecorder
    {
    public:
        // The list starts with room for this many events and doubles when full.
        static constexpr uint32_t kInitialCapacity = 8;

        // Creates the process-wide recorder and installs it as the loading events' recorder; returns the
        // one that exists when called again.
        static wgaLoadingEventRecorder* s_create();
        // Uninstalls the recorder (waiting for events being recorded) and destroys it.
        static void s_destroy();
        static wgaLoadingEventRecorder* s_getInstance();

        // Appends one event under the recorder's lock.
        void record(const urmLoadingEvent& event);
        uint32_t getCount();
        uint32_t getCapacity();
        // A copy of event index; an empty event for an index out of range.
        urmLoadingEvent getEvent(uint32_t index);
        // Forgets every event, keeping the list's room.
        void clear();

    private:
        wgaLoadingEventRecorder();
        ~wgaLoadingEventRecorder();
        wgaLoadingEventRecorder(const wgaLoadingEventRecorder&) = delete;
        wgaLoadingEventRecorder& operator=(const wgaLoadingEventRecorder&) = delete;

        static void s_recordHook(const urmLoadingEvent& event, void* context);

        DAZE::PCriticalSection m_lock;
        urmLoadingEvent* m_events = nullptr;
        uint32_t m_count = 0;
        uint32_t m_capacity = 0;
    };
}
