// The process's error output (standard error): where the text goes that no window shows. Headless
// message boxes and the engine's warnings and errors are written here; a test installs a listener
// that receives each text instead, and reads how many texts were written.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    using ErrorOutputListener = void (*)(const char* text);

    // Writes the text as it is (no line break is added), whole: texts written by several threads at
    // once do not interleave. A null text writes nothing.
    PLT_API void writeErrorOutput(const char* text);

    // Installs the function that receives the texts instead of the error output (null: the error
    // output itself); returns the previous one. It is called with one text at a time and must not
    // write to the error output itself.
    PLT_API ErrorOutputListener setErrorOutputListener(ErrorOutputListener listener);

    // Texts written since start.
    PLT_API uint32_t errorOutputWriteCount();
}
