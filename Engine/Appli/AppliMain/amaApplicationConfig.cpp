// Application configuration: switches and their application to the engine services.
#include "Engine/Appli/AppliMain/amaApplicationConfig.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"

namespace Korrin
{
    namespace
    {
        // The switch begins with the prefix (given in lower case), compared in lower case.
        bool matchesLower(const char* text, const char* prefix)
        {
            for (; *prefix != 0; ++text, ++prefix)
                if (*text == 0 || CommonCore::ccStringUtil::toLower(*text) != *prefix)
                    return false;
            return true;
        }
    }

    amaApplicationConfig::~amaApplicationConfig() = default;

    bool amaApplicationConfig::parseSwitch(const char* text, bool commandLine)
    {
        if (text == nullptr || *text == 0)
            return false;
        bool dashed = *text == '-';
        if (dashed)
            ++text;
        if (commandLine && !dashed)
            return true;
        if (matchesLower(text, "forcexmllibraries"))
            m_forceXmlLibraries = 1;
        return true;
    }

    void amaApplicationConfig::apply()
    {
        if (m_forceXmlLibraries != 0)
            wgaLibraryManager::setUseBinaryLibraries(false);
    }
}
