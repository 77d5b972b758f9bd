// The engine's library manager switches, and the memory of library values: while the engine's library
// manager exists, the hooks go through it (blocks inside a loaded library's data block are never freed,
// changes mark the library modified); before it exists they go straight to the allocator.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_useBinaryLibraries{true};
        std::atomic<CommonCore::ccLibraryManagerBase*> s_instance{nullptr};
    }

    void wgaLibraryManager::setUseBinaryLibraries(bool use) { s_useBinaryLibraries = use; }

    bool wgaLibraryManager::s_getUseBinaryLibraries() { return s_useBinaryLibraries.load(); }

    CommonCore::ccLibraryManagerBase* wgaLibraryManager::s_getInstance() { return s_instance.load(); }

    void wgaLibraryManager::s_setInstance(CommonCore::ccLibraryManagerBase* manager) { s_instance = manager; }
}

namespace CommonCore
{
    void* memoryLibraryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        ccLibraryManagerBase* manager = Korrin::wgaLibraryManager::s_getInstance();
        if (manager != nullptr)
            return manager->libraryAlloc(size, file, line, tag);
        return memoryAlloc(size, file, line, tag);
    }

    void memoryLibraryFree(void* block, const char* file, uint32_t line)
    {
        ccLibraryManagerBase* manager = Korrin::wgaLibraryManager::s_getInstance();
        if (manager != nullptr)
            manager->libraryFree(block, file, line);
        else
            memoryFree(block, file, line);
    }

    void memoryLibraryMarkModified(const void* address)
    {
        ccLibraryManagerBase* manager = Korrin::wgaLibraryManager::s_getInstance();
        if (manager != nullptr)
            manager->markModified(address);
    }
}
