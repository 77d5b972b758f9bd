// The application configuration: start-up options of the engine, set by switches (lines of
// "boot/appconfig.txt" or command-line arguments) and applied to the engine services at start-up.
#pragma once

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccVector.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class amaEnvironment;

    class KORRIN_API amaApplicationConfig
    {
    public:
        // The configuration file, in the "boot" folder of the working directory.
        static constexpr const char* kConfigFolder = "boot";
        static constexpr const char* kConfigFileName = "appconfig.txt";
        // A configuration file larger than this is not read (a warning names the file and the reason).
        static constexpr uint64_t kMaxConfigFileSize = 1024 * 1024;
        // A language or voice value is a code of letters, digits, '-' and '_', at most this long, and
        // one of the region configuration's language codes (without regard to case); any other value
        // is ignored as if the switch were absent (the code becomes part of file and folder names).
        // Switches parsed before the region configuration is read are checked once it has been.
        static constexpr uint32_t kMaxLanguageCodeLength = 16;

        // noPacks starts on for the tool application type (0).
        amaApplicationConfig();
        amaApplicationConfig(const amaApplicationConfig&) = delete;
        amaApplicationConfig& operator=(const amaApplicationConfig&) = delete;
        virtual ~amaApplicationConfig();

        // Applies the platform's defaults: the error manager's message boxes, debugger breaks and
        // leak report off; the log manager's options cleared and its log files off.
        virtual void applyPlatformDefaults();
        // Applies the options to the engine services (at the start of the main-thread start-up):
        // XML libraries, quick boot and no error reporting for batch runs and "loccheck", no packs.
        virtual void apply();

        // Reads "appconfig.txt" from the "boot" folder of the working directory into the stored
        // lines. A missing or unreadable file is no error. Always true.
        bool readConfigFile();
        // Stores the lines of a configuration text: each line trimmed of characters up to 32 at both
        // ends; empty lines and lines beginning with ";", "//" or "ED_" are skipped.
        void readConfigText(const char* text, uint64_t size);
        // Parses every stored line as a switch (not from the command line).
        void applyConfigLines();
        // Sets notTool from the application type, then parses every argument as a command-line switch.
        void applyCommandLine(const CommonCore::ccVector<CommonCore::ccString>& arguments);
        // Parses one switch. A leading "-" is dropped; a command-line argument without it sets only
        // "auth_password=". Switches are matched by prefix without regard to case; values are taken
        // with their case. False for a null or empty text, true otherwise (unknown switches are
        // ignored).
        bool parseSwitch(const char* text, bool commandLine);

        // "GfxCustom", "GfxLow", "GfxMedium", "GfxHigh", "GfxUltra", "GfxConsole" for 0 to 5, else "".
        const char* getForcedGraphicPresetIndicator() const;

        // True for a text of the shape of a language code.
        static bool s_isLanguageCode(const char* text);
        // Clears "lang=" and "voice=" values that are not language codes of the environment's region
        // configuration (run once it has been read).
        void dropUnknownLanguages(const amaEnvironment& environment);

        const CommonCore::ccVector<CommonCore::ccString>& getFileLines() const { return m_fileLines; }

        // Fields, in declaration order (flags are bytes, 0 = off).
        uint8_t endProcessAtExit = 1;
        uint8_t steamDumps = 1;
        int32_t soundDevice = 0;
        uint8_t stereo = 0;
        uint8_t surround = 0;
        uint8_t noCmdList = 0;
        uint8_t noRtIndexInVs = 0;
        uint8_t noStreamingTexture = 0;
        uint32_t forcedGraphicPreset = 0;
        uint32_t forcedTexturePreset = 0;
        uint32_t graphicPresetForced = 0;
        uint8_t quickBoot = 0;
        uint8_t versionInfoDefault = 0;
        uint8_t cheatsEnabled = 0;
        uint8_t noMusic = 0;
        uint8_t noVibrations = 0;
        uint8_t callOptionsHook = 0;
        uint8_t forceXmlLibraries = 0;
        uint8_t forceMaxShadowCount = 0;
        uint8_t autoFixLoc = 0;
        uint8_t useErrorMessageBox = 0;
        uint8_t debugFastModeDefault = 0;
        uint8_t wwiseCommunication = 0;
        uint8_t locManagerOption = 0;
        // 0 "onelang", 1 "alllang", 2 "defaultlang".
        uint32_t languageMode = 2;
        uint32_t gameKind = 0;
        uint32_t gameModuleFlavour = 3;
        uint8_t notTool = 1;
        uint8_t telemetryEnabled = 1;
        uint32_t analyticsTarget = 0;
        uint8_t noPacks = 0;
        uint8_t soundLibraryOption = 0;
        // The fourteen batch-run flags: batchRun, two here, ten further ones, the last one.
        static constexpr uint32_t kBatchRunFlagCount = 14;
        uint8_t batchRun = 0;
        uint8_t batchRunFlags2[2] = {};
        uint8_t physicsOption = 0;
        uint8_t batchRunFlags10[10] = {};
        uint8_t locCheck = 0;
        uint8_t sendCrashReport = 0;
        uint8_t adapterEnumeration[3] = {};
        uint8_t nsightAftermath = 0;
        uint8_t dred = 0;
        uint8_t toolModelOption = 0;
        uint32_t engineInterfaceOption = 1;
        uint8_t deviceFlags[2] = {};
        uint8_t editorLevelMode = 0;
        uint8_t lastBatchRunFlag = 0;
        CommonCore::ccString activity;
        CommonCore::ccString language;
        CommonCore::ccString voice;
        CommonCore::ccFileName levelToLoad;
        CommonCore::ccFileName levelToLoadFolder;
        uint8_t editorLite = 0;
        // Handed to the store profile; never written to a log or report.
        CommonCore::ccString authPassword;

        // Compatibility accessors of the library switch.
        bool getForceXmlLibraries() const { return forceXmlLibraries != 0; }
        void setForceXmlLibraries(bool force) { forceXmlLibraries = force ? 1 : 0; }

        // True when batchRun or any other batch-run flag is on.
        bool isAnyBatchRunFlagSet() const;

    private:
        CommonCore::ccVector<CommonCore::ccString> m_fileLines;
    };
}
