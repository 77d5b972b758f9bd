// The graphic-settings service of the engine interface.
#include "Engine/Appli/AppliInterface/appGraphicsSettingsInterface.h"

namespace Korrin
{
    appGraphicsSettingsInterface::~appGraphicsSettingsInterface() = default;

    void appGraphicsSettingsInterface::setToolValue(uint32_t value) { m_toolValue = value; }
}
