// Reflection registration of the display scene objects.
#include "Engine/Display/DisplayNode/dnoReflectedTypes.h"

namespace Korrin
{
    // Registers dnoSceneObject, the base of the display scene objects. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerDnoSceneObjectReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoLight. Its parent reflected type, the scene core's light node (0x3831F318), is not registered
    // in this engine yet, so the class cannot be filed: the builder is left as it was given.
    void registerDnoLightReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoLightProbeVolume. The class is not part of the engine yet, so there is nothing to file: the
    // builder is left as it was given.
    void registerDnoLightProbeVolumeReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoCubemap. The class is not part of the engine yet, so there is nothing to file: the builder is
    // left as it was given.
    void registerDnoCubemapReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoShape, the base of the shapes. The class is not part of the engine yet, so there is nothing to
    // file: the builder is left as it was given.
    void registerDnoShapeReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoBoxShape. The class is not part of the engine yet, so there is nothing to file: the builder is
    // left as it was given.
    void registerDnoBoxShapeReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoCylinderShape. The class is not part of the engine yet, so there is nothing to file: the
    // builder is left as it was given.
    void registerDnoCylinderShapeReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoParticleSystemResources. The class is not part of the engine yet, so there is nothing to file:
    // the builder is left as it was given.
    void registerDnoParticleSystemResourcesReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoParticleSystem. The class is not part of the engine yet, so there is nothing to file: the
    // builder is left as it was given.
    void registerDnoParticleSystemReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoParticleEmitterResources. The class is not part of the engine yet, so there is nothing to file:
    // the builder is left as it was given.
    void registerDnoParticleEmitterResourcesReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoParticleEmitter. The class is not part of the engine yet, so there is nothing to file: the
    // builder is left as it was given.
    void registerDnoParticleEmitterReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoGraphicModelResources. The item holds only the mesh lists of the editor's creation path so far
    // and is not read or written through reflection yet: the builder is left as it was given.
    void registerDnoGraphicModelResourcesReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoGraphicModel. Its parent reflected type, dnoSceneObject, is not registered in this engine yet,
    // so the class cannot be filed: the builder is left as it was given.
    void registerDnoGraphicModelReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers dnoPortal, the opening between two visibility zones. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerDnoPortalReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
