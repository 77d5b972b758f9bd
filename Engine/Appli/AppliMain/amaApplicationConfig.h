// The application configuration: start-up options of the engine, set by switches (lines of the
// configuration file or command-line arguments) and applied to the engine services at start-up.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstdint>

namespace Korrin
{
    class KORRIN_API amaApplicationConfig
    {
    public:
        amaApplicationConfig() = default;
        amaApplicationConfig(const amaApplicationConfig&) = delete;
        amaApplicationConfig& operator=(const amaApplicationConfig&) = delete;
        virtual ~amaApplicationConfig();

        // Parses one switch; the command-line flag tells where the text comes from. A leading "-" is
        // dropped; a command-line argument without it sets nothing. The switch is matched by prefix
        // without regard to case ("-ForceXmlLibraries" and "forcexmllibraries1" both match). False for a
        // null or empty text, true otherwise (unknown switches are ignored).
        bool parseSwitch(const char* text, bool commandLine);

        // Applies the options to the engine services: with forceXmlLibraries on, game-data libraries are
        // read in their XML form only (the library manager's binary libraries are switched off).
        virtual void apply();

        bool getForceXmlLibraries() const { return m_forceXmlLibraries != 0; }
        void setForceXmlLibraries(bool force) { m_forceXmlLibraries = force ? 1 : 0; }

    private:
        // Switch "forcexmllibraries".
        uint8_t m_forceXmlLibraries = 0;
    };
}
