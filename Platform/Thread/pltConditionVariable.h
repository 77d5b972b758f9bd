// Condition variables used with a critical section: waiting leaves the section once and enters it
// again before returning.
#pragma once

#include "Platform/Thread/pltCriticalSection.h"
#include "Platform/pltExport.h"

#include <condition_variable>

namespace Platform
{
    class PLT_API ConditionVariable
    {
    public:
        // The caller holds the section (once); waits until woken.
        void wait(CriticalSection& section);
        void wakeOne();
        void wakeAll();

    private:
        std::condition_variable_any m_condition;
    };
}
