// The application configuration: switches from the command line and from "boot/appconfig.txt", the
// file's line rules, and the application of the options to the engine services.
#include "Engine/Appli/AppliMain/amaApplicationConfig.h"

#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Platform/Dialog/pltErrorOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// File-local names stay apart from other test sources built in the same unit.
namespace amaApplicationConfig_test
{
    using CommonCore::ccString;
    using CommonCore::ccVector;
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

    INSTANTIATE_TEST_SUITE_P(Table, ForceXmlLibrariesSwitch,
                             ::testing::Values(SwitchCase{"-forcexmllibraries", true, true, true},
                                               SwitchCase{"-ForceXmlLibraries", true, true, true},
                                               SwitchCase{"forcexmllibraries", true, true, false}, // an argument needs its dash
                                               SwitchCase{"forcexmllibraries", false, true, true},
                                               SwitchCase{"-FORCEXMLLIBRARIES1", false, true, true},
                                               SwitchCase{"-forcexmllibrarie", true, true, false},
                                               SwitchCase{"-quickboot", true, true, false}, SwitchCase{"-", true, true, false},
                                               SwitchCase{"", false, false, false}, SwitchCase{nullptr, true, false, false}));

    // One row: the switches given (command-line arguments), then the fields that must differ from the
    // defaults; every other field keeps its default.
    struct FieldCase
    {
        std::vector<const char*> arguments;
        int32_t soundDevice = 0;
        uint32_t graphicPreset = 0;
        uint32_t texturePreset = 0;
        uint32_t presetForced = 0;
        uint8_t telemetry = 1;
        uint8_t steamDumps = 1;
        uint8_t quickBoot = 0;
        uint32_t languageMode = 2;
        const char* language = nullptr;
        const char* voice = nullptr;
        const char* activity = nullptr;
    };

    void PrintTo(const FieldCase& c, std::ostream* out)
    {
        for (const char* argument : c.arguments)
            *out << argument << ' ';
    }

    class SwitchTable : public ::testing::TestWithParam<FieldCase>
    {
    };

    TEST_P(SwitchTable, SetsExactlyItsFields)
    {
        const FieldCase& c = GetParam();
        amaApplicationConfig config;
        for (const char* argument : c.arguments)
            config.parseSwitch(argument, true);
        EXPECT_EQ(config.soundDevice, c.soundDevice);
        EXPECT_EQ(config.forcedGraphicPreset, c.graphicPreset);
        EXPECT_EQ(config.forcedTexturePreset, c.texturePreset);
        EXPECT_EQ(config.graphicPresetForced, c.presetForced);
        EXPECT_EQ(config.telemetryEnabled, c.telemetry);
        EXPECT_EQ(config.steamDumps, c.steamDumps);
        EXPECT_EQ(config.quickBoot, c.quickBoot);
        EXPECT_EQ(config.languageMode, c.languageMode);
        EXPECT_STREQ(config.language.c_str(), c.language);
        EXPECT_STREQ(config.voice.c_str(), c.voice);
        EXPECT_STREQ(config.activity.c_str(), c.activity);
        EXPECT_EQ(config.endProcessAtExit, 1) << "no switch clears the end-process flag";
    }

    FieldCase row(std::vector<const char*> arguments)
    {
        FieldCase c;
        c.arguments = std::move(arguments);
        return c;
    }

    std::vector<FieldCase> switchRows()
    {
        std::vector<FieldCase> rows;
        FieldCase c = row({"-GfxHigh"});
        c.graphicPreset = 3, c.texturePreset = 3, c.presetForced = 1;
        rows.push_back(c);
        rows.push_back(row({"gfxhigh"})); // no dash on the command line: nothing
        c = row({"-gfxlow", "-texultra"});
        c.graphicPreset = 1, c.texturePreset = 4, c.presetForced = 1;
        rows.push_back(c);
        c = row({"-texmedium"});
        c.texturePreset = 2;
        rows.push_back(c);
        c = row({"-sounddevice=2"});
        c.soundDevice = 2;
        rows.push_back(c);
        c = row({"-sounddev=3"});
        c.soundDevice = 3;
        rows.push_back(c);
        c = row({"-sounddev=-1"});
        c.soundDevice = -1;
        rows.push_back(c);
        rows.push_back(row({"-sounddevice=x"}));        // not a number: unchanged
        rows.push_back(row({"-sounddev=99999999999"})); // out of range: unchanged
        c = row({"-telemetry=0"});
        c.telemetry = 0;
        rows.push_back(c);
        rows.push_back(row({"-telemetry=x"})); // not a number: unchanged
        rows.push_back(row({"-telemetry="}));  // nothing: unchanged
        rows.push_back(row({"-telemetry=7"}));
        c = row({"-TELEMETRY=0"});
        c.telemetry = 0;
        rows.push_back(c);
        c = row({"-steamdumps=0", "-steamdumps=1", "-steamdumps=0"}); // the last one wins
        c.steamDumps = 0;
        rows.push_back(c);
        c = row({"-quickboot1"});
        c.quickBoot = 1;
        rows.push_back(c);
        c = row({"-onelang"});
        c.languageMode = 0;
        rows.push_back(c);
        c = row({"-alllang", "-defaultlang"});
        rows.push_back(c);
        c = row({"-lang=FRA"});
        c.language = "FRA";
        rows.push_back(c);
        c = row({"-Voice=en-US", "-lang=zh_Hans"});
        c.voice = "en-US", c.language = "zh_Hans";
        rows.push_back(c);
        // Values that could form a path or are no code are ignored as if the switch were absent.
        c = row({"-lang=FRA", "-lang=../../etc", "-lang=a/b", "-lang=a\\b", "-lang=", "-lang=x.y", "-lang=ABCDEFGHIJKLMNOPQ"});
        c.language = "FRA";
        rows.push_back(c);
        rows.push_back(row({"-voice=..", "-voice=%s", "-voice=C:x"}));
        c = row({"-lang=ABCDEFGHIJKLMNOP"}); // sixteen characters: the longest accepted
        c.language = "ABCDEFGHIJKLMNOP";
        rows.push_back(c);
        c = row({"-activity=Quest 12"});
        c.activity = "Quest 12";
        rows.push_back(c);
        return rows;
    }

    INSTANTIATE_TEST_SUITE_P(Table, SwitchTable, ::testing::ValuesIn(switchRows()));

    TEST(amaApplicationConfig, FlagSwitchesAndDefaults)
    {
        amaApplicationConfig config;
        EXPECT_EQ(config.languageMode, 2u);
        EXPECT_EQ(config.gameModuleFlavour, 3u);
        EXPECT_EQ(config.engineInterfaceOption, 1u);
        EXPECT_EQ(config.notTool, 1);
        const char* switches[] = {"-useerrormessagebox",
                                  "-stereo",
                                  "-surround",
                                  "-nocmdlist",
                                  "-nortindexinvs",
                                  "-nostreamingtexture",
                                  "-nomusic",
                                  "-novibrations",
                                  "-wwisecommunication",
                                  "-forcemaxshadowcount",
                                  "-autofixloc",
                                  "-nsight_aftermath",
                                  "-dred",
                                  "-loccheck"};
        for (const char* text : switches)
            ASSERT_TRUE(config.parseSwitch(text, true));
        uint8_t flags[] = {config.useErrorMessageBox,
                           config.stereo,
                           config.surround,
                           config.noCmdList,
                           config.noRtIndexInVs,
                           config.noStreamingTexture,
                           config.noMusic,
                           config.noVibrations,
                           config.wwiseCommunication,
                           config.forceMaxShadowCount,
                           config.autoFixLoc,
                           config.nsightAftermath,
                           config.dred,
                           config.locCheck};
        for (size_t i = 0; i < std::size(flags); ++i)
            EXPECT_EQ(flags[i], 1) << switches[i];
        EXPECT_EQ(config.editorLite, 0) << "the game type ignores editorlite";
        config.parseSwitch("-editorlite1", true);
        EXPECT_EQ(config.editorLite, 0);
    }

    TEST(amaApplicationConfig, GraphicPresetIndicators)
    {
        amaApplicationConfig config;
        const char* expected[] = {"GfxCustom", "GfxLow", "GfxMedium", "GfxHigh", "GfxUltra", "GfxConsole", ""};
        for (uint32_t preset = 0; preset < 7; ++preset)
        {
            config.forcedGraphicPreset = preset;
            EXPECT_STREQ(config.getForcedGraphicPresetIndicator(), expected[preset]);
        }
        config.forcedGraphicPreset = 0xFFFFFFFFu;
        EXPECT_STREQ(config.getForcedGraphicPresetIndicator(), "");
    }

    TEST(amaApplicationConfig, FileLinesAreTrimmedAndCommentsSkipped)
    {
        amaApplicationConfig config;
        const char text[] = "; quickboot\n// quickboot\nED_quickboot\n \t quickboot \r\n\n  \ngfxhigh\r\n;x\n/x\nEDx";
        config.readConfigText(text, sizeof(text) - 1);
        const ccVector<ccString>& lines = config.getFileLines();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_STREQ(lines[0].c_str(), "quickboot");
        EXPECT_STREQ(lines[1].c_str(), "gfxhigh");
        EXPECT_STREQ(lines[2].c_str(), "/x");
        EXPECT_STREQ(lines[3].c_str(), "EDx");
        config.applyConfigLines();
        EXPECT_EQ(config.quickBoot, 1);
        EXPECT_EQ(config.forcedGraphicPreset, 3u) << "a file line needs no dash";
    }

    TEST(amaApplicationConfig, BadBytesInTheFileAreOnlyText)
    {
        amaApplicationConfig config;
        const char text[] = "quick\0boot\n\xff\xfe gfxlow\nlang=\x01\x02\n\n\n";
        config.readConfigText(text, sizeof(text) - 1);
        config.applyConfigLines();
        EXPECT_EQ(config.quickBoot, 0) << "the line's zero byte ends its switch at once";
        EXPECT_EQ(config.forcedGraphicPreset, 0u);
        EXPECT_EQ(config.language.c_str(), nullptr);
        config.readConfigText(nullptr, 10);
        config.readConfigText("", 0);
    }

    TEST(amaApplicationConfig, CommandLineWinsOverTheFileAndSetsNotTool)
    {
        amaApplicationConfig config;
        config.notTool = 0;
        const char text[] = "gfxlow\nsounddevice=1\n";
        config.readConfigText(text, sizeof(text) - 1);
        config.applyConfigLines();
        ccVector<ccString> arguments;
        arguments.push_back(ccString("-sounddevice=4"));
        arguments.push_back(ccString("gfxultra"));
        config.applyCommandLine(arguments);
        EXPECT_EQ(config.soundDevice, 4);
        EXPECT_EQ(config.forcedGraphicPreset, 1u);
        EXPECT_EQ(config.notTool, 1) << "the game type is not a tool";
    }

    TEST(amaApplicationConfig, ReadsTheFileFromTheBootFolderAndRefusesAnOversizedOne)
    {
        namespace fs = std::filesystem;
        fs::path folder = fs::temp_directory_path() / ("ama_config_" + std::to_string(getpid()));
        fs::create_directories(folder / "boot");
        fs::path previous = fs::current_path();
        fs::current_path(folder);
        {
            amaApplicationConfig config;
            EXPECT_TRUE(config.readConfigFile()) << "a missing file is no error";
            EXPECT_EQ(config.getFileLines().size(), 0u);
            std::ofstream(folder / "boot" / "appconfig.txt") << "quickboot\n-nomusic\n";
            EXPECT_TRUE(config.readConfigFile());
            ASSERT_EQ(config.getFileLines().size(), 2u);
            config.applyConfigLines();
            EXPECT_EQ(config.quickBoot, 1);
            EXPECT_EQ(config.noMusic, 1);
        }
        {
            std::ofstream(folder / "boot" / "appconfig.txt")
                << std::string(amaApplicationConfig::kMaxConfigFileSize, ';') << "\nquickboot\n";
            bool createdLogs = Korrin::wcoLogManager::s_instance == nullptr;
            Korrin::wcoLogManager::s_create();
            amaApplicationConfig config;
            uint32_t before = Platform::errorOutputWriteCount();
            EXPECT_TRUE(config.readConfigFile());
            EXPECT_EQ(config.getFileLines().size(), 0u);
            EXPECT_GT(Platform::errorOutputWriteCount(), before) << "the refusal is reported";
            if (createdLogs)
                Korrin::wcoLogManager::s_destroy();
        }
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    std::string* s_captured = nullptr;
    void capture(const char* text) { s_captured->append(text); }

    TEST(amaApplicationConfig, ThePasswordIsStoredButNeverWritten)
    {
        std::string output;
        s_captured = &output;
        Platform::ErrorOutputListener previous = Platform::setErrorOutputListener(capture);
        amaApplicationConfig config;
        config.parseSwitch("auth_password=Xyzzy-42", true); // taken without the dash too
        EXPECT_STREQ(config.authPassword.c_str(), "Xyzzy-42");
        config.parseSwitch("-AUTH_PASSWORD=Plugh-7", true);
        EXPECT_STREQ(config.authPassword.c_str(), "Plugh-7");
        const char text[] = "auth_password=FromFile-9\n";
        config.readConfigText(text, sizeof(text) - 1);
        config.applyConfigLines();
        config.applyPlatformDefaults();
        config.apply();
        Platform::setErrorOutputListener(previous);
        s_captured = nullptr;
        EXPECT_EQ(output.find("Xyzzy"), std::string::npos);
        EXPECT_EQ(output.find("Plugh"), std::string::npos);
        EXPECT_EQ(output.find("FromFile"), std::string::npos);
    }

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

    TEST(amaApplicationConfig, LocCheckAndBatchRunsBootQuicklyWithoutErrorReportsAndNoPacksReachesTheEnvironment)
    {
        Korrin::amaEnvironment environment;
        {
            amaApplicationConfig config;
            config.apply();
            EXPECT_EQ(config.quickBoot, 0);
            EXPECT_TRUE(environment.getUsePacks());
        }
        for (int which = 0; which < 3; ++which)
        {
            amaApplicationConfig config;
            if (which == 0)
                config.parseSwitch("-loccheck", true);
            else if (which == 1)
                config.batchRun = 1;
            else
                config.batchRunFlags10[9] = 1;
            config.apply();
            EXPECT_EQ(config.quickBoot, 1) << which;
        }
        amaApplicationConfig config;
        config.noPacks = 1;
        config.apply();
        EXPECT_FALSE(environment.getUsePacks());
    }

    TEST(amaApplicationConfig, PlatformDefaultsSwitchOffBoxesBreaksLeakReportAndLogFiles)
    {
        bool createdErrors = Korrin::wcoErrorManager::s_instance == nullptr;
        bool createdLogs = Korrin::wcoLogManager::s_instance == nullptr;
        Korrin::wcoErrorManager::s_create();
        Korrin::wcoLogManager::s_create();
        Korrin::wcoErrorManager* errors = Korrin::wcoErrorManager::s_instance;
        Korrin::wcoLogManager* logs = Korrin::wcoLogManager::s_instance;
        errors->setUseDebuggerBreak(true);
        errors->setDumpLeaksAtExit(true);
        logs->setLogOptions(0x1234);
        logs->setFileLogs(true);
        amaApplicationConfig config;
        config.applyPlatformDefaults();
        EXPECT_FALSE(errors->getUseDebuggerBreak());
        EXPECT_FALSE(errors->getDumpLeaksAtExit());
        EXPECT_EQ(logs->getLogOptions(), 0u);
        EXPECT_FALSE(logs->getFileLogs());
        if (createdErrors)
            Korrin::wcoErrorManager::s_destroy();
        if (createdLogs)
            Korrin::wcoLogManager::s_destroy();
    }
} // namespace amaApplicationConfig_test
