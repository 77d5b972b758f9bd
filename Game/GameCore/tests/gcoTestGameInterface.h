// A game interface for tests: the operations every game must give do nothing, so that a test's game
// overrides only what it records or answers.
#pragma once

#include "Game/GameCore/gcoGameInterface.h"

namespace Korrin
{
    class gcoTestGameInterface : public gcoGameInterface
    {
    public:
        void loadLevel(const CommonCore::ccFileName&) override {}
        void loadLevelFile(const CommonCore::ccFileName&) override {}
        void createGameSession(uint32_t) override {}
        void onGameSessionReady(uint32_t) override {}
        void destroyGameSession(uint32_t) override {}
        void finishSessionOperations() override {}
    };
}
