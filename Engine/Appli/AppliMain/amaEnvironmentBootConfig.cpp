// Process-wide boot values, written once at start-up on the main thread and read from any thread.
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include "Common/CommonCore/ccString.h"

#include <atomic>

namespace Korrin
{
    namespace
    {
        std::atomic<uint32_t> s_applicationType{CommonCore::ccEApplicationType_Game};
        std::atomic<uint32_t> s_applicationTag{0};

        // The names, kept for the life of the process.
        struct Names
        {
            CommonCore::ccString name;
            CommonCore::ccString fullName;
            CommonCore::ccString tag;
            CommonCore::ccString userDocFolder;
        };

        Names& names()
        {
            static Names s_names;
            return s_names;
        }

        const char* text(const CommonCore::ccString& value) { return value.c_str() != nullptr ? value.c_str() : ""; }
    }

    void amaEnvironmentBootConfig::setApplicationNames(const char* name, const char* fullName, const char* tag, const char* userDocFolder)
    {
        Names& n = names();
        n.name = name;
        n.fullName = fullName;
        n.tag = tag;
        n.userDocFolder = userDocFolder;
    }

    const char* amaEnvironmentBootConfig::getApplicationName() { return text(names().name); }

    const char* amaEnvironmentBootConfig::getApplicationFullName() { return text(names().fullName); }

    const char* amaEnvironmentBootConfig::getApplicationTagName() { return text(names().tag); }

    const char* amaEnvironmentBootConfig::getUserDocFolderName() { return text(names().userDocFolder); }

    CommonCore::ccEApplicationType amaEnvironmentBootConfig::getApplicationType()
    {
        return static_cast<CommonCore::ccEApplicationType>(s_applicationType.load());
    }

    void amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType type) { s_applicationType = type; }

    CommonCore::ccEApplicationTag amaEnvironmentBootConfig::getApplicationTag() { return s_applicationTag.load(); }

    void amaEnvironmentBootConfig::setApplicationTag(CommonCore::ccEApplicationTag tag) { s_applicationTag = tag; }
}
