// The engine's library manager: its registration, its switches, and the memory of library values. The
// hooks go through the registered managers: blocks inside a loaded library's data block are never freed,
// changes mark the library modified; with no manager they go straight to the allocator.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Platform/Thread/pltCriticalSection.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_useBinaryLibraries{true};

        // The registered managers. Made on first use: the library types call the hooks during static
        // initialisation. Never destroyed, so a hook called while the process exits still finds it.
        struct Registry
        {
            Platform::CriticalSection lock;
            wgaLibraryManager* first = nullptr;
        };

        Registry& registry()
        {
            static Registry* s_registry = new Registry();
            return *s_registry;
        }

        bool holds(const wgaLibraryManager& manager, const void* address)
        {
            for (const CommonCore::ccLibraryInstance& instance : manager.getInstances())
                if (instance.contains(address))
                    return true;
            return false;
        }
    }

    wgaLibraryManager::wgaLibraryManager()
    {
        Registry& r = registry();
        Platform::CriticalSectionGuard guard(r.lock);
        wgaLibraryManager** link = &r.first;
        while (*link != nullptr)
            link = &(*link)->m_nextRegistered;
        *link = this;
    }

    wgaLibraryManager::~wgaLibraryManager()
    {
        // The base would unload too, but only after the registration is gone: values inside a modified
        // library's data block would then reach the allocator.
        unloadAll();
        Registry& r = registry();
        Platform::CriticalSectionGuard guard(r.lock);
        for (wgaLibraryManager** link = &r.first; *link != nullptr; link = &(*link)->m_nextRegistered)
        {
            if (*link == this)
            {
                *link = m_nextRegistered;
                break;
            }
        }
        m_nextRegistered = nullptr;
    }

    void wgaLibraryManager::setUseBinaryLibraries(bool use) { s_useBinaryLibraries = use; }

    bool wgaLibraryManager::s_getUseBinaryLibraries() { return s_useBinaryLibraries.load(); }

    wgaLibraryManager* wgaLibraryManager::s_getInstance()
    {
        Registry& r = registry();
        Platform::CriticalSectionGuard guard(r.lock);
        return r.first;
    }

    bool wgaLibraryManager::useBinaryLibraries() { return s_getUseBinaryLibraries(); }

    bool wgaLibraryManager::saveBinaryLibraries() { return false; }

    const char* wgaLibraryManager::getBuildVersion() { return kBuildVersion; }

    bool wgaLibraryManager::s_isInLoadedData(const void* address)
    {
        Registry& r = registry();
        Platform::CriticalSectionGuard guard(r.lock);
        for (const wgaLibraryManager* manager = r.first; manager != nullptr; manager = manager->m_nextRegistered)
            if (holds(*manager, address))
                return true;
        return false;
    }

    void wgaLibraryManager::s_markModified(const void* address)
    {
        Registry& r = registry();
        Platform::CriticalSectionGuard guard(r.lock);
        for (wgaLibraryManager* manager = r.first; manager != nullptr; manager = manager->m_nextRegistered)
            manager->markModified(address);
    }
}

namespace CommonCore
{
    void* memoryLibraryAlloc(uint64_t size, const char* file, uint32_t line, const char* tag)
    {
        Korrin::wgaLibraryManager* manager = Korrin::wgaLibraryManager::s_getInstance();
        if (manager != nullptr)
            return manager->libraryAlloc(size, file, line, tag);
        return memoryAlloc(size, file, line, tag);
    }

    void memoryLibraryFree(void* block, const char* file, uint32_t line)
    {
        // Every registered manager is asked, not only the engine's one instance: a pointer inside any
        // loaded data block is left alone.
        if (block == nullptr || Korrin::wgaLibraryManager::s_isInLoadedData(block))
            return;
        memoryFree(block, file, line);
    }

    void memoryLibraryMarkModified(const void* address) { Korrin::wgaLibraryManager::s_markModified(address); }
}
