// Memory and error entry points of the common library. The library never allocates,
// reports or shows anything by itself: it calls these hooks, whose bodies the host
// (the engine, the game module, the store plug-in or a test program) supplies.
#pragma once

#include "Common/CommonCore/ccExport.h"

#include <cstdarg>
#include <cstdint>

// What the caller of errorMsg does next; 0 is continue.
enum ccEErrorReturnAction : uint32_t
{
    ccEErrorReturnAction_Continue = 0,
};

namespace CommonCore
{
    enum ccEErrorCategory : uint32_t
    {
        ccEErrorCategory_None = 0,
        ccEErrorCategory_Common = 1,
        ccEErrorCategory_Engine = 2,
        ccEErrorCategory_Render = 3,
        ccEErrorCategory_Audio = 4,
        ccEErrorCategory_Physic = 5,
        ccEErrorCategory_GUI = 6,
        ccEErrorCategory_Gameplay = 7,
        ccEErrorCategory_Editor = 8,
        ccEErrorCategory_Count = 9,
    };

    // 0 to 2 are log messages, 3 a warning, 4 a failed assertion, 5 an error.
    enum ccEErrorType : uint32_t
    {
        ccEErrorType_Log0 = 0,
        ccEErrorType_Log1 = 1,
        ccEErrorType_Log2 = 2,
        ccEErrorType_Warning = 3,
        ccEErrorType_Assert = 4,
        ccEErrorType_Error = 5,
    };

    enum ccEMessageBoxButtons : uint32_t
    {
        ccEMessageBoxButtons_OK = 0,
        ccEMessageBoxButtons_OKCancel = 1,
        ccEMessageBoxButtons_AbortRetryIgnore = 2,
        ccEMessageBoxButtons_YesNoCancel = 3,
        ccEMessageBoxButtons_YesNo = 4,
        ccEMessageBoxButtons_RetryCancel = 5,
    };

    enum ccEMessageBoxIcon : uint32_t
    {
        ccEMessageBoxIcon_None = 0,
        ccEMessageBoxIcon_Warning = 1,
        ccEMessageBoxIcon_Error = 2,
        ccEMessageBoxIcon_Information = 3,
    };

    enum ccEDialogResult : uint32_t
    {
        ccEDialogResult_OK = 0,
        ccEDialogResult_Cancel = 1,
        ccEDialogResult_Abort = 2,
        ccEDialogResult_Retry = 3,
        ccEDialogResult_Ignore = 4,
        ccEDialogResult_Yes = 5,
        ccEDialogResult_No = 6,
    };

    // Interpreted by the host.
    enum ccELogVerbosity : uint32_t
    {
        ccELogVerbosity_0 = 0,
        ccELogVerbosity_1 = 1,
        ccELogVerbosity_2 = 2,
    };

    enum ccEValidationType : uint32_t
    {
        ccEValidationType_Default = 0,
    };

    // 0 the tools (editor), 1 the game.
    enum ccEApplicationType : uint32_t
    {
        ccEApplicationType_Tool = 0,
        ccEApplicationType_Game = 1,
    };

    using ccEApplicationTag = uint32_t;

    // Produces the text of an error context only when the error manager needs it.
    class CC_API ccErrorMessageFormatter
    {
    public:
        ccErrorMessageFormatter() = default;
        ccErrorMessageFormatter(const ccErrorMessageFormatter&) = default;
        ccErrorMessageFormatter& operator=(const ccErrorMessageFormatter&) = default;
        // Fills the buffer (capacity bytes, terminator included) with the context text.
        virtual void format(char* buffer, uint32_t capacity) const = 0;

    protected:
        ~ccErrorMessageFormatter() = default;
    };

    // ---- Hooks supplied by the host ----

    CC_API void* memoryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag);
    CC_API void* memoryRealloc(void* block, uint64_t size, const char* file, uint32_t line, const char* tag);
    CC_API void memoryFree(void* block, const char* file, uint32_t line);
    CC_API void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char* tag);
    CC_API void memoryStringFree(void* block, const char* file, uint32_t line);
    CC_API void* memorySystemAlloc(void* context, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection, void* address);
    CC_API void memorySystemFree(void* address, void* context, uint64_t size, uint32_t freeType);
    // Memory of library values (texts, arrays and instances created at run time). A block that
    // lies inside a loaded library's data block is never handed back to the allocator.
    CC_API void* memoryLibraryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag);
    CC_API void memoryLibraryFree(void* block, const char* file, uint32_t line);
    // Marks the loaded library whose data block holds the address as modified.
    CC_API void memoryLibraryMarkModified(const void* address);
    CC_API bool memoryIsValidAddress(const void* address);
    CC_API bool memoryIsValidAllocatedMemory(const void* address);

    // enabled: the call site's own flag; nothing interactive is shown while it is false, and
    // the error manager clears it when the user asks to ignore similar messages.
    CC_API ccEErrorReturnAction errorMsg(ccEErrorType type, ccEErrorCategory category, const char* file, uint32_t line,
                                         const char* function, const char* expression, const char* message, bool& enabled,
                                         bool* secondFlag);
    CC_API void errorPushContext(const char* file, uint32_t line, const char* function, const char* text);
    CC_API void errorPushContext(const char* file, uint32_t line, const char* function, const ccErrorMessageFormatter* formatter);
    CC_API void errorPopContext();
    CC_API void validationMsg(ccEValidationType type, const char* text);
    CC_API bool shouldPrintLog(ccELogVerbosity verbosity);
    CC_API ccEDialogResult editorMessageBox(const char* text, ccEErrorCategory category, ccEMessageBoxButtons buttons,
                                            ccEMessageBoxIcon icon);
    CC_API ccEApplicationType getApplicationType();
    CC_API ccEApplicationTag getApplicationTag();
    CC_API void startProfileSection(void** context0, void** context1, const char* name, uint32_t line);
    CC_API void stopProfileSection(void* context0, void* context1);

    // ---- Functions of the common library itself ----

    // Size of the calling thread's message buffer, terminator included.
    constexpr uint32_t kErrorMessageBufferSize = 4096;

    // printf-style formatting into the calling thread's 4096-byte buffer (at most 4095 characters
    // are kept). The buffer is overwritten by the next call of any of the three functions below.
    CC_API const char* formatErrorMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
    CC_API const char* formatErrorMessageV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    CC_API ccEDialogResult CC_EDITOR_MESSAGE_BOX_CAT(ccEErrorCategory category, ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon,
                                                     const char* format, ...) __attribute__((format(printf, 4, 5)));
    CC_API ccEDialogResult CC_EDITOR_MESSAGE_BOX(ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
}
