// A model file opened as a level (the model node and the viewer light under the scene root), the graphic
// model's creation path, the light's bounds, and the model rows of the loaded-database dispatch.
#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "Engine/Appli/AppliMain/tests/amaTestToolHost.h"

#include "Common/CommonCore/ccCommon.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/Appli/AppliMain/amaSessionManager.h"
#include "Engine/Display/DisplayNode/dnoGraphicModel.h"
#include "Engine/Display/DisplayNode/dnoLight.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"
#include "SceneCore/Core/PNode.h"
#include "SceneCore/Core/PRootNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace amaGameApplicationModelLevel_test
{
    using DAZE::PElement;
    using DAZE::PObject;
    using Korrin::amaGameApplication;
    using Korrin::dnoGraphicModel;
    using Korrin::dnoLight;

    class ModelLevel : public amaTestToolHost::ToolHostTest
    {
    protected:
        void TearDown() override
        {
            Korrin::amaEnvironmentBootConfig::setApplicationTag(m_savedTag);
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);
            shutDownAsTool();
            ToolHostTest::TearDown();
        }

        static uint32_t makeDatabase(const char* name, const std::vector<std::pair<PElement*, std::string>>& objects)
        {
            return amaTestToolHost::makeLoadedDatabase(name, objects);
        }

        // The data block "block" of a database, read under no lock (the test is the only user).
        static DAZE::PDataBlock* block(uint32_t databaseId)
        {
            DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(databaseId);
            PObject* object = database != nullptr ? database->link("block") : nullptr;
            return object != nullptr && object->isTypeOf(&DAZE::PDataBlock::s_element) ? static_cast<DAZE::PDataBlock*>(object) : nullptr;
        }

        Korrin::amaApplicationConfig* config() { return Korrin::amaEnvironment::s_instance->getConfig(); }

        CommonCore::ccEApplicationTag m_savedTag = CommonCore::getApplicationTag();
    };

    // Both node types are scene element types that files and factories find by name.
    TEST_F(ModelLevel, TheModelAndLightElementsAreRegisteredByName)
    {
        EXPECT_EQ(PElement::tokeniseElement("GRAPHICMODELNODE"), &dnoGraphicModel::s_element);
        EXPECT_EQ(PElement::tokeniseElement("Light"), &dnoLight::s_element);
        EXPECT_EQ(dnoGraphicModel::s_element.getAttributeCount(), 17);
        EXPECT_EQ(dnoLight::s_element.getAttributeCount(), 2);
        EXPECT_TRUE(dnoGraphicModel::s_element.isTypeOf(&DAZE::PNode::s_element));
        EXPECT_TRUE(dnoLight::s_element.isTypeOf(&DAZE::PNode::s_element));
        EXPECT_FALSE(dnoLight::s_element.isTypeOf(&dnoGraphicModel::s_element));
        ASSERT_NE(dnoGraphicModel::s_element.findAttribute("dayNightAnimationChannel"), nullptr);
        EXPECT_EQ(dnoGraphicModel::s_element.findAttribute("dayNightAnimationChannel")->type, uint32_t(DAZE::PAT_INT32));
        ASSERT_NE(dnoGraphicModel::s_element.findAttribute("databaseFile"), nullptr);
        EXPECT_EQ(dnoGraphicModel::s_element.findAttribute("databaseFile")->type, uint32_t(DAZE::PAT_STRING));
    }

    struct OpenCase
    {
        const char* file;
        const char* level;
        const char* model;
    };

    // A configured model file opens a new level named after it with ".sle" that shows the model (not
    // pickable) with the viewer light, both under the scene root. A file that does not exist still gives
    // the level with its model node and light: the model reads its meshes only when it is linked.
    TEST_F(ModelLevel, AConfiguredModelFileShowsTheModelWithTheViewerLight)
    {
        const std::vector<OpenCase> cases = {
            {"barrel.pgz", "barrel.sle", "barrel-graMod"},
            {"props/Crate.PGZ", "props/Crate.sle", "crate-graMod"},
        };
        Korrin::wgaLevelManager* levels = Korrin::wgaLevelManager::s_instance;
        ASSERT_NE(levels, nullptr);
        for (const OpenCase& entry : cases)
        {
            SCOPED_TRACE(entry.file);
            config()->levelToLoad = CommonCore::ccFileName(entry.file);
            EXPECT_EQ(m_application->loadFirstLevel(), 1u);
            const uint32_t active = levels->getActiveLevel(Korrin::amaSessionManager::kMainSessionId);
            ASSERT_NE(active, 0u);
            Korrin::wgaLevelLock lock(active);
            Korrin::wgaLevel* level = lock.getLevel();
            ASSERT_NE(level, nullptr);
            EXPECT_STREQ(level->getFileName().c_str(), entry.level);
            DAZE::PNode* root = level->getSceneRoot();
            ASSERT_NE(root, nullptr);
            DAZE::PDatabase* database = DAZE::PLinkResolver::findDatabase(level->getDatabaseId());
            ASSERT_NE(database, nullptr);

            PObject* modelObject = database->link(entry.model);
            ASSERT_NE(modelObject, nullptr);
            ASSERT_TRUE(modelObject->isTypeOf(&dnoGraphicModel::s_element));
            auto* model = static_cast<dnoGraphicModel*>(modelObject);
            EXPECT_EQ(model->getParent(), root);
            EXPECT_FALSE(model->isPickable());
            EXPECT_TRUE(model->isTransient());
            EXPECT_EQ(model->getNodeMask() & dnoGraphicModel::kPickingDataPendingBit, dnoGraphicModel::kPickingDataPendingBit);
            EXPECT_EQ(model->getLinkStep(), 0u);
            EXPECT_FALSE(model->getFix3DSMaxOrientation());
            const std::string file(entry.file);
            ASSERT_NE(model->getResources().getBaseMesh(), nullptr);
            EXPECT_EQ(std::string(model->getResources().getBaseMesh()), file);
            EXPECT_EQ(std::string(model->getResources().getPickingMesh()), file + "|picking");
            EXPECT_EQ(model->getResources().getResourceHandles().size(), 2u) << "the base mesh and, in the editor, its picking variant";

            PObject* lightObject = database->link("viewerLight");
            ASSERT_NE(lightObject, nullptr);
            ASSERT_TRUE(lightObject->isTypeOf(&dnoLight::s_element));
            auto* light = static_cast<dnoLight*>(lightObject);
            EXPECT_EQ(light->getParent(), root);
            for (uint32_t i = 0; i < 4; ++i)
                EXPECT_EQ(light->getColor()[i], 1.0f) << i;
            const DAZE::PEditorVector3 position = light->getGlobalPositionEditor();
            EXPECT_EQ(position.x, -1000.0f);
            EXPECT_EQ(position.y, 1000.0f);
            EXPECT_EQ(position.z, 1000.0f);
            EXPECT_EQ(light->getAttenuation(), 1e19f);
            EXPECT_EQ(light->getShadowType(), uint32_t(dnoLight::ShadowType_None));
            EXPECT_FALSE(light->isCascaded());
            EXPECT_FALSE(light->getEnableCloudShadows());
            EXPECT_EQ(light->getType(), uint32_t(dnoLight::LightType_Point));
            EXPECT_EQ(root->getChildCount(), 2u);
        }
        config()->levelToLoad = CommonCore::ccFileName("");
    }

    // The creation path refuses an empty file name and a database that belongs to no level, and keeps
    // model names unique in their database.
    TEST_F(ModelLevel, TheEditorCreationPathNamesModelsUniquelyAndRefusesWhatHasNoLevel)
    {
        const uint32_t levelId = m_application->openModelAsLevel("barrel.pgz");
        ASSERT_NE(levelId, 0u);
        Korrin::wgaLevelLock lock(levelId);
        ASSERT_NE(lock.getLevel(), nullptr);
        DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(lock.getLevel()->getDatabaseId(), false);
        ASSERT_NE(database, nullptr);
        dnoGraphicModel* second =
            dnoGraphicModel::s_editorCreateGraphicModel(database, "other/barrel.pgz", nullptr, nullptr, nullptr, true);
        ASSERT_NE(second, nullptr);
        EXPECT_STRNE(second->getName(), "barrel-graMod");
        EXPECT_NE(database->link("barrel-graMod"), nullptr);
        EXPECT_TRUE(second->getFix3DSMaxOrientation());
        EXPECT_EQ(second->getParent(), lock.getLevel()->getTransientRoot());
        EXPECT_EQ(dnoGraphicModel::s_editorCreateGraphicModel(database, "", nullptr, nullptr, nullptr, false), nullptr);
        EXPECT_EQ(dnoGraphicModel::s_editorCreateGraphicModel(database, nullptr, nullptr, nullptr, nullptr, false), nullptr);
        EXPECT_EQ(dnoGraphicModel::s_editorCreateGraphicModel(nullptr, "barrel.pgz", nullptr, nullptr, nullptr, false), nullptr);
        DAZE::PLinkResolver::releaseWriteLock(database);
        lock.unlock();

        const uint32_t loose = makeDatabase("loose.pgz", {});
        DAZE::PDatabase* looseDatabase = DAZE::PLinkResolver::writeLock(loose, false);
        ASSERT_NE(looseDatabase, nullptr);
        EXPECT_EQ(dnoGraphicModel::s_editorCreateGraphicModel(looseDatabase, "barrel.pgz", nullptr, nullptr, nullptr, false), nullptr);
        EXPECT_EQ(looseDatabase->link("barrel-graMod"), nullptr) << "nothing is left behind";
        DAZE::PLinkResolver::releaseWriteLock(looseDatabase);
        DAZE::PLinkResolver::unload(loose);
    }

    // The handles list the base mesh, the merge meshes, the deformation meshes and (editor type) the
    // picking variant, in that order; an empty name adds no handle; a set replaces the whole list.
    TEST_F(ModelLevel, TheResourcesListTheMeshFilesInOrder)
    {
        const uint32_t levelId = m_application->openModelAsLevel("base.pgz");
        ASSERT_NE(levelId, 0u);
        Korrin::wgaLevelLock lock(levelId);
        ASSERT_NE(lock.getLevel(), nullptr);
        DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(lock.getLevel()->getDatabaseId(), false);
        ASSERT_NE(database, nullptr);
        PObject* object = database->link("base-graMod");
        ASSERT_NE(object, nullptr);
        Korrin::dnoGraphicModelResources& resources = static_cast<dnoGraphicModel*>(object)->getResources();

        CommonCore::ccVector<CommonCore::ccFileName> merges;
        merges.push_back(CommonCore::ccFileName("arm.pgz"));
        merges.push_back(CommonCore::ccFileName(""));
        merges.push_back(CommonCore::ccFileName("leg.pgz"));
        CommonCore::ccVector<CommonCore::ccFileName> deformations;
        deformations.push_back(CommonCore::ccFileName("cape.pgz"));
        resources.set("body.pgz", &merges, &deformations);
        EXPECT_EQ(resources.getResourceHandles().size(), 5u);
        EXPECT_STREQ(resources.getBaseMesh(), "body.pgz");
        EXPECT_EQ(resources.getMergeCount(), 2u);
        EXPECT_STREQ(resources.getMergeMesh(0), "arm.pgz");
        EXPECT_STREQ(resources.getMergeMesh(1), "leg.pgz");
        EXPECT_EQ(resources.getMergeMesh(2), nullptr);
        EXPECT_EQ(resources.getDeformationCount(), 1u);
        EXPECT_STREQ(resources.getDeformationMesh(0), "cape.pgz");
        EXPECT_EQ(resources.getDeformationMesh(1), nullptr);
        EXPECT_STREQ(resources.getPickingMesh(), "body.pgz|picking");

        // Lists that are not given are kept; the base mesh is replaced.
        resources.set("head.pgz", nullptr, nullptr);
        EXPECT_EQ(resources.getResourceHandles().size(), 5u);
        EXPECT_STREQ(resources.getBaseMesh(), "head.pgz");
        EXPECT_STREQ(resources.getMergeMesh(1), "leg.pgz");
        CommonCore::ccVector<CommonCore::ccFileName> none;
        resources.set("", &none, &none);
        EXPECT_EQ(resources.getResourceHandles().size(), 1u) << "only the picking variant of the empty name";
        EXPECT_EQ(resources.getMergeMesh(0), nullptr);
        DAZE::PLinkResolver::releaseWriteLock(database);
    }

    struct BoundsCase
    {
        uint32_t type;
        float radius;
        float length;
        float minimum[3];
        float maximum[3];
        bool hasExtent;
    };

    // A point or spot light with extent is bounded by max(5, radius) across and half its length more
    // along Y; any other light by the cube of half-size 20.
    TEST_F(ModelLevel, TheLightBoundsFollowItsKindRadiusAndLength)
    {
        const std::vector<BoundsCase> cases = {
            {dnoLight::LightType_Point, 2.0f, 0.0f, {-5, -5, -5}, {5, 5, 5}, true},
            {dnoLight::LightType_Spot, 10.0f, 4.0f, {-10, -12, -10}, {10, 12, 10}, true},
            {dnoLight::LightType_Point, 0.0f, 6.0f, {-5, -8, -5}, {5, 8, 5}, true},
            {dnoLight::LightType_Point, 0.0f, 0.0f, {-20, -20, -20}, {20, 20, 20}, false},
            {dnoLight::LightType_Directional, 0.0f, 0.0f, {-20, -20, -20}, {20, 20, 20}, false},
            {dnoLight::LightType_Directional, 50.0f, 0.0f, {-20, -20, -20}, {20, 20, 20}, true},
        };
        const uint32_t id = makeDatabase("lights.pgz", {{&dnoLight::s_element, "lamp"}});
        DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
        ASSERT_NE(database, nullptr);
        auto* light = static_cast<dnoLight*>(database->link("lamp"));
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->getIntensity(), 10.0f);
        EXPECT_EQ(light->getAttenuation(), 10.0f);
        EXPECT_TRUE(light->getEnableCloudShadows());
        for (const BoundsCase& entry : cases)
        {
            SCOPED_TRACE(std::to_string(entry.type) + " " + std::to_string(entry.radius) + " " + std::to_string(entry.length));
            light->setType(entry.type);
            light->setRadius(entry.radius);
            light->setLength(entry.length);
            EXPECT_EQ(light->updateBounds(), entry.hasExtent);
            for (uint32_t i = 0; i < 3; ++i)
            {
                EXPECT_EQ(light->getBoundsMin()[i], entry.minimum[i]) << i;
                EXPECT_EQ(light->getBoundsMax()[i], entry.maximum[i]) << i;
            }
        }
        DAZE::PLinkResolver::releaseWriteLock(database);
        DAZE::PLinkResolver::unload(id);
    }

    struct PostLoadCase
    {
        const char* name;
        uint32_t applicationType;
        bool speedTree; // the database holds "SpeedTreeInfo"
        bool discard;   // the block ends with option bit 0x4
        const char* label;
    };

    // A model database with tree data reaches the graphic-model post-load; a ".sle" database with root
    // nodes does not. A database of data blocks reaches the customisation post-load, which tags the
    // blocks of "c-" databases and, outside the editor, lets them drop their data after binding.
    TEST_F(ModelLevel, TheModelRowsReachTheGraphicModelHooks)
    {
        Korrin::amaEnvironmentBootConfig::setApplicationTag(dnoGraphicModel::kSpeedTreeApplicationTag);
        const std::vector<PostLoadCase> cases = {
            {"tree.pgz", CommonCore::ccEApplicationType_Tool, true, true, "PDataBlock"},
            {"tree.sle", CommonCore::ccEApplicationType_Tool, true, false, "PDataBlock"},
            {"rock.pgz", CommonCore::ccEApplicationType_Tool, false, false, "PDataBlock"},
            {"c-layer-0.pgz", CommonCore::ccEApplicationType_Tool, false, false, "customisationDataBlock"},
            {"c-layer-0.pgz", CommonCore::ccEApplicationType_Game, false, true, "customisationDataBlock"},
            {"blocks.pgz", CommonCore::ccEApplicationType_Game, false, false, "PDataBlock"},
        };
        for (const PostLoadCase& entry : cases)
        {
            SCOPED_TRACE(std::string(entry.name) + " type " + std::to_string(entry.applicationType));
            Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType(entry.applicationType));
            std::vector<std::pair<PElement*, std::string>> objects = {{&DAZE::PDataBlock::s_element, "block"}};
            if (entry.speedTree)
            {
                objects.push_back({&DAZE::PRootNode::s_element, "root"});
                objects.push_back({&DAZE::PNode::s_element, "SpeedTreeInfo"});
            }
            const uint32_t id = makeDatabase(entry.name, objects);
            ASSERT_NE(block(id), nullptr);
            const uint16_t before = block(id)->getFlags();
            EXPECT_EQ(before & DAZE::PRenderDeviceBound::FLAG_DISCARD_LOCAL_AFTER_BIND, 0);
            DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
            ASSERT_NE(database, nullptr);
            amaGameApplication::s_onDatabaseLinked(database);
            DAZE::PLinkResolver::releaseWriteLock(database);
            EXPECT_EQ(block(id)->getFlags(),
                      uint16_t(before | (entry.discard ? DAZE::PRenderDeviceBound::FLAG_DISCARD_LOCAL_AFTER_BIND : 0)));
            EXPECT_STREQ(block(id)->getLabel(), entry.label);
            DAZE::PLinkResolver::unload(id);
        }
        Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Tool);

        // Without the tree-data tag the model row leaves the blocks alone.
        Korrin::amaEnvironmentBootConfig::setApplicationTag(0);
        const uint32_t id = makeDatabase(
            "tree2.pgz",
            {{&DAZE::PDataBlock::s_element, "block"}, {&DAZE::PNode::s_element, "SpeedTreeInfo"}, {&DAZE::PRootNode::s_element, "root"}});
        ASSERT_NE(block(id), nullptr);
        const uint16_t before = block(id)->getFlags();
        DAZE::PDatabase* database = DAZE::PLinkResolver::writeLock(id, false);
        ASSERT_NE(database, nullptr);
        amaGameApplication::s_onDatabaseLinked(database);
        DAZE::PLinkResolver::releaseWriteLock(database);
        EXPECT_EQ(block(id)->getFlags(), before);
        DAZE::PLinkResolver::unload(id);
    }
}
