// aprSaveManagerPC: the save manager of the PC build. Its save device keeps ".fsav" files in the saves
// folder; it adds the player's settings file "settings.json" in the same folder and takes display values
// over into the graphics configuration "graphicconfig.txt" of the user folder.
#pragma once

#include "Engine/Appli/AppliProfiles/aprSaveManager.h"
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
    // with its terminator, or when the saves folder is empty.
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

    class aprSaveDevicePC;

    class KORRIN_API aprSaveManagerPC : public aprSaveManager
    {
    public:
        // Creates the manager over the environment's saves folder (that of the PC environment; none
        // gives an empty folder, on which every file operation fails); it becomes
        // aprSaveManager::s_instance. An existing instance is returned unchanged.
        static aprSaveManagerPC* s_create();
        // The same over the given saves folder (UTF-8, without a trailing separator).
        static aprSaveManagerPC* s_create(const char* savesFolder);

        // "SaveProfileSettingsOperation": writes the profile's settings as "settings.json".
        uthAsyncResult* saveProfileSettings(aprPlayerProfile* profile) override;
        // "LoadProfileSettingsOperation": reads "settings.json" into the profile's settings.
        uthAsyncResult* loadProfileSettings(aprPlayerProfile* profile) override;
        // "SaveGraphicsSettingsOperation": in the game application, takes width, height, the window mode
        // of the display mode, the current vertical sync and the monitor over into "graphicconfig.txt"
        // and rewrites it only when one of them changed. The refresh rate and the last value are unused.
        uthAsyncResult* saveGraphicsSettings(uint32_t width, uint32_t height, uint32_t refreshNumerator, uint32_t refreshDenominator,
                                             uint32_t monitor, uint32_t displayMode, uint32_t unused) override;
        // In the tools (application type 0) the list index of the record whose file name equals name;
        // otherwise, and when none matches, kNone.
        static uint32_t getSavedGameID(const char16_t* name);

        bool getLogOutputFolder(std::string& folder) const override;

        const std::string& getSavesFolder() const { return m_savesFolder; }
        // The user folder that holds "graphicconfig.txt" and the log output folder of dumps; taken from
        // the environment at creation, set here by tests.
        const std::string& getUserFolder() const { return m_userFolder; }
        void setUserFolder(const std::string& folder) { m_userFolder = folder; }
        void setLogOutputFolder(const std::string& folder) { m_logFolder = folder; }

    private:
        aprSaveManagerPC(const std::string& savesFolder, const std::string& userFolder, const std::string& logFolder);

        std::string m_savesFolder;
        std::string m_userFolder;
        std::string m_logFolder;
    };
}
