// The configuration switch that turns the library manager's binary libraries off.
#include "Engine/Appli/AppliMain/amaApplicationConfig.h"

#include "Engine/World/WorldGame/wgaLibraryManager.h"

#include <gtest/gtest.h>

// File-local names stay apart from other test sources built in the same unit.
namespace amaApplicationConfig_test
{
using Korrin::amaApplicationConfig;
using Korrin::wgaLibraryManager;

struct SwitchCase
{
    const char* text;
    bool commandLine;
    bool parsed;
    bool forced;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << '"' << (c.text != nullptr ? c.text : "(null)") << '"' << (c.commandLine ? " on the command line" : " as a file line");
}

class ForceXmlLibrariesSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(ForceXmlLibrariesSwitch, SetsTheOption)
{
    const SwitchCase& c = GetParam();
    amaApplicationConfig config;
    EXPECT_EQ(config.parseSwitch(c.text, c.commandLine), c.parsed);
    EXPECT_EQ(config.getForceXmlLibraries(), c.forced);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForceXmlLibrariesSwitch,
    ::testing::Values(SwitchCase{"-forcexmllibraries", true, true, true}, SwitchCase{"-ForceXmlLibraries", true, true, true},
                      SwitchCase{"forcexmllibraries", true, true, false}, // an argument needs its dash
                      SwitchCase{"forcexmllibraries", false, true, true}, SwitchCase{"-FORCEXMLLIBRARIES1", false, true, true},
                      SwitchCase{"-forcexmllibrarie", true, true, false}, SwitchCase{"-quickboot", true, true, false},
                      SwitchCase{"-", true, true, false}, SwitchCase{"", false, false, false}, SwitchCase{nullptr, true, false, false}));

TEST(amaApplicationConfig, ApplyingForceXmlLibrariesSwitchesBinaryLibrariesOff)
{
    ASSERT_TRUE(wgaLibraryManager::s_getUseBinaryLibraries());
    {
        amaApplicationConfig config;
        config.apply();
        EXPECT_TRUE(wgaLibraryManager::s_getUseBinaryLibraries()) << "the option is off by default";
    }
    amaApplicationConfig config;
    ASSERT_TRUE(config.parseSwitch("-forcexmllibraries", true));
    config.apply();
    EXPECT_FALSE(wgaLibraryManager::s_getUseBinaryLibraries());
    wgaLibraryManager::setUseBinaryLibraries(true);
}
} // namespace amaApplicationConfig_test
