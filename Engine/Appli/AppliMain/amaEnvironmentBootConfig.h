// The boot configuration: what the start-up records about the running application before the engine
// starts (its type, its four names and its numeric tag), the boot files "boot/bootconfig.txt" and
// "boot/pltconfig.txt" that complete the names, and the project table.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API amaEnvironmentBootConfig
    {
    public:
        // Each name is kept in a buffer of this many characters: at most 63 characters are kept.
        static constexpr uint32_t kNameBufferSize = 64;
        // The boot files, relative to the working directory.
        static constexpr const char* kBootConfigPath = "boot/bootconfig.txt";
        static constexpr const char* kPlatformConfigPath = "boot/pltconfig.txt";
        // A boot file larger than this is not read (it holds a few short lines).
        static constexpr uint64_t kMaxBootFileSize = 64 * 1024;
        // What every name that is still empty after the boot files becomes.
        static constexpr const char* kDefaultName = "Orvex Application";
        // The project tag of this game and its number.
        static constexpr const char* kZandrelTag = "ZANDREL";
        static constexpr uint32_t kZandrelProjectNumber = 7;

        // 1 the game (also the value before anything is recorded), 0 a tool such as the editor. Setting
        // it also tells the scene core whether the application is a tool.
        static CommonCore::ccEApplicationType getApplicationType();
        static void setApplicationType(CommonCore::ccEApplicationType type);

        // The four names: the application name, its full name (the base of the window title), its tag
        // (the project's code name) and the name of its folder under the user's documents folder. Each
        // setter keeps at most 63 characters; a null text empties the name.
        static void setAppName(const char* name);
        static void setAppFullName(const char* name);
        static void setAppTag(const char* name);
        static void setUserDocFolder(const char* name);
        // The four setters at once, as the launcher gives the names.
        static void setApplicationNames(const char* name, const char* fullName, const char* tag, const char* userDocFolder);
        static const char* getApplicationName();
        static const char* getApplicationFullName();
        static const char* getApplicationTagName();
        // The user-documents folder name, with the store suffix of "boot/pltconfig.txt".
        static const char* getUserDocFolder();
        static const char* getUserDocFolderName() { return getUserDocFolder(); }

        // Completes the names from the boot files (before the environment exists): when the application
        // name is empty, "boot/bootconfig.txt" gives the names it holds; every name still empty becomes
        // "Orvex Application"; the first line of "boot/pltconfig.txt" adds the store suffix to the
        // user-documents folder name. Missing files are no error.
        static void readBootConfig();
        // The two readers over a text already in memory (size bytes, not necessarily zero-ended).
        static void readBootConfigText(const char* text, uint64_t size);
        static void readPlatformConfigText(const char* text, uint64_t size);

        // The number of the tag in the project table (1 to 8); 0 for a tag not in the table.
        static uint32_t getProjectNumber();
        static uint32_t s_projectNumberOfTag(const char* tag);

        // The numeric tag kept for the common library.
        static CommonCore::ccEApplicationTag getApplicationTag();
        static void setApplicationTag(CommonCore::ccEApplicationTag tag);
    };
}
