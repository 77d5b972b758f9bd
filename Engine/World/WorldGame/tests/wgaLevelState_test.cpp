// The level-state object: its registration, the state stream in every form (binary or text, compressed
// or not) written and read back, damaged or empty buffers, and the object's own file form.
#include "Engine/World/WorldGame/wgaLevelState.h"

#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace wgaLevelState_test
{
    using namespace Korrin;
    using DAZE::PDatabase;
    using DAZE::PLinkResolver;

    class LevelStateTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            PDatabase::s_setCurrentVersion("0.02.1234", 7, "36");
            m_levelId = PLinkResolver::createDatabase("levels/town.daze", nullptr, nullptr);
            m_containerId = PLinkResolver::createDatabase("saves/container.daze", nullptr, nullptr);
            m_level = PLinkResolver::findDatabase(m_levelId);
            m_container = PLinkResolver::findDatabase(m_containerId);
            ASSERT_NE(m_level, nullptr);
            ASSERT_NE(m_container, nullptr);
        }
        void TearDown() override
        {
            PLinkResolver::unload(m_levelId);
            PLinkResolver::unload(m_containerId);
            DAZE::terminateCore();
        }

        wgaLevelState* makeState(const char* name)
        {
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            auto* state = static_cast<wgaLevelState*>(m_container->createObject(&wgaLevelState::s_element, name, &result));
            EXPECT_EQ(result, DAZE::PE_NO_ERROR);
            if (state != nullptr)
            {
                EXPECT_EQ(m_container->addObject(state), DAZE::PE_NO_ERROR);
            }
            return state;
        }

        uint32_t m_levelId = 0;
        uint32_t m_containerId = 0;
        PDatabase* m_level = nullptr;
        PDatabase* m_container = nullptr;
    };

    TEST_F(LevelStateTest, ElementsAndANewObject)
    {
        EXPECT_EQ(DAZE::PElement::tokeniseElement("LEVELSTATE"), &wgaLevelState::s_element);
        EXPECT_EQ(DAZE::PElement::tokeniseElement("LEVELSTATEINTERNAL"), &wgaLevelState::s_internalElement);
        EXPECT_EQ(wgaLevelState::s_element.getParent(), &DAZE::PBinaryObject::s_element);
        EXPECT_NE(wgaLevelState::s_element.getFactory(), nullptr);
        EXPECT_EQ(wgaLevelState::s_internalElement.getFactory(), nullptr);
        wgaLevelState* state = makeState("fresh");
        ASSERT_NE(state, nullptr);
        EXPECT_STREQ(state->getTypeLabel(), "LevelStateBinaryObject");
        EXPECT_TRUE(state->isBinary());
        EXPECT_EQ(state->getBinaryBufferVersion(), 0u);
        EXPECT_EQ(state->getSize(), 0u);
        EXPECT_TRUE(state->isTypeOf(&DAZE::PBinaryObject::s_element));
    }

    TEST_F(LevelStateTest, StateRoundTripsInEveryForm)
    {
        const struct
        {
            bool binary;
            bool compress;
            const char* start; // first bytes of the buffer
            uint32_t bufferVersion;
        } cases[] = {
            {true, true, "\x1F\x8B", 1},
            {true, false, "DAZE", 1},
            {false, true, "\x1F\x8B", 0},
            {false, false, "<?xml", 0},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.binary ? "binary" : "text") + (c.compress ? " compressed" : ""));
            wgaLevelState* state = makeState(c.binary ? (c.compress ? "bc" : "b") : (c.compress ? "tc" : "t"));
            ASSERT_NE(state, nullptr);
            ASSERT_TRUE(state->saveState(m_level, 1, c.binary, c.compress));
            ASSERT_GE(state->getSize(), std::strlen(c.start));
            EXPECT_EQ(std::memcmp(state->getData(), c.start, std::strlen(c.start)), 0);
            EXPECT_EQ(state->isBinary(), c.binary);
            EXPECT_EQ(state->getBinaryBufferVersion(), c.bufferVersion);
            EXPECT_TRUE(state->ownsData());

            ASSERT_TRUE(state->loadState(m_level, 1));
            EXPECT_STREQ(state->getLoadedVersion(), "0.02.1234");
            EXPECT_EQ(state->getLoadedMinorVersion(), 7);
            EXPECT_STREQ(state->getLoadedFileVersion(), "36");
        }
    }

    TEST_F(LevelStateTest, EmptyDamagedAndOversizedStatesDoNotLoad)
    {
        wgaLevelState* state = makeState("bad");
        ASSERT_NE(state, nullptr);
        EXPECT_FALSE(state->loadState(m_level, 1)); // empty
        EXPECT_FALSE(state->saveState(nullptr, 1, true, true));
        EXPECT_EQ(state->getSize(), 0u);

        ASSERT_TRUE(state->saveState(m_level, 1, true, true));
        EXPECT_FALSE(state->loadState(nullptr, 1));
        std::vector<uint8_t> good(static_cast<const uint8_t*>(state->getData()),
                                  static_cast<const uint8_t*>(state->getData()) + state->getSize());

        auto withBytes = [&](std::vector<uint8_t> bytes)
        {
            ASSERT_EQ(state->setData(static_cast<uint32_t>(bytes.size()), nullptr, true), DAZE::PE_NO_ERROR);
            std::memcpy(state->getData(), bytes.data(), bytes.size());
        };
        // Cut short.
        withBytes(std::vector<uint8_t>(good.begin(), good.end() - 5));
        EXPECT_FALSE(state->loadState(m_level, 1));
        // A trailer claiming more than a state may hold.
        std::vector<uint8_t> huge = good;
        const uint32_t claimed = wgaLevelState::kMaxStateSize + 1;
        std::memcpy(huge.data() + huge.size() - 4, &claimed, 4); // little-endian on the targets built
        withBytes(huge);
        EXPECT_FALSE(state->loadState(m_level, 1));
        // Not a state stream: a binary file whose first element is something else.
        withBytes(std::vector<uint8_t>{'D', 'A', 'Z', 'E', 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_FALSE(state->loadState(m_level, 1));
        // The good bytes still load.
        withBytes(good);
        EXPECT_TRUE(state->loadState(m_level, 1));
    }

    TEST_F(LevelStateTest, HeaderlessTextStatesReadOnlyBeforeFileVersion19)
    {
        const std::string stateText = "<LEVELSTATEINTERNAL korrinVersion=\"0.01\" korrinMinorVersion=\"3\" korrinFileVersion=\"18\" />\n";
        // The file version of the database that holds the object decides whether a text state has a header.
        const struct
        {
            const char* fileVersion;
            bool loads;
        } cases[] = {{"18", true}, {"19", false}, {"36", false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.fileVersion);
            const std::string file = std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n") +
                                     "<DAZEFILE version=\"2.3.0.0\" >\n<DAZEDATABASE korrinFileVersion=\"" + c.fileVersion +
                                     "\" >\n<LEVELSTATE id=\"headerless\" binaryDataSize=\"0\" Version=\"2\" Binary=\"0\" "
                                     "BinaryBufferVersion=\"0\" />\n</DAZEDATABASE>\n</DAZEFILE>\n";
            PDatabase holder("holder.daze");
            DAZE::PMemoryStream in(const_cast<char*>(file.data()), file.size(), false, true);
            ASSERT_EQ(holder.load(&in, nullptr, true), DAZE::PE_NO_ERROR);
            ASSERT_STREQ(holder.getFileVersion(), c.fileVersion);
            auto* state = static_cast<wgaLevelState*>(holder.link("headerless"));
            ASSERT_NE(state, nullptr);
            ASSERT_FALSE(state->isBinary());
            ASSERT_EQ(state->setData(static_cast<uint32_t>(stateText.size()), nullptr, true), DAZE::PE_NO_ERROR);
            std::memcpy(state->getData(), stateText.data(), stateText.size());
            EXPECT_EQ(state->loadState(m_level, 0), c.loads);
            if (c.loads)
            {
                EXPECT_STREQ(state->getLoadedVersion(), "0.01");
                EXPECT_EQ(state->getLoadedMinorVersion(), 3);
            }
            // A text state with its declaration reads whatever the holder's version.
            ASSERT_TRUE(state->saveState(m_level, 0, false, false));
            EXPECT_TRUE(state->loadState(m_level, 0));
        }
    }

    TEST_F(LevelStateTest, ObjectFileFormKeepsFlagAndBufferVersion)
    {
        wgaLevelState* text = makeState("text_state");
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->saveState(m_level, 0, false, false));
        wgaLevelState* binary = makeState("binary_state");
        ASSERT_TRUE(binary->saveState(m_level, 0, true, true));
        const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(binary->getData()),
                                         static_cast<const uint8_t*>(binary->getData()) + binary->getSize());

        for (const bool binaryFile : {true, false})
        {
            SCOPED_TRACE(binaryFile ? "binary file" : "text file");
            DAZE::PMemoryStream out(uint64_t(0), false);
            ASSERT_EQ(m_container->save(&out, binaryFile), DAZE::PE_NO_ERROR);
            PDatabase copy(binaryFile ? "copy_b.daze" : "copy_t.daze");
            DAZE::PMemoryStream in(out.getBuffer(), out.size(), false, true);
            ASSERT_EQ(copy.load(&in, nullptr, true), DAZE::PE_NO_ERROR);
            auto* textCopy = static_cast<wgaLevelState*>(copy.link("text_state"));
            auto* binaryCopy = static_cast<wgaLevelState*>(copy.link("binary_state"));
            ASSERT_NE(textCopy, nullptr);
            ASSERT_NE(binaryCopy, nullptr);
            ASSERT_TRUE(textCopy->isTypeOf(&wgaLevelState::s_element));
            EXPECT_FALSE(textCopy->isBinary());
            EXPECT_EQ(textCopy->getBinaryBufferVersion(), 0u);
            EXPECT_TRUE(binaryCopy->isBinary());
            EXPECT_EQ(binaryCopy->getBinaryBufferVersion(), 1u);
            ASSERT_EQ(binaryCopy->getSize(), bytes.size());
            EXPECT_EQ(std::memcmp(binaryCopy->getData(), bytes.data(), bytes.size()), 0);
            EXPECT_TRUE(textCopy->loadState(m_level, 0));
            EXPECT_TRUE(binaryCopy->loadState(m_level, 0));
        }

        // An object of version 1 has no buffer version: its buffer reads as version 0 even when a value
        // is present.
        const std::string file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n<DAZEFILE version=\"2.3.0.0\" >\n"
                                 "<DAZEDATABASE >\n<LEVELSTATE id=\"old\" binaryDataSize=\"0\" Version=\"1\" Binary=\"1\" "
                                 "BinaryBufferVersion=\"1\" />\n</DAZEDATABASE>\n</DAZEFILE>\n";
        PDatabase old("old.daze");
        DAZE::PMemoryStream in(const_cast<char*>(file.data()), file.size(), false, true);
        ASSERT_EQ(old.load(&in, nullptr, true), DAZE::PE_NO_ERROR);
        auto* state = static_cast<wgaLevelState*>(old.link("old"));
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->isBinary());
        EXPECT_EQ(state->getBinaryBufferVersion(), 0u);
    }
}
