// Tests of the reflection manager: creation and teardown, the fixed order of the registration functions,
// the game module's part in registration, the prototype node pools and the class of a scene object.
#include "Engine/World/WorldCore/wcoReflectionManager.h"

#include "Common/CommonCore/ccReflectedTypeBuilder.h"
#include "Common/CommonCore/ccReflection.h"
#include "Common/CommonCore/ccReflectionTypeTraits.h"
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

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace wcoReflectionManager_test
{
    using namespace CommonCore;
    using namespace Korrin;

    namespace ids = ccReflectedTypeIds;

    constexpr uint32_t kGameThingId = 0x7E530001;
    constexpr uint32_t kUnregisteredId = 0x7E530002;

    // The common value types, in their registration order, then the scene core's name-hash entry.
    const uint32_t kCommonTypeIds[] = {
        ids::kBool,           ids::kChar,          ids::kUnsignedChar,
        ids::kShort,          ids::kUnsignedShort, ids::kInt,
        ids::kUnsignedInt,    ids::kInt64,         ids::kUInt64,
        ids::kFloat,          ids::kDouble,        ids::kWChar,
        ids::kVector3,        ids::kVector4,       ids::kPoint3,
        ids::kQuat,           ids::kMatrix3,       ids::kMatrix4,
        ids::kTransform3,     ids::kPMatrix4,      ids::kString,
        ids::kUniString,      ids::kFileName,      ids::kTag,
        ids::kBufferedTag32,  ids::kBufferedTag64, ids::kReference,
        ids::kColor,          ids::kColorRGBA,     ids::kVector,
        ids::kStdPair,        ids::kStaticArray,   DAZE::kObjectHashEntryTypeId,
        DAZE::kObjectClassId, DAZE::kNodeClassId,
    };

    // What the game module's registration saw when it was called.
    struct GameCall
    {
        int calls = 0;
        const ccReflectedTypeRegistry* registry = nullptr;
        uint32_t typesBefore = 0;
    };
    GameCall s_gameCall;

    // A game module that files one class of its own and one under an id the engine already holds.
    void registerGameTypes(ccReflectedTypeBuilder& builder)
    {
        ++s_gameCall.calls;
        s_gameCall.registry = &builder.getRegistry();
        s_gameCall.typesBefore = builder.getRegistry().getTypeCount();
        builder.beginClassType(0, kGameThingId, "GameThing", nullptr, nullptr).addField<int>("value", 0);
        builder.beginClassType(0, ids::kInt, "GameInt", nullptr, nullptr).addField<float>("ratio", 0);
        builder.finish();
    }

    // A scene object as getClassOf sees it: it answers the class information of its own class.
    struct SceneObject
    {
        const ccReflectedClassInfo* info = nullptr;
        const ccReflectedClassInfo* getReflectedClass() const { return info; }
    };

    class ReflectionManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ(wcoReflectionManager::s_instance, nullptr);
            s_gameCall = GameCall{};
            wcoReflectionManager::s_gameTypeRegistration = nullptr;
        }

        void TearDown() override
        {
            wcoReflectionManager::s_gameTypeRegistration = nullptr;
            wcoReflectionManager::s_destroy();
            EXPECT_EQ(wcoReflectionManager::s_instance, nullptr);
        }
    };

    TEST_F(ReflectionManager, CreationAndTeardown)
    {
        wcoReflectionManager* manager = wcoReflectionManager::s_create();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(wcoReflectionManager::s_instance, manager);
        EXPECT_EQ(manager->getTypeCount(), 0u);
        EXPECT_EQ(wcoReflectionManager::s_create(), manager) << "a second creation keeps the instance";

        manager->registerTypes();
        EXPECT_GT(manager->getTypeCount(), 0u);
        // Destroying frees every registered type with the manager (the leak check of the test run sees any left).
        wcoReflectionManager::s_destroy();
        EXPECT_EQ(wcoReflectionManager::s_instance, nullptr);
    }

    TEST_F(ReflectionManager, DestroyWithoutCreateLeavesNoInstance)
    {
        wcoReflectionManager::s_destroy();
        EXPECT_EQ(wcoReflectionManager::s_instance, nullptr);
    }

    TEST_F(ReflectionManager, RegistrationFunctionsRunInTheirFixedOrder)
    {
        struct Step
        {
            const char* name;
            wcoReflectionManager::RegistrationFunction function;
        };
        // The common value types, the scene core, then the engine's modules with bases before derived classes.
        const Step expected[] = {
            {"registerCommonCoreReflectedTypes", &registerCommonCoreReflectedTypes},
            {"registerDAZEReflectedTypes", &DAZE::registerDAZEReflectedTypes},
            {"registerWacEntityReflectedType", &registerWacEntityReflectedType},
            {"registerWacComponentReflectedType", &registerWacComponentReflectedType},
            {"registerWacGameComponentReflectedType", &registerWacGameComponentReflectedType},
            {"registerWgaStaticTriggerTargetReflectedType", &registerWgaStaticTriggerTargetReflectedType},
            {"registerWgaTwoWayStreamingZoneListReflectedType", &registerWgaTwoWayStreamingZoneListReflectedType},
            {"registerWgaStaticTriggerReflectedType", &registerWgaStaticTriggerReflectedType},
            {"registerIntensityEffectReflectedType", &registerIntensityEffectReflectedType},
            {"registerDreLightHelperReflectedType", &registerDreLightHelperReflectedType},
            {"registerAucCoAudioComponentReflectedType", &registerAucCoAudioComponentReflectedType},
            {"registerAucCoAudioComponentWithEventsReflectedType", &registerAucCoAudioComponentWithEventsReflectedType},
            {"registerAucCoAudioEmitterReflectedType", &registerAucCoAudioEmitterReflectedType},
            {"registerAucCoAudioZoneReflectedType", &registerAucCoAudioZoneReflectedType},
            {"registerSmaSoundKeyComponentReflectedType", &registerSmaSoundKeyComponentReflectedType},
            {"registerSmaSoundRandomComponentReflectedType", &registerSmaSoundRandomComponentReflectedType},
            {"registerSmuSoundZoneTargetReflectedType", &registerSmuSoundZoneTargetReflectedType},
            {"registerKriPhysicBodyDescReflectedType", &registerKriPhysicBodyDescReflectedType},
            {"registerKriPhysicShapeDescBaseReflectedType", &registerKriPhysicShapeDescBaseReflectedType},
            {"registerKriPhysicShapeDescBoxReflectedType", &registerKriPhysicShapeDescBoxReflectedType},
            {"registerKriPhysicShapeDescHeightFieldReflectedType", &registerKriPhysicShapeDescHeightFieldReflectedType},
            {"registerKriPhysicShapeDescSphereReflectedType", &registerKriPhysicShapeDescSphereReflectedType},
            {"registerKriPhysicShapeDescMeshReflectedType", &registerKriPhysicShapeDescMeshReflectedType},
            {"registerKriPhysicShapeDescCapsuleReflectedType", &registerKriPhysicShapeDescCapsuleReflectedType},
            {"registerKriPhysicActorDescReflectedType", &registerKriPhysicActorDescReflectedType},
            {"registerKriPhysicStaticMeshActorDescReflectedType", &registerKriPhysicStaticMeshActorDescReflectedType},
            {"registerKriPhysicShapeBasedActorDescReflectedType", &registerKriPhysicShapeBasedActorDescReflectedType},
            {"registerKriPhysicDynamicMeshActorDescReflectedType", &registerKriPhysicDynamicMeshActorDescReflectedType},
            {"registerPhActorComponentBaseReflectedType", &registerPhActorComponentBaseReflectedType},
            {"registerPhActorComponentRigidBodyReflectedType", &registerPhActorComponentRigidBodyReflectedType},
            {"registerDnoSceneObjectReflectedType", &registerDnoSceneObjectReflectedType},
            {"registerDnoLightReflectedType", &registerDnoLightReflectedType},
            {"registerDnoLightProbeVolumeReflectedType", &registerDnoLightProbeVolumeReflectedType},
            {"registerDnoCubemapReflectedType", &registerDnoCubemapReflectedType},
            {"registerDnoShapeReflectedType", &registerDnoShapeReflectedType},
            {"registerDnoBoxShapeReflectedType", &registerDnoBoxShapeReflectedType},
            {"registerDnoCylinderShapeReflectedType", &registerDnoCylinderShapeReflectedType},
            {"registerDnoParticleSystemResourcesReflectedType", &registerDnoParticleSystemResourcesReflectedType},
            {"registerDnoParticleSystemReflectedType", &registerDnoParticleSystemReflectedType},
            {"registerDnoParticleEmitterResourcesReflectedType", &registerDnoParticleEmitterResourcesReflectedType},
            {"registerDnoParticleEmitterReflectedType", &registerDnoParticleEmitterReflectedType},
            {"registerDnoGraphicModelResourcesReflectedType", &registerDnoGraphicModelResourcesReflectedType},
            {"registerDnoGraphicModelReflectedType", &registerDnoGraphicModelReflectedType},
            {"registerWgaVisibilityZoneReflectedType", &registerWgaVisibilityZoneReflectedType},
            {"registerDnoPortalReflectedType", &registerDnoPortalReflectedType},
            {"registerGumBaseReflectedType", &registerGumBaseReflectedType},
            {"registerGumElementReflectedType", &registerGumElementReflectedType},
            {"registerGumTextPresenterReflectedType", &registerGumTextPresenterReflectedType},
            {"registerWpaNavShapeBaseReflectedType", &registerWpaNavShapeBaseReflectedType},
            {"registerWpaNavLinkReflectedType", &registerWpaNavLinkReflectedType},
        };
        uint32_t count = 0;
        const wcoReflectionManager::Registration* registrations = wcoReflectionManager::s_getRegistrations(count);
        ASSERT_EQ(count, sizeof(expected) / sizeof(expected[0]));
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_STREQ(registrations[i].name, expected[i].name) << "step " << i;
            EXPECT_EQ(registrations[i].function, expected[i].function) << expected[i].name;
        }
    }

    TEST_F(ReflectionManager, WithoutGameModuleOnlyTheEngineTypesAreRegistered)
    {
        wcoReflectionManager* manager = wcoReflectionManager::s_create();
        ASSERT_NE(manager, nullptr);
        manager->registerTypes();

        // The common value types come first, in their order, then the scene core's name-hash entry and its object and node classes; the
        // engine's modules have no types of their own yet, and no game module adds any.
        const ccVector<ccReflectedTypeEntry>& entries = manager->getEntries();
        ASSERT_EQ(entries.size(), sizeof(kCommonTypeIds) / sizeof(kCommonTypeIds[0]));
        for (uint32_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].first, kCommonTypeIds[i]) << "entry " << i;
            EXPECT_EQ(entries[i].second->registry, manager);
            EXPECT_EQ(entries[i].second->registryIndex, int32_t(i));
        }
        EXPECT_EQ(s_gameCall.calls, 0);
    }

    TEST_F(ReflectionManager, TheGameModuleRegistersLastOnTheSameBuilder)
    {
        wcoReflectionManager::s_gameTypeRegistration = &registerGameTypes;
        wcoReflectionManager* manager = wcoReflectionManager::s_create();
        ASSERT_NE(manager, nullptr);
        manager->registerTypes();

        const uint32_t commonCount = sizeof(kCommonTypeIds) / sizeof(kCommonTypeIds[0]);
        ASSERT_EQ(s_gameCall.calls, 1);
        EXPECT_EQ(s_gameCall.registry, manager);
        EXPECT_EQ(s_gameCall.typesBefore, commonCount) << "every engine registration ran before the game module's";

        // The game's own class joins the registry at the end; its class under the id of "int" is refused and the
        // engine's type stays.
        ASSERT_EQ(manager->getTypeCount(), commonCount + 1);
        EXPECT_EQ(manager->getEntries()[commonCount].first, kGameThingId);
        const ccReflectedClassType* thing = manager->findType(kGameThingId);
        ASSERT_NE(thing, nullptr);
        EXPECT_STREQ(thing->name.c_str(), "GameThing");
        ASSERT_EQ(thing->fields.size(), 1u);
        EXPECT_EQ(thing->serializedFieldCount, 1u) << "the registration was ended";
        const ccReflectedType* integer = manager->getType(ids::kInt);
        ASSERT_NE(integer, nullptr);
        EXPECT_EQ(integer->getKind(), ccEReflectedTypeKind_Fundamental);
        EXPECT_STREQ(integer->name.c_str(), "int");
    }

    TEST_F(ReflectionManager, InitCreatesTheNodePoolsAndTerminateDestroysThem)
    {
        wcoReflectionManager::s_gameTypeRegistration = &registerGameTypes;
        wcoReflectionManager* manager = wcoReflectionManager::s_create();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->init());
        EXPECT_EQ(s_gameCall.calls, 1);
        const ccReflectedClassType* thing = manager->findType(kGameThingId);
        ASSERT_NE(thing, nullptr);

        {
            // Nodes can be made while the pools exist.
            Prototype prototype(*manager, thing);
            EXPECT_NE(prototype.createRoot(thing), nullptr);
        }
        wcoReflectionManager::terminate();
        Prototype afterwards(*manager, thing);
        EXPECT_EQ(afterwards.createRoot(thing), nullptr) << "no node without the pools";
    }

    TEST_F(ReflectionManager, ClassOfAnObject)
    {
        wcoReflectionManager::s_gameTypeRegistration = &registerGameTypes;
        wcoReflectionManager* manager = wcoReflectionManager::s_create();
        ASSERT_NE(manager, nullptr);
        manager->registerTypes();

        static const ccReflectedClassInfoOf<SceneObject> s_thingInfo(kGameThingId);
        static const ccReflectedClassInfoOf<SceneObject> s_intInfo(ids::kInt);
        static const ccReflectedClassInfoOf<SceneObject> s_unregisteredInfo(kUnregisteredId);
        const SceneObject thing{&s_thingInfo};
        const SceneObject fundamental{&s_intInfo};
        const SceneObject unregistered{&s_unregisteredInfo};
        const SceneObject withoutInfo{nullptr};

        EXPECT_EQ(manager->getClassOf(&thing), manager->findType(kGameThingId));
        EXPECT_NE(manager->getClassOf(&thing), nullptr);
        EXPECT_EQ(manager->getClassOf(&fundamental), nullptr) << "registered, but not a class";
        EXPECT_EQ(manager->getClassOf(&unregistered), nullptr);
        EXPECT_EQ(manager->getClassOf(&withoutInfo), nullptr);
        EXPECT_EQ(manager->getClassOf(static_cast<const SceneObject*>(nullptr)), nullptr);
    }
} // namespace wcoReflectionManager_test
