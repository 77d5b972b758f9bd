// The engine's library manager: its registration, its switches, and the memory of library values. The
// hooks go through the registered managers: blocks inside a loaded library's data block are never freed,
// changes mark the library modified; with no manager they go straight to the allocator.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonTool/ctXmlParser.h"
#include "Common/UtilityPathResolver/uprPathResolver.h"
#include "Platform/Thread/pltCriticalSection.h"
#include "SceneCore/Core/DAZEStream.h"

#include <atomic>
#include <new>
#include <vector>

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

        // Library documents and the files they include come through the path resolver.
        class PathResolverOpener final : public ctXmlFileOpener
        {
        public:
            DAZE::PStream* open(const CommonCore::ccFileName& fileName) override { return uprPathResolver::openFile(fileName); }
        };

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

    wgaLibraryManager* wgaLibraryManager::s_instance = nullptr;

    wgaLibraryManager* wgaLibraryManager::s_create()
    {
        if (s_instance == nullptr)
            s_instance = new (std::nothrow) wgaLibraryManager();
        return s_instance;
    }

    void wgaLibraryManager::s_destroy()
    {
        delete s_instance;
        s_instance = nullptr;
    }

    bool wgaLibraryManager::loadGameDataLibrary(const char* fileName)
    {
        if (fileName == nullptr || fileName[0] == 0)
            return false;
        CommonCore::ccFileName name(fileName);
        for (const CommonCore::ccLibraryInstance& instance : getInstances())
            if (instance.m_data != nullptr && instance.m_fileName == name)
                return true;
        return loadLibrary(name, nullptr, true, false);
    }

    bool wgaLibraryManager::s_libraryExists(const char* fileName)
    {
        if (fileName == nullptr || fileName[0] == 0)
            return false;
        CommonCore::ccFileName name(fileName);
        if (uprPathResolver::fileExists(name))
            return true;
        name.changeExtension(".slb");
        return uprPathResolver::fileExists(name);
    }

    int32_t wgaLibraryManager::getVersion() { return 1; }

    CommonCore::ccXmlDocument* wgaLibraryManager::loadDocument(const CommonCore::ccFileName& fileName)
    {
        PathResolverOpener opener;
        return ctXmlParser::loadDocument(fileName, &opener);
    }

    bool wgaLibraryManager::saveDocument(const CommonCore::ccFileName&, const char*, CommonCore::ccXmlDocument*) { return false; }

    void wgaLibraryManager::readFile(const CommonCore::ccFileName& fileName, void*& buffer, uint64_t& size)
    {
        buffer = nullptr;
        size = 0;
        DAZE::PSeekableStream* stream = uprPathResolver::openFile(fileName);
        if (stream == nullptr)
            return;
        const uint64_t length = stream->getSize();
        void* block = length != 0 ? CommonCore::memoryAlloc(length, __FILE__, __LINE__, "LibraryFile") : nullptr;
        if (block != nullptr && stream->read(block, length) == length)
        {
            buffer = block;
            size = length;
        }
        else if (block != nullptr)
            CommonCore::memoryFree(block, __FILE__, __LINE__);
        stream->close();
        delete stream;
    }

    void wgaLibraryManager::writeFile(const CommonCore::ccFileName&, const void*, uint64_t) {}

    bool wgaLibraryManager::isNewerThanAll(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName*, uint32_t, bool,
                                           uint32_t& index)
    {
        index = 0;
        return uprPathResolver::fileExists(fileName);
    }

    bool wgaLibraryManager::isNewerThan(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName&, bool)
    {
        return uprPathResolver::fileExists(fileName);
    }

    void wgaLibraryManager::listFiles(const char* extension, CommonCore::ccFileName* names, uint32_t& count)
    {
        uint32_t found = 0;
        uprPathResolver::listFiles(extension, nullptr, &found);
        if (names == nullptr)
        {
            count = found;
            return;
        }
        std::vector<const char*> texts(found);
        uint32_t listed = found;
        if (found != 0)
            uprPathResolver::listFiles(extension, texts.data(), &listed);
        // The list may have grown between the two calls: then nothing was copied.
        if (listed != found)
            listed = 0;
        uint32_t filled = 0;
        for (uint32_t i = 0; i < listed && filled < count; ++i)
            names[filled++].set(texts[i]);
        count = filled;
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
