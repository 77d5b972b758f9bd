// The graphic configuration file: the exact text written, reading it back, keys found anywhere, the
// refresh rate as a fraction, the reads that fail and the change test of the display settings.
#include "SceneCore/Core/PGraphicConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace PGraphicConfig_test
{
    using namespace DAZE;

    class PGraphicConfigTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "PGraphicConfigXXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            m_root = pattern;
            m_folder = m_root + "/User/Brasmoor";
        }
        void TearDown() override
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
        std::string readFile() const
        {
            std::ifstream in(m_folder + "/graphicconfig.txt", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        void writeFile(const std::string& text) const
        {
            std::filesystem::create_directories(m_folder);
            std::ofstream(m_folder + "/graphicconfig.txt", std::ios::binary) << text;
        }

        std::string m_root;
        std::string m_folder;
    };

    TEST_F(PGraphicConfigTest, WritesTheEightLinesAndReadsThemBack)
    {
        PGraphicConfig config;
        config.adapterList = " / 1 : \"Stand-in\"";
        config.adapter = 1;
        config.monitor = 2;
        config.windowMode = 1;
        config.width = 1920;
        config.height = 1080;
        config.refreshNumerator = 60;
        config.refreshDenominator = 1;
        config.vsync = 3;
        config.videoMemory = 4096;
        ASSERT_TRUE(config.write(m_folder)); // the missing folders are made
        const std::string expected = "VIDEOADAPTER=1          // 0 : AutoDetect / 1 : \"Stand-in\" \n"
                                     "MONITOR=2               // 0 : First monitor\n"
                                     "WINDOWED=1              // 0 : Fullscreen / 1 : Windowed / 2 : Windowed Fullscreen\n"
                                     "WIDTH=1920              // In pixels\n"
                                     "HEIGHT=1080             // In pixels\n"
                                     "REFRESHRATE=60.00       // In Hz / 0 : AutoDetect \n"
                                     "VSYNC=3                 // 0 : no vsync / 1-4 : number of vsync to wait \n"
                                     "VIDEOMEMORY=4096        // In MB / 0 : AutoDetect\n";
        EXPECT_EQ(readFile(), expected);

        PGraphicConfig back;
        back.adapterList = config.adapterList;
        bool present = false;
        ASSERT_TRUE(back.read(m_folder, &present));
        EXPECT_TRUE(present);
        EXPECT_EQ(back.adapter, 1u);
        EXPECT_EQ(back.monitor, 2u);
        EXPECT_EQ(back.windowMode, 1u);
        EXPECT_EQ(back.width, 1920u);
        EXPECT_EQ(back.height, 1080u);
        EXPECT_EQ(back.refreshNumerator, 60);
        EXPECT_EQ(back.refreshDenominator, 1u);
        EXPECT_EQ(back.vsync, 3u);
        EXPECT_EQ(back.videoMemory, 4096u);
        // Written again, the text is the same byte for byte.
        ASSERT_TRUE(back.write(m_folder));
        EXPECT_EQ(readFile(), expected);

        back.adapterList = " / 1 : \"Another card\"";
        ASSERT_TRUE(back.read(m_folder, &present));
        EXPECT_FALSE(present);
    }

    TEST_F(PGraphicConfigTest, RefreshRatesBecomeFractions)
    {
        const struct
        {
            float value;
            int32_t numerator;
            uint32_t denominator;
        } cases[] = {{60.0f, 60, 1},
                     {59.94f, 598381, 9983},
                     {23.976f, 2997, 125},
                     {0.0f, 0, 1},
                     {-50.0f, -50, 1},
                     // The intermediate fraction may reach the bound itself.
                     {0.8193f, 8193, 10000}};
        for (const auto& c : cases)
        {
            int32_t numerator = 7;
            uint32_t denominator = 7;
            PGraphicConfig::s_refreshRateToFraction(c.value, numerator, denominator);
            EXPECT_EQ(numerator, c.numerator) << c.value;
            EXPECT_EQ(denominator, c.denominator) << c.value;
        }
        int32_t numerator = 7;
        uint32_t denominator = 7;
        PGraphicConfig::s_refreshRateToFraction(std::numeric_limits<float>::infinity(), numerator, denominator);
        EXPECT_EQ(numerator, 0);
        EXPECT_EQ(denominator, 1u);
    }

    TEST_F(PGraphicConfigTest, KeysAreFoundAnywhereAndBadFilesFail)
    {
        PGraphicConfig config;
        EXPECT_FALSE(config.read(m_folder)); // no file

        // Keys in any order, blanks and '=' after a key skipped, a key in a comment found first.
        writeFile("VSYNC=2\nWIDTH= =  800 // HEIGHT=600\nHEIGHT=700\nMONITOR=1 WINDOWED=0 VIDEOADAPTER=0\n"
                  "REFRESHRATE=0.00\nVIDEOMEMORY=0\n");
        ASSERT_TRUE(config.read(m_folder));
        EXPECT_EQ(config.width, 800u);
        EXPECT_EQ(config.height, 600u);
        EXPECT_EQ(config.windowMode, 0u);
        EXPECT_EQ(config.vsync, 2u);
        EXPECT_EQ(config.refreshNumerator, 0);
        EXPECT_EQ(config.refreshDenominator, 1u);

        const char* bad[] = {
            "VIDEOADAPTER=0 MONITOR=0 WINDOWED=0 WIDTH=-5 HEIGHT=600 REFRESHRATE=0 VSYNC=0 VIDEOMEMORY=0", // width 0
            "VIDEOADAPTER=0 MONITOR=0 WINDOWED=0 WIDTH=800 HEIGHT=600 REFRESHRATE=0 VSYNC=0",              // a key missing
        };
        for (const char* text : bad)
        {
            writeFile(text);
            PGraphicConfig other;
            EXPECT_FALSE(other.read(m_folder)) << text;
        }
    }

    TEST_F(PGraphicConfigTest, DisplaySettingsChangeOnlyTheirFiveValues)
    {
        PGraphicConfig config;
        config.width = 800;
        config.height = 600;
        config.windowMode = 1;
        config.vsync = 1;
        config.monitor = 0;
        config.refreshNumerator = 60;
        PDisplaySettings same;
        same.width = 800;
        same.height = 600;
        same.windowMode = 1;
        same.vsync = 1;
        same.monitor = 0;
        same.refreshNumerator = 144; // neither compared nor taken
        same.x = 10;
        EXPECT_FALSE(config.applyDisplaySettings(same));
        same.monitor = 1;
        EXPECT_TRUE(config.applyDisplaySettings(same));
        EXPECT_EQ(config.monitor, 1u);
        EXPECT_EQ(config.refreshNumerator, 60);
        EXPECT_EQ(config.x, 0);
    }
}
