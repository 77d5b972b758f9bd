// The pool table of the engine's element types and its set-up.
#include "Engine/Appli/AppliMain/amaElementPools.h"

#include "Common/CommonCore/ccCommonDocumentClasses.h"
#include "SceneCore/Core/PElement.h"

namespace Korrin
{
    namespace
    {
        const amaSElementPoolRow kElementPoolTable[kElementPoolRowCount] = {
            {"MEMORYSTATS", 20},
            {"CUSTOMPROPERTYVIEWER", 20},
            {"DEBUGMANAGER", 20},
            {"GlobalParameters", 20},
            {"DAN_ANIMATION_SPLITTER", 20},
            {"DAN_ANIMATION_SPLIT", 20},
            {"DAN_SKELETON", 20},
            {"DAN_JOINT", 20},
            {"IK_CONTROLLER", 20},
            {"LIPSYNC_PHONEM_CONTROLLERSET", 20},
            {"LIPSYNC_PHONEM_TIMER", 150},
            {"DAN_ANIMATION_TIME_CONTROLLER", 20},
            {"DAN_BLENDSPACE_TIME_CONTROLLER", 20},
            {"LIPSYNC_PHONEM_CONTROLLER", 150},
            {"danTimeController", 20},
            {"DAN_BODYPART_BLENDER", 20},
            {"LIPSYNC_CONTROLLER", 20},
            {"MUTABLE_TIME_CONTROLLER", 20},
            {"DAN_ANIMATION_CONTROLLER", 200},
            {"DAN_BLENDSPACE_CONTROLLER", 200},
            {"DAN_INERTIALIZATION_CONTROLLER", 20},
            {"DAN_SLOT_WEIGHT_BLENDER_CONTROLLER", 20},
            {"DAN_ANIMATION_BLENDER", 100},
            {"SIMPLEEVENTCONTROLLER", 20},
            {"ENTITYANIMATIONNETWORK", 20},
            {"NODEANIMATIONNETWORK", 20},
            {"DAN_LOOK_AT", 20},
            {"DAN_RANGE_TIME_CONTROLLER", 20},
            {"SPLITANIMATIONNETWORK", 300},
            {"ANIMATIONSWITCHBLENDERCONTROLLER", 20},
            {"ANIMATIONTRANSITIONCONTROLLER", 100},
            {"ATTACHMENT", 20},
            {"Cubemap", 20},
            {"CubemapEntry", 20},
            {"VolumetricFogZone", 20},
            {"LightProbeVolume", 20},
            {"LightProbeVolumeEntry", 20},
            {"Decal", 20},
            {"FxLightning", 20},
            {"DynamicWeather", 20},
            {"GRAPHICMODELNODE", 20},
            {"Light", 20},
            {"PARTICLESYSTEM", 20},
            {"PARTICLEEMITTER", 20},
            {"TERRAIN", 20},
            {"PORTAL", 20},
            {"VISIBILITYPROBE", 20},
            {"SHAPE", 20},
            {"BOXSHAPE", 20},
            {"POLYGONSHAPE", 20},
            {"EMITTER_FOREIGNUSERDATA", 20},
            {"dpaSettings", 20},
            {"UberPostProcess", 20},
            {"LightBehavior", 20},
            {"SOUNDEMITTER", 20},
            {"SOUNDBANKITEM", 20},
            {"RANDOMSOUNDBANKITEM", 20},
            {"SMATRANSITION", 20},
            {"GAMECOMPONENT", 20},
            {"Cutscene", 20},
            {"GroupObject", 20},
            {"ACTOR", 20},
            {"COMPONENT", 20},
            {"BLENDTREE", 20},
            {"BODYPART_ANIMTREE", 20},
            {"SIMPLEANIMBLENDTREE", 20},
            {"LIPSYNC_BLENDER", 20},
            {"PHYSICCOMPONENTBASE", 20},
            {"ARTICULATED", 20},
            {"CAPSULECONTROLLER", 20},
            {"RIGIDBODY", 20},
            {"SOUNDCOMPONENT", 20},
            {"SOUNDKEYCOMPONENT", 20},
            {"SOUNDRANDOMCOMPONENT", 20},
            {"WGADETECTION", 20},
            {"WGADYNAMICTRIGGER", 20},
            {"WGADYNAMICTRIGGERTARGET", 20},
            {"WGASTATICTRIGGER", 20},
            {"WGASTATICTRIGGERTARGET", 20},
            {"UberPostProcessZoneComponent", 20},
            {"LevelProperties", 20},
            {"STREAMINGZONE", 20},
            {"wgaWind", 20},
            {"PATHNETWORK", 20},
            {"WGALAYER", 20},
            {"WGAMASTERLAYER", 20},
            {"WGATRANSIENTLAYER", 20},
            {"LAYERROOT", 20},
            {"VISIBILITYZONE", 20},
            {"LEVELSTATE", 20},
            {"AMBIENCEZONE", 20},
            {"AMBIENCEZONETARGET", 20},
            {"STREAMINGSCHEDULER", 20},
            {"STREAMINGTRIGGER", 20},
            {"TWOWAYSTREAMINGTRIGGER", 20},
            {"WGASTREAMINGTRIGGERTARGET", 20},
            {"STREAMINGZONELIST", 20},
            {"TWOWAYSTREAMINGZONELIST", 20},
            {"STREAMINGZONELISTOBJECT", 20},
            {"CROWDAGENT", 20},
            {"PATHNODE", 20},
        };
    }

    const amaSElementPoolRow* getElementPoolTable() { return kElementPoolTable; }

    void setUpElementPools()
    {
        CommonCore::setUpCommonDocumentClasses();
        for (const amaSElementPoolRow& row : kElementPoolTable)
        {
            DAZE::PElement* element = DAZE::PElement::tokeniseElement(row.elementName);
            // The instance size is the registered class's; without it no pool of the right size exists.
            if (element == nullptr || element->getClassSize() == 0)
                continue;
            element->enablePooledAllocation(element->getClassSize(), row.instancesPerBlock);
        }
    }
}
