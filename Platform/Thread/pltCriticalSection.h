// Critical sections: recursive mutexes, with a non-waiting enter.
#pragma once

#include <mutex>

namespace Platform
{
    class CriticalSection
    {
    public:
        void enter() { m_mutex.lock(); }
        bool tryEnter() { return m_mutex.try_lock(); }
        void leave() { m_mutex.unlock(); }

    private:
        std::recursive_mutex m_mutex;
    };

    class CriticalSectionGuard
    {
    public:
        explicit CriticalSectionGuard(CriticalSection& section) : m_section(section) { m_section.enter(); }
        ~CriticalSectionGuard() { m_section.leave(); }
        CriticalSectionGuard(const CriticalSectionGuard&) = delete;
        CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

    private:
        CriticalSection& m_section;
    };
}
