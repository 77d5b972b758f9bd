// The engine's log sink and the keeper of the log clock from which every log line's time prefix is
// made. Warnings and errors reach the error output; reports made while no log manager exists are
// kept and written when one starts.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wcoErrorInfo;

    class KORRIN_API wcoLogManager
    {
    public:
        // Bytes of log text kept for a log manager that does not exist yet. A report that does not fit
        // any more is written to the error output at once instead.
        static constexpr uint32_t kEarlyReportCapacity = 64 * 1024;

        static wcoLogManager* s_instance;

        // Creates the manager and writes the reports kept until then (each after a time prefix).
        static void s_create();
        static void s_destroy();

        virtual ~wcoLogManager();

        // Writes "f%04i - %7.3fs - %.3fs - " (frame number, seconds since start, seconds since the
        // previous prefix) into the buffer, cut to its capacity. With advance set, the clock first
        // moves to now.
        void makeTimePrefix(char* buffer, uint32_t capacity, bool advance);
        // The clock step alone: the previous time takes the current one, the current time becomes now.
        void advanceTime();

        // The record writer of errorMsg's types 0 to 3. A warning (type 3) is logged as the error
        // manager logs its errors; log messages (types 0 to 2) belong in the engine log file, which
        // this build does not keep.
        void writeRecord(uint32_t verbosity, const wcoErrorInfo& info, bool extra);
        // The error writer: the log text of every warning, assertion and error. This build keeps no log
        // file, so the text goes to the error output (standard error).
        void writeError(const char* text);
        // A text for a log channel (0 the engine log, 3 the error report). No channel file is open in
        // this build: the text is not stored.
        void writeText(const char* text, uint32_t channel);

        // Messages of a verbosity are printed while the manager's verbosity reaches it (0 NONE,
        // 1 NORMAL, 2 VERBOSE; 0 at construction).
        bool shouldPrintLog(uint32_t verbosity) const { return m_verbosity >= verbosity; }
        uint32_t getVerbosity() const { return m_verbosity; }
        void setVerbosity(uint32_t verbosity) { m_verbosity = verbosity; }

        // A 32-bit word of log options, which the platform defaults clear (0 at construction).
        uint32_t getLogOptions() const { return m_logOptions; }
        void setLogOptions(uint32_t options) { m_logOptions = options; }
        // Log files on or off; the application switches them on when it creates the manager and the
        // platform defaults switch them off again.
        bool getFileLogs() const { return m_fileLogs; }
        void setFileLogs(bool on) { m_fileLogs = on; }

        // Asynchronous writing of the channel files (on at construction). No channel file is open in
        // this build, so switching it off has no pending write to finish; the crash dump writer and
        // the fatal-error flush switch it off so that nothing is left pending when the process dies.
        void setAsyncFileLogs(bool on) { m_asyncFileLogs = on; }
        bool isAsyncFileLogs() const { return m_asyncFileLogs; }

        uint32_t getFrameNumber() const { return m_frameNumber; }
        void setFrameNumber(uint32_t frame) { m_frameNumber = frame; }

        // Keeps the log text of a report made while no log manager exists (the text starts with the
        // line break that follows the time prefix, which is added when it is written). Texts still kept
        // when the process exits are written to the error output then.
        static void s_keepEarlyReport(const char* text);
        // Reports kept and not written yet.
        static uint32_t s_getEarlyReportCount();

    private:
        wcoLogManager();
        // Writes the kept reports through the error writer and forgets them.
        void writeEarlyReports();

        uint32_t m_verbosity = 0;
        double m_startTime = 0.0;
        double m_previousTime = 0.0;
        double m_currentTime = 0.0;
        uint32_t m_frameNumber = 0;
        uint32_t m_logOptions = 0;
        bool m_fileLogs = false;
        bool m_asyncFileLogs = true;
    };
}
