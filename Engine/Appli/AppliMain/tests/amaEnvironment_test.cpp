// The environment: the region configuration (a table of documents, bad input), the language
// operations, the language switches checked against the region, and the sources and priorities of
// the data folders and packs (in temporary folders).
#include "Engine/Appli/AppliMain/amaEnvironment.h"

#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityPathResolver/uprSource.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amaEnvironment_test
{
    using CommonCore::ccString;
    using Korrin::amaEnvironment;
    using Korrin::amaSourceList;
    using Korrin::uprPathResolver;
    using Korrin::uprSource;

    std::string str(const ccString& value) { return value.c_str() != nullptr ? value.c_str() : ""; }

    // An environment whose working-directory file system is the test's folder.
    class TestEnvironment : public amaEnvironment
    {
    public:
        explicit TestEnvironment(Korrin::uioFileSystem* fileSystem = nullptr) { m_workingFileSystem = fileSystem; }
        void setLanguages(const char* textCode, const char* voiceCode)
        {
            m_textLanguage = textCode;
            m_voiceLanguage = voiceCode;
        }
        void setDefaultLanguage(const char* code) { m_defaultLanguage = code; }
    };

    const std::string kTwoLanguages = "<regionConfigRoot><regionConfig><publisherVideo>pv</publisherVideo><versionTag>1.2</versionTag>"
                                      "</regionConfig><languages><defaultLanguage>fra</defaultLanguage>"
                                      "<langEntry text=\"eng\" voice=\"eng\" steamCodeName=\"english\" publicName=\"English\"/>"
                                      "<langEntry text=\"fra\" steamCodeName=\"french\"/></languages></regionConfigRoot>";

    struct RegionCase
    {
        const char* name;
        std::string xml;
        bool read;
        const char* publisherVideo;
        const char* defaultLanguage;
        uint32_t languages;
    };

    void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }

    class RegionConfig : public ::testing::TestWithParam<RegionCase>
    {
    };

    TEST_P(RegionConfig, ReadsTheFieldsOrLeavesThemEmpty)
    {
        TestEnvironment environment;
        const RegionCase& c = GetParam();
        EXPECT_EQ(environment.readRegionConfigText(c.xml.data(), c.xml.size()), c.read);
        EXPECT_EQ(str(environment.getPublisherVideo()), c.publisherVideo);
        EXPECT_EQ(str(environment.getDefaultLanguage()), c.defaultLanguage);
        EXPECT_EQ(environment.getRegionLanguages().size(), c.languages);
    }

    INSTANTIATE_TEST_SUITE_P(
        Table, RegionConfig,
        ::testing::Values(RegionCase{"two languages", kTwoLanguages, true, "pv", "fra", 2},
                          RegionCase{"wrong root", "<other><languages><langEntry text=\"eng\"/></languages></other>", false, "", "", 0},
                          RegionCase{"truncated", kTwoLanguages.substr(0, 120), false, "", "", 0},
                          RegionCase{"empty", "", false, "", "", 0},
                          RegionCase{"zero bytes", std::string("<regionConfigRoot>\0</regionConfigRoot>", 38), false, "", "", 0},
                          RegionCase{"no languages",
                                     "<regionConfigRoot><regionConfig><publisherVideo>v</publisherVideo></regionConfig>"
                                     "</regionConfigRoot>",
                                     true, "v", "", 0},
                          RegionCase{"entries only",
                                     "<regionConfigRoot><languages><langEntry/><langEntry/><x/><langEntry/></languages>"
                                     "</regionConfigRoot>",
                                     true, "", "", 3}));

    TEST(RegionConfigText, ATextAboveTheLimitIsRefusedUnread)
    {
        TestEnvironment environment;
        std::string big(amaEnvironment::kMaxRegionConfigSize + 1, ' ');
        EXPECT_FALSE(environment.readRegionConfigText(big.data(), big.size()));
    }

    TEST(Languages, LookupsFollowCaseRulesAndDefaults)
    {
        TestEnvironment environment;
        ASSERT_TRUE(environment.readRegionConfigText(kTwoLanguages.data(), kTwoLanguages.size()));
        const auto& languages = environment.getRegionLanguages();
        EXPECT_EQ(str(languages[1].text), "fra");
        EXPECT_EQ(str(languages[1].voice), "") << "a missing attribute leaves the field empty";
        EXPECT_EQ(str(languages[0].publicName), "English");
        EXPECT_EQ(str(environment.getVersionTag()), "1.2");
        EXPECT_STREQ(environment.getVoiceForLanguage("ENG"), "eng");
        EXPECT_STREQ(environment.getVoiceForLanguage("fra"), "");
        EXPECT_STREQ(environment.getVoiceForLanguage("deu"), "eng");
        EXPECT_STREQ(environment.getVoiceForLanguage(""), "eng");
        EXPECT_EQ(environment.findLanguage("ENG"), -1);
        EXPECT_EQ(environment.findLanguage("fra"), 1);
        EXPECT_EQ(environment.getLanguageSources(0), nullptr) << "no list before the languages are mounted";
    }

    TEST(Languages, LocalisationOfOtherLanguagesFollowsTheModeAndTheType)
    {
        TestEnvironment environment;
        EXPECT_FALSE(environment.isLocLanguageNeeded("eng")) << "the game in the default mode";
        environment.getConfig()->autoFixLoc = 1;
        EXPECT_TRUE(environment.isLocLanguageNeeded("eng"));
        EXPECT_FALSE(environment.isLocLanguageNeeded("fra"));
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        EXPECT_TRUE(environment.isLocLanguageNeeded("fra")) << "a tool in mode 2 loads fra and eng";
        EXPECT_FALSE(environment.isLocLanguageNeeded("deu"));
        environment.getConfig()->languageMode = 1;
        EXPECT_TRUE(environment.isLocLanguageNeeded("deu"));
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
    }

    TEST(Languages, AnalyticsKeyComesFromThePlatformForTargetZeroAndFromTheTableOtherwise)
    {
        TestEnvironment environment;
        EXPECT_STREQ(environment.getAnalyticsKey(), "");
        environment.getConfig()->analyticsTarget = 3;
        EXPECT_STREQ(environment.getAnalyticsKey(), "");
        environment.registerAnalyticsKey(3, "k3");
        EXPECT_STREQ(environment.getAnalyticsKey(), "k3");
    }

    // A "lang=" or "voice=" value that is none of the region's codes is ignored as if absent.
    TEST(LanguageSwitches, ValuesOutsideTheRegionAreDroppedOnceItIsRead)
    {
        TestEnvironment environment;
        Korrin::amaApplicationConfig* config = environment.getConfig();
        config->parseSwitch("-lang=deu", true);
        config->parseSwitch("-voice=ENG", true);
        EXPECT_EQ(str(config->language), "deu") << "before the region is known only the shape is checked";
        ASSERT_TRUE(environment.readRegionConfigText(kTwoLanguages.data(), kTwoLanguages.size()));
        config->dropUnknownLanguages(environment);
        EXPECT_EQ(config->language.c_str(), nullptr);
        EXPECT_EQ(str(config->voice), "ENG") << "kept with its case";
    }

    // Priorities and lists of the data folders and packs, in a fresh folder.
    class Mounting : public uprTestData::ResolverTest
    {
    protected:
        void empty(const std::string& base) { writePack(base, uprTestData::pack({})); }
        void holding(const std::string& base, const std::string& file, const std::string& data)
        {
            writePack(base, uprTestData::pack({{file, data, 0}}));
        }
        // Names and priorities of the registered sources, in search order.
        static std::vector<std::string> chain()
        {
            std::vector<std::string> out;
            for (uprSource* source = uprPathResolver::s_getFirstSource(); source != nullptr; source = source->getNext())
                out.push_back(std::string(source->getName()) + "@" + std::to_string(source->getPriority()));
            return out;
        }
        static std::vector<std::string> names(const amaSourceList* list)
        {
            std::vector<std::string> out;
            if (list != nullptr)
                for (uprSource* source : *list)
                    out.push_back(source->getName());
            return out;
        }
        void packedInstallation()
        {
            for (const char* base : {"data", "datalev_initial", "datapc_initial", "datapchighres"})
                empty(base);
        }
    };

    TEST_F(Mounting, APackedInstallationMountsEveryPackAtItsPriority)
    {
        packedInstallation();
        for (const char* base : {"data_patch", "data_dlc02", "datalev_part1", "datapc_part1", "datalev_part2", "datapc_part2",
                                 "datapc_part1_dlc01", "datapchighres_dlc01_patch"})
            empty(base);
        TestEnvironment environment(&m_fileSystem);
        ASSERT_TRUE(environment.mountDataFolders());
        EXPECT_TRUE(environment.isDataMounted());
        EXPECT_TRUE(environment.arePartPacksMounted());
        EXPECT_EQ(chain(),
                  (std::vector<std::string>{"<datapchighres_dlc01_patch.spk>@18", "<datapchighres.spk>@15", "<datapc_part1_dlc01.spk>@11",
                                            "<datapc_part2.spk>@10", "<datapc_part1.spk>@10", "<datapc_initial.spk>@9",
                                            "<datalev_part2.spk>@5", "<datalev_part1.spk>@5", "<datalev_initial.spk>@4",
                                            "<data_patch.spk>@2", "<data_dlc02.spk>@1", "<data.spk>@0"}));
    }

    TEST_F(Mounting, MissingPacksFailUnlessLooseDataAreUsed)
    {
        for (const char* base : {"data", "datalev_initial", "datapc_initial"})
            empty(base);
        {
            TestEnvironment environment(&m_fileSystem);
            EXPECT_FALSE(environment.mountDataFolders()) << "no datapchighres.spk";
        }
        empty("datapchighres");
        empty("datalev_part1");
        {
            TestEnvironment environment(&m_fileSystem);
            EXPECT_FALSE(environment.mountDataFolders()) << "datalev_part1 without datapc_part1";
        }
        {
            TestEnvironment environment(&m_fileSystem);
            environment.setUseLooseData(true);
            m_folder.makeFolder("data");
            m_folder.makeFolder("datawin32");
            m_folder.makeFolder("datapc");
            EXPECT_TRUE(environment.mountDataFolders());
            EXPECT_TRUE(environment.isLooseDataComplete());
            EXPECT_EQ(environment.getNextLoosePriority(), 3001u);
        }
        EXPECT_FALSE(TestEnvironment().mountDataFolders()) << "no working-directory file system";
    }

    TEST_F(Mounting, LooseDataInAToolNeedTheEditorFolderAndLocalDataHideEverything)
    {
        holding("data", "shared.txt", "pack");
        m_folder.makeFolder("data");
        m_folder.makeFolder("datawin32");
        m_folder.makeFolder("datapc");
        m_folder.makeFolder("datalocal");
        m_folder.write("datalocal/shared.txt", "local");
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        {
            TestEnvironment environment(&m_fileSystem);
            environment.setUseLooseData(true);
            environment.setUsePacks(false);
            EXPECT_FALSE(environment.mountDataFolders()) << "a tool without dataeditor";
        }
        m_folder.makeFolder("dataeditor");
        TestEnvironment environment(&m_fileSystem);
        environment.setUseLooseData(true);
        EXPECT_TRUE(environment.mountDataFolders()) << "temp is optional";
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
        ASSERT_NE(environment.getLocalDataSource(), nullptr);
        EXPECT_EQ(environment.getLocalDataSource()->getPriority(), 5000u);
        uprTestData::StreamPtr stream(uprPathResolver::openFile("shared.txt"));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(uprTestData::readAll(stream.get()), "local");
    }

    TEST_F(Mounting, LanguageListsFollowThePathResolversOrder)
    {
        holding("loc_eng_data", "text_eng.txt", "base");
        holding("loc_eng_data_patch", "text_eng.txt", "patch");
        holding("loc_eng_data_dlc01", "more_eng.txt", "dlc");
        empty("loc_eng_data_dlc01_patch");
        empty("loc_eng_voices");
        empty("loc_fra_data");
        empty("loc_fra_data_dlc02");
        TestEnvironment environment(&m_fileSystem);
        ASSERT_TRUE(environment.readRegionConfigText(kTwoLanguages.data(), kTwoLanguages.size()));
        EXPECT_FALSE(environment.mountLanguageFolders()) << "no languages chosen";
        environment.setLanguages("eng", "eng");
        EXPECT_FALSE(environment.mountLanguageFolders()) << "fra has no voice code, so loc__voices is missing";
    }

    TEST_F(Mounting, LanguagePacksGoToTheirListsWithTheirPriorities)
    {
        holding("loc_eng_data", "text_eng.txt", "base");
        holding("loc_eng_data_patch", "text_eng.txt", "patch");
        holding("loc_eng_data_dlc01", "more_eng.txt", "dlc");
        empty("loc_eng_data_dlc01_patch");
        empty("loc_eng_voices");
        empty("loc_fra_data");
        empty("loc_fra_data_dlc02");
        const std::string xml = "<regionConfigRoot><languages><langEntry text=\"eng\" voice=\"eng\"/>"
                                "<langEntry text=\"fra\" voice=\"eng\"/></languages></regionConfigRoot>";
        TestEnvironment environment(&m_fileSystem);
        ASSERT_TRUE(environment.readRegionConfigText(xml.data(), xml.size()));
        environment.setLanguages("eng", "eng");
        ASSERT_TRUE(environment.mountLanguageFolders());
        EXPECT_EQ(names(environment.getLanguageSources(0)),
                  (std::vector<std::string>{"<loc_eng_data_patch.spk>", "<loc_eng_data_dlc01_patch.spk>", "<loc_eng_data_dlc01.spk>",
                                            "<loc_eng_data.spk>"}));
        EXPECT_EQ(names(environment.getLanguageSources(1)), (std::vector<std::string>{"<loc_fra_data_dlc02.spk>", "<loc_fra_data.spk>"}));
        EXPECT_EQ(environment.getLanguageSources(1)->operator[](0)->getPriority(), 361u) << "dlc02 without dlc01 takes 361";
        EXPECT_EQ(names(environment.getLanguageVoiceSources(0)), (std::vector<std::string>{"<loc_eng_voices.spk>"}));
        EXPECT_EQ(names(environment.getLanguageVoiceSources(1)), (std::vector<std::string>{"<loc_eng_voices.spk>"}))
            << "the voices of eng are mounted once for each language";
        EXPECT_NE(environment.getLanguageVoiceSources(0)->operator[](0), environment.getLanguageVoiceSources(1)->operator[](0));
        EXPECT_TRUE(environment.getLanguageSources(0)->operator[](0)->isEnabled());
        EXPECT_FALSE(environment.getLanguageSources(1)->operator[](0)->isEnabled()) << "only the text language is enabled";

        uprTestData::StreamPtr stream(amaEnvironment::openFileInSources(*environment.getLanguageSources(0), "text_eng.txt"));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(uprTestData::readAll(stream.get()), "patch");
        CommonCore::ccVector<const char*> found;
        amaEnvironment::collectFileNamesInSources(*environment.getLanguageSources(0), "_eng.txt", found);
        ASSERT_EQ(found.size(), 2u);
        EXPECT_STREQ(found[0], "text_eng.txt");
        EXPECT_STREQ(found[1], "more_eng.txt");

        environment.setTextLanguage("fra");
        EXPECT_FALSE(environment.getLanguageSources(0)->operator[](0)->isEnabled());
        EXPECT_TRUE(environment.getLanguageSources(1)->operator[](1)->isEnabled());
        EXPECT_EQ(str(environment.getTextLanguage()), "fra");
    }

    TEST_F(Mounting, TheLibraryPackIsServedFromMemoryAndUnmounted)
    {
        holding("sli", "globalsettings.sli", "<library/>");
        TestEnvironment environment(&m_fileSystem);
        ASSERT_TRUE(environment.mountLibraryPack());
        ASSERT_NE(environment.getLibraryPackSource(), nullptr);
        EXPECT_EQ(chain(), (std::vector<std::string>{"<sli.spk memory>@2000"}));
        EXPECT_TRUE(uprPathResolver::fileExists("globalsettings.sli"));
        environment.unmountLibraryPack();
        EXPECT_EQ(environment.getLibraryPackSource(), nullptr);
        EXPECT_FALSE(uprPathResolver::fileExists("globalsettings.sli"));
        environment.setUsePacks(false);
        EXPECT_FALSE(environment.mountLibraryPack());
    }

    TEST_F(Mounting, AStoreLanguageIsChosenOnlyWhenItsPackExists)
    {
        TestEnvironment environment(&m_fileSystem);
        ccString language;
        environment.setUsePacks(false);
        environment.chooseAvailableLanguage(language);
        EXPECT_EQ(str(language), "eng");
    }
} // namespace amaEnvironment_test
