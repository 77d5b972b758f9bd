// The engine's log sink and the keeper of the log clock from which every log line's
// time prefix is made.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wcoErrorInfo;

    class KORRIN_API wcoLogManager
    {
    public:
        static wcoLogManager* s_instance;

        static void s_create();
        static void s_destroy();

        virtual ~wcoLogManager();

        // Writes "f%04i - %7.3fs - %.3fs - " (frame number, seconds since start, seconds since the
        // previous prefix) into the buffer, cut to its capacity. With advance set, the clock first
        // moves to now.
        void makeTimePrefix(char* buffer, uint32_t capacity, bool advance);
        // The clock step alone: the previous time takes the current one, the current time becomes now.
        void advanceTime();

        // Log records are accepted and discarded by this engine.
        void writeRecord(uint32_t verbosity, const wcoErrorInfo& info, bool extra);

        // Messages of a verbosity are printed while the manager's verbosity reaches it (0 NONE,
        // 1 NORMAL, 2 VERBOSE; 0 at construction).
        bool shouldPrintLog(uint32_t verbosity) const { return m_verbosity >= verbosity; }
        uint32_t getVerbosity() const { return m_verbosity; }
        void setVerbosity(uint32_t verbosity) { m_verbosity = verbosity; }

        uint32_t getFrameNumber() const { return m_frameNumber; }
        void setFrameNumber(uint32_t frame) { m_frameNumber = frame; }

    private:
        wcoLogManager();

        uint32_t m_verbosity = 0;
        double m_startTime = 0.0;
        double m_previousTime = 0.0;
        double m_currentTime = 0.0;
        uint32_t m_frameNumber = 0;
    };
}
