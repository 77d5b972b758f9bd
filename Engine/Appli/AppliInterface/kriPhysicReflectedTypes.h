// Reflection registration of the engine interface's physics descriptors.
// Each function is called once by the reflection manager during start-up, in its fixed order.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace CommonCore
{
    class ccReflectedTypeBuilder;
}

namespace Korrin
{
    // Registers its classes with their reflected fields, bases first: kriPhysicBodyDesc, the body descriptor.
    KORRIN_API void registerKriPhysicBodyDescReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescBase, the base of the
    // shape descriptors.
    KORRIN_API void registerKriPhysicShapeDescBaseReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescBox, the box shape
    // descriptor.
    KORRIN_API void registerKriPhysicShapeDescBoxReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescHeightField, the height-
    // field shape descriptor.
    KORRIN_API void registerKriPhysicShapeDescHeightFieldReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescSphere, the sphere shape
    // descriptor.
    KORRIN_API void registerKriPhysicShapeDescSphereReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescMesh, the mesh shape
    // descriptor.
    KORRIN_API void registerKriPhysicShapeDescMeshReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeDescCapsule, the capsule shape
    // descriptor.
    KORRIN_API void registerKriPhysicShapeDescCapsuleReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicActorDesc, the base of the actor
    // descriptors.
    KORRIN_API void registerKriPhysicActorDescReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicStaticMeshActorDesc, the static
    // mesh actor descriptor.
    KORRIN_API void registerKriPhysicStaticMeshActorDescReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicShapeBasedActorDesc, the shape-
    // based actor descriptor.
    KORRIN_API void registerKriPhysicShapeBasedActorDescReflectedType(CommonCore::ccReflectedTypeBuilder& builder);

    // Registers its classes with their reflected fields, bases first: kriPhysicDynamicMeshActorDesc, the dynamic
    // mesh actor descriptor.
    KORRIN_API void registerKriPhysicDynamicMeshActorDescReflectedType(CommonCore::ccReflectedTypeBuilder& builder);
}
