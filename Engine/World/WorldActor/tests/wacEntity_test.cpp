// The entity's game-facing part: the handle of its game object, the game-object query that asks the
// game only about a bound object, and the world matrix it reports with and without a root node.
#include "Engine/World/WorldActor/wacEntity.h"

#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Game/GameCore/ginGameObjectHandle.h"
#include "Game/GameCore/tests/gcoTestGameInterface.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace wacEntity_test
{
    using namespace Korrin;
    using DAZE::PMatrix4;
    using Vectormath::Aos::Vector4;

    // A game that records which objects its flag query was asked about and gives a fixed answer.
    class QueryGame final : public gcoTestGameInterface
    {
    public:
        bool objectFlagQuery3(gcoGameObject* object) override
        {
            asked.push_back(object);
            return answer;
        }
        bool answer = true;
        std::vector<const gcoGameObject*> asked;
    };

    class Entity : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            m_database = new DAZE::PDatabase("wacEntity_test");
            m_entity = static_cast<wacEntity*>(m_database->createObject(&wacEntity::s_element, "pla_hero", nullptr));
            ASSERT_NE(m_entity, nullptr);
            ASSERT_EQ(m_database->addObject(m_entity), 0u);
        }
        void TearDown() override
        {
            wgaGameManager::s_setGameInterface(nullptr);
            delete m_database;
            DAZE::terminateCore();
        }

        DAZE::PDatabase* m_database = nullptr;
        wacEntity* m_entity = nullptr;
    };

    TEST_F(Entity, StartsWithoutGameObjectAndHandsOutItsOwnHandle)
    {
        ginGameObjectHandle* handle = m_entity->getGameObjectHandle();
        ASSERT_NE(handle, nullptr);
        EXPECT_FALSE(handle->isValid());
        EXPECT_EQ(handle->getPtr(), nullptr);
        // The address is that of the stored handle: binding through it binds the entity.
        int gameObject = 0;
        handle->setPtr(&gameObject);
        EXPECT_EQ(m_entity->getGameObjectHandle(), handle);
        EXPECT_EQ(static_cast<const wacEntity*>(m_entity)->getGameObjectHandle()->getPtr(), &gameObject);
    }

    // The game is asked only about a bound object, and only while a game module is loaded.
    TEST_F(Entity, GameObjectQueryAsksTheGameOnlyAboutABoundObject)
    {
        struct Case
        {
            const char* name;
            bool bound;
            bool gameLoaded;
            bool gameAnswer;
            bool expected;
            size_t questions;
        };
        const Case cases[] = {
            {"no game object", false, true, true, false, 0},
            {"no game module", true, false, true, false, 0},
            {"the game says yes", true, true, true, true, 1},
            {"the game says no", true, true, false, false, 1},
        };
        int gameObject = 0;
        for (const Case& entry : cases)
        {
            SCOPED_TRACE(entry.name);
            QueryGame game;
            game.answer = entry.gameAnswer;
            wgaGameManager::s_setGameInterface(entry.gameLoaded ? &game : nullptr);
            m_entity->getGameObjectHandle()->setPtr(entry.bound ? &gameObject : nullptr);
            EXPECT_EQ(m_entity->queryGameObject(), entry.expected);
            ASSERT_EQ(game.asked.size(), entry.questions);
            if (entry.questions == 1)
            {
                EXPECT_EQ(static_cast<const void*>(game.asked[0]), &gameObject);
            }
            wgaGameManager::s_setGameInterface(nullptr);
        }
    }

    // The default flag query of the game interface answers false.
    TEST_F(Entity, AGameThatDoesNotAnswerTheQueryMakesNoGameObject)
    {
        class SilentGame final : public gcoTestGameInterface{public : } game;
        wgaGameManager::s_setGameInterface(&game);
        int gameObject = 0;
        m_entity->getGameObjectHandle()->setPtr(&gameObject);
        EXPECT_FALSE(m_entity->queryGameObject());
    }

    TEST_F(Entity, WorldMatrixIsTheRootNodesOrTheIdentity)
    {
        const PMatrix4& identity = m_entity->getWorldMatrix();
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(identity.getElem(column, row), column == row ? 1.0f : 0.0f) << column << "," << row;

        auto* node = static_cast<DAZE::PNode*>(m_database->createObject(&DAZE::PNode::s_element, "pla_hero_root", nullptr));
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(m_database->addObject(node), 0u);
        const PMatrix4 placed(Vector4(0.0f, 2.0f, 0.0f, 0.0f), Vector4(-2.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 2.0f, 0.0f),
                              Vector4(7.0f, 8.0f, 9.0f, 1.0f));
        node->setGlobalMatrix(placed);
        m_entity->setRootNode(node);
        EXPECT_EQ(&m_entity->getWorldMatrix(), &node->getGlobalMatrix());
        EXPECT_EQ(m_entity->getWorldMatrix().getElem(0, 1), 2.0f);
        EXPECT_EQ(m_entity->getWorldMatrix().getElem(3, 2), 9.0f);
        m_entity->setRootNode(nullptr);
    }

    TEST(GameObjectHandle, NamesOneObjectAndCopiesIndependently)
    {
        EXPECT_EQ(sizeof(ginGameObjectHandle), sizeof(void*));
        int first = 0;
        int second = 0;
        ginGameObjectHandle empty;
        EXPECT_FALSE(empty.isValid());
        ginGameObjectHandle handle(&first);
        EXPECT_TRUE(handle.isValid());
        EXPECT_EQ(handle.getPtr(), &first);
        // A move leaves the source naming its object, as a copy does.
        ginGameObjectHandle moved;
        moved = static_cast<ginGameObjectHandle&&>(handle);
        EXPECT_EQ(moved.getPtr(), &first);
        EXPECT_EQ(handle.getPtr(), &first);
        moved.setPtr(&second);
        EXPECT_EQ(handle.getPtr(), &first);
        moved.setPtr(nullptr);
        EXPECT_FALSE(moved.isValid());
    }
}
