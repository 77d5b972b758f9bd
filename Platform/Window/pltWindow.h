// Windows and the message queue, headless: a window is a record with a title, a visible flag and a
// closed flag; messages wait in one process-wide queue until the thread that pumps takes them.
// SIGINT and SIGTERM close every open window (once the close signals are installed), so a run can be
// ended from outside. The stand-in records what it was asked.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    using pltWindowHandle = void*;

    // Message codes (the system's values).
    enum : uint32_t
    {
        kWmNull = 0x0000,
        kWmDestroy = 0x0002,
        kWmSize = 0x0005,
        kWmActivate = 0x0006,
        kWmClose = 0x0010,
        kWmQuit = 0x0012,
        kWmChar = 0x0102,
    };

    struct pltMessage
    {
        pltWindowHandle window;
        uint32_t message;
        uint64_t wParam;
        int64_t lParam;
    };

    // Creates a window with the title (null is the empty title): open, not closed, active. The first
    // window installs the close signals.
    PLT_API pltWindowHandle createWindow(const char16_t* title);
    // Removes the window and every message still queued for it. False for a handle that is no window.
    PLT_API bool destroyWindow(pltWindowHandle window);
    PLT_API bool isWindow(pltWindowHandle window);
    // True once a close message for the window was dispatched (or the window is gone).
    PLT_API bool isWindowClosed(pltWindowHandle window);
    PLT_API bool isWindowActive(pltWindowHandle window);
    PLT_API bool setWindowText(pltWindowHandle window, const char16_t* title);
    // The window's title in 8-bit form (each unit above 127 as '?'), written whole or cut to the
    // capacity with a terminator. 0 characters for a handle that is no window.
    PLT_API uint32_t getWindowText(pltWindowHandle window, char* buffer, uint32_t capacity);

    // Appends a message to the queue. False for a window handle (other than null) that is no window.
    PLT_API bool postMessage(pltWindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Takes the oldest message (or only looks at it, remove false). A close signal received since the
    // last look is turned into a close message for every open window first. False when none waits.
    PLT_API bool peekMessage(pltMessage* message, bool remove);
    // Nothing to translate headless (no key messages); kept for the pump's shape.
    PLT_API bool translateMessage(const pltMessage* message);
    // Delivers a message to its window: a close message closes it. The result of the window
    // procedure (0).
    PLT_API int64_t dispatchMessage(const pltMessage* message);

    // Installs the handlers of SIGINT and SIGTERM that ask every open window to close. Installing
    // twice is harmless.
    PLT_API void installCloseSignals();
    // Close signals received since start (a test raises one and reads it).
    PLT_API uint32_t closeSignalCount();

    // Records: windows created, messages dispatched.
    PLT_API uint32_t createdWindowCount();
    PLT_API uint32_t dispatchedMessageCount();
}
