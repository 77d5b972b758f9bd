// The settings file of the PC save manager and the display-mode mapping of the graphics settings.
#include "ProfilesPC/aprSaveManagerPC.h"

#include "Platform/File/pltFile.h"
#include "ProfilesPC/aprSaveDevicePC.h"

namespace Korrin
{
    namespace
    {
        constexpr const char* kSettingsPendingName = "settings.json.new";
        constexpr uint32_t kReadChunk = 65536;
    }

    std::string aprSettingsFilePath(const std::string& savesFolder)
    {
        std::string path = savesFolder + "/" + kSettingsFileName;
        if (aprUtf16Length(path) + 1 > aprSaveDevicePC::kMaxPathUnits)
            return std::string();
        return path;
    }

    uint32_t aprSaveSettingsFile(const std::string& savesFolder, const std::string& text)
    {
        std::string path = aprSettingsFilePath(savesFolder);
        std::string pending = savesFolder + "/" + kSettingsPendingName;
        if (path.empty() || aprUtf16Length(pending) + 1 > aprSaveDevicePC::kMaxPathUnits)
            return 1;
        if (!aprCreateFolderPath(savesFolder))
            return 1;
        if (text.size() > 0xFFFFFFFFu)
            return 1;
        return aprWriteFileReplacing(path, pending, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())) ? 0
                                                                                                                                       : 1;
    }

    aprSSettingsLoad aprLoadSettingsFile(const std::string& savesFolder)
    {
        aprSSettingsLoad load{kSettingsLoadMissing, std::string()};
        std::string path = aprSettingsFilePath(savesFolder);
        if (path.empty())
            return load;
        Platform::FileHandle file = Platform::createFile(path.c_str(), Platform::kFileGenericRead, Platform::kFileOpenExisting);
        if (file == Platform::kInvalidFileHandle)
            return load;
        load.outcome = kSettingsLoadEmpty;
        uint64_t size = 0;
        if (Platform::getFileSize(file, &size) && size != 0 && size <= 0xFFFFFFFFu)
        {
            // The text grows with the bytes that actually arrive, never beyond the size the file states.
            std::string text;
            text.reserve(static_cast<std::size_t>(size));
            char chunk[kReadChunk];
            bool ok = true;
            while (ok && text.size() < size)
            {
                uint64_t left = size - text.size();
                uint32_t want = left < kReadChunk ? static_cast<uint32_t>(left) : kReadChunk;
                uint32_t got = 0;
                ok = Platform::readFile(file, chunk, want, &got) && got != 0;
                text.append(chunk, got);
            }
            if (ok && text.size() == size)
            {
                load.outcome = kSettingsLoadRead;
                load.text = std::move(text);
            }
        }
        Platform::closeFile(file);
        return load;
    }

    uint32_t aprWindowModeOfDisplayMode(uint32_t displayMode)
    {
        switch (displayMode)
        {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 0;
        default:
            return 1;
        }
    }
}
