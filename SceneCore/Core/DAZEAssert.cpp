// Assertion reports of the scene core.
#include "SceneCore/Core/DAZEAssert.h"

#include "Platform/Debug/pltDebugOutput.h"
#include "SceneCore/Core/PMessageHandler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t DAZEAssertBreak = 1;
uint8_t DAZEAssertSuppress = 0;

namespace
{
    constexpr std::size_t kAssertBufferSize = 16384;
}

int DAZEAssertFailed(const char* format, ...)
{
    // The message is cut so that the line feed and the terminator still fit in the buffer.
    char buffer[kAssertBufferSize];
    buffer[0] = 0;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, kAssertBufferSize - 1, format, args);
        va_end(args);
    }
    std::size_t length = std::strlen(buffer);
    buffer[length] = '\n';
    buffer[length + 1] = 0;
    DAZE::debugPrintf("%s\n", buffer);
    if (DAZEAssertBreak != 0 && DAZEAssertSuppress == 0)
        Platform::debugBreak();
    return 1;
}

void DAZEAssertLocation(const char* file, int line) { DAZE::debugPrintf("\n%s(%d) :\nAssertion failed : ", file ? file : "", line); }
