// Process-wide boot values, written once at start-up on the main thread and read from any thread.
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<uint32_t> s_applicationType{CommonCore::ccEApplicationType_Game};
        std::atomic<uint32_t> s_applicationTag{0};
    }

    CommonCore::ccEApplicationType amaEnvironmentBootConfig::getApplicationType()
    {
        return static_cast<CommonCore::ccEApplicationType>(s_applicationType.load());
    }

    void amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType type) { s_applicationType = type; }

    CommonCore::ccEApplicationTag amaEnvironmentBootConfig::getApplicationTag() { return s_applicationTag.load(); }

    void amaEnvironmentBootConfig::setApplicationTag(CommonCore::ccEApplicationTag tag) { s_applicationTag = tag; }
}
