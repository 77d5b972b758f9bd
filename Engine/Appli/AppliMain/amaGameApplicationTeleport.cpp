// The application's QA teleport: the QA tools hand it a target position and the game moves the player
// there, facing the way the hero of the level faces.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Engine/World/WorldActor/wacEntity.h"
#include "Engine/World/WorldGame/wgaGameManager.h"
#include "Engine/World/WorldGame/wgaLevelManager.h"
#include "Game/GameCore/gcoGameInterface.h"
#include "Platform/Vectormath/Vectormath.h"
#include "SceneCore/Core/PDatabase.h"
#include "SceneCore/Core/PLinkResolver.h"

#include <cmath>

namespace Korrin
{
    namespace
    {
        // The level object whose facing the teleported player takes.
        constexpr const char* kHeroObjectName = "pla_hero";
        // Below this squared length an axis names no direction (a node scaled to nothing).
        constexpr float kMinAxisLengthSquared = 1e-12f;

        // The hero's facing: the normalised first axis of its world matrix, which is an entity's forward
        // axis. Without a usable hero the default facing is kept. The caller holds the level locked.
        Vectormath::Aos::Vector4 heroFacing(const wgaLevel& level)
        {
            const Vectormath::Aos::Vector4 defaultFacing(1.0f, 0.0f, 0.0f, 0.0f);
            if (level.getDatabaseId() == 0)
                return defaultFacing;
            DAZE::PDatabaseReadLock lock(level.getDatabaseId(), false);
            const DAZE::PDatabase* database = lock.getDatabase();
            DAZE::PObject* object = database != nullptr ? database->link(kHeroObjectName) : nullptr;
            if (object == nullptr || !object->isTypeOf(&wacEntity::s_element))
                return defaultFacing;
            const wacEntity* hero = static_cast<const wacEntity*>(object);
            if (!hero->queryGameObject())
                return defaultFacing;
            const Vectormath::Aos::Vector3 axis = hero->getWorldMatrix().getCol0().getXYZ();
            // A degenerate or broken matrix would hand the game a direction of infinities or NaNs.
            const float squaredLength = lengthSqr(axis);
            if (!std::isfinite(squaredLength) || squaredLength < kMinAxisLengthSquared)
                return defaultFacing;
            return Vectormath::Aos::Vector4(normalize(axis), 0.0f);
        }
    }

    void amaGameApplication::teleportPlayersQA(const Vectormath::Aos::Vector4& target)
    {
        gcoGameInterface* game = wgaGameManager::s_getGameInterface();
        wgaLevelManager* levels = wgaLevelManager::s_instance;
        if (game == nullptr || levels == nullptr)
            return;
        const uint32_t levelId = levels->getActiveLevel(0);
        if (levelId == 0)
            return;
        wgaLevelLock lock(levelId);
        wgaLevel* level = lock.getLevel();
        if (level == nullptr)
            return;
        const Vectormath::Aos::Vector4 facing = heroFacing(*level);
        game->getPlayerStart(level, target, facing);
    }
}
