// Log manager: its clock, the time prefix, its writers, and the reports kept until it exists.
#include "Engine/World/WorldCore/wcoLogManager.h"

#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/Dialog/pltErrorOutput.h"
#include "Platform/Thread/pltCriticalSection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Korrin
{
    namespace
    {
        double nowSeconds()
        {
            return static_cast<double>(Platform::performanceCounter()) / static_cast<double>(Platform::performanceFrequency());
        }

        // The log texts of reports made while no log manager exists, one after the other with their
        // terminators. Made on first use (the library types report during static initialisation) and
        // never destroyed, so a report made while the process exits still finds it.
        struct EarlyReports
        {
            Platform::CriticalSection lock;
            char texts[wcoLogManager::kEarlyReportCapacity];
            uint32_t used = 0;
            uint32_t count = 0;
            bool exitFlushInstalled = false;
            // Set by the exit flush: later reports go to the error output at once.
            bool exited = false;
        };

        EarlyReports& earlyReports()
        {
            static EarlyReports* s_reports = new EarlyReports();
            return *s_reports;
        }

        // The reports still kept when the process exits (no log manager came, or it was gone) would be
        // lost: they go to the error output.
        void flushEarlyReportsAtExit()
        {
            EarlyReports& reports = earlyReports();
            Platform::CriticalSectionGuard guard(reports.lock);
            for (uint32_t at = 0; at < reports.used; at += uint32_t(std::strlen(reports.texts + at)) + 1)
                Platform::writeErrorOutput(reports.texts + at);
            reports.used = 0;
            reports.count = 0;
            reports.exited = true;
        }
    }

    wcoLogManager* wcoLogManager::s_instance = nullptr;

    wcoLogManager::wcoLogManager() : m_startTime(nowSeconds()) {}

    wcoLogManager::~wcoLogManager() = default;

    void wcoLogManager::s_create()
    {
        if (s_instance != nullptr)
            return;
        s_instance = new wcoLogManager();
        s_instance->writeEarlyReports();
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

    void wcoLogManager::writeRecord(uint32_t, const wcoErrorInfo& info, bool)
    {
        if (info.type == CommonCore::ccEErrorType_Warning)
            wcoErrorManager::logError(info);
    }

    void wcoLogManager::writeError(const char* text) { Platform::writeErrorOutput(text); }

    void wcoLogManager::writeText(const char*, uint32_t) {}

    void wcoLogManager::s_keepEarlyReport(const char* text)
    {
        if (text == nullptr)
            return;
        std::size_t size = std::strlen(text) + 1;
        EarlyReports& reports = earlyReports();
        {
            Platform::CriticalSectionGuard guard(reports.lock);
            if (!reports.exited && size <= kEarlyReportCapacity - reports.used)
            {
                std::memcpy(reports.texts + reports.used, text, size);
                reports.used += uint32_t(size);
                ++reports.count;
                if (!reports.exitFlushInstalled)
                    reports.exitFlushInstalled = std::atexit(flushEarlyReportsAtExit) == 0;
                return;
            }
        }
        // No room left (or the process is exiting): written now rather than lost.
        Platform::writeErrorOutput(text);
    }

    uint32_t wcoLogManager::s_getEarlyReportCount()
    {
        EarlyReports& reports = earlyReports();
        Platform::CriticalSectionGuard guard(reports.lock);
        return reports.count;
    }

    void wcoLogManager::writeEarlyReports()
    {
        // Each text as the error manager would have made it now: a time prefix, then the kept text.
        char line[wcoErrorInfo::kTimePrefixSize + wcoErrorManager::kLogTextSize];
        EarlyReports& reports = earlyReports();
        Platform::CriticalSectionGuard guard(reports.lock);
        for (uint32_t at = 0; at < reports.used; at += uint32_t(std::strlen(reports.texts + at)) + 1)
        {
            makeTimePrefix(line, wcoErrorInfo::kTimePrefixSize, false);
            std::size_t prefix = std::strlen(line);
            std::snprintf(line + prefix, sizeof(line) - prefix, "%s", reports.texts + at);
            writeError(line);
        }
        reports.used = 0;
        reports.count = 0;
    }
}
