// phLevel and phWorld: the physics side of a level as the frame drives it. A level's physics level
// waits for and synchronises the simulation results, advances the character controllers and spawns the
// simulation and controller tasks; its physics world spawns the cloth tasks and writes the simulated
// transforms back to the scene nodes. The physics manager keeps one physics level per level id
// (registered by the level's physics set-up); a level without one has no physics work.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace DAZE
{
    class PMatrix4;
}

namespace Korrin
{
    class uthTask;

    class KORRIN_API phWorld
    {
    public:
        virtual ~phWorld() = default;

        // The frame's physics-spawn task, which starts the simulation of this world.
        virtual void setSimulationSpawnTask(uthTask* task) = 0;
        // The barrier that the cloth tasks spawned this frame come before.
        virtual void setClothComputeBarrier(uthTask* barrier) = 0;
        // Spawns the cloth tasks of the frame before the cloth barriers.
        virtual void spawnClothTasks() = 0;
        // Writes the simulated transforms back to the scene nodes.
        virtual void updateNodes() = 0;
    };

    class KORRIN_API phLevel
    {
    public:
        virtual ~phLevel() = default;

        // The level's physics world, or null.
        virtual phWorld* getWorld() = 0;
        // Waits for the simulation results of the previous frame (mode 2: the frame completion's wait).
        virtual void waitResults(uint32_t mode) = 0;
        // The frame synchronisation of the results (the frame passes true and 0).
        virtual void frameSync(bool fetchResults, uint32_t flags) = 0;
        // Advances the character controllers by the step, then finishes their update.
        virtual void advanceControllers(double step) = 0;
        virtual void finishControllerUpdate() = 0;
        // Spawns the controller tasks after the first task and before the second.
        virtual void spawnControllerTasks(uthTask* after, uthTask* before) = 0;
        // Spawns the simulation tasks of the frame.
        virtual void spawnSimulationTasks() = 0;
        // Draws the debug view seen through a view matrix, in a debug mode.
        virtual void drawDebug(const DAZE::PMatrix4& viewMatrix, uint32_t mode) = 0;
    };
}
