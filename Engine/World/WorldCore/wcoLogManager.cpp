// Log manager: its clock, the time prefix and the discarding writers.
#include "Engine/World/WorldCore/wcoLogManager.h"

#include "Platform/Clock/pltClock.h"

#include <cstdio>

namespace Korrin
{
    namespace
    {
        double nowSeconds()
        {
            return static_cast<double>(Platform::performanceCounter()) / static_cast<double>(Platform::performanceFrequency());
        }
    }

    wcoLogManager* wcoLogManager::s_instance = nullptr;

    wcoLogManager::wcoLogManager() : m_startTime(nowSeconds()) {}

    wcoLogManager::~wcoLogManager() = default;

    void wcoLogManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new wcoLogManager();
    }

    void wcoLogManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    void wcoLogManager::advanceTime()
    {
        m_previousTime = m_currentTime;
        m_currentTime = nowSeconds() - m_startTime;
    }

    void wcoLogManager::makeTimePrefix(char* buffer, uint32_t capacity, bool advance)
    {
        if (buffer == nullptr || capacity == 0)
            return;
        if (advance)
            advanceTime();
        float current = static_cast<float>(m_currentTime);
        float delta = static_cast<float>(m_currentTime - m_previousTime);
        std::snprintf(buffer, capacity, "f%04i - %7.3fs - %.3fs - ", static_cast<int>(m_frameNumber), static_cast<double>(current),
                      static_cast<double>(delta));
    }

    void wcoLogManager::writeRecord(uint32_t, const wcoErrorInfo&, bool) {}
}
