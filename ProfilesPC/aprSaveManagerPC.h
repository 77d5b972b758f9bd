// The settings side of the PC save manager: the player's settings file "settings.json" in the saves
// folder, and the display values taken over into the graphics configuration.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>
#include <string>

namespace Korrin
{
    constexpr const char* kSettingsFileName = "settings.json";

    // What loading the settings file found.
    enum ESettingsLoad : uint32_t
    {
        kSettingsLoadMissing = 0, // the file does not open: the settings stay as they were (result 1)
        kSettingsLoadEmpty = 1,   // an empty file, or fewer bytes than its size: the settings become an empty object (result 1)
        kSettingsLoadRead = 2,    // the whole file was read: the settings are read from its text (result 0)
    };

    struct aprSSettingsLoad
    {
        ESettingsLoad outcome;
        std::string text; // the file's bytes when read
        // The result the game sees: 0 when read, else 1.
        uint32_t result() const { return outcome == kSettingsLoadRead ? 0 : 1; }
    };

    // The path of the settings file in the saves folder; empty when it is longer than 260 UTF-16 units
    // with its terminator.
    KORRIN_API std::string aprSettingsFilePath(const std::string& savesFolder);

    // Writes the serialised settings text (without terminator; an empty text gives an empty file) as
    // "settings.json", creating the saves folder and every missing folder above it. The previous file is
    // replaced only once the new one is complete. 0 success, 1 failure.
    KORRIN_API uint32_t aprSaveSettingsFile(const std::string& savesFolder, const std::string& text);

    // Reads "settings.json" from the saves folder.
    KORRIN_API aprSSettingsLoad aprLoadSettingsFile(const std::string& savesFolder);

    // The graphics configuration's window mode of a display mode: 0 → 1 windowed, 1 → 2 windowed full
    // screen, 2 → 0 full screen, any other → 1.
    KORRIN_API uint32_t aprWindowModeOfDisplayMode(uint32_t displayMode);
}
