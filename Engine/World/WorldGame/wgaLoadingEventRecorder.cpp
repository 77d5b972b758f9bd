// The level manager's loading event recorder.
#include "Engine/World/WorldGame/wgaLoadingEventRecorder.h"

#include "SceneCore/Core/PMemoryManager.h"

#include <atomic>
#include <new>

namespace Korrin
{
    namespace
    {
        std::atomic<wgaLoadingEventRecorder*> s_instance{nullptr};
    }

    wgaLoadingEventRecorder::wgaLoadingEventRecorder() { m_lock.initialize(); }

    wgaLoadingEventRecorder::~wgaLoadingEventRecorder()
    {
        DAZE::PFree(m_events);
        m_lock.terminate();
    }

    wgaLoadingEventRecorder* wgaLoadingEventRecorder::s_create()
    {
        if (wgaLoadingEventRecorder* existing = s_instance.load())
            return existing;
        auto* recorder = new wgaLoadingEventRecorder();
        s_instance.store(recorder);
        urmLoadingEvents::s_setRecorder(&s_recordHook, recorder);
        return recorder;
    }

    void wgaLoadingEventRecorder::s_destroy()
    {
        wgaLoadingEventRecorder* recorder = s_instance.exchange(nullptr);
        if (recorder == nullptr)
            return;
        urmLoadingEvents::s_setRecorder(nullptr, nullptr);
        delete recorder;
    }

    wgaLoadingEventRecorder* wgaLoadingEventRecorder::s_getInstance() { return s_instance.load(); }

    void wgaLoadingEventRecorder::s_recordHook(const urmLoadingEvent& event, void* context)
    {
        static_cast<wgaLoadingEventRecorder*>(context)->record(event);
    }

    void wgaLoadingEventRecorder::record(const urmLoadingEvent& event)
    {
        m_lock.lock();
        if (m_count == m_capacity)
        {
            const uint32_t capacity = m_capacity == 0 ? kInitialCapacity : m_capacity * 2;
            m_events = static_cast<urmLoadingEvent*>(DAZE::PRealloc(m_events, sizeof(urmLoadingEvent) * capacity));
            m_capacity = capacity;
        }
        m_events[m_count++] = event;
        m_lock.unlock();
    }

    uint32_t wgaLoadingEventRecorder::getCount()
    {
        m_lock.lock();
        const uint32_t count = m_count;
        m_lock.unlock();
        return count;
    }

    uint32_t wgaLoadingEventRecorder::getCapacity()
    {
        m_lock.lock();
        const uint32_t capacity = m_capacity;
        m_lock.unlock();
        return capacity;
    }

    urmLoadingEvent wgaLoadingEventRecorder::getEvent(uint32_t index)
    {
        urmLoadingEvent event{0.0, 0.0, 0, 0};
        m_lock.lock();
        if (index < m_count)
            event = m_events[index];
        m_lock.unlock();
        return event;
    }

    void wgaLoadingEventRecorder::clear()
    {
        m_lock.lock();
        m_count = 0;
        m_lock.unlock();
    }
}
