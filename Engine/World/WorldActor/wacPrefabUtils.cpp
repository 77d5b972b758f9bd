// The registration of the prefab element classes.
#include "Engine/World/WorldActor/wacPrefabUtils.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<bool> s_registered{false};
    }

    bool wacPrefabUtils::s_registerElementClasses()
    {
        // The prefab element classes are static elements registered with their classes; the step records
        // that the engine's start-up made them available.
        s_registered = true;
        return true;
    }

    void wacPrefabUtils::s_unregisterElementClasses() { s_registered = false; }

    bool wacPrefabUtils::s_areElementClassesRegistered() { return s_registered; }
}
