// wgaGameContextBase: the game context through which the engine's frame runs the game module's
// per-session and per-level updates. The game-module loader installs the loaded module's context;
// without one the frame's game steps do nothing. Every operation has an empty default, so that a
// game overrides only what it runs.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class wcoFrameTime;
    class wgaLevel;

    class KORRIN_API wgaGameContextBase
    {
    public:
        virtual ~wgaGameContextBase() = default;

        // The installed context (not owned), or null.
        static wgaGameContextBase* s_getGameContext() { return s_gameContext; }
        static void s_setGameContext(wgaGameContextBase* context) { s_gameContext = context; }

        // The game's per-session frame, with the session current.
        virtual void update(uint32_t /*sessionId*/, const wcoFrameTime& /*frameTime*/) {}
        // The level's post-physics object pass; its result goes to the session's frame time.
        virtual uint32_t postPhysics(wgaLevel& /*level*/) { return 0; }
        // The animate phase's updates of a level, each from its own task.
        virtual void gameplay(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void lateGameplay(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void camera(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void controllers(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void gui(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void boneMovementAudio(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        virtual void gameplayAudio(wgaLevel& /*level*/, const wcoFrameTime& /*frameTime*/) {}
        // Start and end of the game session.
        virtual void startGameSession() {}
        virtual void endGameSession() {}

    private:
        static wgaGameContextBase* s_gameContext;
    };
}
