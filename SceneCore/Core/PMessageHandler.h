// Message output of the scene core: the replaceable message handler (by default the debugger's
// output), the debug trace (which writes nothing) and console output for lines that must survive
// a fatal error.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

namespace DAZE
{
    class DAZE_API PMessageHandler
    {
    public:
        PMessageHandler() = default;
        PMessageHandler(const PMessageHandler&) = delete;
        PMessageHandler& operator=(const PMessageHandler&) = delete;
        virtual ~PMessageHandler();
        // The default passes the text to the debugger's output.
        virtual void output(const char* text);
        // The default does nothing.
        virtual void flush();

        // The handler slot, initialised with the default handler on first use.
        static PMessageHandler** s_getSlot();
        // Installs a handler; null installs the default handler again.
        static void s_set(PMessageHandler* handler);
        // Installs the default handler again.
        static void s_reset();
        static PMessageHandler* s_get();
        static void s_output(const char* text);
        static void s_flush();
    };

    // The core's debug trace: takes printf-style arguments and writes nothing.
    DAZE_API void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // printf to the process's standard output.
    DAZE_API void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
