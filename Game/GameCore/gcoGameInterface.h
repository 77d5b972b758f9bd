// gcoGameInterface: the game interface through which the engine drives the game module. The engine
// calls it only while a game module is loaded.
#pragma once

#include <cstdint>

namespace CommonCore
{
    class ccFileName;
}

namespace Korrin
{
    class gcoGameInterface
    {
    public:
        virtual ~gcoGameInterface() = default;

        // The game's session manager queues the loading of that level (the second as a level file).
        virtual void loadLevel(const CommonCore::ccFileName& level) = 0;
        virtual void loadLevelFile(const CommonCore::ccFileName& level) = 0;
        // The game side of a session: created before the session's engine managers exist, told when
        // they exist, removed before they are destroyed.
        virtual void createGameSession(uint32_t sessionId) = 0;
        virtual void onGameSessionReady(uint32_t sessionId) = 0;
        virtual void destroyGameSession(uint32_t sessionId) = 0;
        // With the session current: completes and clears the game session manager's queued operations.
        virtual void finishSessionOperations() = 0;
    };
}
