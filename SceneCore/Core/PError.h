// PError: the scene core's error reporter. Texts of the result codes, and a per-thread last-error
// text that setLastError formats (after the source position, when one is recorded) and hands to
// the callback that the engine installs.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PError
    {
    public:
        using Callback = bool (*)(const char* message, CommonCore::ccEErrorCategory category, const char* file, uint32_t line,
                                  const char* function, bool* interactive, bool* breakOnError);

        static constexpr uint32_t kResultCount = 27;
        // Characters of a thread's last-error text, terminator included.
        static constexpr uint32_t kLastErrorSize = 8192;

        static const char* const s_resultStrings[kResultCount];
        // Called by setLastError; null at start.
        static Callback s_userCallback;
        static bool s_lastInteractiveDefaultValue;

        // The text of a result code; for a code from 27 up the out-of-range text.
        static const char* getErrorString(PResult result);
        // The calling thread's last-error text.
        static const char* getLastError();
        // The source position of the calling thread's next report (line 0: none).
        static void setFileAndLineAndFunction(const char* file, uint32_t line, const char* function);
        static void setInteractivePointer(bool* interactive);
        static void setBreakOnErrorPointer(bool* breakOnError);
        static void setCallback(Callback callback);
        static Callback getCallback();
        // Formats the calling thread's last-error text and passes it to the callback; the
        // callback's answer, false without one.
        static bool setLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    };
}
