// Failed assertions of the scene core: the message goes to the debug trace, and with break on
// assertion on (and suppression off) the process stops in an attached debugger.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

// Break on assertion: 1 at start; the error-reporting service sets it.
DAZE_API extern uint8_t DAZEAssertBreak;
// Suppresses the break whatever DAZEAssertBreak says: 0 at start.
DAZE_API extern uint8_t DAZEAssertSuppress;

// Reports a failed assertion; always 1, so an assertion can stand inside an expression.
DAZE_API int DAZEAssertFailed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports the source position of a failed assertion.
DAZE_API void DAZEAssertLocation(const char* file, int line);
