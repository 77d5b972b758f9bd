// The main-thread test of the profile-related managers.
#include "Engine/Appli/AppliProfiles/aprMainThread.h"

#include "Engine/Appli/AppliMain/amaGameApplication.h"
#include "SceneCore/Core/DAZEOS.h"

namespace Korrin
{
    bool aprIsMainThread() { return DAZE::DAZEOS::getCurrentThreadID() == g_mainThreadID; }
}
