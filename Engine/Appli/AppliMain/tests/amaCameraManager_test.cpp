// The camera manager: its internal database and default camera, the main camera of an active level
// with its entity and sound-zone target, the camera operations (target distance, look-at, rotation,
// planes, modes, snapshots), the instance lookups, the level and removal events and camera entities.
#include "Engine/Appli/AppliMain/amaCameraManager.h"

#include "Engine/Appli/AppliInterface/kriEvent.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayRender/dreRenderManager.h"
#include "Engine/Display/DisplayTool/dtoDebugDrawManager.h"
#include "Engine/Sound/SoundMusic/smuSoundZoneTarget.h"
#include "Engine/World/WorldActor/wacEntity.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/DAZECore.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PRootNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace amaCameraManager_test
{
    using namespace Korrin;
    using DAZE::PCameraNode;
    using DAZE::PDatabase;
    using DAZE::PLinkResolver;
    using Vectormath::Aos::Vector3;

    constexpr uint32_t kSession = 3;

    void expectNear(const Vector3& actual, float x, float y, float z, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(actual.getX(), x, tolerance);
        EXPECT_NEAR(actual.getY(), y, tolerance);
        EXPECT_NEAR(actual.getZ(), z, tolerance);
    }

    // A tools host with the scene core, sessions, levels and one session (3) with a level whose
    // database holds a scene root.
    class CameraManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(DAZE::initializeCore(), 0u);
            m_type = amaEnvironmentBootConfig::getApplicationType();
            amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
            m_sessions = amaSessionManager::s_create();
            wgaLevelManager::s_create();
            dtoDebugDrawManager::s_create();
            ASSERT_EQ(m_sessions->createSession(kSession), kSession);
            m_manager = amaCameraManager::s_getInstanceFromSession(kSession);
            ASSERT_NE(m_manager, nullptr);
        }
        void TearDown() override
        {
            m_sessions->destroyAllSessions();
            amaSessionManager::s_destroy();
            wgaLevelManager::s_destroy();
            dtoDebugDrawManager::s_destroy();
            amaEnvironmentBootConfig::setApplicationType(m_type);
            DAZE::terminateCore();
        }

        // A level of the session with a database of that name (and a scene root unless told otherwise).
        wgaLevel* makeLevel(const char* name, bool withRoot = true, uint32_t sessionId = kSession)
        {
            uint32_t levelId = wgaLevelManager::s_instance->createLevel(name, amaSessionManager::kSessionLevelOptions, sessionId);
            wgaLevel* level = wgaLevelManager::s_instance->getLevel(levelId);
            uint32_t databaseId = PLinkResolver::createDatabase(name, nullptr, nullptr);
            level->setDatabaseId(databaseId);
            if (withRoot)
                add(level, &DAZE::PRootNode::s_element, "root");
            return level;
        }

        static PDatabase* database(const wgaLevel* level) { return PLinkResolver::findDatabase(level->getDatabaseId()); }

        static DAZE::PObject* add(const wgaLevel* level, DAZE::PElement* element, const char* name)
        {
            PDatabase* db = database(level);
            DAZE::PObject* object = db->createObject(element, name, nullptr);
            EXPECT_EQ(db->addObject(object), 0u);
            return object;
        }

        PCameraNode* activate(wgaLevel* level)
        {
            EXPECT_TRUE(wgaLevelManager::s_instance->setActiveLevel(level->getLevelId(), kSession));
            return m_manager->getMainCamera();
        }

        amaSessionManager* m_sessions = nullptr;
        amaCameraManager* m_manager = nullptr;

    private:
        CommonCore::ccEApplicationType m_type = CommonCore::ccEApplicationType_Game;
    };

    TEST_F(CameraManager, InitialisationMakesTheInternalDatabaseAndItsDefaultCameraAndDestructionUnloadsThem)
    {
        uint32_t id = PLinkResolver::findDatabaseByName("cameraInternal3");
        ASSERT_NE(id, 0u);
        EXPECT_EQ(m_manager->getInternalDatabase(), id);
        PCameraNode* camera = m_manager->getDefaultCamera();
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(camera->getName(), "defaultCamera");
        EXPECT_EQ(camera->getDatabase()->getId(), id);
        EXPECT_EQ(PLinkResolver::findDatabase(id)->link("defaultCamera"), camera);
        for (uint32_t i = 0; i < amaCameraManager::kSavedCameraCount; ++i)
        {
            EXPECT_FALSE(m_manager->getSavedCamera(i).valid);
            EXPECT_FLOAT_EQ(m_manager->getSavedCamera(i).snapshot.getParameters().nearPlane, 0.1f);
            EXPECT_FLOAT_EQ(m_manager->getSavedCamera(i).snapshot.getParameters().farPlane, 10000.0f);
        }
        // Sessions come and go without leaving their camera databases behind.
        uint32_t count = PLinkResolver::getDatabaseCount();
        m_sessions->destroySession(kSession);
        EXPECT_EQ(PLinkResolver::findDatabaseByName("cameraInternal3"), 0u);
        EXPECT_EQ(PLinkResolver::getDatabaseCount(), count - 1);
    }

    TEST_F(CameraManager, WithoutAMainCameraOperationsAnswerZeroAndChangeNothing)
    {
        EXPECT_EQ(m_manager->getMainCamera(), nullptr);
        EXPECT_EQ(m_manager->getMainCameraMode(), 9u);
        expectNear(m_manager->getMainCameraPosition(), 0.0f, 0.0f, 0.0f, 0.0f);
        expectNear(m_manager->getMainCameraDirection(), 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(m_manager->getMainCameraTargetDistance(), 0.0f);
        EXPECT_EQ(m_manager->getMainCameraNear(), 0.0f);
        EXPECT_EQ(m_manager->getMainCameraFar(), 0.0f);
        // The matrix falls back to the default camera's.
        DAZE::PMatrix4 local = m_manager->getDefaultCamera()->getLocalMatrix();
        local.setElem(3, 0, 42.0f);
        m_manager->getDefaultCamera()->setLocalMatrix(local);
        EXPECT_EQ(m_manager->getMainCameraMatrix().getElem(3, 0), 42.0f);
        m_manager->setMainCameraPosition(Vector3(1.0f, 2.0f, 3.0f));
        m_manager->setMainCameraTargetDistance(5.0f);
        m_manager->setMainCameraMode(ECameraMode_Orbit);
        m_manager->resetMainCameraRoll();
        EXPECT_EQ(m_manager->getMainCameraMode(), 9u);
        expectNear(amaCameraManager::s_getCameraPositionUnsafeThread(), 0.0f, 0.0f, 0.0f, 0.0f);
    }

    TEST_F(CameraManager, ActivatingALevelCreatesATransientMainCameraWithItsEntityAndZoneTarget)
    {
        wgaLevel* level = makeLevel("levelA");
        PCameraNode* camera = activate(level);
        ASSERT_NE(camera, nullptr);
        EXPECT_STREQ(camera->getName(), "MainCamera");
        EXPECT_EQ(camera->getDatabase(), database(level));
        EXPECT_TRUE(camera->isTransient());
        EXPECT_EQ(camera->getMode(), 3u);
        EXPECT_EQ(m_manager->getMainCameraMode(), 3u);

        DAZE::PObject* entityObject = database(level)->link("entityMainCamera");
        ASSERT_NE(entityObject, nullptr);
        ASSERT_TRUE(entityObject->isTypeOf(&wacEntity::s_element));
        auto* entity = static_cast<wacEntity*>(entityObject);
        EXPECT_TRUE(entity->isTransient());
        EXPECT_EQ(entity->getRootNode(), camera);
        auto* zone = static_cast<smuSoundZoneTarget*>(entity->getComponent(&smuSoundZoneTarget::s_element));
        ASSERT_NE(zone, nullptr);
        EXPECT_STREQ(zone->getName(), "ambientZoneTargetMainCamera");
        EXPECT_EQ(zone->getEntity(), entity);
        EXPECT_TRUE(zone->isZoneTargetEnabled());

        // The same level made active again keeps its camera.
        EXPECT_EQ(amaCameraManager::s_getOrCreateMainCamera(level), camera);
        EXPECT_EQ(amaCameraManager::s_findMainCamera(level->getLevelId()), camera);
    }

    TEST_F(CameraManager, AnExistingMainCameraIsKeptWithoutEntityAndAnotherObjectOfThatNameIsNoCamera)
    {
        wgaLevel* level = makeLevel("levelB");
        auto* existing = static_cast<PCameraNode*>(add(level, &PCameraNode::s_element, "MainCamera"));
        existing->setMode(ECameraMode_OrthographicY);
        EXPECT_EQ(activate(level), existing);
        EXPECT_EQ(existing->getMode(), 7u);
        EXPECT_EQ(database(level)->link("entityMainCamera"), nullptr);
        EXPECT_EQ(database(level)->link("ambientZoneTargetMainCamera"), nullptr);

        wgaLevel* other = makeLevel("levelC");
        add(other, &DAZE::PRootNode::s_element, "MainCamera");
        EXPECT_EQ(activate(other), nullptr);
        EXPECT_EQ(amaCameraManager::s_findMainCamera(other), nullptr);
        EXPECT_EQ(m_manager->getMainCameraMode(), 9u);
    }

    TEST_F(CameraManager, TargetDistanceMovesTheCameraAlongItsLineOrAboveTheTarget)
    {
        PCameraNode* camera = activate(makeLevel("levelD"));
        ASSERT_NE(camera, nullptr);
        struct Case
        {
            Vector3 position;
            Vector3 target;
            float distance;
            Vector3 expected;
        };
        const Case cases[] = {
            {Vector3(0.0f, 0.0f, 10.0f), Vector3(0.0f, 0.0f, 0.0f), 5.0f, Vector3(0.0f, 0.0f, 5.0f)},
            {Vector3(3.0f, 4.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), 10.0f, Vector3(6.0f, 8.0f, 0.0f)},
            // A camera sitting on its target goes to target + (0, d, 0).
            {Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 2.0f, 3.0f), 7.0f, Vector3(1.0f, 9.0f, 3.0f)},
        };
        for (const Case& c : cases)
        {
            m_manager->setMainCameraPosition(c.position);
            float* record = amaCameraManager::s_getCurrentRecord(camera);
            record[8] = c.target.getX();
            record[9] = c.target.getY();
            record[10] = c.target.getZ();
            m_manager->setMainCameraTargetDistance(c.distance);
            expectNear(m_manager->getMainCameraPosition(), c.expected.getX(), c.expected.getY(), c.expected.getZ());
            EXPECT_FLOAT_EQ(record[7], c.distance);
            EXPECT_NEAR(m_manager->getMainCameraTargetDistance(), c.distance, 1e-3f);
            // The camera looks at the target.
            Vector3 toTarget = normalize(c.target - m_manager->getMainCameraPosition());
            expectNear(m_manager->getMainCameraDirection(), toTarget.getX(), toTarget.getY(), toTarget.getZ());
        }
    }

    TEST_F(CameraManager, TargetAndDirectionMakeTheCameraLookWithItsRecordUpEvenStraightDown)
    {
        PCameraNode* camera = activate(makeLevel("levelE"));
        ASSERT_NE(camera, nullptr);
        m_manager->setMainCameraPosition(Vector3(0.0f, -10.0f, 0.0f));
        m_manager->setMainCameraTarget(Vector3(0.0f, 0.0f, 0.0f));
        expectNear(m_manager->getMainCameraTarget(), 0.0f, 0.0f, 0.0f);
        expectNear(m_manager->getMainCameraDirection(), 0.0f, 1.0f, 0.0f);
        // X points right and Y up in the image: with up +Z, the Y axis is +Z.
        expectNear(camera->getGlobalMatrix().getCol1().getXYZ(), 0.0f, 0.0f, 1.0f);
        expectNear(camera->getGlobalMatrix().getCol0().getXYZ(), 1.0f, 0.0f, 0.0f);
        expectNear(m_manager->getMainCameraPosition(), 0.0f, -10.0f, 0.0f);

        // The direction keeps the target distance (10) and sets the target ahead.
        m_manager->setMainCameraDirection(Vector3(1.0f, 0.0f, 0.0f));
        expectNear(m_manager->getMainCameraTarget(), 10.0f, -10.0f, 0.0f);
        expectNear(m_manager->getMainCameraDirection(), 1.0f, 0.0f, 0.0f);
        // A direction without length changes nothing.
        m_manager->setMainCameraDirection(Vector3(0.0f, 0.0f, 0.0f));
        expectNear(m_manager->getMainCameraTarget(), 10.0f, -10.0f, 0.0f);

        // Straight down along the up vector: the axes stay finite and the camera looks down.
        m_manager->setMainCameraTarget(Vector3(0.0f, -10.0f, -50.0f));
        const DAZE::PMatrix4& world = camera->getGlobalMatrix();
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_TRUE(std::isfinite(world.getElem(column, row))) << column << "," << row;
        expectNear(m_manager->getMainCameraDirection(), 0.0f, 0.0f, -1.0f);
        // Setting the target onto the camera's own position changes nothing.
        m_manager->setMainCameraTarget(Vector3(0.0f, -10.0f, 0.0f));
        expectNear(m_manager->getMainCameraTarget(), 0.0f, -10.0f, -50.0f);
    }

    TEST_F(CameraManager, RotationIsReadAndWrittenInDegreesAndRollIsReset)
    {
        PCameraNode* camera = activate(makeLevel("levelF"));
        ASSERT_NE(camera, nullptr);
        m_manager->setMainCameraPosition(Vector3(5.0f, 6.0f, 7.0f));
        m_manager->setMainCameraRotation(Vector3(10.0f, 20.0f, 30.0f));
        expectNear(m_manager->getMainCameraRotation(), 10.0f, 20.0f, 30.0f, 1e-2f);
        // The translation stays and the world matrix follows the local one.
        expectNear(m_manager->getMainCameraPosition(), 5.0f, 6.0f, 7.0f);
        EXPECT_EQ(camera->getGlobalMatrix().getElem(0, 1), camera->getLocalMatrix().getElem(0, 1));
        m_manager->resetMainCameraRoll();
        expectNear(m_manager->getMainCameraRotation(), 0.0f, 20.0f, 30.0f, 1e-2f);
        // At the pole the first angle is 0 and the second +-90 degrees.
        m_manager->setMainCameraRotation(Vector3(0.0f, 90.0f, 15.0f));
        expectNear(m_manager->getMainCameraRotation(), 0.0f, 90.0f, 15.0f, 1e-2f);
    }

    TEST_F(CameraManager, PlanesRecomputeTheProjectionAndModesStayWithinTheRecords)
    {
        PCameraNode* camera = activate(makeLevel("levelG"));
        ASSERT_NE(camera, nullptr);
        const float before = camera->getProjectionMatrix().getElem(2, 2);
        m_manager->setMainCameraNear(1.0f);
        m_manager->setMainCameraFar(500.0f);
        EXPECT_EQ(m_manager->getMainCameraNear(), 1.0f);
        EXPECT_EQ(m_manager->getMainCameraFar(), 500.0f);
        EXPECT_NE(camera->getProjectionMatrix().getElem(2, 2), before);
        // Modes 4 and 5 force the near plane to 2 and leaving them restores it.
        m_manager->setMainCameraMode(ECameraMode_Target);
        EXPECT_EQ(m_manager->getMainCameraNear(), 2.0f);
        m_manager->setMainCameraMode(ECameraMode_Fly);
        EXPECT_EQ(m_manager->getMainCameraNear(), 1.0f);
        // A mode beyond the nine records is refused.
        m_manager->setMainCameraMode(static_cast<ECameraMode>(12));
        EXPECT_EQ(m_manager->getMainCameraMode(), 3u);
        const bool orthographic[10] = {false, false, false, false, false, false, true, true, true, false};
        for (uint32_t mode = 0; mode < 10; ++mode)
            EXPECT_EQ(amaCameraManager::s_isOrthographicMode(mode), orthographic[mode]) << mode;
    }

    TEST_F(CameraManager, ASnapshotPutsItsWorldMatrixAndProjectionOnTheCamera)
    {
        PCameraNode* camera = activate(makeLevel("levelH"));
        ASSERT_NE(camera, nullptr);
        PCameraNode* source = m_manager->getDefaultCamera();
        source->getParameters().nearPlane = 3.0f;
        source->getParameters().farPlane = 3000.0f;
        source->setFOV(60.0f);
        DAZE::PMatrix4 world = DAZE::PMatrix4::identity();
        world.setElem(3, 0, 11.0f);
        world.setElem(3, 2, -4.0f);
        source->setLocalMatrix(world);
        source->updateGlobalMatrix();
        DAZE::PCamera snapshot(*source);
        m_manager->resetMainCamera(snapshot);
        expectNear(m_manager->getMainCameraPosition(), 11.0f, 0.0f, -4.0f, 0.0f);
        EXPECT_EQ(camera->getParameters().nearPlane, 3.0f);
        EXPECT_EQ(camera->getParameters().farPlane, 3000.0f);
        EXPECT_EQ(camera->getParameters().getWord(2), 60.0f);
        EXPECT_EQ(camera->getProjectionMatrix().getElem(1, 1), source->getProjectionMatrix().getElem(1, 1));
        // The inverse world matrix follows.
        EXPECT_EQ(camera->getViewMatrix().getElem(3, 0), -11.0f);
    }

    TEST_F(CameraManager, InstancesAreFoundBySessionLevelDatabaseObjectAndCurrentSession)
    {
        wgaLevel* level = makeLevel("levelI");
        PCameraNode* camera = activate(level);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromSession(0), nullptr);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromSession(77), nullptr);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromLevel(0u), nullptr);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromLevel(level->getLevelId()), m_manager);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromLevel(static_cast<const wgaLevel*>(level)), m_manager);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromLevel(static_cast<const PDatabase*>(database(level))), m_manager);
        EXPECT_EQ(amaCameraManager::s_getInstanceFromObject(camera), m_manager);
        // The internal database belongs to no level.
        EXPECT_EQ(amaCameraManager::s_getInstanceFromObject(m_manager->getDefaultCamera()), nullptr);
        EXPECT_EQ(amaCameraManager::s_getInstance(), nullptr);
        m_manager->setMainCameraPosition(Vector3(1.0f, 2.0f, 3.0f));
        amaSessionManager::pushThreadCurrentSessionContextID(kSession);
        EXPECT_EQ(amaCameraManager::s_getInstance(), m_manager);
        EXPECT_EQ(amaCameraManager::s_getConstInstance(), m_manager);
        expectNear(amaCameraManager::s_getCameraPositionUnsafeThread(), 1.0f, 2.0f, 3.0f, 0.0f);
        amaSessionManager::popThreadCurrentSessionContextID();
    }

    TEST_F(CameraManager, LevelEventsRebindTheMainCameraAndRemovalForgetsIt)
    {
        wgaLevel* level = makeLevel("levelJ");
        PCameraNode* camera = activate(level);
        ASSERT_NE(camera, nullptr);
        // Deactivation: the main camera is looked up again in the session's active level, never made.
        kriEvent deactivated;
        deactivated.kind = 2;
        deactivated.subKind = 12;
        deactivated.value = level->getLevelId();
        m_manager->onEvent(deactivated);
        EXPECT_EQ(m_manager->getMainCamera(), camera);

        wgaLevel* bare = makeLevel("levelK");
        amaSessionManager::s_instance->getSession(kSession)->activeLevel = bare->getLevelId();
        m_manager->onEvent(deactivated);
        EXPECT_EQ(m_manager->getMainCamera(), nullptr);
        EXPECT_EQ(database(bare)->link("MainCamera"), nullptr);

        // Activation events make (or find) the level's camera.
        kriEvent activated = deactivated;
        activated.subKind = 11;
        activated.value = bare->getLevelId();
        m_manager->onEvent(activated);
        PCameraNode* made = m_manager->getMainCamera();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(database(bare)->link("MainCamera"), made);
        activated.subKind = 7;
        m_manager->onEvent(activated);
        EXPECT_EQ(m_manager->getMainCamera(), made);

        // An object removed from its level: a main camera that goes is forgotten, not kept dangling.
        kriEvent removed;
        removed.kind = 3;
        removed.subKind = 5;
        removed.object = made;
        m_manager->onEvent(removed);
        EXPECT_EQ(m_manager->getMainCamera(), nullptr);
        EXPECT_EQ(m_manager->getMainCameraMode(), 9u);
    }

    TEST_F(CameraManager, CameraEntitiesAreMadeUnderTheTransientRootEachWithItsOwnEntity)
    {
        wgaLevel* level = makeLevel("levelL");
        wacEntity* first = amaCameraManager::s_createCameraEntity(level);
        wacEntity* second = amaCameraManager::s_createCameraEntity(level);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(first->getName(), "entityCamera");
        EXPECT_NE(first, second);
        for (wacEntity* entity : {first, second})
        {
            EXPECT_TRUE(entity->isTransient());
            ASSERT_NE(entity->getRootNode(), nullptr);
            ASSERT_TRUE(entity->getRootNode()->isTypeOf(&PCameraNode::s_element));
            auto* camera = static_cast<PCameraNode*>(entity->getRootNode());
            EXPECT_TRUE(camera->isTransient());
            EXPECT_EQ(std::strncmp(camera->getName(), "camera", 6), 0);
            EXPECT_EQ(camera->getParent(), level->getTransientRoot());
            EXPECT_EQ(camera->getParameters().farPlane, 1000000.0f);
            EXPECT_EQ(camera->getParameters().nearPlane, 20.0f);
        }
        EXPECT_STREQ(static_cast<PCameraNode*>(first->getRootNode())->getName(), "camera");
        // A level without a scene root has nowhere to put the camera.
        EXPECT_EQ(amaCameraManager::s_createCameraEntity(makeLevel("levelM", false)), nullptr);
        EXPECT_EQ(amaCameraManager::s_createCameraEntity(nullptr), nullptr);
    }

    TEST_F(CameraManager, CameraNodesAreTransientInMode3UnderAUniqueNameTakenLiterally)
    {
        wgaLevel* level = makeLevel("levelN");
        PDatabase* db = database(level);
        PCameraNode* first = amaCameraManager::s_createCameraNode(db, "cam%s%n");
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->getName(), "cam%s%n");
        EXPECT_TRUE(first->isTransient());
        EXPECT_EQ(first->getMode(), 3u);
        EXPECT_EQ(db->link("cam%s%n"), nullptr);
        ASSERT_EQ(db->addObject(first), 0u);
        PCameraNode* second = amaCameraManager::s_createCameraNode(db, "cam%s%n");
        ASSERT_NE(second, nullptr);
        EXPECT_STRNE(second->getName(), "cam%s%n");
        delete second;
        EXPECT_EQ(amaCameraManager::s_createCameraNode(nullptr, "x"), nullptr);
        EXPECT_EQ(amaCameraManager::s_createCameraNode(db, nullptr), nullptr);
    }

    TEST_F(CameraManager, OnlyTheMainSessionsMainCameraIsBoundToTheMainView)
    {
        dreRenderManager* render = dreRenderManager::s_create();
        dreViewOutput mainView(amaSessionManager::kMainSessionId);
        render->setMainViewOutput(&mainView);
        ASSERT_EQ(m_sessions->createSession(amaSessionManager::kMainSessionId), amaSessionManager::kMainSessionId);
        amaCameraManager* mainManager = amaCameraManager::s_getInstanceFromSession(amaSessionManager::kMainSessionId);

        // A camera of session 3 never reaches the main view.
        ASSERT_NE(activate(makeLevel("levelO")), nullptr);
        EXPECT_EQ(mainView.getCamera(), nullptr);

        wgaLevel* first = makeLevel("levelP", true, amaSessionManager::kMainSessionId);
        ASSERT_TRUE(wgaLevelManager::s_instance->setActiveLevel(first->getLevelId(), amaSessionManager::kMainSessionId));
        PCameraNode* firstCamera = mainManager->getMainCamera();
        ASSERT_NE(firstCamera, nullptr);
        EXPECT_EQ(mainView.getCamera(), firstCamera);

        // Another level made active: the view follows its camera.
        wgaLevel* second = makeLevel("levelQ", true, amaSessionManager::kMainSessionId);
        ASSERT_TRUE(wgaLevelManager::s_instance->setActiveLevel(second->getLevelId(), amaSessionManager::kMainSessionId));
        EXPECT_NE(mainManager->getMainCamera(), firstCamera);
        EXPECT_EQ(mainView.getCamera(), mainManager->getMainCamera());

        // The session going away takes its camera from the view.
        m_sessions->destroySession(amaSessionManager::kMainSessionId);
        EXPECT_EQ(mainView.getCamera(), nullptr);
        render->setMainViewOutput(nullptr);
        dreRenderManager::s_destroy();
    }
}
