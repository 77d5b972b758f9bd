// Placing scene nodes in world space.
#include "Engine/World/WorldExtra/wexNodeHelpers.h"

#include "SceneCore/Core/PNode.h"

namespace Korrin::WorldExtra
{
    DAZE::PNode* setWorldMatrix(DAZE::PNode* node, const DAZE::PMatrix4& world)
    {
        if (node == nullptr)
            return nullptr;
        DAZE::PNode* parent = node->getParent();
        if (parent == nullptr)
            node->setLocalMatrix(world);
        else
            DAZE::PNode::setLocalMatrixFromGlobal(node, world, parent->getGlobalMatrix());
        node->setGlobalMatrix(world);
        return parent;
    }

    void setWorldPosition(DAZE::PNode* node, const Vectormath::Aos::Vector3& position)
    {
        if (node == nullptr)
            return;
        DAZE::PMatrix4 world = node->getGlobalMatrix();
        world.setElem(3, 0, position.getX());
        world.setElem(3, 1, position.getY());
        world.setElem(3, 2, position.getZ());
        setWorldMatrix(node, world);
    }
}
