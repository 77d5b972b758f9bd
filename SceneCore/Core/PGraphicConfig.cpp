// The graphic configuration file: reading its keys wherever they stand, the refresh rate as a fraction,
// and writing the eight commented lines.
#include "SceneCore/Core/PGraphicConfig.h"

#include "Platform/File/pltFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace DAZE
{
    namespace
    {
        std::string configPath(const std::string& userFolder)
        {
            std::string path = userFolder + "/" + PGraphicConfig::kFileName;
            std::size_t units = 0;
            for (unsigned char c : path)
                if ((c & 0xC0) != 0x80)
                    units += c >= 0xF0 ? 2 : 1;
            return units > PGraphicConfig::kMaxPathUnits ? std::string() : path;
        }

        // Where the value of a key starts: after the key and any run of blanks and '='; null when the
        // key is not in the text.
        const char* findValue(const std::string& text, const char* key)
        {
            std::size_t at = text.find(key);
            if (at == std::string::npos)
                return nullptr;
            const char* value = text.c_str() + at + std::strlen(key);
            while (*value == ' ' || *value == '\t' || *value == '=')
                ++value;
            return value;
        }

        // A decimal integer (white space and a sign allowed; no digits read as 0), negative values as 0.
        uint32_t readUnsigned(const char* value)
        {
            errno = 0;
            char* end = nullptr;
            long long number = std::strtoll(value, &end, 10);
            if (number < 0)
                return 0;
            return number > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(number);
        }

        // Creates each folder of the path in turn; an existing one is fine, the first other failure stops.
        void createFolders(const std::string& folder)
        {
            for (std::size_t at = 1; at <= folder.size(); ++at)
            {
                if (at != folder.size() && folder[at] != '/')
                    continue;
                std::string part = folder.substr(0, at);
                if (!Platform::createDirectory(part.c_str()) && Platform::lastFileError() != Platform::kErrorAlreadyExists)
                    return;
            }
        }
    }

    void PGraphicConfig::reset()
    {
        static_cast<PDisplaySettings&>(*this) = PDisplaySettings();
        adapter = 0;
        videoMemory = 0;
    }

    void PGraphicConfig::s_refreshRateToFraction(float value, int32_t& numerator, uint32_t& denominator)
    {
        numerator = 0;
        denominator = 1;
        double v = std::fabs(static_cast<double>(value));
        bool negative = value < 0.0f;
        // A value that is not finite, or one whose doubling would not end in a whole number within 62
        // steps, reads as automatic.
        if (!std::isfinite(v) || v >= 9.0e15)
            return;
        uint64_t q = 1;
        uint32_t steps = 0;
        while (v != std::floor(v))
        {
            if (++steps > 62 || v * 2.0 >= 9.0e15)
                return;
            v *= 2.0;
            q *= 2;
        }
        uint64_t p = static_cast<uint64_t>(v);
        int64_t h2 = 0, h1 = 1, k2 = 1, k1 = 0;
        for (uint32_t step = 0; step < 64; ++step)
        {
            uint64_t a = q == 0 ? 0 : p / q;
            if (step != 0 && a == 0)
                break;
            uint64_t r = q == 0 ? 0 : p % q;
            p = q;
            q = r;
            if (static_cast<int64_t>(a) * k1 + k2 >= 10000)
            {
                int64_t t = k1 == 0 ? 0 : (10000 - k2) / k1;
                if (!(2 * t < static_cast<int64_t>(a) && k1 < 10000))
                {
                    h1 = t * h1 + h2;
                    k1 = t * k1 + k2;
                }
                break;
            }
            int64_t h = static_cast<int64_t>(a) * h1 + h2;
            int64_t k = static_cast<int64_t>(a) * k1 + k2;
            h2 = h1;
            h1 = h;
            k2 = k1;
            k1 = k;
        }
        numerator = static_cast<int32_t>(negative ? -h1 : h1);
        denominator = static_cast<uint32_t>(k1);
    }

    bool PGraphicConfig::read(const std::string& userFolder, bool* adapterListPresent)
    {
        std::string path = configPath(userFolder);
        if (path.empty())
            return false;
        Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericRead, Platform::kFileOpenExisting);
        if (file == Platform::kInvalidFileHandle)
            return false;
        std::string text(kMaxFileBytes, '\0');
        uint32_t total = 0;
        while (total < kMaxFileBytes)
        {
            uint32_t got = 0;
            if (!Platform::readFile(file, text.data() + total, kMaxFileBytes - total, &got) || got == 0)
                break;
            total += got;
        }
        Platform::closeFile(file);
        text.resize(total);
        return readText(std::move(text), adapterListPresent);
    }

    bool PGraphicConfig::readText(std::string text, bool* adapterListPresent)
    {
        if (text.size() > kMaxFileBytes)
            text.resize(kMaxFileBytes);
        // The text ends at its first zero byte, as the searches see it.
        std::size_t zero = text.find('\0');
        if (zero != std::string::npos)
            text.resize(zero);
        if (adapterListPresent != nullptr)
            *adapterListPresent = adapterList.empty() || text.find(adapterList) != std::string::npos;

        struct Key
        {
            const char* name;
            uint32_t* field;
        };
        const Key keys[] = {{"VIDEOADAPTER=", &adapter}, {"MONITOR=", &monitor},        {"WINDOWED=", &windowMode},
                            {"WIDTH=", &width},          {"HEIGHT=", &height},          {"REFRESHRATE=", nullptr},
                            {"VSYNC=", &vsync},          {"VIDEOMEMORY=", &videoMemory}};
        for (const Key& key : keys)
        {
            const char* value = findValue(text, key.name);
            if (value == nullptr)
                return false;
            if (key.field != nullptr)
            {
                *key.field = readUnsigned(value);
                if ((key.field == &width || key.field == &height) && *key.field == 0)
                    return false;
            }
            else
                s_refreshRateToFraction(std::strtof(value, nullptr), refreshNumerator, refreshDenominator);
        }
        return true;
    }

    bool PGraphicConfig::write(const std::string& userFolder) const
    {
        createFolders(userFolder);
        std::string path = configPath(userFolder);
        if (path.empty())
            return false;
        float refresh = refreshDenominator == 0 ? 0.0f : static_cast<float>(refreshNumerator) / static_cast<float>(refreshDenominator);
        std::string text;
        char line[256];
        std::snprintf(line, sizeof(line), "VIDEOADAPTER=%-6u     // 0 : AutoDetect", adapter);
        text += line;
        text += adapterList;
        text += " \n";
        std::snprintf(line, sizeof(line), "MONITOR=%-6u          // 0 : First monitor\n", monitor);
        text += line;
        std::snprintf(line, sizeof(line), "WINDOWED=%-6u         // 0 : Fullscreen / 1 : Windowed / 2 : Windowed Fullscreen\n", windowMode);
        text += line;
        std::snprintf(line, sizeof(line), "WIDTH=%-6u            // In pixels\n", width);
        text += line;
        std::snprintf(line, sizeof(line), "HEIGHT=%-6u           // In pixels\n", height);
        text += line;
        std::snprintf(line, sizeof(line), "REFRESHRATE=%-6.2f      // In Hz / 0 : AutoDetect \n", static_cast<double>(refresh));
        text += line;
        std::snprintf(line, sizeof(line), "VSYNC=%-6u            // 0 : no vsync / 1-4 : number of vsync to wait \n", vsync);
        text += line;
        std::snprintf(line, sizeof(line), "VIDEOMEMORY=%-6u      // In MB / 0 : AutoDetect\n", videoMemory);
        text += line;

        Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericWrite, Platform::kFileOpenAlways);
        if (file == Platform::kInvalidFileHandle)
            return false;
        uint32_t written = 0;
        bool ok = Platform::setEndOfFile(file) && Platform::writeFile(file, text.data(), static_cast<uint32_t>(text.size()), &written) &&
                  written == text.size();
        return Platform::closeFile(file) && ok;
    }

    bool PGraphicConfig::applyDisplaySettings(const PDisplaySettings& settings)
    {
        if (width == settings.width && height == settings.height && windowMode == settings.windowMode && vsync == settings.vsync &&
            monitor == settings.monitor)
            return false;
        width = settings.width;
        height = settings.height;
        windowMode = settings.windowMode;
        vsync = settings.vsync;
        monitor = settings.monitor;
        return true;
    }
}
