// The settings file in a temporary saves folder: written and read back byte for byte, missing, empty and
// interrupted files, and the window mode of each display mode.
#include "ProfilesPC/aprSaveManagerPC.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Platform/File/pltFile.h"

#include <gtest/gtest.h>

#include <string>

namespace aprSaveManagerPC_test
{
    using namespace Korrin;

    class aprSaveManagerPCTest : public ::testing::Test
    {
    protected:
        void TearDown() override { Platform::setWriteFaultAfter(~uint64_t(0)); }

        uioTestFolder m_folder;
        std::string m_saves = m_folder.file("Docs/Saves");
    };

    TEST_F(aprSaveManagerPCTest, SettingsFileRoundTripsExactly)
    {
        const std::string texts[] = {
            "{\n    \"volume\": 0.5,\n    \"name\": \"J\xC3\xA9r\xC3\xB4me\"\n}",
            std::string("{\"a\":\"\0b\"}", 11), // every byte is kept, a zero among them
            "",
        };
        for (const std::string& text : texts)
        {
            ASSERT_EQ(aprSaveSettingsFile(m_saves, text), 0u);
            // Written without a terminator.
            EXPECT_EQ(m_folder.read("Docs/Saves/settings.json"), text);
            aprSSettingsLoad load = aprLoadSettingsFile(m_saves);
            if (text.empty())
            {
                EXPECT_EQ(load.outcome, kSettingsLoadEmpty);
                EXPECT_EQ(load.result(), 1u);
            }
            else
            {
                EXPECT_EQ(load.outcome, kSettingsLoadRead);
                EXPECT_EQ(load.result(), 0u);
                EXPECT_EQ(load.text, text);
            }
        }
        EXPECT_EQ(m_folder.list("Docs/Saves"), std::vector<std::string>{"settings.json"});
    }

    TEST_F(aprSaveManagerPCTest, MissingSettingsFileLeavesTheSettings)
    {
        aprSSettingsLoad load = aprLoadSettingsFile(m_saves);
        EXPECT_EQ(load.outcome, kSettingsLoadMissing);
        EXPECT_EQ(load.result(), 1u);
        EXPECT_TRUE(load.text.empty());
    }

    TEST_F(aprSaveManagerPCTest, SettingsWriteThatFailsKeepsThePreviousFile)
    {
        ASSERT_EQ(aprSaveSettingsFile(m_saves, "{\"kept\": true}"), 0u);
        Platform::setWriteFaultAfter(3);
        EXPECT_EQ(aprSaveSettingsFile(m_saves, "{\"lost\": true, \"long\": \"enough\"}"), 1u);
        Platform::setWriteFaultAfter(~uint64_t(0));
        EXPECT_EQ(m_folder.read("Docs/Saves/settings.json"), "{\"kept\": true}");
        EXPECT_EQ(m_folder.list("Docs/Saves"), std::vector<std::string>{"settings.json"});
    }

    TEST_F(aprSaveManagerPCTest, SettingsFolderThatCannotBeMadeFails)
    {
        m_folder.write("Docs", "a file where a folder should be");
        EXPECT_EQ(aprSaveSettingsFile(m_saves, "{}"), 1u);
    }

    TEST(aprSaveManagerPC, DisplayModeGivesTheWindowMode)
    {
        struct Case
        {
            uint32_t displayMode;
            uint32_t windowMode;
        } cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {0xFFFFFFFFu, 1}};
        for (const Case& c : cases)
            EXPECT_EQ(aprWindowModeOfDisplayMode(c.displayMode), c.windowMode) << c.displayMode;
    }
}
