// The engine's library manager switches, and the memory of library values. No game-data
// library is loaded into a data block of its own yet, so every block is an ordinary
// allocation and nothing is marked.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_useBinaryLibraries{true};
    }

    void wgaLibraryManager::setUseBinaryLibraries(bool use) { s_useBinaryLibraries = use; }

    bool wgaLibraryManager::s_getUseBinaryLibraries() { return s_useBinaryLibraries.load(); }
}

namespace CommonCore
{
    void* memoryLibraryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag) { return memoryAlloc(size, file, line, tag); }

    void memoryLibraryFree(void* block, const char* file, uint32_t line) { memoryFree(block, file, line); }

    void memoryLibraryMarkModified(const void*) {}
}
