// The PC save manager: its creation over the saves folder, the settings file and its operations, and
// the graphics settings taken over into the graphic configuration file.
#include "ProfilesPC/aprSaveManagerPC.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/CommonCore/ccString.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Engine/Appli/AppliProfiles/aprPlayerProfile.h"
#include "Engine/Display/DisplayRender/dreGraphicOptions.h"
#include "EnginePC/amaEnvironmentPC.h"
#include "Platform/File/pltFile.h"
#include "ProfilesPC/aprSaveDevicePC.h"
#include "ProfilesPC/aprSavedGamePC.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PGraphicConfig.h"

namespace Korrin
{
    namespace
    {
        constexpr const char* kSettingsPendingName = "settings.json.new";
    }

    std::string aprSettingsFilePath(const std::string& savesFolder) { return aprMakeSavesPath(savesFolder, kSettingsFileName); }

    uint32_t aprSaveSettingsFile(const std::string& savesFolder, const std::string& text)
    {
        std::string path = aprSettingsFilePath(savesFolder);
        std::string pending = aprMakeSavesPath(savesFolder, kSettingsPendingName);
        if (path.empty() || pending.empty() || !aprCreateFolderPath(savesFolder) || text.size() > 0xFFFFFFFFu)
            return 1;
        bool written =
            aprWriteFileReplacing(path, pending, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
        return written ? 0 : 1;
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
        CommonCore::ccMemoryStream bytes;
        if (Platform::getFileSize(file, &size) && size != 0 && size <= 0xFFFFFFFFu &&
            aprReadFileBytes(file, static_cast<uint32_t>(size), bytes))
        {
            load.outcome = kSettingsLoadRead;
            load.text.assign(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize());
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

    namespace
    {
        std::string narrowPath(const CommonCore::ccUniString& wide)
        {
            CommonCore::ccString out;
            if (wide.c_str() != nullptr)
                CommonCore::ccStringUtil::uniToString(wide.c_str(), out);
            std::string path = out.c_str() != nullptr ? out.c_str() : "";
            while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
                path.pop_back();
            return path;
        }

        amaEnvironmentPC* environmentPC() { return dynamic_cast<amaEnvironmentPC*>(amaEnvironment::s_instance); }

        class aprSaveProfileSettingsOperation final : public uthAsyncOperation
        {
        public:
            aprSaveProfileSettingsOperation(const std::string& folder, aprPlayerProfile* profile)
                : uthAsyncOperation("SaveProfileSettingsOperation"), m_folder(folder), m_profile(profile)
            {
            }

            uint32_t execute() override
            {
                std::string text;
                if (m_profile)
                {
                    DAZE::PCriticalSectionSemaphoreLock lock(aprPlayerProfile::s_getProfileLock());
                    uint32_t length = 0;
                    const char* written = m_profile->writeSettingsText(length);
                    if (written != nullptr && length != 0)
                        text.assign(written, length);
                }
                return aprSaveSettingsFile(m_folder, text);
            }

        private:
            std::string m_folder;
            aprSmartPointer<aprPlayerProfile> m_profile;
        };

        class aprLoadProfileSettingsOperation final : public uthAsyncOperation
        {
        public:
            aprLoadProfileSettingsOperation(const std::string& folder, aprPlayerProfile* profile)
                : uthAsyncOperation("LoadProfileSettingsOperation"), m_folder(folder), m_profile(profile)
            {
            }

            uint32_t execute() override
            {
                aprSSettingsLoad load = aprLoadSettingsFile(m_folder);
                if (m_profile && load.outcome == kSettingsLoadEmpty)
                    m_profile->readSettingsText(nullptr, 0);
                else if (m_profile && load.outcome == kSettingsLoadRead)
                    m_profile->readSettingsText(load.text.data(), static_cast<uint32_t>(load.text.size()));
                return load.result();
            }

        private:
            std::string m_folder;
            aprSmartPointer<aprPlayerProfile> m_profile;
        };

        class aprSaveGraphicsSettingsOperation final : public uthAsyncOperation
        {
        public:
            aprSaveGraphicsSettingsOperation(const std::string& userFolder, const DAZE::PDisplaySettings& settings)
                : uthAsyncOperation("SaveGraphicsSettingsOperation"), m_userFolder(userFolder), m_settings(settings)
            {
            }

            uint32_t execute() override
            {
                // Without a user folder there is no configuration file to read or rewrite.
                if (CommonCore::getApplicationType() != CommonCore::ccEApplicationType_Game || m_userFolder.empty())
                    return 0;
                DAZE::PGraphicConfig config;
                if (config.read(m_userFolder) && config.applyDisplaySettings(m_settings))
                    config.write(m_userFolder);
                return 0;
            }

        private:
            std::string m_userFolder;
            DAZE::PDisplaySettings m_settings;
        };

        template <class Operation>
        uthAsyncResult* startOperation(Operation* operation)
        {
            operation->start(0, uthAsyncOperation::PRIORITY_NORMAL);
            return operation;
        }
    }

    aprSaveManagerPC::aprSaveManagerPC(const std::string& savesFolder, const std::string& userFolder, const std::string& logFolder)
        : aprSaveManager(new aprSaveDevicePC(savesFolder)), m_savesFolder(savesFolder), m_userFolder(userFolder), m_logFolder(logFolder)
    {
    }

    aprSaveManagerPC* aprSaveManagerPC::s_create()
    {
        if (s_instance != nullptr)
            return static_cast<aprSaveManagerPC*>(s_instance);
        std::string saves;
        std::string user;
        std::string logs;
        if (amaEnvironmentPC* environment = environmentPC())
        {
            saves = narrowPath(environment->getSavesFolder());
            user = narrowPath(environment->getUserFolder());
            CommonCore::ccString folder = environment->getLogFolderPath();
            logs = folder.c_str() != nullptr ? folder.c_str() : "";
            while (logs.size() > 1 && logs.back() == '/')
                logs.pop_back();
        }
        return new aprSaveManagerPC(saves, user, logs);
    }

    aprSaveManagerPC* aprSaveManagerPC::s_create(const char* savesFolder)
    {
        if (s_instance != nullptr)
            return static_cast<aprSaveManagerPC*>(s_instance);
        return new aprSaveManagerPC(savesFolder != nullptr ? savesFolder : "", std::string(), std::string());
    }

    uthAsyncResult* aprSaveManagerPC::saveProfileSettings(aprPlayerProfile* profile)
    {
        return startOperation(new aprSaveProfileSettingsOperation(m_savesFolder, profile));
    }

    uthAsyncResult* aprSaveManagerPC::loadProfileSettings(aprPlayerProfile* profile)
    {
        return startOperation(new aprLoadProfileSettingsOperation(m_savesFolder, profile));
    }

    uthAsyncResult* aprSaveManagerPC::saveGraphicsSettings(uint32_t width, uint32_t height, uint32_t, uint32_t, uint32_t monitor,
                                                           uint32_t displayMode, uint32_t)
    {
        DAZE::PDisplaySettings settings;
        settings.width = width;
        settings.height = height;
        settings.windowMode = aprWindowModeOfDisplayMode(displayMode);
        settings.vsync = dreGraphicOptions::s_instance != nullptr ? dreGraphicOptions::s_instance->getVerticalSync() : 0;
        settings.monitor = monitor;
        return startOperation(new aprSaveGraphicsSettingsOperation(m_userFolder, settings));
    }

    uint32_t aprSaveManagerPC::getSavedGameID(const char16_t* name)
    {
        if (name == nullptr || s_instance == nullptr || CommonCore::getApplicationType() != CommonCore::ccEApplicationType_Tool)
            return kNone;
        std::u16string wanted(name);
        const CommonCore::ccVector<aprSavedGame*>& list = s_instance->getSavedGames();
        for (uint32_t i = 0; i < list.size(); ++i)
            if (static_cast<const aprSavedGamePC*>(list[i])->m_fileName == wanted)
                return i;
        return kNone;
    }

    bool aprSaveManagerPC::getLogOutputFolder(std::string& folder) const
    {
        if (m_logFolder.empty())
            return false;
        folder = m_logFolder;
        return true;
    }
}
