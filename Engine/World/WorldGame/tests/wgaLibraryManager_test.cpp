// Tests of the engine library manager: its switches and build text, its registration for its whole life,
// and the library memory hooks, which never hand a pointer inside a loaded data block to the allocator.
#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccHashedString.h"
#include "Common/CommonCore/ccLibTypes.h"
#include "Common/CommonCore/ccLibValueKinds.h"
#include "Common/CommonCore/ccLibValues.h"
#include "Common/CommonCore/ccXmlDocument.h"
#include "Common/CommonCore/ccXmlElement.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wgaLibraryManager_test
{
namespace
{
    using namespace CommonCore;
    using Korrin::wgaLibraryManager;

    constexpr ccLibVersionRange kAnyVersion = {0, 0, 0};

    // A library of one plain 16-byte root object, served as a hand-made ".slb" image.
    ccLibType s_hookLibraryType("wgaHookTestLibrary", "wgaHookTestLibrary", 16, nullptr, nullptr, 0, kAnyVersion, nullptr, nullptr, nullptr,
                                nullptr);

    // A library whose root holds a text, served as an XML document: once loaded, the text lies in the
    // library's data block.
    struct TextLibrary
    {
        ccLibString title;
    };

    ccLibType s_textLibraryType("wgaTextTestLibrary", "wgaTextTestLibrary", sizeof(TextLibrary), nullptr, nullptr, 0, kAnyVersion, nullptr,
                                nullptr, nullptr, nullptr);
    ccLibField s_textLibraryTitle(&s_textLibraryType, "title", &ccLibFieldTypeString::s_instance, nullptr, nullptr,
                                  offsetof(TextLibrary, title), 1, kAnyVersion, nullptr, nullptr, nullptr, nullptr, 0);

    void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
    }

    // The image of the hook library: one source name, the reserved bytes, the root.
    std::vector<uint8_t> hookLibraryImage()
    {
        const char name[] = "hook.sli";
        uint32_t namesSize = 8 + sizeof(name);
        uint32_t dataSize = ccLibraryManagerBase::kDataRootOffset + 16;
        std::vector<uint8_t> image(64 + namesSize + dataSize, 0);
        std::memcpy(image.data(), "SLI\2", 4);
        std::memcpy(image.data() + 4, wgaLibraryManager::kBuildVersion, std::strlen(wgaLibraryManager::kBuildVersion));
        put32(image, 20, ccHashedString::s_computeHash("wgaHookTestLibrary"));
        put32(image, 24, 1);
        put32(image, 32, namesSize);
        put32(image, 36, dataSize);
        image[64] = 8;
        std::memcpy(image.data() + 72, name, sizeof(name));
        image[64 + namesSize + ccLibraryManagerBase::kDataRootOffset] = 0x42;
        return image;
    }

    // The file and document operations of the engine, served from memory: "hook.slb" is the image above,
    // "text.sli" a document whose title is "Loaded"; everything else is absent.
    class TestManager : public wgaLibraryManager
    {
    public:
        int32_t getVersion() override { return 2; }
        ccXmlDocument* loadDocument(const ccFileName& fileName) override
        {
            if (std::strcmp(fileName.c_str(), "text.sli") != 0)
                return nullptr;
            ccXmlDocument* document = new ccXmlDocument(fileName);
            document->addFileName(fileName);
            document->addDefaultInheritedDocument();
            ccXmlElement* root = new ccXmlElement("wgaTextTestLibrary");
            root->addAttribute("title", "Loaded");
            document->appendChild(root);
            return document;
        }
        bool saveDocument(const ccFileName&, const char*, ccXmlDocument*) override { return false; }
        void readFile(const ccFileName& fileName, void*& buffer, uint64_t& size) override
        {
            buffer = nullptr;
            size = 0;
            if (std::strcmp(fileName.c_str(), "hook.slb") != 0)
                return;
            std::vector<uint8_t> image = hookLibraryImage();
            buffer = memoryAlloc(image.size(), "test", __LINE__, nullptr);
            std::memcpy(buffer, image.data(), image.size());
            size = image.size();
        }
        void writeFile(const ccFileName&, const void*, uint64_t) override {}
        bool isNewerThanAll(const ccFileName&, const ccFileName*, uint32_t, bool, uint32_t&) override { return true; }
        bool isNewerThan(const ccFileName&, const ccFileName&, bool) override { return true; }
        void listFiles(const char*, ccFileName*, uint32_t& count) override { count = 0; }
    };
}

TEST(wgaLibraryManager, BinaryLibrariesAreOnUntilSwitchedOffAndTheManagerAnswersTheSwitch)
{
    TestManager manager;
    EXPECT_TRUE(wgaLibraryManager::s_getUseBinaryLibraries());
    EXPECT_TRUE(manager.useBinaryLibraries());
    wgaLibraryManager::setUseBinaryLibraries(false);
    EXPECT_FALSE(wgaLibraryManager::s_getUseBinaryLibraries());
    EXPECT_FALSE(manager.useBinaryLibraries());
    wgaLibraryManager::setUseBinaryLibraries(true);
    EXPECT_FALSE(manager.saveBinaryLibraries());
    EXPECT_STREQ(manager.getBuildVersion(), "0.01.7596");
}

TEST(wgaLibraryManager, AManagerIsRegisteredFromConstructionToDestruction)
{
    EXPECT_EQ(wgaLibraryManager::s_getInstance(), nullptr);
    {
        TestManager first;
        EXPECT_EQ(wgaLibraryManager::s_getInstance(), &first);
        {
            TestManager second;
            EXPECT_EQ(wgaLibraryManager::s_getInstance(), &first) << "the earliest manager stays the engine's";
        }
        EXPECT_EQ(wgaLibraryManager::s_getInstance(), &first);
    }
    EXPECT_EQ(wgaLibraryManager::s_getInstance(), nullptr);
}

TEST(wgaLibraryManager, WithoutAManagerTheHooksAreTheAllocators)
{
    ASSERT_EQ(wgaLibraryManager::s_getInstance(), nullptr);
    unsigned char* block = static_cast<unsigned char*>(memoryLibraryAlloc(16, "test", __LINE__, nullptr));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0xCD);
    memoryLibraryMarkModified(block);
    memoryLibraryFree(block, "test", __LINE__);
    memoryLibraryFree(nullptr, "test", __LINE__);
}

TEST(wgaLibraryManager, APointerInsideALoadedDataBlockIsNeverFreedWithoutAnyRegistrationCall)
{
    TestManager manager;
    ASSERT_TRUE(manager.loadLibrary(ccFileName("hook.sli"), nullptr, false, true));
    uint8_t* root = static_cast<uint8_t*>(s_hookLibraryType.getLoadedData());
    ASSERT_NE(root, nullptr);

    // Inside the data block: left alone, and a change marks the library.
    memoryLibraryFree(root + 4, "test", __LINE__);
    EXPECT_EQ(root[0], 0x42);
    memoryLibraryMarkModified(root + 8);
    EXPECT_EQ(manager.findInstance(&s_hookLibraryType)->m_modified, 1);

    // Outside: an ordinary block, really freed.
    void* value = memoryLibraryAlloc(24, "test", __LINE__, nullptr);
    ASSERT_NE(value, nullptr);
    memoryLibraryMarkModified(value);
    memoryLibraryFree(value, "test", __LINE__);
}

TEST(wgaLibraryManager, ALoadedTextIsLeftInItsBlockWhenReplacedAndTheRunTimeTextGoesWithTheManager)
{
    // The second manager holds the library: the hooks ask every registered manager, not only the first.
    TestManager first;
    auto manager = std::make_unique<TestManager>();
    ASSERT_TRUE(manager->loadLibrary(ccFileName("text.sli"), nullptr, false, true));
    const ccLibraryInstance* instance = manager->findInstance(&s_textLibraryType);
    ASSERT_NE(instance, nullptr);
    TextLibrary* library = static_cast<TextLibrary*>(s_textLibraryType.getLoadedData());
    ASSERT_NE(library, nullptr);
    char* loaded = library->title.m_text;
    ASSERT_STREQ(loaded, "Loaded");
    ASSERT_TRUE(instance->contains(loaded));

    ccLibTypes::s_setString(&library->title, "changed at run time");
    EXPECT_STREQ(loaded, "Loaded") << "the loaded text stays in the data block";
    EXPECT_FALSE(instance->contains(library->title.m_text));
    memoryLibraryMarkModified(&library->title);
    EXPECT_EQ(instance->m_modified, 1);
    EXPECT_EQ(first.findInstance(&s_textLibraryType), nullptr);

    // The destructor destroys the modified library's values while its block is still known: the run-time
    // text is freed (the leak check would see it otherwise), nothing inside the block is.
    manager.reset();
    EXPECT_EQ(s_textLibraryType.getLoadedData(), nullptr);
    EXPECT_EQ(wgaLibraryManager::s_getInstance(), &first);
}

TEST(wgaLibraryManager, ConcurrentHooksWhileAManagerHoldsALibrary)
{
    TestManager manager;
    ASSERT_TRUE(manager.loadLibrary(ccFileName("hook.sli"), nullptr, false, true));
    uint8_t* root = static_cast<uint8_t*>(s_hookLibraryType.getLoadedData());
    ASSERT_NE(root, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [root]
            {
                for (int i = 0; i < 200; ++i)
                {
                    void* value = memoryLibraryAlloc(32, "test", __LINE__, nullptr);
                    memoryLibraryMarkModified(value);
                    memoryLibraryFree(value, "test", __LINE__);
                    memoryLibraryFree(root + 8, "test", __LINE__);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(root[0], 0x42);
    EXPECT_EQ(manager.findInstance(&s_hookLibraryType)->m_modified, 0);
}
} // namespace wgaLibraryManager_test
