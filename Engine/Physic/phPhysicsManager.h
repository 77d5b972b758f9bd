// phPhysicsManager: the physics manager, created by the asynchronous start-up and destroyed at
// shutdown. Here it holds the clothing switch (set by the start-up before the manager exists, so kept
// process-wide) and its post-start-up, which loads "physical_material_library.sli".
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace Korrin
{
    class phLevel;

    class KORRIN_API phPhysicsManager
    {
    public:
        static constexpr const char* kMaterialLibrary = "physical_material_library.sli";

        static phPhysicsManager* s_instance;
        // Creates the manager; the instance, also when it existed already.
        static phPhysicsManager* s_create();
        static void s_destroy();

        // Clothing simulation: on at start; the debug fast mode switches it off.
        static void setEnableClothing(bool enable);
        static bool getEnableClothing();

        // The post-start-up: loads the material library through the library manager. 0 on success
        // (the library loaded, or it is absent and the defaults stay); 1 when the library exists but
        // does not load; 2 without a library manager.
        int32_t postStartUp();
        bool isStartedUp() const { return m_startedUp; }

        // ---- The frame's physics (per level) ----
        // The physics level of a level, registered by the level's physics set-up (not owned); null
        // for a level without physics.
        void registerLevel(uint32_t levelId, phLevel* level);
        void unregisterLevel(uint32_t levelId);
        phLevel* getLevel(uint32_t levelId) const;
        // Waits for the physics results of the level (nothing without a physics level).
        void waitLevelResults(uint32_t levelId, uint32_t mode) const;
        // The task switch (on at creation): whether the frame spawns the simulation tasks.
        bool getTaskSwitch() const { return m_taskSwitch; }
        void setTaskSwitch(bool on) { m_taskSwitch = on; }
        // Debug drawing (off at creation) and its mode.
        bool getDebugDraw() const { return m_debugDraw; }
        void setDebugDraw(bool on) { m_debugDraw = on; }
        uint32_t getDebugMode() const { return m_debugMode; }
        void setDebugMode(uint32_t mode) { m_debugMode = mode; }

    private:
        phPhysicsManager() = default;
        bool m_startedUp = false;
        // Written by the debug menus on the main thread, read by the frame's physics tasks on workers.
        std::atomic<bool> m_taskSwitch{true};
        std::atomic<bool> m_debugDraw{false};
        std::atomic<uint32_t> m_debugMode{0};
        mutable std::mutex m_levelsLock;
        std::map<uint32_t, phLevel*> m_levels;
    };
}
