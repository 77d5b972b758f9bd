// dnoGraphicModel: the scene node that shows a mesh model in a level, naming its meshes by file through
// its streaming item dnoGraphicModelResources; its editor creation path and the hooks that the
// application runs on model and customisation databases once they are loaded.
#pragma once

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccStreamingItem.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PNode.h"

#include <cstdint>

namespace Korrin
{
    class dnoGraphicModel;
    class wgaLayer;

    // The model's streaming item: the base mesh, merge and deformation mesh files and one resource
    // handle per file, in the order base mesh, merge meshes, deformation meshes, then (editor
    // application type only) the base mesh's picking variant.
    class KORRIN_API dnoGraphicModelResources : public CommonCore::ccStreamingItem
    {
    public:
        explicit dnoGraphicModelResources(dnoGraphicModel* owner) : m_owner(owner) {}

        // Assigns the base mesh and each list that is given, then refreshes the handles.
        void set(const char* baseMesh, const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                 const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes);
        // Rebuilds the handle list from the file names.
        void refresh();

        // The name of handle 0; null without handles.
        const char* getBaseMesh() const;
        // The name of handle 1 + index; null when index is not below the merge count.
        const char* getMergeMesh(uint32_t index) const;
        // The name of handle 1 + merge count + index; null when index is not below the deformation count.
        const char* getDeformationMesh(uint32_t index) const;
        const char* getPickingMesh() const { return m_pickingMesh.c_str(); }
        uint32_t getMergeCount() const { return m_mergeCount; }
        uint32_t getDeformationCount() const { return m_deformationCount; }
        dnoGraphicModel* getOwner() const { return m_owner; }

    private:
        const char* getHandleName(uint32_t index) const;
        bool addHandle(const char* name);

        dnoGraphicModel* m_owner;
        uint32_t m_mergeCount = 0;
        uint32_t m_deformationCount = 0;
        CommonCore::ccFileName m_baseMesh;
        CommonCore::ccFileName m_pickingMesh;
        CommonCore::ccVector<CommonCore::ccFileName> m_mergeMeshes;
        CommonCore::ccVector<CommonCore::ccFileName> m_deformationMeshes;
    };

    class KORRIN_API dnoGraphicModel : public DAZE::PNode
    {
    public:
        // "GRAPHICMODELNODE" with its seventeen attributes.
        static DAZE::PElement s_element;
        static int32_t s_databaseFileAttributeId;
        static int32_t s_overrideAutoLODAttributeId;
        static int32_t s_overrideAutoShadowAttributeId;
        static int32_t s_lodAttributeIds[8];
        static int32_t s_isCustomizedAttributeId;
        static int32_t s_distanceShadowAttributeId;
        static int32_t s_useAutoAnimationAttributeId;
        static int32_t s_alwaysAnimatedAttributeId;
        static int32_t s_dayNightAnimationChannelAttributeId;
        static int32_t s_shadowChannelsAttributeId;

        // Node mask bit of a model whose picking data are still to be built.
        static constexpr uint32_t kPickingDataPendingBit = 0x1000;
        // Tag text of the data blocks of a customisation database.
        static constexpr const char* kCustomisationDataBlockTag = "customisationDataBlock";
        // The application tag whose model databases carry tree data ("SpeedTreeInfo").
        static constexpr uint32_t kSpeedTreeApplicationTag = 7;

        // A model made in code is transient (kept out of saved files) and carries the picking bit.
        dnoGraphicModel(DAZE::PDatabase* database, const char* name);
        ~dnoGraphicModel() override;
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // ---- Creation ----
        // The common path: a model named after the file ("-graMod", unique in the database) under the
        // layer's root, or the level's transient root without a layer, naming the meshes; null for an
        // empty file name, a database of no level, a missing parent or a model that cannot be added.
        static dnoGraphicModel* s_createGraphicModel(DAZE::PDatabase* database, const char* fileName, wgaLayer* layer,
                                                     const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                                                     const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes,
                                                     bool fix3DSMaxOrientation);
        // The editor's path: the common path without an animation tree description.
        static dnoGraphicModel* s_editorCreateGraphicModel(DAZE::PDatabase* database, const char* fileName, wgaLayer* layer,
                                                           const CommonCore::ccVector<CommonCore::ccFileName>* mergeMeshes,
                                                           const CommonCore::ccVector<CommonCore::ccFileName>* deformationMeshes,
                                                           bool fix3DSMaxOrientation);

        // ---- Hooks of loaded databases (the database is write-locked by the caller) ----
        // A model database: with the tree-data application tag and an object named "SpeedTreeInfo",
        // every data block keeps its data only until it is bound (option bit 0x4).
        static void onDatabaseLoaded(DAZE::PDatabase* database);
        // A customisation database (name beginning with "c-"): every data block is tagged as a
        // customisation block and, outside the editor, keeps its data only until it is bound.
        static void onCustomisationDatabaseLoaded(DAZE::PDatabase* database);

        // ---- Fields ----
        dnoGraphicModelResources& getResources() { return m_resources; }
        const dnoGraphicModelResources& getResources() const { return m_resources; }
        bool getFix3DSMaxOrientation() const { return m_fix3DSMaxOrientation; }
        uint32_t getLinkStep() const { return m_linkStep; }
        // Whether the editor's picking may select the model (set by default).
        bool isPickable() const { return m_pickable; }
        void setPickable(bool pickable) { m_pickable = pickable; }

    private:
        dnoGraphicModelResources m_resources;
        uint32_t m_linkStep = 0;
        bool m_fix3DSMaxOrientation = false;
        bool m_pickable = true;
    };
}
