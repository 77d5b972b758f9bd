// Reflection registration of the display scene objects.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: dnoSceneObject, the base of the display
    // scene objects.
    KORRIN_API void registerDnoSceneObjectReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoLight.
    KORRIN_API void registerDnoLightReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoLightProbeVolume.
    KORRIN_API void registerDnoLightProbeVolumeReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoCubemap.
    KORRIN_API void registerDnoCubemapReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoShape, the base of the shapes.
    KORRIN_API void registerDnoShapeReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoBoxShape.
    KORRIN_API void registerDnoBoxShapeReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoCylinderShape.
    KORRIN_API void registerDnoCylinderShapeReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoParticleSystemResources.
    KORRIN_API void registerDnoParticleSystemResourcesReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoParticleSystem.
    KORRIN_API void registerDnoParticleSystemReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoParticleEmitterResources.
    KORRIN_API void registerDnoParticleEmitterResourcesReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoParticleEmitter.
    KORRIN_API void registerDnoParticleEmitterReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoGraphicModelResources.
    KORRIN_API void registerDnoGraphicModelResourcesReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoGraphicModel.
    KORRIN_API void registerDnoGraphicModelReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: dnoPortal, the opening between two
    // visibility zones.
    KORRIN_API void registerDnoPortalReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
