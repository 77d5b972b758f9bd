// Condition variables over the recursive critical sections.
#include "Platform/Thread/pltConditionVariable.h"

namespace Platform
{
    namespace
    {
        // The critical section as a lockable for the standard condition variable.
        struct SectionLock
        {
            CriticalSection& section;
            void lock() { section.enter(); }
            void unlock() { section.leave(); }
        };
    }

    void ConditionVariable::wait(CriticalSection& section)
    {
        SectionLock lock{section};
        m_condition.wait(lock);
    }

    void ConditionVariable::wakeOne() { m_condition.notify_one(); }

    void ConditionVariable::wakeAll() { m_condition.notify_all(); }
}
