// The engine library's start-up export, through which the launcher starts the game.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

// Records the game's application type (1) in the boot configuration before the engine starts;
// the common library's getApplicationType answers it from then on.
KORRIN_API void amaGameApplicationInit();
