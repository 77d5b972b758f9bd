// The graphic model node: its element, its streaming item's file list, its editor creation path and the
// hooks of loaded model and customisation databases.
#include "Engine/Display/DisplayNode/dnoGraphicModel.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityResourceManager/urmDatabaseProxy.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "SceneCore/Core/PDataBlock.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PElement.h"

#include <cstring>

namespace Korrin
{
    int32_t dnoGraphicModel::s_databaseFileAttributeId = 0;
    int32_t dnoGraphicModel::s_overrideAutoLODAttributeId = 0;
    int32_t dnoGraphicModel::s_overrideAutoShadowAttributeId = 0;
    int32_t dnoGraphicModel::s_lodAttributeIds[8] = {};
    int32_t dnoGraphicModel::s_isCustomizedAttributeId = 0;
    int32_t dnoGraphicModel::s_distanceShadowAttributeId = 0;
    int32_t dnoGraphicModel::s_useAutoAnimationAttributeId = 0;
    int32_t dnoGraphicModel::s_alwaysAnimatedAttributeId = 0;
    int32_t dnoGraphicModel::s_dayNightAnimationChannelAttributeId = 0;
    int32_t dnoGraphicModel::s_shadowChannelsAttributeId = 0;

    namespace
    {
        DAZE::PAttributeDefinition s_graphicModelAttributes[] = {
            {"databaseFile", &dnoGraphicModel::s_databaseFileAttributeId, DAZE::PAT_STRING},
            {"overrideAutoLOD", &dnoGraphicModel::s_overrideAutoLODAttributeId, DAZE::PAT_INT32},
            {"overrideAutoShadow", &dnoGraphicModel::s_overrideAutoShadowAttributeId, DAZE::PAT_INT32},
            {"lod0", &dnoGraphicModel::s_lodAttributeIds[0], DAZE::PAT_FLOAT},
            {"lod1", &dnoGraphicModel::s_lodAttributeIds[1], DAZE::PAT_FLOAT},
            {"lod2", &dnoGraphicModel::s_lodAttributeIds[2], DAZE::PAT_FLOAT},
            {"lod3", &dnoGraphicModel::s_lodAttributeIds[3], DAZE::PAT_FLOAT},
            {"lod4", &dnoGraphicModel::s_lodAttributeIds[4], DAZE::PAT_FLOAT},
            {"lod5", &dnoGraphicModel::s_lodAttributeIds[5], DAZE::PAT_FLOAT},
            {"lod6", &dnoGraphicModel::s_lodAttributeIds[6], DAZE::PAT_FLOAT},
            {"lod7", &dnoGraphicModel::s_lodAttributeIds[7], DAZE::PAT_FLOAT},
            {"isCustomized", &dnoGraphicModel::s_isCustomizedAttributeId, DAZE::PAT_INT32},
            {"distanceShadow", &dnoGraphicModel::s_distanceShadowAttributeId, DAZE::PAT_FLOAT},
            {"useAutoAnimation", &dnoGraphicModel::s_useAutoAnimationAttributeId, DAZE::PAT_INT32},
            {"alwaysAnimated", &dnoGraphicModel::s_alwaysAnimatedAttributeId, DAZE::PAT_INT32},
            {"dayNightAnimationChannel", &dnoGraphicModel::s_dayNightAnimationChannelAttributeId, DAZE::PAT_INT32},
            {"shadowChannels", &dnoGraphicModel::s_shadowChannelsAttributeId, DAZE::PAT_INT32},
        };

        constexpr const char* kModelNameSuffix = "-graMod";
        constexpr const char* kSpeedTreeObjectName = "SpeedTreeInfo";
        constexpr const char* kCustomisationDatabasePrefix = "c-";

        // Brings the world matrices of a node and its whole subtree up to date, parents before their
        // children. Iterative: a deep subtree cannot exhaust the stack.
        void updateSubtreeGlobalMatrices(DAZE::PNode* top)
        {
            DAZE::PNode* node = top;
            while (node != nullptr)
            {
                node->updateGlobalMatrix();
                if (node->getFirstChild() != nullptr)
                {
                    node = node->getFirstChild();
                    continue;
                }
                while (node != top && node->getNextSibling() == nullptr)
                    node = node->getParent();
                node = node == top ? nullptr : node->getNextSibling();
            }
        }

        bool discardDataAfterBind(DAZE::PObject* object, void*)
        {
            auto* block = static_cast<DAZE::PDataBlock*>(object);
            block->setFlags(uint16_t(block->getFlags() | DAZE::PRenderDeviceBound::FLAG_DISCARD_LOCAL_AFTER_BIND));
            return true;
        }

        bool markCustomisationBlock(DAZE::PObject* object, void* discard)
        {
            if (*static_cast<const bool*>(discard))
                discardDataAfterBind(object, nullptr);
            static_cast<DAZE::PDataBlock*>(object)->setLabel(dnoGraphicModel::kCustomisationDataBlockTag);
            return true;
        }
    }

    DAZE::PElement dnoGraphicModel::s_element("GRAPHICMODELNODE", &dnoGraphicModel::s_create, &DAZE::PNode::s_element,
                                              s_graphicModelAttributes,
                                              int32_t(sizeof(s_graphicModelAttributes) / sizeof(s_graphicModelAttributes[0])), 0,
                                              sizeof(dnoGraphicModel));

    // ---- The resources item ----

    void dnoGraphicModelResources::set(const char* baseMesh, const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                                       const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes)
    {
        m_baseMesh = CommonCore::ccFileName(baseMesh != nullptr ? baseMesh : "");
        if (mergeMeshes != nullptr && mergeMeshes != &m_mergeMeshes)
        {
            m_mergeMeshes.clear();
            for (const CommonCore::ccFileName& name : *mergeMeshes)
                m_mergeMeshes.push_back(name);
        }
        if (deformationMeshes != nullptr && deformationMeshes != &m_deformationMeshes)
        {
            m_deformationMeshes.clear();
            for (const CommonCore::ccFileName& name : *deformationMeshes)
                m_deformationMeshes.push_back(name);
        }
        refresh();
    }

    bool dnoGraphicModelResources::addHandle(const char* name)
    {
        // An empty name names no file: it adds no handle.
        if (name == nullptr || name[0] == 0)
            return false;
        return acquireResource(CommonCore::ccFileName(name)) != nullptr;
    }

    void dnoGraphicModelResources::refresh()
    {
        while (!m_resourceHandles.empty())
            releaseResource(m_resourceHandles[m_resourceHandles.size() - 1]);
        setEnabled(true);
        m_mergeCount = 0;
        m_deformationCount = 0;

        // The picking variant of the base mesh, in the file layer's variant notation.
        CommonCore::ccString picking(m_baseMesh.c_str() != nullptr ? m_baseMesh.c_str() : "");
        picking += "|picking";
        m_pickingMesh = CommonCore::ccFileName(picking.c_str());

        addHandle(m_baseMesh.c_str());
        for (const CommonCore::ccFileName& name : m_mergeMeshes)
            if (addHandle(name.c_str()))
                ++m_mergeCount;
        for (const CommonCore::ccFileName& name : m_deformationMeshes)
            if (addHandle(name.c_str()))
                ++m_deformationCount;
        if (CommonCore::getApplicationType() == CommonCore::ccEApplicationType_Tool)
            addHandle(m_pickingMesh.c_str());
    }

    const char* dnoGraphicModelResources::getHandleName(uint32_t index) const
    {
        if (index >= m_resourceHandles.size())
            return nullptr;
        const urmProxyHandle* handle = m_resourceHandles[index];
        return handle != nullptr ? handle->getFileName() : nullptr;
    }

    const char* dnoGraphicModelResources::getBaseMesh() const { return getHandleName(0); }

    const char* dnoGraphicModelResources::getMergeMesh(uint32_t index) const
    {
        return index < m_mergeCount ? getHandleName(1 + index) : nullptr;
    }

    const char* dnoGraphicModelResources::getDeformationMesh(uint32_t index) const
    {
        return index < m_deformationCount ? getHandleName(1 + m_mergeCount + index) : nullptr;
    }

    // ---- The node ----

    dnoGraphicModel::dnoGraphicModel(DAZE::PDatabase* database, const char* name) : PNode(database, name), m_resources(this)
    {
        setIsTransient(true);
        setNodeMask(getNodeMask() | kPickingDataPendingBit);
    }

    dnoGraphicModel::~dnoGraphicModel() { m_resources.detachFromContexts(); }

    DAZE::PObject* dnoGraphicModel::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) dnoGraphicModel(database, name);
    }

    DAZE::PElement* dnoGraphicModel::getElement() const { return &s_element; }

    bool dnoGraphicModel::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }

    dnoGraphicModel* dnoGraphicModel::s_createGraphicModel(DAZE::PDatabase* database, const char* fileName, wgaLayer* layer,
                                                           const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                                                           const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes,
                                                           bool fix3DSMaxOrientation)
    {
        if (database == nullptr || fileName == nullptr || fileName[0] == 0)
            return nullptr;
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        wgaLevel* level = levels != nullptr ? levels->getLevelFromDatabase(database->getId()) : nullptr;
        if (level == nullptr)
            return nullptr;
        // No layer type exists in this engine yet, so no caller can hold a layer whose root would take
        // the model: a model is placed under the level's transient root, and a given layer is refused
        // rather than ignored.
        if (layer != nullptr)
            return nullptr;
        DAZE::PNode* parent = level->getTransientRoot();
        if (parent == nullptr)
            return nullptr;

        // The file name without directories, its extension replaced by the model suffix, unique in the
        // database; the name is plain text (a percent sign in it is not a format).
        CommonCore::ccString baseName(fileName);
        CommonCore::ccStringUtil::getFileName(baseName);
        CommonCore::ccStringUtil::removeExtension(baseName);
        baseName += kModelNameSuffix;
        DAZE::PDatabaseUniqueNameHelper name(database, "%s", baseName.c_str());
        if (name.getName() == nullptr)
            return nullptr;

        DAZE::PResult result = DAZE::PE_NO_ERROR;
        DAZE::PObject* object = database->createObject(&s_element, name.getName(), &result);
        if (object == nullptr)
            return nullptr;
        if (object->getName() == nullptr || database->addObject(object) != DAZE::PE_NO_ERROR)
        {
            delete object;
            return nullptr;
        }
        auto* model = static_cast<dnoGraphicModel*>(object);
        parent->addChild(model);
        model->m_resources.set(fileName, mergeMeshes, deformationMeshes);
        updateSubtreeGlobalMatrices(model);
        model->m_fix3DSMaxOrientation = fix3DSMaxOrientation;
        return model;
    }

    dnoGraphicModel* dnoGraphicModel::s_editorCreateGraphicModel(DAZE::PDatabase* database, const char* fileName, wgaLayer* layer,
                                                                 const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                                                                 const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes,
                                                                 bool fix3DSMaxOrientation)
    {
        // The level's streaming manager does not exist yet: the resources item stays unregistered, and
        // the model unlinked, until a streaming context takes it.
        return s_createGraphicModel(database, fileName, layer, mergeMeshes, deformationMeshes, fix3DSMaxOrientation);
    }

    // ---- Hooks of loaded databases ----

    void dnoGraphicModel::onDatabaseLoaded(DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        if (CommonCore::getApplicationTag() == kSpeedTreeApplicationTag && database->link(kSpeedTreeObjectName) != nullptr)
            database->forEachObjectOfType(&DAZE::PDataBlock::s_element, &discardDataAfterBind, nullptr);
    }

    void dnoGraphicModel::onCustomisationDatabaseLoaded(DAZE::PDatabase* database)
    {
        if (database == nullptr)
            return;
        const char* name = database->getName();
        if (name == nullptr || std::strncmp(name, kCustomisationDatabasePrefix, std::strlen(kCustomisationDatabasePrefix)) != 0)
            return;
        bool discard = CommonCore::getApplicationType() != CommonCore::ccEApplicationType_Tool;
        database->forEachObjectOfType(&DAZE::PDataBlock::s_element, &markCustomisationBlock, &discard);
    }
}
