// The world's node helpers (namespace Korrin::WorldExtra): placing a scene node in world space while
// it keeps its parent. None keeps state or takes a lock: the caller holds the node's database.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "Platform/Vectormath/Vectormath.h"

namespace DAZE
{
    class PNode;
}

namespace Korrin::WorldExtra
{
    // Sets the local matrix from the world matrix through the affine inverse of the parent's world
    // matrix (the local matrix is the world matrix without a parent) and stores the world matrix as
    // the node's. Children are not touched. The node's parent, or null.
    KORRIN_API DAZE::PNode* setWorldMatrix(DAZE::PNode* node, const DAZE::PMatrix4& world);
    // Replaces x, y and z of the world matrix's translation (w kept), then setWorldMatrix.
    KORRIN_API void setWorldPosition(DAZE::PNode* node, const Vectormath::Aos::Vector3& position);
}
