// Modal message boxes. Headless, the text goes to the error output and the answer
// is "not shown" (0); a test installs the answer it needs and reads what was asked.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>
#include <string>

namespace Platform
{
    // Style bits, combined: the button set in the low nibble, the icon in 0xF0.
    enum : uint32_t
    {
        kMbOk = 0x0,
        kMbOkCancel = 0x1,
        kMbAbortRetryIgnore = 0x2,
        kMbYesNoCancel = 0x3,
        kMbYesNo = 0x4,
        kMbRetryCancel = 0x5,
        kMbIconError = 0x10,
        kMbIconExclamation = 0x30,
        kMbIconInformation = 0x40,
        kMbSystemModal = 0x1000,
    };

    // Answers: the button pressed, or 0 when the box was not shown.
    enum : int32_t
    {
        kIdNotShown = 0,
        kIdOk = 1,
        kIdCancel = 2,
        kIdAbort = 3,
        kIdRetry = 4,
        kIdIgnore = 5,
        kIdYes = 6,
        kIdNo = 7,
    };

    struct MessageBoxRequest
    {
        std::string text;
        std::string title;
        uint32_t style = 0;
    };

    using MessageBoxResponder = int32_t (*)(const MessageBoxRequest& request);

    // Shows a modal box and waits for the answer.
    PLT_API int32_t showMessageBox(const char* text, const char* title, uint32_t style);

    // Installs the function that answers boxes (null: headless, "not shown"); returns the previous one.
    PLT_API MessageBoxResponder setMessageBoxResponder(MessageBoxResponder responder);

    // What the last box asked, and how many boxes were asked for since start.
    PLT_API MessageBoxRequest lastMessageBoxRequest();
    PLT_API uint32_t messageBoxRequestCount();
}
