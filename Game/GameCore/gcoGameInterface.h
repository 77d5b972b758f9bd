// gcoGameInterface: the game interface through which the engine drives the game module. The engine
// calls it only while a game module is loaded.
#pragma once

#include "Common/CommonCore/ccVector.h"

#include <cstdint>

namespace CommonCore
{
    class ccFileName;
}

namespace Vectormath::Aos
{
    class Vector4;
}

namespace Korrin
{
    class gcoGameObject;
    struct ginSDialogGraphInfo;
    class urmResourceContext;
    class wgaLevel;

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
        // Appends the game's dialog graphs for the sound-authoring tool; a game without any adds none.
        virtual void getDialogGraphInfo(CommonCore::ccVector<ginSDialogGraphInfo>& /*graphs*/) {}

        // The start-up's hooks. Each has an empty default, so that a game that needs none of them (and
        // the tests' games) overrides only what it uses.
        // After the engine's libraries are loaded.
        virtual void loadCustomEnums() {}
        // The options hook, before the game libraries load (only with the configuration's callOptionsHook).
        virtual void flagSessionForLibraryLoad() {}
        // The settings hook, with the configuration's editorLevelMode byte.
        virtual void loadGameLibraries(uint8_t /*editorLevelMode*/) {}
        // Adds the game's global resources to the locked "global" context.
        virtual void collectPreloadResources(urmResourceContext* /*lockedContext*/) {}
        // Tells the game that the start-up has finished.
        virtual void setGameStateFlag(bool /*startUpFinished*/) {}

        // The text reload after a change of text language: the game keeps the state of its interface
        // before the texts are refreshed, and rebuilds its interface after. Empty defaults.
        virtual void getGuiState() {}
        virtual void resetGui() {}

        // The game moves its main character (and the party) to the position in the level, turned to the
        // yaw of the direction's horizontal part. The QA teleports ask it; a game without a party to
        // place does nothing.
        virtual void getPlayerStart(wgaLevel* /*level*/, const Vectormath::Aos::Vector4& /*position*/,
                                    const Vectormath::Aos::Vector4& /*direction*/)
        {
        }
        // The game object's third flag query: the game's answer to an entity's game-object query. A
        // game object that does not override the query answers false, and so does a null object.
        virtual bool objectFlagQuery3(gcoGameObject* /*object*/) { return false; }
    };
}
