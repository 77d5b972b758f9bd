// The message handler slot and the core's printf-style output routines.
#include "SceneCore/Core/PMessageHandler.h"

#include "Platform/Debug/pltDebugOutput.h"

#include <cstdarg>
#include <cstdio>

namespace DAZE
{
    PMessageHandler::~PMessageHandler() = default;

    void PMessageHandler::output(const char* text) { Platform::outputDebugString(text); }

    void PMessageHandler::flush() {}

    namespace
    {
        PMessageHandler& defaultHandler()
        {
            static PMessageHandler s_default;
            return s_default;
        }
    }

    PMessageHandler** PMessageHandler::s_getSlot()
    {
        static PMessageHandler* s_slot = &defaultHandler();
        return &s_slot;
    }

    void PMessageHandler::s_set(PMessageHandler* handler) { *s_getSlot() = handler != nullptr ? handler : &defaultHandler(); }

    void PMessageHandler::s_reset() { *s_getSlot() = &defaultHandler(); }

    PMessageHandler* PMessageHandler::s_get() { return *s_getSlot(); }

    void PMessageHandler::s_output(const char* text) { s_get()->output(text); }

    void PMessageHandler::s_flush() { s_get()->flush(); }

    void debugPrintf(const char* format, ...)
    {
        // The trace is compiled out of this build: the arguments are taken and dropped.
        va_list args;
        va_start(args, format);
        va_end(args);
    }

    void consolePrintf(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::fflush(stdout);
    }
}
