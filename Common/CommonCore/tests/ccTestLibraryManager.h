// A concrete library manager for the tests, over a temporary data folder: files are found by bare name
// anywhere below it, time stamps are the files' own, images go to "binlibrary/"; XML documents are built
// by functions the test registers per file name (or are those saved earlier), and every call is recorded.
#pragma once

#include "Common/CommonCore/ccFileName.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Common/CommonCore/ccStringUtil.h"
#include "Common/CommonCore/ccXmlDocument.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace ccLibTest
{
    class TestLibraryManager : public CommonCore::ccLibraryManagerBase
    {
    public:
        using Builder = std::function<CommonCore::ccXmlDocument*(const CommonCore::ccFileName&)>;

        TestLibraryManager()
        {
            static std::atomic<uint32_t> s_counter{0};
            auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
            m_root = std::filesystem::temp_directory_path() / ("cclibmgr_" + std::to_string(stamp) + "_" + std::to_string(s_counter++));
            std::filesystem::create_directories(m_root);
        }

        ~TestLibraryManager() override
        {
            unloadAll();
            for (auto& [name, document] : m_saved)
                delete document;
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }

        // ---- Set-up by the tests ----

        // Writes a data file (relative path, '/' separated) whose time stamp lies ageSeconds in the past.
        void writeDataFile(const std::string& path, const std::string& content, int ageSeconds)
        {
            std::filesystem::path file = m_root / path;
            if (!std::filesystem::exists(file))
                m_found.clear();
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(content.data(), std::streamsize(content.size()));
            if (ageSeconds != 0)
                setAge(path, ageSeconds);
        }
        void writeDataFile(const std::string& path, const std::vector<uint8_t>& bytes, int ageSeconds)
        {
            writeDataFile(path, std::string(bytes.begin(), bytes.end()), ageSeconds);
        }
        void setAge(const std::string& path, int ageSeconds)
        {
            std::filesystem::last_write_time(m_root / path,
                                             std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        }
        void removeDataFile(const std::string& path)
        {
            std::filesystem::remove(m_root / path);
            m_found.clear();
        }
        bool hasDataFile(const std::string& path) const { return std::filesystem::exists(m_root / path); }
        std::vector<uint8_t> readDataFile(const std::string& path) const { return readBytes(m_root / path); }

        // The document a file holds: built by the function each time it is loaded (the file must exist).
        void setDocument(const std::string& name, Builder builder) { m_builders[name] = std::move(builder); }

        int32_t m_version = 2;
        bool m_useBinary = true;
        bool m_saveBinary = true;
        std::string m_buildVersion = "0.01.7596";

        std::map<std::string, int> m_documentLoads;
        std::vector<std::string> m_fileReads;
        std::vector<std::string> m_savedDestinations;
        int m_newerThanCalls = 0;
        int m_newerThanAllCalls = 0;

        // ---- The host's operations ----

        int32_t getVersion() override { return m_version; }

        CommonCore::ccXmlDocument* loadDocument(const CommonCore::ccFileName& fileName) override
        {
            std::string name = fileName.c_str();
            ++m_documentLoads[name];
            if (find(name).empty())
                return nullptr;
            auto saved = m_saved.find(name);
            if (saved != m_saved.end())
            {
                CommonCore::ccXmlNode* copy = saved->second->clone();
                return copy != nullptr ? copy->asDocument() : nullptr;
            }
            auto builder = m_builders.find(name);
            return builder != m_builders.end() && builder->second ? builder->second(fileName) : nullptr;
        }

        bool saveDocument(const CommonCore::ccFileName& fileName, const char* destination, CommonCore::ccXmlDocument* document) override
        {
            m_savedDestinations.push_back(destination != nullptr ? destination : "");
            std::string name = fileName.c_str();
            CommonCore::ccXmlNode* copy = document->clone();
            if (copy == nullptr)
                return false;
            delete m_saved[name];
            m_saved[name] = copy->asDocument();
            writeDataFile(std::string(destination != nullptr ? destination : ".") + "/" + name, "<saved/>", 0);
            return true;
        }

        void readFile(const CommonCore::ccFileName& fileName, void*& buffer, uint64_t& size) override
        {
            buffer = nullptr;
            size = 0;
            m_fileReads.push_back(fileName.c_str());
            std::filesystem::path path = find(fileName.c_str());
            if (path.empty())
                return;
            std::vector<uint8_t> bytes = readBytes(path);
            buffer = CommonCore::memoryAlloc(bytes.size() ? bytes.size() : 1, "test", __LINE__, nullptr);
            if (buffer == nullptr)
                return;
            if (!bytes.empty())
                std::memcpy(buffer, bytes.data(), bytes.size());
            size = bytes.size();
        }

        void writeFile(const CommonCore::ccFileName& fileName, const void* buffer, uint64_t size) override
        {
            const char* bytes = static_cast<const char*>(buffer);
            writeDataFile(std::string("binlibrary/") + fileName.c_str(), std::string(bytes, bytes + size), 0);
        }

        bool isNewerThanAll(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName* files, uint32_t count, bool,
                            uint32_t& index) override
        {
            ++m_newerThanAllCalls;
            std::filesystem::path file = find(fileName.c_str());
            if (file.empty())
                return false;
            for (uint32_t i = 0; i < count; ++i)
            {
                std::filesystem::path other = find(files[i].c_str());
                if (!other.empty() && !(std::filesystem::last_write_time(other) < std::filesystem::last_write_time(file)))
                {
                    index = i;
                    return false;
                }
            }
            return true;
        }

        bool isNewerThan(const CommonCore::ccFileName& fileName, const CommonCore::ccFileName& other, bool) override
        {
            ++m_newerThanCalls;
            std::filesystem::path file = find(fileName.c_str());
            std::filesystem::path otherFile = find(other.c_str());
            if (file.empty())
                return false;
            return otherFile.empty() || std::filesystem::last_write_time(otherFile) < std::filesystem::last_write_time(file);
        }

        void listFiles(const char* extension, CommonCore::ccFileName* names, uint32_t& count) override
        {
            std::vector<std::string> found;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
            {
                std::string name = entry.path().filename().string();
                if (entry.is_regular_file() && CommonCore::ccStringUtil::endWith(lowered(name).c_str(), extension))
                    found.push_back(lowered(name));
            }
            std::sort(found.begin(), found.end());
            if (names == nullptr)
            {
                count = uint32_t(found.size());
                return;
            }
            count = std::min(count, uint32_t(found.size()));
            for (uint32_t i = 0; i < count; ++i)
                names[i] = CommonCore::ccFileName(found[i].c_str());
        }

        bool useBinaryLibraries() override { return m_useBinary; }
        bool saveBinaryLibraries() override { return m_saveBinary; }
        const char* getBuildVersion() override { return m_buildVersion.c_str(); }

    private:
        static std::vector<uint8_t> readBytes(const std::filesystem::path& path)
        {
            std::error_code error;
            uintmax_t size = std::filesystem::file_size(path, error);
            std::vector<uint8_t> bytes(error ? 0 : size_t(size));
            std::ifstream in(path, std::ios::binary);
            in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
            return bytes;
        }

        static std::string lowered(std::string text)
        {
            for (char& c : text)
                c = CommonCore::ccStringUtil::toLower(c);
            return text;
        }

        // The first file below the root whose name is the bare name (case ignored), in sorted path order.
        // Lookups are kept until a file is added or removed.
        std::filesystem::path find(const std::string& name)
        {
            auto known = m_found.find(lowered(name));
            if (known != m_found.end())
                return known->second;
            std::vector<std::filesystem::path> matches;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
            {
                if (entry.is_regular_file() && lowered(entry.path().filename().string()) == lowered(name))
                    matches.push_back(entry.path());
            }
            std::sort(matches.begin(), matches.end());
            std::filesystem::path first = matches.empty() ? std::filesystem::path() : matches.front();
            m_found[lowered(name)] = first;
            return first;
        }

        std::filesystem::path m_root;
        std::map<std::string, Builder> m_builders;
        std::map<std::string, CommonCore::ccXmlDocument*> m_saved;
        std::map<std::string, std::filesystem::path> m_found;
    };
}
