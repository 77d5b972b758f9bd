// Application configuration: the configuration file, the switches and their application to the
// engine services.
#include "Engine/Appli/AppliMain/amaApplicationConfig.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Engine/Appli/AppliMain/amaEnvironment.h"
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"
#include "Engine/World/WorldCore/wcoErrorManager.h"
#include "Engine/World/WorldCore/wcoLogManager.h"
#include "Engine/World/WorldGame/wgaLibraryManager.h"
#include "Platform/File/pltFile.h"

#include <cstring>
#include <limits>

namespace Korrin
{
    using CommonCore::ccString;
    using CommonCore::ccVector;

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

        // A decimal integer filling the whole text: an optional sign, then at least one digit. False
        // (value untouched) for anything else and for a value outside the 32-bit signed range.
        bool readDecimal(const char* text, int32_t& value)
        {
            bool negative = *text == '-';
            if (*text == '-' || *text == '+')
                ++text;
            if (*text == 0)
                return false;
            int64_t result = 0;
            for (; *text != 0; ++text)
            {
                if (*text < '0' || *text > '9')
                    return false;
                result = result * 10 + (*text - '0');
                if (result > int64_t(std::numeric_limits<int32_t>::max()) + 1)
                    return false;
            }
            result = negative ? -result : result;
            if (result > std::numeric_limits<int32_t>::max())
                return false;
            value = int32_t(result);
            return true;
        }

        // The numeric form of "telemetry=", "steamdumps=" and "editorlite": every occurrence of the
        // prefix (without regard to case) is removed and the rest read as a decimal integer.
        bool readFlagValue(const char* text, const char* prefix, uint8_t& flag)
        {
            uint32_t prefixLength = uint32_t(std::strlen(prefix));
            ccString rest;
            for (const char* p = text; *p != 0;)
            {
                if (matchesLower(p, prefix))
                {
                    p += prefixLength;
                    continue;
                }
                rest += *p;
                ++p;
            }
            int32_t value = 0;
            if (!readDecimal(rest.c_str() != nullptr ? rest.c_str() : "", value))
                return false;
            flag = value != 0 ? 1 : 0;
            return true;
        }

        // A value parsed once the region configuration is known must be one of its codes; one parsed
        // before is checked when it has been read (dropUnknownLanguages).
        void setLanguageValue(ccString& field, const char* value)
        {
            if (!amaApplicationConfig::s_isLanguageCode(value))
                return;
            const amaEnvironment* environment = amaEnvironment::s_instance;
            if (environment != nullptr && environment->isRegionConfigRead() && !environment->isRegionLanguageCode(value))
                return;
            field = value;
        }

        void warnConfigFile(const char* reason)
        {
            bool enabled = true;
            CommonCore::ccString message;
            message.format("%s/%s: %s; the file is not read", amaApplicationConfig::kConfigFolder, amaApplicationConfig::kConfigFileName,
                           reason);
            CommonCore::errorMsg(CommonCore::ccEErrorType_Warning, CommonCore::ccEErrorCategory_Engine, __FILE__, __LINE__, __func__,
                                 nullptr, message.c_str(), enabled, nullptr);
        }
    }

    amaApplicationConfig::amaApplicationConfig()
        : noPacks(amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool ? 1 : 0)
    {
    }

    amaApplicationConfig::~amaApplicationConfig() = default;

    bool amaApplicationConfig::s_isLanguageCode(const char* text)
    {
        if (text == nullptr || *text == 0)
            return false;
        uint32_t length = 0;
        for (; *text != 0; ++text, ++length)
        {
            char c = *text;
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
            if (!plain || length >= kMaxLanguageCodeLength)
                return false;
        }
        return true;
    }

    void amaApplicationConfig::dropUnknownLanguages(const amaEnvironment& environment)
    {
        if (!language.isEmpty() && !environment.isRegionLanguageCode(language.c_str()))
            language.clear();
        if (!voice.isEmpty() && !environment.isRegionLanguageCode(voice.c_str()))
            voice.clear();
    }

    bool amaApplicationConfig::readConfigFile()
    {
        ccString path;
        path.format("%s/%s", kConfigFolder, kConfigFileName);
        Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericRead, Platform::kFileOpenExisting);
        if (file == Platform::kInvalidFileHandle)
            return true;
        uint64_t size = 0;
        if (!Platform::getFileSize(file, &size))
        {
            Platform::closeFile(file);
            return true;
        }
        if (size > kMaxConfigFileSize)
        {
            Platform::closeFile(file);
            warnConfigFile("larger than 1 MB");
            return true;
        }
        ccVector<char> text;
        if (!text.resize(uint32_t(size) + 1))
        {
            Platform::closeFile(file);
            return true;
        }
        uint32_t read = 0;
        bool ok = size == 0 || Platform::readFile(file, text.data(), uint32_t(size), &read);
        Platform::closeFile(file);
        if (!ok)
            return true;
        readConfigText(text.data(), read);
        return true;
    }

    void amaApplicationConfig::readConfigText(const char* text, uint64_t size)
    {
        if (text == nullptr)
            return;
        uint64_t lineCount = 1;
        for (uint64_t i = 0; i < size; ++i)
            if (text[i] == '\n')
                ++lineCount;
        if (lineCount > std::numeric_limits<uint32_t>::max() - m_fileLines.size())
            return;
        m_fileLines.reserve(m_fileLines.size() + uint32_t(lineCount));
        uint64_t start = 0;
        while (start <= size)
        {
            uint64_t end = start;
            while (end < size && text[end] != '\n')
                ++end;
            uint64_t first = start;
            uint64_t last = end;
            while (first < last && static_cast<unsigned char>(text[first]) <= 32)
                ++first;
            while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32)
                --last;
            // A zero byte inside a line ends the switch there, as it would for the text it becomes.
            uint64_t length = last - first;
            const char* line = text + first;
            bool skipped = length == 0 || line[0] == ';' || (length >= 2 && line[0] == '/' && line[1] == '/') ||
                           (length >= 3 && line[0] == 'E' && line[1] == 'D' && line[2] == '_');
            if (!skipped)
                m_fileLines.push_back(ccString(line, uint32_t(length)));
            start = end + 1;
        }
    }

    void amaApplicationConfig::applyConfigLines()
    {
        for (const ccString& line : m_fileLines)
            parseSwitch(line.c_str(), false);
    }

    void amaApplicationConfig::applyCommandLine(const ccVector<ccString>& arguments)
    {
        notTool = amaEnvironmentBootConfig::getApplicationType() != CommonCore::ccEApplicationType_Tool ? 1 : 0;
        for (const ccString& argument : arguments)
            parseSwitch(argument.c_str(), true);
    }

    bool amaApplicationConfig::parseSwitch(const char* text, bool commandLine)
    {
        if (text == nullptr || *text == 0)
            return false;
        bool dashed = *text == '-';
        if (dashed)
            ++text;
        if (!commandLine || dashed)
        {
            if (matchesLower(text, "useerrormessagebox"))
                useErrorMessageBox = 1;
            if (matchesLower(text, "telemetry="))
                readFlagValue(text, "telemetry=", telemetryEnabled);
            if (matchesLower(text, "activity="))
                activity = text + std::strlen("activity=");
            if (matchesLower(text, "steamdumps="))
                readFlagValue(text, "steamdumps=", steamDumps);
            if (matchesLower(text, "sounddev="))
                readDecimal(text + std::strlen("sounddev="), soundDevice);
            if (matchesLower(text, "sounddevice="))
                readDecimal(text + std::strlen("sounddevice="), soundDevice);
            if (matchesLower(text, "stereo"))
                stereo = 1;
            if (matchesLower(text, "surround"))
                surround = 1;
            if (matchesLower(text, "nocmdlist"))
                noCmdList = 1;
            if (matchesLower(text, "nortindexinvs"))
                noRtIndexInVs = 1;
            if (matchesLower(text, "nostreamingtexture"))
                noStreamingTexture = 1;
            static const char* const kGraphicPresets[] = {"gfxlow", "gfxmedium", "gfxhigh", "gfxultra"};
            static const char* const kTexturePresets[] = {"texlow", "texmedium", "texhigh", "texultra"};
            for (uint32_t i = 0; i < 4; ++i)
            {
                if (matchesLower(text, kGraphicPresets[i]))
                {
                    forcedGraphicPreset = i + 1;
                    forcedTexturePreset = i + 1;
                    graphicPresetForced = 1;
                }
            }
            for (uint32_t i = 0; i < 4; ++i)
                if (matchesLower(text, kTexturePresets[i]))
                    forcedTexturePreset = i + 1;
            if (matchesLower(text, "quickboot"))
                quickBoot = 1;
            if (matchesLower(text, "editorlite") && amaEnvironmentBootConfig::getApplicationType() == CommonCore::ccEApplicationType_Tool)
                readFlagValue(text, "editorlite", editorLite);
            if (matchesLower(text, "nomusic"))
                noMusic = 1;
            if (matchesLower(text, "novibrations"))
                noVibrations = 1;
            if (matchesLower(text, "forcexmllibraries"))
                forceXmlLibraries = 1;
            if (matchesLower(text, "wwisecommunication"))
                wwiseCommunication = 1;
            if (matchesLower(text, "forcemaxshadowcount"))
                forceMaxShadowCount = 1;
            if (matchesLower(text, "autofixloc"))
                autoFixLoc = 1;
            if (matchesLower(text, "onelang"))
                languageMode = 0;
            if (matchesLower(text, "alllang"))
                languageMode = 1;
            if (matchesLower(text, "defaultlang"))
                languageMode = 2;
            if (matchesLower(text, "nsight_aftermath"))
                nsightAftermath = 1;
            if (matchesLower(text, "dred"))
                dred = 1;
            if (matchesLower(text, "loccheck"))
                locCheck = 1;
            if (matchesLower(text, "lang="))
                setLanguageValue(language, text + std::strlen("lang="));
            if (matchesLower(text, "voice="))
                setLanguageValue(voice, text + std::strlen("voice="));
        }
        if (matchesLower(text, "auth_password="))
            authPassword = text + std::strlen("auth_password=");
        return true;
    }

    void amaApplicationConfig::applyPlatformDefaults()
    {
        if (wcoErrorManager* errors = wcoErrorManager::s_instance)
        {
            errors->setUseMessageBox(false);
            errors->setUseDebuggerBreak(false);
            errors->setDumpLeaksAtExit(false);
        }
        if (wcoLogManager* logs = wcoLogManager::s_instance)
        {
            logs->setLogOptions(0);
            logs->setFileLogs(false);
        }
    }

    bool amaApplicationConfig::isAnyBatchRunFlagSet() const
    {
        uint8_t any = batchRun | lastBatchRunFlag;
        for (uint8_t flag : batchRunFlags2)
            any |= flag;
        for (uint8_t flag : batchRunFlags10)
            any |= flag;
        return any != 0;
    }

    void amaApplicationConfig::apply()
    {
        if (forceXmlLibraries != 0)
            wgaLibraryManager::setUseBinaryLibraries(false);
        if (locCheck != 0 || isAnyBatchRunFlagSet())
        {
            quickBoot = 1;
            if (wcoErrorManager* errors = wcoErrorManager::s_instance)
                errors->setEnableError(false);
        }
        if (noPacks != 0)
            if (amaEnvironment* environment = amaEnvironment::s_instance)
                environment->setUsePacks(false);
    }

    const char* amaApplicationConfig::getForcedGraphicPresetIndicator() const
    {
        static const char* const kIndicators[] = {"GfxCustom", "GfxLow", "GfxMedium", "GfxHigh", "GfxUltra", "GfxConsole"};
        return forcedGraphicPreset < 6 ? kIndicators[forcedGraphicPreset] : "";
    }
}
