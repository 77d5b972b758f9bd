// The environment's instance and its switches.
#include "Engine/Appli/AppliMain/amaEnvironment.h"

namespace Korrin
{
    amaEnvironment* amaEnvironment::s_instance = nullptr;

    amaEnvironment::amaEnvironment() { s_instance = this; }

    amaEnvironment::~amaEnvironment()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
}
