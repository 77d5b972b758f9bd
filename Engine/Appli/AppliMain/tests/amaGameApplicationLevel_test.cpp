// The application's level services: the first level by the configured file's kind, level-change
// requests, a model file opened as a level, the common level resources, and the database hooks' dispatch.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityResourceManager/urmLevelFilesList.h"
#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "Common/UtilityResourceManager/urmResourceManager.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Audio/AudioManager/aumAudioManager.h"
#include "Engine/World/WorldGame/wgaAnimationLoader.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/tests/gcoTestGameInterface.h"
#include "Platform/Shell/pltShellFolder.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/PAnimationBase.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PRootNode.h"
#include "SceneCore/Core/PTexture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace amaGameApplicationLevel_test
{
    using DAZE::PElement;
    using DAZE::PObject;
    using Korrin::amaGameApplication;

    // An object of the audio media type, whose engine class is not part of this build: registered by
    // its element name so that the dispatch sees databases that hold it.
    class TestAudioMedia : public PObject
    {
    public:
        TestAudioMedia(DAZE::PDatabase* database, const char* name) : PObject(database, name) {}
        static PElement s_element;
        static PObject* s_create(DAZE::PFreeList*, PElement*, DAZE::PDatabase* database, const char* name)
        {
            return new TestAudioMedia(database, name);
        }
        PElement* getElement() const override { return &s_element; }
        bool isTypeOf(const PElement* element) const override { return s_element.isTypeOf(element); }
    };
    PElement TestAudioMedia::s_element(amaGameApplication::kAudioMediaElement, &TestAudioMedia::s_create, &PObject::s_element, nullptr, 0,
                                       0);

    // A game interface that records the level requests and the session current at each.
    class RecordingGame final : public Korrin::gcoTestGameInterface
    {
    public:
        void loadLevel(const CommonCore::ccFileName& level) override { record("loadLevel", level); }
        void loadLevelFile(const CommonCore::ccFileName& level) override { record("loadLevelFile", level); }
        std::vector<std::string> calls;

    private:
        void record(const char* what, const CommonCore::ccFileName& level)
        {
            calls.push_back(std::string(what) + " " + (level.c_str() != nullptr ? level.c_str() : "") + " in " +
                            std::to_string(Korrin::amaSessionManager::getThreadCurrentSessionContextID()));
        }
    };

    // A started tool host in a run folder of the test's own.
    class Levels : public amaTestToolHost::ToolHostTest
    {
    protected:
        void TearDown() override
        {
            shutDownAsTool();
            ToolHostTest::TearDown();
        }

        // A registered database holding one object of each given type.
        static uint32_t makeDatabase(const char* name, std::initializer_list<PElement*> elements)
        {
            std::vector<std::pair<PElement*, std::string>> objects;
            for (PElement* element : elements)
                objects.emplace_back(element, "object" + std::to_string(objects.size()));
            return amaTestToolHost::makeLoadedDatabase(name, objects);
        }

        Korrin::amaApplicationConfig* config() { return Korrin::amaEnvironment::s_instance->getConfig(); }
    };

    struct DispatchCase
    {
        const char* name;
        std::vector<PElement*> elements;
        amaGameApplication::ELoadedDatabaseKind kind;
    };

    // The first matching row wins: a ".sle" database skips the model row, a texture stops the dispatch
    // before the audio media.
    TEST_F(Levels, TheDispatchTakesTheFirstMatchingKind)
    {
        const std::vector<DispatchCase> cases = {
            {"model.pgz", {&DAZE::PRootNode::s_element}, amaGameApplication::LoadedDatabase_GraphicModel},
            {"level.sle", {&DAZE::PRootNode::s_element}, amaGameApplication::LoadedDatabase_None},
            {"other.sle", {&DAZE::PRootNode::s_element, &DAZE::PTexture::s_element}, amaGameApplication::LoadedDatabase_Texture},
            {"anim.pgz", {&DAZE::PAnimationSet::s_element, &DAZE::PTexture::s_element}, amaGameApplication::LoadedDatabase_AnimationSet},
            {"block.pgz", {&DAZE::PDataBlock::s_element}, amaGameApplication::LoadedDatabase_DataBlock},
            {"texmedia.pgz", {&TestAudioMedia::s_element, &DAZE::PTexture::s_element}, amaGameApplication::LoadedDatabase_Texture},
            {"media.pgz", {&TestAudioMedia::s_element}, amaGameApplication::LoadedDatabase_AudioMedia},
            {"empty.pgz", {}, amaGameApplication::LoadedDatabase_None},
        };
        for (const DispatchCase& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            const uint32_t id = DAZE::PLinkResolver::createDatabase(entry.name, "", &result);
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
            ASSERT_NE(database, nullptr);
            uint32_t index = 0;
            for (PElement* element : entry.elements)
            {
                const std::string objectName = "object" + std::to_string(index++);
                PObject* object = database->createObject(element, objectName.c_str(), &result);
                ASSERT_NE(object, nullptr);
                ASSERT_EQ(database->addObject(object), DAZE::PE_NO_ERROR);
            }
            EXPECT_EQ(amaGameApplication::s_classifyLoadedDatabase(database), entry.kind);
            DAZE::PLinkResolver::releaseWriteLock(database);
            DAZE::PLinkResolver::unload(id);
        }
        EXPECT_EQ(amaGameApplication::s_classifyLoadedDatabase(nullptr), amaGameApplication::LoadedDatabase_None);
    }

    // The start-up installed the hooks; a linked animation database reaches the animation loader, audio
    // media the audio manager, a texture database with media neither; the unload hook forgets both.
    TEST_F(Levels, TheHooksHandLinkedAndUnloadingDatabasesToTheirOwners)
    {
        EXPECT_EQ(Korrin::urmLinkResolver::getLinkedCallback(), &amaGameApplication::s_onDatabaseLinked);
        EXPECT_EQ(Korrin::urmLinkResolver::getUnloadingCallback(), &amaGameApplication::s_onDatabaseUnloading);

        Korrin::aumAudioManager* audio = Korrin::aumAudioManager::s_create();
        Korrin::wgaAnimationLoader* animations = Korrin::wgaAnimationLoader::s_instance;
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(animations, nullptr);
        const uint32_t animationId = makeDatabase("walk.pgz", {&DAZE::PAnimationSet::s_element, &TestAudioMedia::s_element});
        const uint32_t mediaId = makeDatabase("voice.pgz", {&TestAudioMedia::s_element});
        const uint32_t mixedId = makeDatabase("icons.pgz", {&DAZE::PTexture::s_element, &TestAudioMedia::s_element});
        for (uint32_t id : {animationId, mediaId, mixedId, animationId})
            amaGameApplication::s_onDatabaseLinked(DAZE::PLinkResolver::findDatabase(id));

        EXPECT_TRUE(animations->isAnimationDatabaseRegistered(animationId));
        EXPECT_EQ(animations->getAnimationDatabaseCount(), 1u) << "a database linked twice is registered once";
        EXPECT_TRUE(audio->isMediaRegistered(mediaId));
        EXPECT_FALSE(audio->isMediaRegistered(mixedId)) << "the texture row stops the dispatch";
        EXPECT_FALSE(audio->isMediaRegistered(animationId)) << "the animation row came first";

        // Both unload checks run: the animation database also unregisters media it never registered.
        amaGameApplication::s_onDatabaseUnloading(DAZE::PLinkResolver::findDatabase(animationId));
        amaGameApplication::s_onDatabaseUnloading(DAZE::PLinkResolver::findDatabase(mediaId));
        amaGameApplication::s_onDatabaseUnloading(nullptr);
        EXPECT_EQ(animations->getAnimationDatabaseCount(), 0u);
        EXPECT_EQ(audio->getMediaDatabaseCount(), 0u);
        for (uint32_t id : {animationId, mediaId, mixedId})
            DAZE::PLinkResolver::unload(id);
        Korrin::aumAudioManager::s_destroy();
    }

    // No scene object type is registered in this build: no node has an owner.
    TEST_F(Levels, TheNodeOwnerFinderAnswersNullWithoutASceneObjectType)
    {
        const uint32_t id = makeDatabase("nodes.pgz", {&DAZE::PRootNode::s_element});
        DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(id);
        ASSERT_NE(database, nullptr);
        auto* root = static_cast<DAZE::PNode*>(database->link("object0"));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(amaGameApplication::s_findNodeOwner(root), nullptr);
        EXPECT_EQ(amaGameApplication::s_findNodeOwner(nullptr), nullptr);
        DAZE::PLinkResolver::unload(id);
    }

    struct FirstLevelCase
    {
        const char* level;
        bool tool;
        uint8_t editorLevelMode;
        const char* call; // the game operation that gets the file; null for none
    };

    // A level file, in any case of its extension, goes to the game: the tool and the editor level mode
    // load it into the main session, the game loads it as a level file.
    TEST_F(Levels, ALevelFileGoesToTheGameByItsKind)
    {
        const std::vector<FirstLevelCase> cases = {
            {"TITLE.SLE", false, 0, "loadLevelFile"},
            {"menu.sletxt", false, 0, "loadLevelFile"},
            {"town.sle", true, 0, "loadLevel"},
            {"town.sle", false, 1, "loadLevel"},
            {"", false, 0, nullptr},
        };
        RecordingGame game;
        Korrin::wgaGameManager::s_setGameInterface(&game);
        for (const FirstLevelCase& entry : cases)
        {
            SCOPED_TRACE(entry.level);
            game.calls.clear();
            config()->levelToLoad = CommonCore::ccFileName(entry.level);
            config()->editorLevelMode = entry.editorLevelMode;
            m_application->setTool(entry.tool);
            EXPECT_EQ(m_application->loadFirstLevel(), 1u);
            if (entry.call == nullptr)
            {
                EXPECT_TRUE(game.calls.empty());
            }
            else
                EXPECT_EQ(game.calls,
                          (std::vector<std::string>{std::string(entry.call) + " " + config()->levelToLoad.c_str() + " in 1000"}));
        }
        config()->editorLevelMode = 0;
        config()->levelToLoad = CommonCore::ccFileName("");
    }

    // Any other file opens a level named after it with ".sle", with its scene root, made active in the
    // main session.
    TEST_F(Levels, AModelFileOpensAsTheActiveLevelOfTheMainSession)
    {
        config()->levelToLoad = CommonCore::ccFileName("barrel.pgz");
        EXPECT_EQ(m_application->loadFirstLevel(), 1u);
        Korrin::wgaLevelManager* levels = Korrin::wgaLevelManager::s_instance;
        ASSERT_NE(levels, nullptr);
        const uint32_t active = levels->getActiveLevel(Korrin::amaSessionManager::kMainSessionId);
        ASSERT_NE(active, 0u);
        Korrin::wgaLevelLock lock(active);
        ASSERT_NE(lock.getLevel(), nullptr);
        EXPECT_STREQ(lock.getLevel()->getFileName().c_str(), "barrel.sle");
        EXPECT_EQ(lock.getLevel()->getSessionId(), Korrin::amaSessionManager::kMainSessionId);
        EXPECT_EQ(lock.getLevel()->getOptions(), 63u);
        EXPECT_NE(lock.getLevel()->getSceneRoot(), nullptr);
        lock.unlock();
        config()->levelToLoad = CommonCore::ccFileName("");
        EXPECT_EQ(m_application->openModelAsLevel(nullptr), 0u);
        EXPECT_EQ(m_application->openModelAsLevel(""), 0u);
    }

    // The request goes to the game with the main session current; without a game it is refused.
    TEST_F(Levels, ALevelChangeRequestReachesTheGameInTheMainSession)
    {
        EXPECT_FALSE(m_application->requestChangeSessionLevel(CommonCore::ccFileName("castle.sle")));
        RecordingGame game;
        Korrin::wgaGameManager::s_setGameInterface(&game);
        EXPECT_TRUE(m_application->requestChangeSessionLevel(CommonCore::ccFileName("castle.sle")));
        EXPECT_EQ(game.calls, (std::vector<std::string>{"loadLevel castle.sle in 1000"}));
    }

    // Each list object of the file becomes a context of its name holding its files; binding loads them;
    // unloading destroys them and empties the list. A missing file makes no context.
    TEST_F(Levels, TheCommonLevelResourcesMakeOneContextPerListAndGoAgain)
    {
        EXPECT_FALSE(m_application->loadCommonLevelResources()) << "no list file yet";
        EXPECT_EQ(m_application->getCommonLevelContexts().size(), 0u);
        m_run.makeFolder("boot/data/level");
        m_run.write("boot/data/level/common_level_resources.slrt", "not a scene file");
        // Whether the scene reader accepts the text or not, a file without lists makes no context.
        m_application->loadCommonLevelResources();
        EXPECT_EQ(m_application->getCommonLevelContexts().size(), 0u);
        EXPECT_EQ(DAZE::PLinkResolver::findDatabaseByName("common_level_resources.slrt"), 0u) << "nothing is left registered";

        // The list file: two lists, saved as a binary scene file.
        {
            DAZE::PResult result = DAZE::PE_FUNCTION_FAILED;
            const uint32_t id = DAZE::PLinkResolver::createDatabase("common_source.slrt", "", &result);
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
            ASSERT_NE(database, nullptr);
            const std::vector<std::pair<const char*, std::vector<const char*>>> lists = {{"commonA", {"rocks.pgz", "trees.pgz"}},
                                                                                         {"commonB", {"water.pgz"}}};
            for (const auto& [name, files] : lists)
            {
                auto* list =
                    static_cast<Korrin::urmLevelFilesList*>(database->createObject(&Korrin::urmLevelFilesList::s_element, name, &result));
                ASSERT_NE(list, nullptr);
                ASSERT_EQ(database->addObject(list), DAZE::PE_NO_ERROR);
                CommonCore::ccVector<CommonCore::ccFileName> names;
                for (const char* file : files)
                    names.push_back(CommonCore::ccFileName(file));
                list->addFiles(names, false);
            }
            DAZE::PMemoryStream out(uint64_t(0), false);
            ASSERT_EQ(database->save(&out, true), DAZE::PE_NO_ERROR);
            m_run.write("boot/data/level/common_level_resources.slrt",
                        std::string(reinterpret_cast<const char*>(out.getBuffer()), static_cast<std::size_t>(out.size())));
            DAZE::PLinkResolver::releaseWriteLock(database);
            DAZE::PLinkResolver::unload(id);
        }

        ASSERT_TRUE(m_application->loadCommonLevelResources());
        const CommonCore::ccVector<uint32_t>& contexts = m_application->getCommonLevelContexts();
        ASSERT_EQ(contexts.size(), 2u);
        Korrin::urmResourceManager& resources = Korrin::urmResourceManager::s_utilityResourceManager;
        const std::vector<std::pair<std::string, uint32_t>> expected = {{"commonA", 2u}, {"commonB", 1u}};
        for (uint32_t i = 0; i < 2; ++i)
        {
            Korrin::urmResourceContext* context = resources.lockContext(contexts[i]);
            ASSERT_NE(context, nullptr);
            EXPECT_EQ(std::string(context->getName()), expected[i].first);
            EXPECT_EQ(context->getResourcesCount(), expected[i].second);
            resources.unlockContext(context);
        }
        EXPECT_EQ(DAZE::PLinkResolver::findDatabaseByName("common_level_resources.slrt"), 0u) << "the list database is unloaded";

        m_application->bindCommonLevelResources();
        const std::vector<uint32_t> ids(contexts.begin(), contexts.end());
        m_application->unloadCommonLevelResources();
        EXPECT_EQ(m_application->getCommonLevelContexts().size(), 0u);
        for (uint32_t id : ids)
            EXPECT_EQ(resources.lockContext(id), nullptr);
    }
}
