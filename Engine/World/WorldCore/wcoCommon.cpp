// The engine's bodies for the common library's hooks: memory goes to the scene core's
// allocator and string heap, errors and contexts to the error and log managers, and
// the editor message box to the platform's message box.
#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Platform/Dialog/pltMessageBox.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

namespace CommonCore
{
    using Korrin::wcoErrorContext;
    using Korrin::wcoErrorInfo;
    using Korrin::wcoErrorManager;
    using Korrin::wcoLogManager;

    void* memoryAlloc(uint64_t size, const char*, uint32_t, const char*) { return DAZE::PMalloc(size); }

    void* memoryRealloc(void* block, uint64_t size, const char*, uint32_t, const char*) { return DAZE::PRealloc(block, size); }

    void memoryFree(void* block, const char*, uint32_t) { DAZE::PFree(block); }

    void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char*)
    {
        return DAZE::PStringHeap2::s_allocate(size, file, line);
    }

    void memoryStringFree(void* block, const char*, uint32_t)
    {
        if (block == nullptr)
            return;
        if (DAZE::PStringHeap2* heap = DAZE::PStringHeap2::s_get())
            heap->free(block);
    }

    void* memorySystemAlloc(void*, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection, void* address)
    {
        return DAZE::PMemoryManager::systemAllocate(size, alignment, allocationType, protection, address);
    }

    void memorySystemFree(void* address, void*, uint64_t size, uint32_t freeType)
    {
        DAZE::PMemoryManager::systemFree(address, freeType == 0 ? 0 : size, freeType);
    }

    bool memoryIsValidAddress(const void* address) { return DAZE::PMemoryManager::isValidAddress(address); }

    bool memoryIsValidAllocatedMemory(const void* address) { return DAZE::PMemoryManager::isBlockPointer(address); }

    ccEErrorReturnAction errorMsg(ccEErrorType type, ccEErrorCategory category, const char* file, uint32_t line, const char* function,
                                  const char* expression, const char* message, bool& enabled, bool* secondFlag)
    {
        if (type > ccEErrorType_Error)
            return ccEErrorReturnAction_Continue;
        wcoLogManager* log = wcoLogManager::s_instance;
        // Before the log manager exists (the library types register during static initialisation) and
        // after it is gone, warnings and errors are kept for the next one; nothing is shown. Log messages
        // belong in the engine log file, which this build does not keep.
        if (log == nullptr && type < ccEErrorType_Warning)
            return ccEErrorReturnAction_Continue;

        wcoErrorInfo info;
        info.type = type;
        info.file = file;
        info.line = line;
        info.function = function;
        info.expression = expression;
        info.showAgain = &enabled;
        info.force = secondFlag;
        info.timePrefix[0] = 0;
        info.message[0] = 0;
        info.setCategory(category);
        info.setTimePrefix();
        info.setMessage(message);

        if (log == nullptr)
        {
            wcoErrorManager::logError(info);
            return ccEErrorReturnAction_Continue;
        }
        static constexpr uint32_t kLogLevels[4] = {0, 1, 2, 0};
        if (type <= ccEErrorType_Warning)
        {
            log->writeRecord(kLogLevels[type], info, false);
            return ccEErrorReturnAction_Continue;
        }
        // Without the error manager an error is still logged, but no box can be shown.
        if (wcoErrorManager::s_instance == nullptr)
        {
            wcoErrorManager::logError(info);
            return ccEErrorReturnAction_Continue;
        }
        return wcoErrorManager::s_instance->handleError(info, &enabled);
    }

    void errorPushContext(const char* file, uint32_t line, const char* function, const char* text)
    {
        if (wcoErrorManager::s_instance == nullptr)
            return;
        wcoErrorContext context;
        context.file = file;
        context.line = line;
        context.function = function;
        context.setMessage(text);
        wcoErrorManager::s_instance->pushContext(context);
    }

    void errorPushContext(const char* file, uint32_t line, const char* function, const ccErrorMessageFormatter* formatter)
    {
        if (wcoErrorManager::s_instance == nullptr)
            return;
        wcoErrorContext context;
        context.file = file;
        context.line = line;
        context.function = function;
        context.setFormatter(formatter);
        wcoErrorManager::s_instance->pushContext(context);
    }

    void errorPopContext()
    {
        if (wcoErrorManager::s_instance != nullptr)
            wcoErrorManager::s_instance->popContext();
    }

    ccEDialogResult editorMessageBox(const char* text, ccEErrorCategory category, ccEMessageBoxButtons buttons, ccEMessageBoxIcon icon)
    {
        bool showAgain = true;
        errorMsg(ccEErrorType_Log0, category, "Engine/World/WorldCore/wcoCommon", 195, "CommonCore::editorMessageBox", nullptr, text,
                 showAgain, nullptr);

        uint32_t style = buttons <= ccEMessageBoxButtons_RetryCancel ? static_cast<uint32_t>(buttons) : Platform::kMbOk;
        switch (icon)
        {
        case ccEMessageBoxIcon_Warning:
            style |= Platform::kMbIconExclamation;
            break;
        case ccEMessageBoxIcon_Error:
            style |= Platform::kMbIconError;
            break;
        case ccEMessageBoxIcon_Information:
            style |= Platform::kMbIconInformation;
            break;
        default:
            break;
        }
        style |= Platform::kMbSystemModal;

        switch (Platform::showMessageBox(text, "Orvex Editor", style))
        {
        case Platform::kIdCancel:
            return ccEDialogResult_Cancel;
        case Platform::kIdAbort:
            return ccEDialogResult_Abort;
        case Platform::kIdRetry:
            return ccEDialogResult_Retry;
        case Platform::kIdIgnore:
            return ccEDialogResult_Ignore;
        case Platform::kIdYes:
            return ccEDialogResult_Yes;
        case Platform::kIdNo:
            return ccEDialogResult_No;
        default:
            // OK, and a box that could not be shown.
            return ccEDialogResult_OK;
        }
    }

    bool shouldPrintLog(ccELogVerbosity verbosity)
    {
        return wcoLogManager::s_instance != nullptr && wcoLogManager::s_instance->shouldPrintLog(verbosity);
    }

    ccEApplicationType getApplicationType() { return Korrin::amaEnvironmentBootConfig::getApplicationType(); }

    ccEApplicationTag getApplicationTag() { return Korrin::amaEnvironmentBootConfig::getApplicationTag(); }

    void validationMsg(ccEValidationType, const char*) {}

    void startProfileSection(void**, void**, const char*, uint32_t) {}

    void stopProfileSection(void*, void*) {}
}
