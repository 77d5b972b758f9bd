// The boot configuration: what the start-up records about the running application before
// the engine starts (its type, its names and its numeric tag).
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    class KORRIN_API amaEnvironmentBootConfig
    {
    public:
        // 1 the game (also the value before anything is recorded), 0 a tool such as the editor.
        static CommonCore::ccEApplicationType getApplicationType();
        static void setApplicationType(CommonCore::ccEApplicationType type);

        // The four names the launcher gives: the application name, its full name (the base of the
        // window title), its tag (the project's code name) and the name of its folder under the
        // user's documents folder. Written once before the engine starts; empty texts until then.
        static void setApplicationNames(const char* name, const char* fullName, const char* tag, const char* userDocFolder);
        static const char* getApplicationName();
        static const char* getApplicationFullName();
        static const char* getApplicationTagName();
        static const char* getUserDocFolderName();

        static CommonCore::ccEApplicationTag getApplicationTag();
        static void setApplicationTag(CommonCore::ccEApplicationTag tag);
    };
}
