// The QA teleport: the level and the target reach the game with the facing of the level's "pla_hero"
// when it is an entity that the game counts as a game object, else (1, 0, 0, 0); nothing is asked
// without an active level or without a game.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/World/WorldActor/wacEntity.h"
#include "Engine/World/WorldActor/wacEntityManager.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/tests/gcoTestGameInterface.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace amaGameApplicationTeleport_test
{
    using DAZE::PMatrix4;
    using Korrin::amaSessionManager;
    using Vectormath::Aos::Vector4;

    struct TeleportCall
    {
        Korrin::wgaLevel* level;
        Vector4 position;
        Vector4 direction;
    };

    // A game that records the teleports and answers the game-object query as told.
    class TeleportGame final : public Korrin::gcoTestGameInterface
    {
    public:
        void getPlayerStart(Korrin::wgaLevel* level, const Vector4& position, const Vector4& direction) override
        {
            calls.push_back({level, position, direction});
        }
        bool objectFlagQuery3(Korrin::gcoGameObject*) override { return isGameObject; }

        bool isGameObject = true;
        std::vector<TeleportCall> calls;
    };

    // What the level's "pla_hero" is.
    enum class Hero
    {
        None,
        Node,
        Unbound,
        Bound,
        BoundWithoutRoot,
    };

    // The hero's world matrix with the given first axis.
    PMatrix4 facingAlong(float x, float y, float z)
    {
        return PMatrix4(Vector4(x, y, z, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
                        Vector4(50.0f, 60.0f, 70.0f, 1.0f));
    }

    // A started tool host with the main session current on the test's thread.
    class Teleport : public amaTestToolHost::ToolHostTest
    {
    protected:
        void TearDown() override
        {
            shutDownAsTool();
            ToolHostTest::TearDown();
        }

        // A new model level made the main session's active level, holding the hero as told; its id.
        uint32_t makeActiveLevel(const std::string& name, Hero hero, const PMatrix4& world)
        {
            const uint32_t levelId = m_application->openModelAsLevel((name + ".pgz").c_str());
            EXPECT_NE(levelId, 0u);
            Korrin::wgaLevelManager* levels = Korrin::wgaLevelManager::s_instance;
            EXPECT_TRUE(levels != nullptr && levels->setActiveLevel(levelId, amaSessionManager::kMainSessionId));
            Korrin::wgaLevelLock lock(levelId);
            if (lock.getLevel() == nullptr || hero == Hero::None)
                return levelId;
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(lock.getLevel()->getDatabaseId(), false);
            EXPECT_NE(database, nullptr);
            if (database == nullptr)
                return levelId;
            auto* node = static_cast<DAZE::PNode*>(
                database->createObject(&DAZE::PNode::s_element, hero == Hero::Node ? "pla_hero" : "pla_hero_root", nullptr));
            EXPECT_NE(node, nullptr);
            if (node != nullptr)
            {
                EXPECT_EQ(database->addObject(node), DAZE::PE_NO_ERROR);
                node->setGlobalMatrix(world);
            }
            if (hero != Hero::Node)
            {
                Korrin::wacEntity* entity = Korrin::wacEntityManager::s_createEntity(*database, "pla_hero");
                EXPECT_NE(entity, nullptr);
                if (entity != nullptr)
                {
                    if (hero != Hero::BoundWithoutRoot)
                        entity->setRootNode(node);
                    if (hero != Hero::Unbound)
                        entity->getGameObjectHandle()->setPtr(&m_gameObject);
                }
            }
            DAZE::PLinkResolver::releaseWriteLock(database);
            return levelId;
        }

        int m_gameObject = 0;
    };

    struct FacingCase
    {
        const char* name;
        Hero hero;
        bool gameSaysGameObject;
        PMatrix4 world;
        Vector4 facing;
    };

    TEST_F(Teleport, TheGameGetsTheLevelTheTargetAndTheHerosFacing)
    {
        const Vector4 defaultFacing(1.0f, 0.0f, 0.0f, 0.0f);
        const FacingCase cases[] = {
            {"hero: its first axis normalised", Hero::Bound, true, facingAlong(0.0f, 3.0f, 4.0f), Vector4(0.0f, 0.6f, 0.8f, 0.0f)},
            {"hero turned back", Hero::Bound, true, facingAlong(-2.0f, 0.0f, 0.0f), Vector4(-1.0f, 0.0f, 0.0f, 0.0f)},
            {"no pla_hero", Hero::None, true, facingAlong(0.0f, 1.0f, 0.0f), defaultFacing},
            {"pla_hero is a node", Hero::Node, true, facingAlong(0.0f, 1.0f, 0.0f), defaultFacing},
            {"pla_hero without game object", Hero::Unbound, true, facingAlong(0.0f, 1.0f, 0.0f), defaultFacing},
            {"the game says no game object", Hero::Bound, false, facingAlong(0.0f, 1.0f, 0.0f), defaultFacing},
            {"hero without root node faces along the identity", Hero::BoundWithoutRoot, true, facingAlong(0.0f, 1.0f, 0.0f), defaultFacing},
            {"hero scaled to nothing", Hero::Bound, true, facingAlong(0.0f, 0.0f, 0.0f), defaultFacing},
            {"hero with a broken matrix", Hero::Bound, true, facingAlong(NAN, 1.0f, 0.0f), defaultFacing},
        };
        TeleportGame game;
        Korrin::wgaGameManager::s_setGameInterface(&game);
        Korrin::amaThreadSessionContext session(amaSessionManager::kMainSessionId);
        const Vector4 target(120.0f, -35.0f, 100.0f, 1.0f);
        uint32_t index = 0;
        for (const FacingCase& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            const uint32_t levelId = makeActiveLevel("teleport" + std::to_string(index++), entry.hero, entry.world);
            ASSERT_NE(levelId, 0u);
            game.isGameObject = entry.gameSaysGameObject;
            game.calls.clear();
            m_application->teleportPlayersQA(target);
            ASSERT_EQ(game.calls.size(), 1u);
            const TeleportCall& call = game.calls[0];
            EXPECT_EQ(call.level, Korrin::wgaLevelManager::s_instance->getLevel(levelId));
            for (int i = 0; i < 4; ++i)
            {
                EXPECT_EQ(call.position[i], target[i]) << i;
                EXPECT_FLOAT_EQ(call.direction[i], entry.facing[i]) << i;
            }
        }
    }

    // Without an active level in the calling session, or without a game, nothing is asked.
    TEST_F(Teleport, NothingIsAskedWithoutAnActiveLevelOrAGame)
    {
        TeleportGame game;
        Korrin::wgaGameManager::s_setGameInterface(&game);
        const Vector4 target(1.0f, 2.0f, 3.0f, 1.0f);
        {
            // A session that does not exist has no active level.
            Korrin::amaThreadSessionContext noSession(4242);
            m_application->teleportPlayersQA(target);
        }
        EXPECT_TRUE(game.calls.empty());

        Korrin::amaThreadSessionContext session(amaSessionManager::kMainSessionId);
        ASSERT_NE(makeActiveLevel("teleport_nogame", Hero::Bound, facingAlong(0.0f, 1.0f, 0.0f)), 0u);
        Korrin::wgaGameManager::s_setGameInterface(nullptr);
        m_application->teleportPlayersQA(target);
        EXPECT_TRUE(game.calls.empty());

        // The same level with the game back gets the call.
        Korrin::wgaGameManager::s_setGameInterface(&game);
        m_application->teleportPlayersQA(target);
        ASSERT_EQ(game.calls.size(), 1u);
        EXPECT_FLOAT_EQ(game.calls[0].direction[1], 1.0f);
    }
}
