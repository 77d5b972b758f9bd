// Hook bodies of the common library for its fuzz targets: plain malloc and page mappings, messages
// dropped. Unlike the tests' recording host it keeps nothing from one input to the next.
#include "Common/CommonCore/ccCommon.h"
#include "Platform/Memory/pltVirtualMemory.h"

#include <cstdlib>

namespace CommonCore
{
    void* memoryAlloc(uint64_t size, const char*, uint32_t, const char*) { return std::malloc(size != 0 ? size : 1); }

    void* memoryRealloc(void* block, uint64_t size, const char*, uint32_t, const char*)
    {
        if (size == 0)
        {
            std::free(block);
            return nullptr;
        }
        return std::realloc(block, size);
    }

    void memoryFree(void* block, const char*, uint32_t) { std::free(block); }
    void* memoryStringAlloc(uint64_t size, const char*, uint32_t, const char*) { return std::malloc(size != 0 ? size : 1); }
    void memoryStringFree(void* block, const char*, uint32_t) { std::free(block); }
    void* memoryLibraryAlloc(uint64_t size, const char*, uint32_t, const char*) { return std::malloc(size != 0 ? size : 1); }
    // The fuzz targets never free values that lie inside a loaded library.
    void memoryLibraryFree(void* block, const char*, uint32_t) { std::free(block); }
    void memoryLibraryMarkModified(const void*) {}

    void* memorySystemAlloc(void*, uint64_t size, uint64_t alignment, uint32_t allocationType, uint32_t protection, void* address)
    {
        uint64_t page = Platform::pageSize();
        if (size == 0 || size % page != 0 || (alignment != 0 && alignment != page))
            return nullptr;
        uint32_t type = allocationType ? allocationType : (Platform::kMemReserve | Platform::kMemCommit);
        return Platform::virtualAlloc(address, size, type, protection ? protection : Platform::kPageReadWrite);
    }

    void memorySystemFree(void* address, void*, uint64_t size, uint32_t freeType)
    {
        uint32_t type = freeType ? freeType : Platform::kMemRelease;
        Platform::virtualFree(address, type == Platform::kMemRelease ? 0 : size, type);
    }

    bool memoryIsValidAddress(const void* address) { return address != nullptr; }
    bool memoryIsValidAllocatedMemory(const void* address) { return address != nullptr; }

    ccEErrorReturnAction errorMsg(ccEErrorType, ccEErrorCategory, const char*, uint32_t, const char*, const char*, const char*, bool&,
                                  bool*)
    {
        return ccEErrorReturnAction_Continue;
    }

    void errorPushContext(const char*, uint32_t, const char*, const char*) {}
    void errorPushContext(const char*, uint32_t, const char*, const ccErrorMessageFormatter*) {}
    void errorPopContext() {}
    void validationMsg(ccEValidationType, const char*) {}
    bool shouldPrintLog(ccELogVerbosity) { return false; }
    ccEDialogResult editorMessageBox(const char*, ccEErrorCategory, ccEMessageBoxButtons, ccEMessageBoxIcon)
    {
        return static_cast<ccEDialogResult>(0);
    }
    ccEApplicationType getApplicationType() { return ccEApplicationType_Game; }
    ccEApplicationTag getApplicationTag() { return 0; }
    void startProfileSection(void**, void**, const char*, uint32_t) {}
    void stopProfileSection(void*, void*) {}
}
