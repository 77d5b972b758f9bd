// Events are a mutex, a condition variable and a flag.
#include "Platform/Event/pltEvent.h"

#include "Platform/Handle/pltKernelObject.h"

#include <new>

namespace Platform
{
    namespace
    {
        class Event final : public KernelObject
        {
        public:
            Event(bool manualReset, bool set) : KernelObject(kKindEvent), m_manualReset(manualReset), m_set(set) {}

            void set()
            {
                // Notified under the lock: a waiter that wakes may close the event at once, so the
                // condition is not touched after the lock is released.
                std::lock_guard<std::mutex> guard(m_mutex);
                m_set = true;
                if (m_manualReset)
                    m_condition.notify_all();
                else
                    m_condition.notify_one();
            }

            void reset()
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_set = false;
            }

            pltWaitResult wait(uint32_t timeoutMilliseconds) override
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!waitFor(m_condition, lock, timeoutMilliseconds, [this] { return m_set; }))
                    return kWaitTimedOut;
                if (!m_manualReset)
                    m_set = false;
                return kWaitSignalled;
            }

        private:
            std::mutex m_mutex;
            std::condition_variable m_condition;
            const bool m_manualReset;
            bool m_set;
        };
    }

    pltHandle createEvent(bool manualReset, bool initiallySet) { return new (std::nothrow) Event(manualReset, initiallySet); }

    bool setEvent(pltHandle event)
    {
        Event* e = kernelObjectOf<Event>(event, KernelObject::kKindEvent);
        if (e == nullptr)
            return false;
        e->set();
        return true;
    }

    bool resetEvent(pltHandle event)
    {
        Event* e = kernelObjectOf<Event>(event, KernelObject::kKindEvent);
        if (e == nullptr)
            return false;
        e->reset();
        return true;
    }
}
