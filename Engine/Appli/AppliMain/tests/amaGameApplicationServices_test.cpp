// The application's services: the debug-draw option sets with their lock, the language table and the
// language changes with their events, engine pause, the frame-timing and render switches, and the free
// camera and game session of the calling session's command manager.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprDirectory.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/appEngineProperties.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliInterface/kriKorrinInterface.h"
#include "Engine/Appli/AppliMain/amaApplicationManager.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/World/WorldCore/wcoFrameTime.h"
#include "Engine/World/WorldCore/wcoLocManager.h"
#include "Engine/World/WorldGame/wgaGameContext.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Engine/World/WorldGame/wgaOcclusionManager.h"
#include "Engine/World/WorldInput/winpCommandManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/tests/gcoTestGameInterface.h"
#include "Platform/Shell/pltShellFolder.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PCamera.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Extra/DAZEExtra.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace amaGameApplicationServices_test
{
    using Korrin::amaGameApplication;

    std::vector<Korrin::kriEvent>* s_events = nullptr;
    void recordEvent(const Korrin::kriEvent& event) { s_events->push_back(event); }

    // Records the text reload calls of a language change.
    class ReloadGame final : public Korrin::gcoTestGameInterface
    {
    public:
        void getGuiState() override { calls.push_back("getGuiState"); }
        void resetGui() override { calls.push_back("resetGui"); }
        std::vector<std::string> calls;
    };

    // Counts the game session's start and end.
    class SessionContext final : public Korrin::wgaGameContextBase
    {
    public:
        void startGameSession() override { ++starts; }
        void endGameSession() override { ++ends; }
        uint32_t starts = 0;
        uint32_t ends = 0;
    };

    // A started tool host (its main session exists) in a run folder of the test's own.
    class Services : public amaTestToolHost::ToolHostTest
    {
    protected:
        void SetUp() override
        {
            ToolHostTest::SetUp();
            if (HasFatalFailure())
                return;
            s_events = &m_events;
            Korrin::amaApplicationManager::s_registerEventExternalCallback(&recordEvent);
        }

        void TearDown() override
        {
            Korrin::amaApplicationManager::s_unregisterEventExternalCallback(&recordEvent);
            s_events = nullptr;
            Korrin::wgaGameManager::s_setGameInterface(nullptr);
            Korrin::wgaGameContextBase::s_setGameContext(nullptr);
            if (m_application != nullptr)
                m_application->shutdownApplication();
            ToolHostTest::TearDown();
        }

        std::vector<Korrin::kriEvent> m_events;
    };

    // Without any view the getters read the default set (clear) and the setters write nothing; a view's
    // set takes bits until bit 31 locks it.
    TEST_F(Services, DebugDrawOptionsFollowTheViewAndItsLock)
    {
        Korrin::dreRenderManager* renderManager = Korrin::dreRenderManager::s_instance;
        ASSERT_NE(renderManager, nullptr);
        renderManager->setCurrentViewOutput(nullptr);
        EXPECT_EQ(m_application->getDebugDrawOption(), m_application->getFlags());
        EXPECT_FALSE(m_application->getDebugDrawEnabled());
        m_application->setDebugDrawEnabled(true);
        EXPECT_EQ(*m_application->getFlags(), 0u) << "the default set is never written by the setters";

        Korrin::dreViewOutput view(Korrin::amaSessionManager::kMainSessionId);
        renderManager->setCurrentViewOutput(&view);
        for (uint32_t bit : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 14u, 15u, 17u})
        {
            SCOPED_TRACE(bit);
            m_application->setDebugDrawBit(bit, true);
            EXPECT_TRUE(m_application->getDebugDrawBit(bit));
        }
        EXPECT_EQ(view.getDebugRenderOptions(), 0x2C3FDu);
        m_application->setDebugDrawBit(amaGameApplication::DebugDraw_LightRange, false);
        EXPECT_EQ(view.getDebugRenderOptions(), 0x2C3EDu);

        // Bit 31 is not a setter's bit; set by the view's owner it locks every bit.
        m_application->setDebugDrawBit(31, true);
        EXPECT_EQ(view.getDebugRenderOptions(), 0x2C3EDu);
        view.getDebugRenderOptions() |= 1u << 31;
        m_application->setDebugDrawEnabled(false);
        m_application->setDebugDrawBit(amaGameApplication::DebugDraw_LightRange, true);
        EXPECT_EQ(view.getDebugRenderOptions(), 0x8002C3EDu);

        // A view passed explicitly wins over the current view.
        Korrin::dreViewOutput other(Korrin::amaSessionManager::kMainSessionId);
        m_application->setDebugDrawEnabled(true, &other);
        EXPECT_EQ(other.getDebugRenderOptions(), 1u);
        EXPECT_EQ(m_application->getDebugDrawOptionReadOnly(&other), &other.getDebugRenderOptions());
        renderManager->setCurrentViewOutput(nullptr);
    }

    TEST_F(Services, TheLanguageTableHasSixteenCodesInOrder)
    {
        const char* codes[] = {"eng", "fra", "ita", "ger", "spa", "ptb", "chn", "cht",
                               "kor", "ara", "jpn", "rus", "pol", "cze", "us",  "ptp"};
        for (uint32_t i = 0; i < 16; ++i)
        {
            EXPECT_EQ(amaGameApplication::s_getLanguageIndex(codes[i]), int32_t(i));
            EXPECT_STREQ(amaGameApplication::s_getLanguageCode(i), codes[i]);
        }
        EXPECT_EQ(amaGameApplication::s_getLanguageIndex("xyz"), -1);
        EXPECT_EQ(amaGameApplication::s_getLanguageIndex(nullptr), -1);
        EXPECT_EQ(amaGameApplication::s_getLanguageCode(16), nullptr);
    }

    // A text language outside the table reads 1, a voice language outside it 0; a change sends its
    // event with the index and, with reload, lets the game rebuild its interface; the current language
    // again does nothing; unknown names are ignored.
    TEST_F(Services, LanguageChangesSetTheEnvironmentAndSendTheirEvents)
    {
        Korrin::amaEnvironment* environment = Korrin::amaEnvironment::s_instance;
        environment->setTextLanguage("xyz");
        environment->setVoiceLanguage("xyz");
        EXPECT_EQ(m_application->getTextLanguageProperty(), 1u);
        EXPECT_EQ(m_application->getVoiceLanguageProperty(), 0u);

        ReloadGame game;
        Korrin::wgaGameManager::s_setGameInterface(&game);
        m_events.clear();
        EXPECT_TRUE(m_application->setTextLanguage(10, true));
        EXPECT_STREQ(environment->getTextLanguage().c_str(), "jpn");
        EXPECT_EQ(m_application->getTextLanguageProperty(), 10u);
        ASSERT_NE(Korrin::wcoLocManager::s_instance, nullptr);
        EXPECT_STREQ(Korrin::wcoLocManager::s_instance->getCurrentLanguage(), "jpn");
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].kind, 3u);
        EXPECT_EQ(m_events[0].subKind, 18u);
        EXPECT_EQ(m_events[0].value, 10u);
        EXPECT_EQ(game.calls, (std::vector<std::string>{"getGuiState", "resetGui"}));

        m_events.clear();
        game.calls.clear();
        EXPECT_FALSE(m_application->setTextLanguageByName("jpn", true)) << "already current";
        EXPECT_FALSE(m_application->setTextLanguageByName("xyz", true));
        EXPECT_TRUE(m_events.empty());
        EXPECT_TRUE(game.calls.empty());

        EXPECT_TRUE(m_application->setVoiceLanguageByName("ger"));
        EXPECT_STREQ(environment->getVoiceLanguage().c_str(), "ger");
        EXPECT_EQ(m_application->getVoiceLanguageProperty(), 3u);
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].subKind, 20u);
        EXPECT_EQ(m_events[0].value, 3u);
        EXPECT_FALSE(m_application->setVoiceLanguageByName("xyz"));
        EXPECT_FALSE(m_application->setVoiceLanguage(16));
        EXPECT_EQ(m_events.size(), 1u);
    }

    // The localisation manager holds the texts of the languages the environment keeps no local source
    // for: a change loads the new one's and releases the old one's; a language with a local source of its
    // own (here "eng", given a data folder) is neither loaded nor released by it.
    TEST_F(Services, TextLanguageChangesLoadAndReleaseTheLanguagesWithoutLocalData)
    {
        Korrin::wcoLocManager* loc = Korrin::wcoLocManager::s_instance;
        Korrin::amaEnvironment* environment = Korrin::amaEnvironment::s_instance;
        ASSERT_NE(loc, nullptr);
        const std::string region = "<regionConfigRoot><languages><defaultLanguage>eng</defaultLanguage>"
                                   "<langEntry text=\"eng\" voice=\"eng\"/><langEntry text=\"jpn\" voice=\"eng\"/>"
                                   "<langEntry text=\"ger\" voice=\"eng\"/></languages></regionConfigRoot>";
        ASSERT_TRUE(environment->readRegionConfigText(region.data(), region.size()));
        environment->setTextLanguage("eng");
        environment->mountLanguageFolders();
        Korrin::amaSourceList* english = environment->getLanguageSources(0);
        ASSERT_NE(english, nullptr);
        ASSERT_EQ(environment->getLanguageSources(1)->size(), 0u) << "jpn has no source";
        // The tool host mounts no language packs: "eng" gets a data folder as its local source.
        Korrin::uprDirectory englishFolder(0, nullptr, "loc_eng_data");
        english->clear();
        english->push_back(&englishFolder);

        auto loaded = [loc](const char* code)
        {
            for (uint32_t i = 0; i < loc->getLanguageCount(); ++i)
                if (std::strcmp(loc->getLanguage(i)->code.c_str(), code) == 0)
                    return loc->getLanguage(i)->loaded;
            return false;
        };
        loc->registerLanguage("eng", true, true);
        ASSERT_TRUE(loc->loadLanguage("eng"));

        ASSERT_TRUE(m_application->setTextLanguageByName("jpn", false));
        EXPECT_TRUE(loaded("jpn"));
        EXPECT_TRUE(loaded("eng")) << "a language with a local source is not released";

        ASSERT_TRUE(m_application->setTextLanguageByName("ger", false));
        EXPECT_TRUE(loaded("ger"));
        EXPECT_FALSE(loaded("jpn")) << "the old language without a local source is released";

        loc->releaseLanguage("eng");
        ASSERT_TRUE(m_application->setTextLanguageByName("eng", false));
        EXPECT_FALSE(loaded("eng")) << "a language with a local source is not loaded by the manager";
        EXPECT_FALSE(loaded("ger"));
        EXPECT_STREQ(loc->getCurrentLanguage(), "eng");

        EXPECT_FALSE(loc->releaseLanguage("xyz"));
        EXPECT_FALSE(loc->loadLanguage(""));
        english->clear();
    }

    // Pause reads true without a current session and follows the current session's engine pause.
    TEST_F(Services, EnginePauseFollowsTheCurrentSession)
    {
        EXPECT_TRUE(m_application->getEnginePause());
        m_application->setEnginePause(true); // no session: nothing
        Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
        EXPECT_FALSE(m_application->getEnginePause());
        m_application->setEnginePause(true);
        EXPECT_TRUE(m_application->getEnginePause());
        EXPECT_TRUE(Korrin::amaSessionManager::getThreadCurrentSessionFrameTime()->isEnginePaused());
        m_application->setEnginePause(false);
        EXPECT_FALSE(m_application->getEnginePause());
    }

    // The frame-timing, render-wait and culling switches read and write their targets.
    TEST_F(Services, FrameTimingAndRenderSwitchesReadWhatTheyWrite)
    {
        EXPECT_FLOAT_EQ(m_application->getFixedFPS(), 30.0f);
        m_application->setFixedFPS(60.0f);
        EXPECT_DOUBLE_EQ(m_application->getSystemFrameTime().fixedFrameRate, 60.0);
        m_application->setEnableFixedFPS(true);
        m_application->setClampedAtFixedFPS(true);
        EXPECT_TRUE(m_application->getSystemFrameTime().useFixedFrameRate);
        EXPECT_TRUE(m_application->getSystemFrameTime().clampToFixedFrameRate);
        EXPECT_TRUE(m_application->getWaitRenderToEndFrame());
        EXPECT_TRUE(m_application->getWaitFullAnimateBeforeRender());
        m_application->setWaitRenderToEndFrame(false);
        m_application->setWaitFullAnimateBeforeRender(false);
        EXPECT_FALSE(m_application->getWaitRenderToEndFrame());
        EXPECT_FALSE(m_application->getWaitFullAnimateBeforeRender());
        m_application->setWaitEveryFrame(3);
        EXPECT_EQ(Korrin::dreRenderManager::s_instance->getWaitEveryFrame(), 3u);
        EXPECT_EQ(m_application->getWaitEveryFrame(), 3u);

        // Culling: false and nothing set without an active level in the current session.
        Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
        Korrin::wgaLevelManager* levels = Korrin::wgaLevelManager::s_instance;
        ASSERT_NE(levels, nullptr);
        ASSERT_NE(Korrin::wgaOcclusionManager::s_instance, nullptr);
        if (levels->getActiveLevel(0) == 0)
        {
            EXPECT_FALSE(m_application->getEnableOcclusionCulling());
            m_application->setEnableOcclusionCulling(false);
            EXPECT_TRUE(Korrin::wgaOcclusionManager::s_instance->isCullingEnabled());
            const uint32_t level = m_application->openModelAsLevel("crate.pgz");
            ASSERT_NE(level, 0u);
            ASSERT_TRUE(levels->setActiveLevel(level, Korrin::amaSessionManager::kMainSessionId));
        }
        EXPECT_TRUE(m_application->getEnableOcclusionCulling());
        m_application->setEnableOcclusionCulling(false);
        EXPECT_FALSE(m_application->getEnableOcclusionCulling());
        EXPECT_FALSE(Korrin::wgaOcclusionManager::s_instance->isCullingEnabled());
    }

    // The free camera selects and activates context 1 with the free-camera mode; the game session
    // context 2 in both selectors; the game context hears of the session's start and end.
    TEST_F(Services, FreeCameraAndGameSessionSwitchTheCommandContexts)
    {
        SessionContext context;
        Korrin::wgaGameContextBase::s_setGameContext(&context);
        Korrin::amaThreadSessionContext session(Korrin::amaSessionManager::kMainSessionId);
        Korrin::winpCommandManager* commands = Korrin::winpCommandManager::s_getInstance();
        ASSERT_NE(commands, nullptr);

        m_application->enableFreeCam(true);
        EXPECT_TRUE(m_application->isFreeCamEnabled());
        EXPECT_TRUE(commands->getFreeCameraMode());
        EXPECT_EQ(commands->getSelectedContext(0), 1u);
        m_application->enableFreeCam(false);
        EXPECT_FALSE(m_application->isFreeCamEnabled());
        EXPECT_FALSE(commands->getFreeCameraMode());
        EXPECT_TRUE(commands->isContextActive(2));

        m_application->enableFreeCam(true);
        m_application->startGameSession();
        EXPECT_EQ(context.starts, m_application->getGameManager() != nullptr ? 1u : 0u);
        EXPECT_EQ(commands->getSelectedContext(0), 2u);
        EXPECT_EQ(commands->getSelectedContext(1), 2u);
        EXPECT_FALSE(commands->getFreeCameraMode());
        EXPECT_TRUE(commands->isContextActive(2));
        m_application->endGameSession();
        EXPECT_EQ(context.ends, m_application->getGameManager() != nullptr ? 1u : 0u);
    }

    // The engine interface reads and writes the application's properties by name and kind, on the main
    // thread only; commands read false.
    TEST_F(Services, NamedPropertiesReachTheApplicationOnTheMainThreadOnly)
    {
        Korrin::kriKorrinInterface* engine = Korrin::kriGetKorrinInterface();
        ASSERT_NE(engine, nullptr);
        uint32_t count = 0;
        const Korrin::appSEngineProperty* table = Korrin::appEngineProperties::s_getTable(count);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(count, 23u);

        float rate = 0.0f;
        ASSERT_TRUE(engine->getPropertyFloat("DEBUG\\FixedFPS", rate));
        EXPECT_FLOAT_EQ(rate, 30.0f);
        ASSERT_TRUE(engine->setPropertyFloat("DEBUG\\FixedFPS", 60.0f));
        EXPECT_DOUBLE_EQ(m_application->getSystemFrameTime().fixedFrameRate, 60.0);
        EXPECT_TRUE(engine->setPropertyBool("DEBUG\\EnableFixedFPS", true));
        EXPECT_TRUE(m_application->getSystemFrameTime().useFixedFrameRate);
        EXPECT_TRUE(engine->setPropertyBool("DEBUG\\DebugFastMode", true));
        EXPECT_TRUE(m_application->getDebugFastMode());
        bool flag = true;
        EXPECT_TRUE(engine->getPropertyBool("DEBUG\\ForceCrash", flag));
        EXPECT_FALSE(flag) << "a command reads false";
        EXPECT_TRUE(engine->getPropertyBool("GAME\\Pause", flag));
        EXPECT_TRUE(flag) << "no current session";
        uint32_t index = 99;
        Korrin::amaEnvironment::s_instance->setTextLanguage("ita");
        EXPECT_TRUE(engine->getPropertyInt("OPTION\\TextLanguage", index));
        EXPECT_EQ(index, 2u);
        EXPECT_TRUE(engine->setPropertyInt("DEBUG\\WaitEveryFrame", 2));
        EXPECT_EQ(Korrin::dreRenderManager::s_instance->getWaitEveryFrame(), 2u);

        // Unknown names, another kind, and any other thread: nothing read or written.
        EXPECT_FALSE(engine->getPropertyBool("DEBUG\\NoSuchThing", flag));
        EXPECT_FALSE(engine->getPropertyInt("DEBUG\\FixedFPS", index));
        EXPECT_FALSE(engine->setPropertyBool(nullptr, true));
        bool answered = true;
        std::thread other([&] { answered = engine->setPropertyFloat("DEBUG\\FixedFPS", 10.0f); });
        other.join();
        EXPECT_FALSE(answered);
        EXPECT_DOUBLE_EQ(m_application->getSystemFrameTime().fixedFrameRate, 60.0);
    }
    // The seven camera-speed properties read and write the fields of the editor camera's control record
    // of its current mode, in the record's order; without an editor camera they read 0 and store nothing.
    TEST_F(Services, CameraSpeedPropertiesReachTheEditorCameraCurrentRecord)
    {
        Korrin::kriKorrinInterface* engine = Korrin::kriGetKorrinInterface();
        ASSERT_NE(engine, nullptr);
        const char* const names[] = {"CAMERA\\CamSpeedCoef",         "INPUTS\\CamSpeedMouseRotH", "INPUTS\\CamSpeedMouseRotV",
                                     "INPUTS\\CamSpeedMouseZoom",    "INPUTS\\CamSpeedWheelZoom", "INPUTS\\SpeedMouseTrans",
                                     "INPUTS\\CamSpeedKeyboardTrans"};
        float value = -1.0f;
        for (const char* name : names)
        {
            ASSERT_TRUE(engine->setPropertyFloat(name, 9.0f)) << name;
            ASSERT_TRUE(engine->getPropertyFloat(name, value)) << name;
            EXPECT_EQ(value, 0.0f) << name << " without an editor camera";
        }

        const uint32_t databaseId = DAZE::PLinkResolver::createDatabase("cameraSpeeds", nullptr, nullptr);
        DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(databaseId);
        ASSERT_NE(database, nullptr);
        auto* created = static_cast<DAZE::PCameraNode*>(database->createObject(&DAZE::PCameraNode::s_element, "editorCamera", nullptr));
        ASSERT_NE(created, nullptr);
        ASSERT_EQ(database->addObject(created), 0u);
        DAZE::PCameraNode& camera = *created;
        camera.setMode(3);
        for (uint32_t block = 0; block < DAZE::PCameraNode::kModeBlockCount; ++block)
            for (uint32_t field = 0; field < DAZE::PCameraNode::kModeBlockSize; ++field)
                camera.getModeBlock(block)[field] = 0.5f;
        m_application->setEditorCamera(&camera);
        for (uint32_t field = 0; field < 7; ++field)
            ASSERT_TRUE(engine->setPropertyFloat(names[field], float(field + 1)));
        for (uint32_t field = 0; field < 7; ++field)
        {
            EXPECT_EQ(camera.getModeBlock(3)[field], float(field + 1)) << names[field];
            ASSERT_TRUE(engine->getPropertyFloat(names[field], value));
            EXPECT_EQ(value, float(field + 1)) << names[field];
        }
        EXPECT_EQ(camera.getModeBlock(3)[7], 0.5f) << "the distance is not a speed";
        EXPECT_EQ(camera.getModeBlock(1)[0], 0.5f) << "only the current mode's record changes";
        camera.setMode(1);
        ASSERT_TRUE(engine->getPropertyFloat("CAMERA\\CamSpeedCoef", value));
        EXPECT_EQ(value, 0.5f);
        m_application->setEditorCamera(nullptr);
        DAZE::Extra::unloadDatabaseAndDependencies(databaseId, true);
    }
}
