// The boot configuration: names cut to 63 characters, the keys of "boot/bootconfig.txt", the store
// suffix of "boot/pltconfig.txt" and the project table.
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace amaEnvironmentBootConfig_test
{
    using Korrin::amaEnvironmentBootConfig;

    // Restores the launcher's names after each case.
    class BootNames : public ::testing::Test
    {
    protected:
        void SetUp() override { amaEnvironmentBootConfig::setApplicationNames("", "", "", ""); }
        void TearDown() override { amaEnvironmentBootConfig::setApplicationNames("Brasmoor", "Brasmoor", "ZANDREL", "Brasmoor"); }
    };

    TEST_F(BootNames, NamesAreCutTo63Characters)
    {
        std::string longName(100, 'n');
        amaEnvironmentBootConfig::setAppFullName(longName.c_str());
        EXPECT_EQ(std::string(amaEnvironmentBootConfig::getApplicationFullName()), std::string(63, 'n'));
        amaEnvironmentBootConfig::setAppName(nullptr);
        EXPECT_STREQ(amaEnvironmentBootConfig::getApplicationName(), "");
    }

    TEST_F(BootNames, BootConfigKeysStandAtTheLineStartInAnyCaseAndEmptyValuesAreSkipped)
    {
        const std::string text = "AppName=Game\r\nappfullname=The Full Name\nx apptag=NOPE\napptag=\nUSERDOCFOLDER=Docs\n";
        amaEnvironmentBootConfig::readBootConfigText(text.data(), text.size());
        EXPECT_STREQ(amaEnvironmentBootConfig::getApplicationName(), "Game");
        EXPECT_STREQ(amaEnvironmentBootConfig::getApplicationFullName(), "The Full Name");
        EXPECT_STREQ(amaEnvironmentBootConfig::getApplicationTagName(), "");
        EXPECT_STREQ(amaEnvironmentBootConfig::getUserDocFolder(), "Docs");
    }

    TEST_F(BootNames, BadBytesAndLongValuesStayWithinTheBuffers)
    {
        std::string text = "appname=" + std::string(500, 'a') + "\n";
        text += std::string("apptag=A\0B\n", 11);
        text += "userdocfolder=x";
        amaEnvironmentBootConfig::readBootConfigText(text.data(), text.size());
        EXPECT_EQ(std::string(amaEnvironmentBootConfig::getApplicationName()), std::string(63, 'a'));
        EXPECT_STREQ(amaEnvironmentBootConfig::getApplicationTagName(), "A") << "a zero byte ends the line's text";
        EXPECT_STREQ(amaEnvironmentBootConfig::getUserDocFolder(), "x") << "the last line needs no line break";
    }

    struct SuffixCase
    {
        const char* firstLine;
        const char* folder;
    };

    class PlatformSuffix : public BootNames, public ::testing::WithParamInterface<SuffixCase>
    {
    };

    TEST_P(PlatformSuffix, FirstLineChoosesTheSuffix)
    {
        amaEnvironmentBootConfig::setUserDocFolder("Brasmoor");
        std::string text = GetParam().firstLine;
        amaEnvironmentBootConfig::readPlatformConfigText(text.data(), text.size());
        EXPECT_STREQ(amaEnvironmentBootConfig::getUserDocFolder(), GetParam().folder);
    }

    INSTANTIATE_TEST_SUITE_P(Table, PlatformSuffix,
                             ::testing::Values(SuffixCase{"pieb", "BrasmoorEGS-Beta"}, SuffixCase{"PIE\r\nPIG", "BrasmoorEGS"},
                                               SuffixCase{"PIS", "Brasmoor"}, SuffixCase{"PISX", "Brasmoor"},
                                               SuffixCase{"PISB", "Brasmoor-Beta"}, SuffixCase{"pig", "BrasmoorGOG"},
                                               SuffixCase{"PIGB", "BrasmoorGOG-Beta"}, SuffixCase{"XPIG", "Brasmoor"},
                                               SuffixCase{"PIGE", "Brasmoor"}, SuffixCase{"", "Brasmoor"}));

    TEST_F(BootNames, TheSuffixKeepsTheFolderNameWithin63Characters)
    {
        amaEnvironmentBootConfig::setUserDocFolder(std::string(61, 'f').c_str());
        amaEnvironmentBootConfig::readPlatformConfigText("PIEB", 4);
        EXPECT_EQ(std::string(amaEnvironmentBootConfig::getUserDocFolder()), std::string(61, 'f') + "EG");
    }

    TEST(ProjectTable, ZandrelIsSevenAndUnknownTagsAreZero)
    {
        EXPECT_EQ(amaEnvironmentBootConfig::s_projectNumberOfTag("ZANDREL"), 7u);
        EXPECT_EQ(amaEnvironmentBootConfig::s_projectNumberOfTag("zandrel"), 0u);
        EXPECT_EQ(amaEnvironmentBootConfig::s_projectNumberOfTag(""), 0u);
        EXPECT_EQ(amaEnvironmentBootConfig::s_projectNumberOfTag(nullptr), 0u);
    }
} // namespace amaEnvironmentBootConfig_test
