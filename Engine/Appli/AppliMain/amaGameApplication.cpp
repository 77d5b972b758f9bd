// The start-up export of the engine library.
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

void amaGameApplicationInit() { Korrin::amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType_Game); }
