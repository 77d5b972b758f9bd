// The PC save manager over a temporary saves folder: ".fsav" files created, listed, loaded, deleted and
// dumped through the named operations; the settings file written and read back byte for byte (missing,
// empty and interrupted files); the graphics configuration rewritten only on a change.
#include "ProfilesPC/aprSaveManagerPC.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"
#include "Engine/Display/DisplayRender/dreRenderTargetManager.h"
#include "Engine/Display/DisplayRender/dreThumbnailManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Platform/File/pltFile.h"
#include "ProfilesPC/aprPlayerProfilePC.h"
#include "ProfilesPC/aprSaveFileFormat.h"
#include "ProfilesPC/aprSavedGamePC.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PBinaryObject.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PGraphicConfig.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

    TEST_F(aprSaveManagerPCTest, NoSavesFolderNamesNoSettingsFile)
    {
        // An empty saves folder must not turn into the root of the file system ("/settings.json").
        EXPECT_EQ(aprSettingsFilePath(std::string()), "");
        EXPECT_EQ(aprSettingsFilePath(m_saves), m_saves + "/settings.json");
        EXPECT_EQ(aprSaveSettingsFile(std::string(), "{}"), 1u);
        EXPECT_EQ(aprLoadSettingsFile(std::string()).outcome, kSettingsLoadMissing);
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

    // ---- The save manager and its operations ----

    using DAZE::PDatabase;
    using DAZE::PLinkResolver;
    using DAZE::PMemoryStream;

    std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    // A binary scene file of a database holding one binary object of the given name.
    PMemoryStream* sceneFile(const char* objectName)
    {
        static uint32_t s_counter = 0;
        std::string name = "aprSaveManagerPC_source" + std::to_string(++s_counter);
        uint32_t id = PLinkResolver::createDatabase(name.c_str(), nullptr, nullptr);
        PDatabase* database = PLinkResolver::writeLock(id, false);
        EXPECT_NE(database, nullptr);
        DAZE::PObject* object = database->createObject(&DAZE::PBinaryObject::s_element, objectName, nullptr);
        EXPECT_EQ(database->addObject(object), DAZE::PE_NO_ERROR);
        PMemoryStream* stream = new PMemoryStream(1024, true);
        EXPECT_EQ(database->save(stream, true), DAZE::PE_NO_ERROR);
        PLinkResolver::releaseWriteLock(database);
        PLinkResolver::unload(id);
        return stream;
    }

    // A description block of a playthrough with a description text.
    std::vector<uint8_t> description(uint32_t playthroughId, const char* text = "Chapter")
    {
        std::vector<uint8_t> block(kSaveDescriptionSize, 0);
        std::memcpy(block.data(), &playthroughId, 4);
        std::strncpy(reinterpret_cast<char*>(block.data()) + kSaveDescriptionTextOffset, text, kSaveDescriptionTextSize);
        return block;
    }

    // The bytes of a save file of a playthrough, slot kind and time stamp.
    std::string saveFile(uint32_t playthroughId, uint32_t kind, uint64_t timeStamp, const std::string& data = std::string())
    {
        std::vector<uint8_t> block = description(playthroughId);
        aprSSaveHeader header = makeSaveHeader(timeStamp, block.data(), uint32_t(data.size()), kind);
        CommonCore::ccMemoryStream stream;
        EXPECT_TRUE(assembleSaveFile(stream, header, reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), nullptr, 0));
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
    }

    // Every test here runs the manager's operations, each on a thread of its own.
    class aprSaveManagerThreadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            wgaLevelManager::s_create();
            dreThumbnailManager::s_create();
            dreRenderTargetManager::s_create();
            m_manager = aprSaveManagerPC::s_create(m_saves.c_str());
            m_manager->setLogOutputFolder(m_folder.file("Logs"));
            m_manager->setUserFolder(m_folder.file("Docs"));
            m_profile = new aprPlayerProfilePC();
        }
        void TearDown() override
        {
            m_profile.reset();
            aprSaveManager::s_destroy();
            EXPECT_EQ(aprSaveManager::s_instance, nullptr);
            dreRenderTargetManager::s_destroy();
            dreThumbnailManager::s_destroy();
            wgaLevelManager::s_destroy();
            amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);
            DAZE::terminateCore();
        }

        // Waits for an operation and releases it; its result.
        static uint32_t finish(uthAsyncResult* result)
        {
            EXPECT_NE(result, nullptr);
            if (result == nullptr)
                return 0xDEAD;
            result->wait();
            uint32_t value = result->getResult();
            result->release();
            return value;
        }

        // Creates a save: the operation starts once the next frame has been copied.
        uint32_t create(int32_t slot, uint32_t playthroughId, const char* marker = "marker", const char* text = "Chapter")
        {
            std::vector<uint8_t> block = description(playthroughId, text);
            uthAsyncResult* result = m_manager->createSavedGame(m_profile.get(), slot, sceneFile(marker), block.data());
            EXPECT_FALSE(result->isDone() && result->getResult() == 0);
            dreRenderTargetManager::s_instance->onFrameRendered();
            return finish(result);
        }

        std::string fileName(uint32_t index) const
        {
            return narrow(static_cast<const aprSavedGamePC*>(m_manager->getSavedGame(index))->m_fileName);
        }

        uioTestFolder m_folder;
        std::string m_saves = m_folder.file("Docs/Saves");
        aprSaveManagerPC* m_manager = nullptr;
        aprSmartPointer<aprPlayerProfile> m_profile;
    };

    TEST_F(aprSaveManagerThreadTest, SavesAreCreatedListedLoadedDeletedAndDumped)
    {
        EXPECT_EQ(aprSaveManagerPC::s_create(), m_manager); // one manager
        ASSERT_EQ(create(kSaveSlotQuick, 7), 0u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 1u);
        EXPECT_EQ(fileName(0), "7_quicksave");
        EXPECT_TRUE(m_manager->hasQuicksave(7));
        std::string bytes = m_folder.read("Docs/Saves/7_quicksave.fsav");
        ASSERT_GT(bytes.size(), kSaveHeaderSize);
        EXPECT_EQ(std::string(bytes, 0, 4), std::string("\xAB\xCD\x00\x0C", 4));
        EXPECT_EQ(uint8_t(bytes[172]), 4u); // the slot kind, little-endian

        // Listed again from the folder.
        ASSERT_EQ(finish(m_manager->enumerateSavedGames(m_profile.get())), 0u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 1u);
        const aprSavedGame& record = *m_manager->getSavedGame(0);
        EXPECT_EQ(record.m_slotKind, 4u);
        EXPECT_EQ(record.m_formatVersion, 5u);
        EXPECT_FALSE(record.m_unreadable);
        EXPECT_EQ(aprSaveManager::s_getPlaythroughId(record), 7u);

        // Loaded into a new level of session 1000 whose database holds the saved objects.
        uint32_t levelId = 0;
        ASSERT_EQ(finish(m_manager->loadSavedGame(m_profile.get(), 7, kSaveSlotQuick, &levelId)), 0u);
        wgaLevel* level = wgaLevelManager::s_instance->getLevel(levelId);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->getSessionId(), 1000u);
        EXPECT_EQ(std::string(level->getFileName().c_str()).rfind("level_loaded_gameSession", 0), 0u);
        PDatabase* loaded = PLinkResolver::findDatabase(level->getDatabaseId());
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->link("marker"), nullptr);
        PLinkResolver::unload(level->getDatabaseId());
        wgaLevelManager::s_instance->destroyLevel(levelId);

        // The screenshot comes back as a database of its own, loaded from the file's screenshot scene.
        ASSERT_EQ(finish(m_manager->loadScreenshots(m_profile.get(), 5)), 0u);
        m_manager->update();
        uint32_t screenshot = m_manager->getSavedGame(0)->m_screenshot;
        ASSERT_NE(screenshot, 0u);
        ASSERT_NE(PLinkResolver::findDatabase(screenshot), nullptr);
        EXPECT_TRUE(PLinkResolver::findDatabase(screenshot)->isFullyLoaded());
        ASSERT_EQ(finish(m_manager->loadScreenshots(m_profile.get(), 0)), 0u); // n = 0 releases them
        EXPECT_EQ(m_manager->getSavedGame(0)->m_screenshot, 0u);
        EXPECT_EQ(PLinkResolver::findDatabase(screenshot), nullptr);

        // Dumped to the log folder under the name made from the file's header.
        m_folder.makeFolder("Logs");
        m_manager->dumpSavedGames(m_profile.get());
        std::vector<std::string> dumps = m_folder.list("Logs");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0].rfind("ConsoleSave_7_Chapter_", 0), 0u) << dumps[0];
        EXPECT_EQ(m_folder.read("Logs/" + dumps[0]), bytes);

        // Deleted: the file goes, the list is empty.
        ASSERT_EQ(finish(m_manager->deleteSavedGame(m_profile.get(), 7, kSaveSlotQuick)), 0u);
        EXPECT_EQ(m_manager->getSavedGameCount(), 0u);
        EXPECT_FALSE(m_folder.exists("Docs/Saves/7_quicksave.fsav"));
        EXPECT_EQ(m_manager->findFirstReadableSavedGame(), aprSaveManager::kNone);
        EXPECT_EQ(finish(m_manager->deleteSavedGame(m_profile.get(), 7, kSaveSlotQuick)), 1u); // nothing left
    }

    TEST_F(aprSaveManagerThreadTest, SpecialSlotsOverwriteTheirPlaythroughsRecord)
    {
        ASSERT_EQ(create(kSaveSlotAutosaveB, 7), 0u);
        ASSERT_EQ(create(kSaveSlotAutosaveB, 8), 0u);
        ASSERT_EQ(create(kSaveSlotAutosaveB, 7, "second"), 0u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 2u);
        // Newest playthrough first: 7 was saved last.
        EXPECT_EQ(fileName(0), "7_autosave2");
        EXPECT_EQ(fileName(1), "8_autosave2");
        std::vector<std::string> files = m_folder.list("Docs/Saves");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"7_autosave2.fsav", "8_autosave2.fsav"}));

        // A numbered save adds a record; an index overwrites that record's file.
        ASSERT_EQ(create(kSaveSlotNew, 7), 0u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 3u);
        std::string numbered = fileName(0);
        EXPECT_EQ(numbered.rfind("7_save_", 0), 0u) << numbered;
        ASSERT_EQ(create(0, 7, "third"), 0u);
        EXPECT_EQ(m_manager->getSavedGameCount(), 3u);
        EXPECT_EQ(fileName(0), numbered);
    }

    TEST_F(aprSaveManagerThreadTest, RequestsOutsideTheListAnswerOneAtOnce)
    {
        ASSERT_EQ(create(kSaveSlotQuick, 3), 0u);
        std::vector<uint8_t> block = description(3);
        // Creating into an index not below the count, or into a slot that is none of the listed ones, is
        // refused before any screenshot is asked for; the save data is released.
        for (int32_t slot : {1, 2, -2, -7})
        {
            uthAsyncResult* result = m_manager->createSavedGame(m_profile.get(), slot, sceneFile("x"), block.data());
            EXPECT_TRUE(result->isDone()) << slot;
            EXPECT_EQ(finish(result), 1u) << slot;
            EXPECT_FALSE(dreRenderTargetManager::s_instance->hasCopyRequest());
        }
        // Loading an autosave without an in-memory save, a missing quicksave or an index past the end.
        uint32_t levelId = 0;
        for (int32_t slot : {-3, -4, -5, 1, -1})
        {
            uthAsyncResult* result = m_manager->loadSavedGame(m_profile.get(), 3, slot, &levelId);
            EXPECT_TRUE(result->isDone()) << slot;
            EXPECT_EQ(finish(result), 1u) << slot;
        }
        uthAsyncResult* missing = m_manager->loadSavedGame(m_profile.get(), 4, kSaveSlotQuick, &levelId);
        EXPECT_TRUE(missing->isDone());
        EXPECT_EQ(finish(missing), 1u);
        EXPECT_FALSE(m_manager->hasQuicksave(4));
        EXPECT_EQ(levelId, 0u);
        EXPECT_EQ(m_manager->getSavedGameCount(), 1u);

        // The render side takes one copy request at a time: a second create while one waits for its
        // frame answers 1 at once, and the first one still completes.
        uthAsyncResult* waiting = m_manager->createSavedGame(m_profile.get(), kSaveSlotQuick, sceneFile("x"), block.data());
        uthAsyncResult* second = m_manager->createSavedGame(m_profile.get(), kSaveSlotAutosaveA, sceneFile("y"), block.data());
        EXPECT_TRUE(second->isDone());
        EXPECT_EQ(finish(second), 1u);
        dreRenderTargetManager::s_instance->onFrameRendered();
        EXPECT_EQ(finish(waiting), 0u);
        EXPECT_EQ(m_manager->getSavedGameCount(), 1u);

        // Without a render side to take the screenshot the create answers 1 at once too.
        dreRenderTargetManager::s_destroy();
        uthAsyncResult* result = m_manager->createSavedGame(m_profile.get(), kSaveSlotQuick, sceneFile("x"), block.data());
        EXPECT_TRUE(result->isDone());
        EXPECT_EQ(finish(result), 1u);
    }

    TEST_F(aprSaveManagerThreadTest, ListingKeepsReadableSavesAndGroupsPlaythroughs)
    {
        m_folder.makeFolder("Docs/Saves/x.fsav");
        m_folder.write("Docs/Saves/short.fsav", std::string(100, 'x'));
        std::string badMark(176, '\0');
        badMark[0] = 0x0C;
        badMark[1] = 0x00;
        badMark[2] = char(0xCD);
        badMark[3] = char(0xAB);
        m_folder.write("Docs/Saves/bad.fsav", badMark);
        // Playthrough 1 saved at 10 and 30, playthrough 2 at 20.
        m_folder.write("Docs/Saves/1_save_a.fsav", saveFile(1, 0, 10));
        m_folder.write("Docs/Saves/1_save_b.fsav", saveFile(1, 0, 30));
        m_folder.write("Docs/Saves/2_save_c.fsav", saveFile(2, 0, 20));
        ASSERT_EQ(finish(m_manager->enumerateSavedGames(m_profile.get())), 0u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 4u);
        EXPECT_EQ(fileName(0), "1_save_b");
        EXPECT_EQ(fileName(1), "1_save_a");
        EXPECT_EQ(fileName(2), "2_save_c");
        EXPECT_EQ(fileName(3), "bad");
        EXPECT_TRUE(m_manager->getSavedGame(3)->m_unreadable);
        EXPECT_EQ(m_manager->findFirstReadableSavedGame(), 0u);

        // A save whose data size runs past the end of the file does not load; an unreadable one neither.
        std::string cut = saveFile(1, 0, 30, "abcd");
        cut.resize(cut.size() - 1);
        m_folder.write("Docs/Saves/1_save_b.fsav", cut);
        uint32_t levelId = 0;
        EXPECT_EQ(finish(m_manager->loadSavedGame(m_profile.get(), 1, 0, &levelId)), 1u);
        EXPECT_EQ(finish(m_manager->loadSavedGame(m_profile.get(), 0, 3, &levelId)), 1u);
        EXPECT_EQ(levelId, 0u);
        EXPECT_EQ(wgaLevelManager::s_instance->getLevels().size(), 0u);

        // Tools find a record by its file name; the game never does.
        EXPECT_EQ(aprSaveManagerPC::getSavedGameID(u"2_save_c"), aprSaveManager::kNone);
        amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        EXPECT_EQ(aprSaveManagerPC::getSavedGameID(u"2_save_c"), 2u);
        EXPECT_EQ(aprSaveManagerPC::getSavedGameID(u"2_save"), aprSaveManager::kNone);

        // The compatibility check: a save of a later format is too new.
        aprSSaveCheckReport report;
        EXPECT_TRUE(m_manager->checkSavedGame(*m_manager->getSavedGame(0), report));
        aprSavedGame newer;
        newer.m_formatVersion = 6;
        EXPECT_FALSE(m_manager->checkSavedGame(newer, report));
        EXPECT_TRUE(report.tooNew);
        EXPECT_FALSE(report.localLibraries);
    }

    TEST_F(aprSaveManagerThreadTest, FailedOverwriteKeepsTheRecordAndThePreviousFile)
    {
        ASSERT_EQ(create(kSaveSlotQuick, 3), 0u);
        std::string previous = m_folder.read("Docs/Saves/3_quicksave.fsav");
        // The new content cannot be written beside the old file: a folder holds its place.
        m_folder.makeFolder("Docs/Saves/3_quicksave.fsav.new/blocked");
        EXPECT_EQ(create(kSaveSlotQuick, 3, "other"), 1u);
        ASSERT_EQ(m_manager->getSavedGameCount(), 1u);
        EXPECT_TRUE(m_manager->getSavedGame(0)->m_unreadable);
        EXPECT_EQ(m_folder.read("Docs/Saves/3_quicksave.fsav"), previous);
        // A new record whose write fails is not listed.
        m_folder.makeFolder("Docs/Saves/4_quicksave.fsav.new/blocked");
        EXPECT_EQ(create(kSaveSlotQuick, 4), 1u);
        EXPECT_EQ(m_manager->getSavedGameCount(), 1u);
    }

    TEST_F(aprSaveManagerThreadTest, DumpNamesNeverLeaveTheLogFolder)
    {
        const struct
        {
            const char* text;
            const char* name;
        } cases[] = {
            {"../../escape", "ConsoleSave_5_____escape_"},
            {"a/b\\c:d", "ConsoleSave_5_a_b_c_d_"},
            {"tab\there", "ConsoleSave_5_tab_here_"},
        };
        m_folder.makeFolder("Logs");
        m_folder.makeFolder("Docs/Saves");
        for (const auto& c : cases)
        {
            std::vector<uint8_t> block = description(5, c.text);
            aprSSaveHeader header = makeSaveHeader(134409062470000000ull, block.data(), 0, kSaveSlotQuicksave);
            CommonCore::ccMemoryStream stream;
            ASSERT_TRUE(assembleSaveFile(stream, header, nullptr, 0, nullptr, 0));
            m_folder.write("Docs/Saves/5_quicksave.fsav", std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize()));
            ASSERT_EQ(finish(m_manager->enumerateSavedGames(m_profile.get())), 0u);
            m_manager->dumpSavedGames(m_profile.get());
            std::vector<std::string> dumps = m_folder.list("Logs");
            ASSERT_EQ(dumps.size(), 1u) << c.text;
            EXPECT_EQ(dumps[0].rfind(c.name, 0), 0u) << dumps[0];
            std::filesystem::remove(m_folder.file("Logs/" + dumps[0]));
        }
        EXPECT_EQ(m_folder.list().size(), 2u); // "Docs" and "Logs" only
    }

    TEST_F(aprSaveManagerThreadTest, SettingsRoundTripThroughTheProfile)
    {
        m_profile->readSettingsText("{\"volume\": 0.5}", 15);
        ASSERT_EQ(finish(m_manager->saveProfileSettings(m_profile.get())), 0u);
        const std::string written = "{\n    \"volume\": 0.5\n}";
        EXPECT_EQ(m_folder.read("Docs/Saves/settings.json"), written);

        aprSmartPointer<aprPlayerProfile> other(new aprPlayerProfilePC());
        ASSERT_EQ(finish(m_manager->loadProfileSettings(other.get())), 0u);
        DAZE::PCriticalSectionSemaphore& lock = aprPlayerProfile::s_getProfileLock();
        lock.lock();
        uint32_t length = 0;
        std::string text = other->writeSettingsText(length);
        lock.unlock();
        EXPECT_EQ(text, written);

        // A missing file leaves the settings as they were; an empty one empties them.
        std::filesystem::remove(m_folder.file("Docs/Saves/settings.json"));
        EXPECT_EQ(finish(m_manager->loadProfileSettings(other.get())), 1u);
        lock.lock();
        text = other->writeSettingsText(length);
        lock.unlock();
        EXPECT_EQ(text, written);
        m_folder.write("Docs/Saves/settings.json", "");
        EXPECT_EQ(finish(m_manager->loadProfileSettings(other.get())), 1u);
        lock.lock();
        text = other->writeSettingsText(length);
        lock.unlock();
        EXPECT_EQ(text, "{}");
    }

    TEST_F(aprSaveManagerThreadTest, GraphicsConfigurationIsRewrittenOnlyOnAChange)
    {
        dreGraphicOptions::s_create()->setVerticalSync(1);
        // Not the writer's own text: a rewrite would show.
        const std::string own = "VIDEOADAPTER=0 MONITOR=0 WINDOWED=1 WIDTH=800 HEIGHT=600 REFRESHRATE=60 VSYNC=1 VIDEOMEMORY=0\n";
        m_folder.makeFolder("Docs");
        m_folder.write("Docs/graphicconfig.txt", own);
        // Display mode 0 is windowed (1); the refresh rate and the last value are not used.
        EXPECT_EQ(finish(m_manager->saveGraphicsSettings(800, 600, 144, 1, 0, 0, 99)), 0u);
        EXPECT_EQ(m_folder.read("Docs/graphicconfig.txt"), own);

        // The tools never write it.
        amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
        EXPECT_EQ(finish(m_manager->saveGraphicsSettings(1024, 768, 60, 1, 0, 2, 0)), 0u);
        EXPECT_EQ(m_folder.read("Docs/graphicconfig.txt"), own);
        amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game);

        // Display mode 2 is full screen (0).
        EXPECT_EQ(finish(m_manager->saveGraphicsSettings(1024, 768, 60, 1, 1, 2, 0)), 0u);
        DAZE::PGraphicConfig config;
        ASSERT_TRUE(config.read(m_folder.file("Docs")));
        EXPECT_EQ(config.width, 1024u);
        EXPECT_EQ(config.height, 768u);
        EXPECT_EQ(config.windowMode, 0u);
        EXPECT_EQ(config.monitor, 1u);
        EXPECT_EQ(config.vsync, 1u);
        EXPECT_EQ(config.refreshNumerator, 60);
        std::string rewritten = m_folder.read("Docs/graphicconfig.txt");
        EXPECT_EQ(rewritten.rfind("VIDEOADAPTER=0 ", 0), 0u);
        // Without a file nothing is written.
        std::filesystem::remove(m_folder.file("Docs/graphicconfig.txt"));
        EXPECT_EQ(finish(m_manager->saveGraphicsSettings(640, 480, 60, 1, 0, 0, 0)), 0u);
        EXPECT_FALSE(m_folder.exists("Docs/graphicconfig.txt"));
        dreGraphicOptions::s_destroy();
    }
}
