// urmResolverLock: one of the resource link resolver's eight locks, held for a scope.
#pragma once

#include "Common/UtilityResourceManager/urmLinkResolver.h"
#include "SceneCore/Core/DAZEOS.h"

namespace Korrin
{
    class urmResolverLock : public DAZE::PCriticalSectionSemaphoreLock
    {
    public:
        // Nothing is locked while the resolver is stopped (its locks do not exist then).
        explicit urmResolverLock(urmELock which) : DAZE::PCriticalSectionSemaphoreLock(urmLinkResolver::getLock(which)) {}
    };
}
