// Error reporting of the scene core: all per-report state is thread-local.
#include "SceneCore/Core/PError.h"

#include <cstdarg>
#include <cstdio>

namespace DAZE
{
    const char* const PError::s_resultStrings[PError::kResultCount] = {
        "No Error",
        "A pointer argument was set to NULL",
        "An argument value was negative",
        "An argument value was out of range",
        "An argument string was empty",
        "An argument value was invalid",
        "The data source was corrupt",
        "Insufficient information was given to the function",
        "This function is now obsolete",
        "The function generated an unknown error",
        "The file does not exist",
        "Access to the file was denied",
        "The file is write protected",
        "Application is out of memory",
        "Unable to allocate or lock resource",
        "The DLL required is not loaded",
        "The loaded DLL is an incorrect version",
        "Insufficient data was available from the array or file",
        "An object with the same name already exists in this database",
        "The requested object was not found",
        "The object was of the wrong type",
        "Some data required has not been correctly initialized before use",
        "An object that has been linked to, has been externally modified and is no longer valid",
        "The function is trying to update a value that can only be set once",
        "The function could not complete because it tries to use a feature (or set of features) not currently supported.",
        "The link resolution process failed.",
        "A Vossmere command has failed to carry out its task. (Database lock, DAZE function, NULL pointers).",
    };

    PError::Callback PError::s_userCallback = nullptr;
    bool PError::s_lastInteractiveDefaultValue = false;

    namespace
    {
        // The category handed to the callback.
        constexpr CommonCore::ccEErrorCategory kReportCategory = CommonCore::ccEErrorCategory_None;

        struct ThreadState
        {
            char lastError[PError::kLastErrorSize] = {};
            uint32_t line = 0;
            const char* file = nullptr;
            const char* function = nullptr;
            bool* interactive = nullptr;
            bool* breakOnError = nullptr;
        };

        ThreadState& threadState()
        {
            thread_local ThreadState s_state;
            return s_state;
        }
    }

    const char* PError::getErrorString(PResult result)
    {
        if (uint32_t(result) >= kResultCount)
            return "PError::getErrorString: Result ID out of known result range";
        return s_resultStrings[result];
    }

    const char* PError::getLastError() { return threadState().lastError; }

    void PError::setFileAndLineAndFunction(const char* file, uint32_t line, const char* function)
    {
        ThreadState& state = threadState();
        state.file = file;
        state.line = line;
        state.function = function;
    }

    void PError::setInteractivePointer(bool* interactive) { threadState().interactive = interactive; }

    void PError::setBreakOnErrorPointer(bool* breakOnError) { threadState().breakOnError = breakOnError; }

    void PError::setCallback(Callback callback) { s_userCallback = callback; }

    PError::Callback PError::getCallback() { return s_userCallback; }

    bool PError::setLastError(const char* format, ...)
    {
        ThreadState& state = threadState();
        char* buffer = state.lastError;
        std::size_t used = 0;
        buffer[0] = 0;
        if (state.line != 0)
        {
            int prefix = std::snprintf(buffer, kLastErrorSize, "%s(%d): %s:\n", state.file ? state.file : "unknown", int(state.line),
                                       state.function ? state.function : "unknown");
            if (prefix > 0)
                used = std::size_t(prefix) < kLastErrorSize ? std::size_t(prefix) : kLastErrorSize - 1;
        }
        if (format != nullptr && used + 1 < kLastErrorSize)
        {
            va_list args;
            va_start(args, format);
            std::vsnprintf(buffer + used, kLastErrorSize - used, format, args);
            va_end(args);
        }
        Callback callback = s_userCallback;
        if (callback == nullptr)
            return false;
        return callback(buffer, kReportCategory, state.file, state.line, state.function, state.interactive, state.breakOnError);
    }
}
