// Tests of the engine library manager's switches and of the library memory hooks, which go through the
// engine's manager while it exists.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Common/CommonCore/ccXmlDocument.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    using namespace CommonCore;

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};
    constexpr const char* kBuild = "test-build";

    // A library of one plain 16-byte root object.
    ccLibType s_hookLibraryType("wgaHookTestLibrary", "wgaHookTestLibrary", 16, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                                nullptr);

    void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
    }

    // The ".slb" image of that library, built by hand: one source name, the reserved bytes, the root.
    std::vector<uint8_t> hookLibraryImage()
    {
        const char name[] = "hook.sli";
        uint32_t namesSize = 8 + sizeof(name);
        uint32_t dataSize = ccLibraryManagerBase::kDataRootOffset + 16;
        std::vector<uint8_t> image(64 + namesSize + dataSize, 0);
        std::memcpy(image.data(), "SLI\2", 4);
        std::memcpy(image.data() + 4, kBuild, std::strlen(kBuild));
        put32(image, 20, ccHashedString::s_computeHash("wgaHookTestLibrary"));
        put32(image, 24, 1);
        put32(image, 32, namesSize);
        put32(image, 36, dataSize);
        image[64] = 8;
        std::memcpy(image.data() + 72, name, sizeof(name));
        image[64 + namesSize + ccLibraryManagerBase::kDataRootOffset] = 0x42;
        return image;
    }

    // Serves the image from memory; everything else is absent.
    class HookTestManager : public ccLibraryManagerBase
    {
    public:
        ~HookTestManager() override { unloadAll(); }
        int32_t getVersion() override { return 2; }
        ccXmlDocument* loadDocument(const ccFileName&) override { return nullptr; }
        bool saveDocument(const ccFileName&, const char*, ccXmlDocument*) override { return false; }
        void readFile(const ccFileName&, void*& buffer, uint64_t& size) override
        {
            std::vector<uint8_t> image = hookLibraryImage();
            buffer = memoryAlloc(image.size(), "test", __LINE__, nullptr);
            std::memcpy(buffer, image.data(), image.size());
            size = image.size();
        }
        void writeFile(const ccFileName&, const void*, uint64_t) override {}
        bool isNewerThanAll(const ccFileName&, const ccFileName*, uint32_t, bool, uint32_t&) override { return true; }
        bool isNewerThan(const ccFileName&, const ccFileName&, bool) override { return true; }
        void listFiles(const char*, ccFileName*, uint32_t& count) override { count = 0; }
        bool useBinaryLibraries() override { return true; }
        bool saveBinaryLibraries() override { return false; }
        const char* getBuildVersion() override { return kBuild; }
    };
}

TEST(wgaLibraryManager, BinaryLibrariesAreOnUntilSwitchedOff)
{
    EXPECT_TRUE(Korrin::wgaLibraryManager::s_getUseBinaryLibraries());
    Korrin::wgaLibraryManager::setUseBinaryLibraries(false);
    EXPECT_FALSE(Korrin::wgaLibraryManager::s_getUseBinaryLibraries());
    Korrin::wgaLibraryManager::setUseBinaryLibraries(true);
}

TEST(wgaLibraryManager, TheLibraryMemoryHooksGoThroughTheEnginesManagerWhileItExists)
{
    EXPECT_EQ(Korrin::wgaLibraryManager::s_getInstance(), nullptr);
    // Without a manager the hooks are the allocator's.
    void* early = memoryLibraryAlloc(16, "test", __LINE__, nullptr);
    ASSERT_NE(early, nullptr);
    memoryLibraryFree(early, "test", __LINE__);
    memoryLibraryMarkModified(early);

    {
        HookTestManager manager;
        ASSERT_TRUE(manager.loadLibrary(ccFileName("hook.sli"), nullptr, false, true));
        uint8_t* root = static_cast<uint8_t*>(s_hookLibraryType.getLoadedData());
        ASSERT_NE(root, nullptr);
        Korrin::wgaLibraryManager::s_setInstance(&manager);
        EXPECT_EQ(Korrin::wgaLibraryManager::s_getInstance(), &manager);

        // Inside the loaded data block: left alone, and a change marks the library.
        memoryLibraryFree(root + 4, "test", __LINE__);
        EXPECT_EQ(root[0], 0x42);
        memoryLibraryMarkModified(root + 8);
        EXPECT_EQ(manager.findInstance(&s_hookLibraryType)->m_modified, 1);

        // Outside: an ordinary block, really freed.
        void* value = memoryLibraryAlloc(24, "test", __LINE__, nullptr);
        ASSERT_NE(value, nullptr);
        memoryLibraryFree(value, "test", __LINE__);

        Korrin::wgaLibraryManager::s_setInstance(nullptr);
    }
    EXPECT_EQ(s_hookLibraryType.getLoadedData(), nullptr);
}
