// The store-profile interface between the engine and a store plug-in: the profile object the plug-in
// gives the engine (pieProfileAPI), the engine's memory and error callback objects the plug-in reaches
// the engine through, and the two exports by which the engine creates and closes the profile object.
// Both sides are built against the order of the virtual operations below; it is fixed.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccErrorMessageFormatter;
    class ccUniString;
}

namespace Korrin
{
    // The engine's memory services as the plug-in sees them (sixteen operations, the destructor last).
    class pieMemoryCallbacks
    {
    public:
        virtual void* memoryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag) = 0;
        virtual void* memoryRealloc(void* block, uint64_t size, const char* file, uint32_t line, const char* tag) = 0;
        virtual void memoryFree(void* block, const char* file, uint32_t line) = 0;
        virtual void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char* tag) = 0;
        virtual void memoryStringFree(void* block, const char* file, uint32_t line) = 0;
        virtual void* memorySystemAlloc(void* context, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection,
                                        void* address) = 0;
        virtual void memorySystemFree(void* address, void* context, uint64_t size, uint32_t freeType) = 0;
        virtual bool memoryIsValidAllocatedMemory(const void* address) = 0;
        virtual bool memoryIsValidAddress(const void* address) = 0;
        virtual void** createFreeList(void** out, uint32_t elementSize, uint32_t elementsPerBlock, const char* typeName,
                                      uint32_t firstBlockElements) = 0;
        virtual void destroyFreeList(void* freeList) = 0;
        virtual void** allocateFromFreeList(void** out, void* freeList) = 0;
        virtual void freeToFreeList(void* freeList, void* element) = 0;
        virtual void purgeFreeList(void* freeList) = 0;
        virtual void* setAllocatorValue(uint64_t value) = 0;
        virtual ~pieMemoryCallbacks() = default;
    };

    // The engine's error and log services as the plug-in sees them (the destructor first).
    class pieErrorCallbacks
    {
    public:
        virtual ~pieErrorCallbacks() = default;
        virtual void setLogFlag(bool flag) = 0;
        virtual bool shouldPrintLog(CommonCore::ccELogVerbosity verbosity) = 0;
        virtual ccEErrorReturnAction errorMsg(CommonCore::ccEErrorType type, CommonCore::ccEErrorCategory category, const char* file,
                                              uint32_t line, const char* function, const char* expression, const char* message,
                                              bool& enabled, bool* secondFlag) = 0;
        virtual void errorPushContext(const char* file, uint32_t line, const char* function,
                                      const CommonCore::ccErrorMessageFormatter* formatter) = 0;
        virtual void errorPushContext(const char* file, uint32_t line, const char* function, const char* text) = 0;
        virtual void errorPopContext() = 0;
        virtual void validationMsg(CommonCore::ccEValidationType type, const char* text) = 0;
        virtual CommonCore::ccEDialogResult editorMessageBox(const char* text, CommonCore::ccEErrorCategory category,
                                                             CommonCore::ccEMessageBoxButtons buttons,
                                                             CommonCore::ccEMessageBoxIcon icon) = 0;
        virtual const char* getLogFolderName() = 0;
        virtual const void* getLogFolder() = 0;
        virtual void** openLogFile(void** handle, const char* relativePath) = 0;
        virtual bool writeLogText(void* handle, const CommonCore::ccUniString& text) = 0;
        virtual bool writeLogString(void* handle, const CommonCore::ccString& text) = 0;
        virtual void closeLogFile(void** handle) = 0;
    };

    // A callable without arguments or result: the function is called with the context.
    struct pieCallback
    {
        void (*function)(void* context) = nullptr;
        void* context = nullptr;
    };

    // A record of four unsigned values about the machine and its graphics settings.
    struct pieSystemInfo
    {
        uint32_t values[4];
    };

    // The profile object of a store plug-in.
    class pieProfileAPI
    {
    public:
        virtual ~pieProfileAPI() {}
        // True when the store profile is usable with that application id.
        virtual bool init(uint32_t applicationId) = 0;
        virtual void shutdown() = 0;
        // The credential of the login.
        virtual void setExchangeCode(const CommonCore::ccString& /*code*/) {}
        virtual void setAlternateSandbox(bool /*flag*/) {}
        virtual void setLoginCallback(pieCallback /*callback*/) {}
        virtual void initialise(pieCallback callback) = 0;
        virtual void tick() = 0;
        // The index of the code name the store uses, or -1.
        virtual int32_t findStoreLanguage(const CommonCore::ccVector<CommonCore::ccString>& codeNames) = 0;
        virtual uint64_t getUserId() = 0;
        virtual const char* getUserName() = 0;
        virtual bool unlockAchievement(const char* id) = 0;
        virtual void openStorePageForItem(const char* item) = 0;
        virtual void openStorePage() = 0;
        virtual void reportStatValues(uint32_t a, uint32_t b, uint32_t c) = 0;
        virtual void reportSystemInfo(const pieSystemInfo* info) = 0;
        // An opaque pointer the plug-in keeps and never reads.
        virtual void setEngineContext(void* context) = 0;
        virtual void setSlotString(int32_t index, const char* text) = 0;
        virtual const char* tokenToString(int32_t value) = 0;
        virtual const char* getSlotString(int32_t index) = 0;
        // Takes an unhandled exception in place of the engine's own crash dump; true when taken.
        virtual bool handleCrash(const void* exception) = 0;
    };

    // The plug-in's two exports, bound by these names.
    inline constexpr const char* kCreateProfileAPIName = "createProfileAPI";
    inline constexpr const char* kCloseProfileAPIName = "closeProfileAPI";
    using pieCreateProfileAPIFunction = pieProfileAPI* (*)(pieMemoryCallbacks* memoryCallbacks, pieErrorCallbacks* errorCallbacks);
    using pieCloseProfileAPIFunction = void (*)();
}
