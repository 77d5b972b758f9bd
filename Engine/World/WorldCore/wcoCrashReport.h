// The process-wide error handling: the report lock, under which a crash is handled, and the crash filter
// that hands an unhandled fault to the environment's crash handler. The application's constructor
// installs them before any engine manager exists; its destructor removes them.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PCriticalSection;
}

namespace Korrin
{
    class KORRIN_API wcoCrashReport
    {
    public:
        // Initialises the report lock and installs amaEnvironmentPC::handleUnhandledException as the
        // process's crash filter. Nothing happens while installed.
        static void s_install();
        // Removes the crash filter (the signal actions and signal stack from before come back) and
        // terminates the report lock. Nothing happens while not installed.
        static void s_uninstall();
        static bool s_isInstalled();

        // The report lock: a crash is handled under it, so concurrent crashes are handled one after the
        // other. Entering it does nothing while it is not initialised.
        static DAZE::PCriticalSection& s_getReportLock();

        // The annotations every crash report carries (slot 8: the application's running time, slot 9:
        // the game's play time, both written by the frame). Each text is cut to fit its slot; a slot
        // out of range is ignored (null when read).
        static constexpr uint32_t kAnnotationCount = 16;
        static constexpr uint32_t kAnnotationSize = 64;
        static void s_setAnnotation(uint32_t index, const char* text);
        static const char* s_getAnnotation(uint32_t index);
    };
}
