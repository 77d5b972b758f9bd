// Process-wide boot values, written once at start-up on the main thread and read from any thread.
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include "Common/CommonCore/ccStringUtil.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZECore.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace Korrin
{
    using CommonCore::ccStringUtil;

    namespace
    {
        constexpr uint32_t kNameSize = amaEnvironmentBootConfig::kNameBufferSize;

        std::atomic<uint32_t> s_applicationType{CommonCore::ccEApplicationType_Game};
        std::atomic<uint32_t> s_applicationTag{0};
        char s_appName[kNameSize] = {};
        char s_appFullName[kNameSize] = {};
        char s_appTag[kNameSize] = {};
        char s_userDocFolder[kNameSize] = {};

        // The eight project tags; only this game's tag plays a part here, the other entries match nothing.
        const char* const kProjectTags[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, amaEnvironmentBootConfig::kZandrelTag,
                                             nullptr};

        // Copies at most length characters (and never more than 63) of the text into the buffer.
        void setName(char* buffer, const char* text, uint64_t length)
        {
            uint64_t n = 0;
            if (text != nullptr)
                while (n < length && n < kNameSize - 1 && text[n] != 0)
                    ++n;
            if (n != 0)
                std::memcpy(buffer, text, n);
            buffer[n] = 0;
        }

        void setName(char* buffer, const char* text) { setName(buffer, text, kNameSize); }

        // Appends the text to the name, keeping at most 63 characters in all.
        void appendName(char* buffer, const char* text)
        {
            uint64_t length = std::strlen(buffer);
            for (; *text != 0 && length < kNameSize - 1; ++text, ++length)
                buffer[length] = *text;
            buffer[length] = 0;
        }

        // Reads a whole boot file of at most kMaxBootFileSize bytes; false when it is missing,
        // unreadable or too large.
        bool readSmallFile(const char* path, std::vector<char>& buffer)
        {
            Platform::FileHandle file = Platform::createFile(path, Platform::kFileGenericRead, Platform::kFileOpenExisting);
            if (file == Platform::kInvalidFileHandle)
                return false;
            uint64_t fileSize = 0;
            uint32_t read = 0;
            bool ok = Platform::getFileSize(file, &fileSize) && fileSize <= amaEnvironmentBootConfig::kMaxBootFileSize;
            if (ok)
            {
                buffer.resize(fileSize);
                ok = fileSize == 0 || Platform::readFile(file, buffer.data(), uint32_t(fileSize), &read);
            }
            Platform::closeFile(file);
            buffer.resize(ok ? read : 0);
            return ok;
        }
    }

    CommonCore::ccEApplicationType amaEnvironmentBootConfig::getApplicationType()
    {
        return static_cast<CommonCore::ccEApplicationType>(s_applicationType.load());
    }

    void amaEnvironmentBootConfig::setApplicationType(CommonCore::ccEApplicationType type)
    {
        s_applicationType = type;
        DAZE::setApplicationType(type == CommonCore::ccEApplicationType_Tool ? 1 : 0);
    }

    void amaEnvironmentBootConfig::setAppName(const char* name) { setName(s_appName, name); }

    void amaEnvironmentBootConfig::setAppFullName(const char* name) { setName(s_appFullName, name); }

    void amaEnvironmentBootConfig::setAppTag(const char* name) { setName(s_appTag, name); }

    void amaEnvironmentBootConfig::setUserDocFolder(const char* name) { setName(s_userDocFolder, name); }

    void amaEnvironmentBootConfig::setApplicationNames(const char* name, const char* fullName, const char* tag, const char* userDocFolder)
    {
        setAppName(name);
        setAppFullName(fullName);
        setAppTag(tag);
        setUserDocFolder(userDocFolder);
    }

    const char* amaEnvironmentBootConfig::getApplicationName() { return s_appName; }

    const char* amaEnvironmentBootConfig::getApplicationFullName() { return s_appFullName; }

    const char* amaEnvironmentBootConfig::getApplicationTagName() { return s_appTag; }

    const char* amaEnvironmentBootConfig::getUserDocFolder() { return s_userDocFolder; }

    void amaEnvironmentBootConfig::readBootConfigText(const char* text, uint64_t size)
    {
        static const char* const kKeys[4] = {"appname=", "appfullname=", "apptag=", "userdocfolder="};
        char* const buffers[4] = {s_appName, s_appFullName, s_appTag, s_userDocFolder};
        if (text == nullptr)
            return;
        uint64_t start = 0;
        while (start < size)
        {
            uint64_t end = start;
            while (end < size && text[end] != '\n')
                ++end;
            // A zero byte ends the line's text, as it would in the line buffer.
            uint64_t length = 0;
            while (start + length < end && text[start + length] != 0)
                ++length;
            const char* line = text + start;
            for (uint32_t k = 0; k < 4; ++k)
            {
                uint64_t keyLength = std::strlen(kKeys[k]);
                if (length < keyLength)
                    continue;
                bool found = true;
                for (uint64_t i = 0; i < keyLength && found; ++i)
                    found = ccStringUtil::toLower(line[i]) == kKeys[k][i];
                // The value runs to the line's end without its carriage return.
                uint64_t valueLength = length - keyLength;
                if (valueLength != 0 && line[length - 1] == '\r')
                    --valueLength;
                if (found && valueLength != 0)
                    setName(buffers[k], line + keyLength, valueLength);
            }
            start = end + 1;
        }
    }

    void amaEnvironmentBootConfig::readPlatformConfigText(const char* text, uint64_t size)
    {
        if (text == nullptr)
            return;
        char line[kNameSize] = {};
        uint64_t length = 0;
        while (length < size && length < kNameSize - 1 && text[length] != '\n' && text[length] != '\r' && text[length] != 0)
        {
            line[length] = ccStringUtil::toUpper(text[length]);
            ++length;
        }
        // A line too long for the buffer is no known store line.
        if (length == kNameSize - 1 && length < size && text[length] != '\n' && text[length] != '\r' && text[length] != 0)
            return;
        if (std::strcmp(line, "PISB") == 0)
            appendName(s_userDocFolder, "-Beta");
        else if (std::strstr(line, "PIG") != nullptr)
        {
            // A line holding "PIG" is one of its two forms or nothing; it is not tested for "PIE".
            if (std::strcmp(line, "PIG") == 0)
                appendName(s_userDocFolder, "GOG");
            else if (std::strcmp(line, "PIGB") == 0)
            {
                appendName(s_userDocFolder, "GOG");
                appendName(s_userDocFolder, "-Beta");
            }
        }
        else if (std::strcmp(line, "PIE") == 0)
            appendName(s_userDocFolder, "EGS");
        else if (std::strcmp(line, "PIEB") == 0)
        {
            appendName(s_userDocFolder, "EGS");
            appendName(s_userDocFolder, "-Beta");
        }
    }

    void amaEnvironmentBootConfig::readBootConfig()
    {
        std::vector<char> buffer;
        if (s_appName[0] == 0 && readSmallFile(kBootConfigPath, buffer))
            readBootConfigText(buffer.data(), buffer.size());
        for (char* name : {s_appName, s_appFullName, s_appTag, s_userDocFolder})
            if (name[0] == 0)
                setName(name, kDefaultName);
        if (readSmallFile(kPlatformConfigPath, buffer))
            readPlatformConfigText(buffer.data(), buffer.size());
    }

    uint32_t amaEnvironmentBootConfig::s_projectNumberOfTag(const char* tag)
    {
        if (tag == nullptr)
            return 0;
        for (uint32_t i = 0; i < 8; ++i)
            if (kProjectTags[i] != nullptr && std::strcmp(kProjectTags[i], tag) == 0)
                return i + 1;
        return 0;
    }

    uint32_t amaEnvironmentBootConfig::getProjectNumber() { return s_projectNumberOfTag(s_appTag); }

    CommonCore::ccEApplicationTag amaEnvironmentBootConfig::getApplicationTag() { return s_applicationTag.load(); }

    void amaEnvironmentBootConfig::setApplicationTag(CommonCore::ccEApplicationTag tag) { s_applicationTag = tag; }
}
