// Reflection registration of the engine interface's physics descriptors.
#include "Engine/Appli/AppliInterface/kriPhysicReflectedTypes.h"

namespace Korrin
{
    // Registers kriPhysicBodyDesc, the body descriptor. The class is not part of the engine yet, so there is
    // nothing to file: the builder is left as it was given.
    void registerKriPhysicBodyDescReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescBase, the base of the shape descriptors. The class is not part of the engine
    // yet, so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescBaseReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescBox, the box shape descriptor. The class is not part of the engine yet, so there
    // is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescBoxReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescHeightField, the height-field shape descriptor. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescHeightFieldReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescSphere, the sphere shape descriptor. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescSphereReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescMesh, the mesh shape descriptor. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescMeshReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeDescCapsule, the capsule shape descriptor. The class is not part of the engine yet,
    // so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeDescCapsuleReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicActorDesc, the base of the actor descriptors. The class is not part of the engine yet, so
    // there is nothing to file: the builder is left as it was given.
    void registerKriPhysicActorDescReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicStaticMeshActorDesc, the static mesh actor descriptor. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicStaticMeshActorDescReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicShapeBasedActorDesc, the shape-based actor descriptor. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicShapeBasedActorDescReflectedType(CommonCore::ccReflectedTypeBuilder&) {}

    // Registers kriPhysicDynamicMeshActorDesc, the dynamic mesh actor descriptor. The class is not part of the
    // engine yet, so there is nothing to file: the builder is left as it was given.
    void registerKriPhysicDynamicMeshActorDescReflectedType(CommonCore::ccReflectedTypeBuilder&) {}
}
