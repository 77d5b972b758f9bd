// The engine's one registry of reflected types: created and filled once during start-up by the registration
// functions of the common library, the scene core, the engine's modules and the game module, in a fixed order.
#include "Engine/World/WorldCore/wcoReflectionManager.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Engine/Appli/AppliInterface/kriPhysicReflectedTypes.h"
#include "Engine/Audio/AudioComponent/aucReflectedTypes.h"
#include "Engine/Display/DisplayNode/dnoReflectedTypes.h"
#include "Engine/Display/DisplayRender/dreReflectedTypes.h"
#include "Engine/Gui/GuiMain/gumReflectedTypes.h"
#include "Engine/Physic/phReflectedTypes.h"
#include "Engine/Sound/SoundMain/smaReflectedTypes.h"
#include "Engine/Sound/SoundMusic/smuReflectedTypes.h"
#include "Engine/World/WorldActor/wacReflectedTypes.h"
#include "Engine/World/WorldCore/wcoCommonCoreReflectedTypes.h"
#include "Engine/World/WorldCore/wcoPrototype.h"
#include "Engine/World/WorldGame/wgaReflectedTypes.h"
#include "Engine/World/WorldPath/wpaReflectedTypes.h"
#include "SceneCore/Core/DAZEReflectedTypes.h"

#include <new>

namespace Korrin
{
    namespace
    {
        constexpr const char* kSourceFile = "Engine/World/WorldCore/wcoReflectionManager";

#define WCO_REGISTRATION(function) wcoReflectionManager::Registration{#function, &function}

        // Bases come before the classes derived from them, within a function and across the list: a class
        // whose parent is not registered yet would be filed as a root class.
        constexpr wcoReflectionManager::Registration s_registrations[] = {
            WCO_REGISTRATION(registerCommonCoreReflectedTypes),
            wcoReflectionManager::Registration{"registerDAZEReflectedTypes", &DAZE::registerDAZEReflectedTypes},
            // World entities and components.
            WCO_REGISTRATION(registerWacEntityReflectedType),
            WCO_REGISTRATION(registerWacComponentReflectedType),
            WCO_REGISTRATION(registerWacGameComponentReflectedType),
            // Static triggers.
            WCO_REGISTRATION(registerWgaStaticTriggerTargetReflectedType),
            WCO_REGISTRATION(registerWgaTwoWayStreamingZoneListReflectedType),
            WCO_REGISTRATION(registerWgaStaticTriggerReflectedType),
            // The display effect and the light helper.
            WCO_REGISTRATION(registerIntensityEffectReflectedType),
            WCO_REGISTRATION(registerDreLightHelperReflectedType),
            // Audio components.
            WCO_REGISTRATION(registerAucCoAudioComponentReflectedType),
            WCO_REGISTRATION(registerAucCoAudioComponentWithEventsReflectedType),
            WCO_REGISTRATION(registerAucCoAudioEmitterReflectedType),
            WCO_REGISTRATION(registerAucCoAudioZoneReflectedType),
            // Sound components.
            WCO_REGISTRATION(registerSmaSoundKeyComponentReflectedType),
            WCO_REGISTRATION(registerSmaSoundRandomComponentReflectedType),
            WCO_REGISTRATION(registerSmuSoundZoneTargetReflectedType),
            // Physics descriptors.
            WCO_REGISTRATION(registerKriPhysicBodyDescReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescBaseReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescBoxReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescHeightFieldReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescSphereReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescMeshReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeDescCapsuleReflectedType),
            WCO_REGISTRATION(registerKriPhysicActorDescReflectedType),
            WCO_REGISTRATION(registerKriPhysicStaticMeshActorDescReflectedType),
            WCO_REGISTRATION(registerKriPhysicShapeBasedActorDescReflectedType),
            WCO_REGISTRATION(registerKriPhysicDynamicMeshActorDescReflectedType),
            // Physics components.
            WCO_REGISTRATION(registerPhActorComponentBaseReflectedType),
            WCO_REGISTRATION(registerPhActorComponentRigidBodyReflectedType),
            // Display scene objects.
            WCO_REGISTRATION(registerDnoSceneObjectReflectedType),
            WCO_REGISTRATION(registerDnoLightReflectedType),
            WCO_REGISTRATION(registerDnoLightProbeVolumeReflectedType),
            WCO_REGISTRATION(registerDnoCubemapReflectedType),
            WCO_REGISTRATION(registerDnoShapeReflectedType),
            WCO_REGISTRATION(registerDnoBoxShapeReflectedType),
            WCO_REGISTRATION(registerDnoCylinderShapeReflectedType),
            WCO_REGISTRATION(registerDnoParticleSystemResourcesReflectedType),
            WCO_REGISTRATION(registerDnoParticleSystemReflectedType),
            WCO_REGISTRATION(registerDnoParticleEmitterResourcesReflectedType),
            WCO_REGISTRATION(registerDnoParticleEmitterReflectedType),
            WCO_REGISTRATION(registerDnoGraphicModelResourcesReflectedType),
            WCO_REGISTRATION(registerDnoGraphicModelReflectedType),
            // Visibility.
            WCO_REGISTRATION(registerWgaVisibilityZoneReflectedType),
            WCO_REGISTRATION(registerDnoPortalReflectedType),
            // GUI.
            WCO_REGISTRATION(registerGumBaseReflectedType),
            WCO_REGISTRATION(registerGumElementReflectedType),
            WCO_REGISTRATION(registerGumTextPresenterReflectedType),
            // Navigation.
            WCO_REGISTRATION(registerWpaNavShapeBaseReflectedType),
            WCO_REGISTRATION(registerWpaNavLinkReflectedType),
        };

#undef WCO_REGISTRATION
    }

    wcoReflectionManager::RegistrationFunction wcoReflectionManager::s_gameTypeRegistration = nullptr;
    wcoReflectionManager* wcoReflectionManager::s_instance = nullptr;

    wcoReflectionManager* wcoReflectionManager::s_create()
    {
        if (s_instance != nullptr)
            return s_instance;
        static_assert(alignof(wcoReflectionManager) <= 16, "the memory hooks return 16-byte aligned blocks");
        void* block = CommonCore::memoryAlloc(sizeof(wcoReflectionManager), kSourceFile, __LINE__, nullptr);
        if (block == nullptr)
            return nullptr;
        s_instance = ::new (block) wcoReflectionManager();
        return s_instance;
    }

    void wcoReflectionManager::s_destroy()
    {
        wcoReflectionManager* manager = s_instance;
        s_instance = nullptr;
        if (manager == nullptr)
            return;
        // The registry's destructor destroys and frees every type it holds, then its entry vector.
        manager->~wcoReflectionManager();
        CommonCore::memoryFree(manager, kSourceFile, __LINE__);
    }

    bool wcoReflectionManager::init()
    {
        const bool poolsReady = PrototypeNode::s_createNodePools();
        registerTypes();
        return poolsReady;
    }

    void wcoReflectionManager::registerTypes()
    {
        CommonCore::ccReflectedTypeBuilder builder(*this);
        for (const Registration& registration : s_registrations)
            registration.function(builder);
        if (s_gameTypeRegistration != nullptr)
            s_gameTypeRegistration(builder);
        builder.finish();
    }

    void wcoReflectionManager::terminate()
    {
        // Each pool reports its unfreed nodes before it is destroyed.
        PrototypeNode::s_destroyNodePools();
    }

    const wcoReflectionManager::Registration* wcoReflectionManager::s_getRegistrations(uint32_t& count)
    {
        count = uint32_t(sizeof(s_registrations) / sizeof(s_registrations[0]));
        return s_registrations;
    }
}
