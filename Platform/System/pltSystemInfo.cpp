// Machine and process facts from the C library and /proc.
#include "Platform/System/pltSystemInfo.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform
{
    namespace
    {
        std::string trim(const std::string& text)
        {
            std::size_t begin = text.find_first_not_of(" \t\r");
            if (begin == std::string::npos)
                return std::string();
            std::size_t end = text.find_last_not_of(" \t\r");
            return text.substr(begin, end - begin + 1);
        }

        bool parseUnsigned(const std::string& text, uint64_t& value)
        {
            if (text.empty())
                return false;
            char* end = nullptr;
            unsigned long long v = std::strtoull(text.c_str(), &end, 10);
            if (end == text.c_str())
                return false;
            value = v;
            return true;
        }
    }

    bool parseCpuInfo(const char* text, std::size_t length, pltCpuInfo& out)
    {
        out = pltCpuInfo{};
        if (text == nullptr)
            return false;
        std::set<std::pair<uint64_t, uint64_t>> cores;
        std::set<uint64_t> packages;
        uint64_t coresPerPackage = 0;
        uint64_t physicalId = 0;
        bool haveCoreIds = false;
        uint32_t processors = 0;

        std::size_t position = 0;
        while (position < length)
        {
            std::size_t end = position;
            while (end < length && text[end] != '\n')
                ++end;
            std::string line(text + position, end - position);
            position = end + 1;
            std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::string key = trim(line.substr(0, colon));
            std::string value = trim(line.substr(colon + 1));
            uint64_t number = 0;
            if (key == "processor")
            {
                ++processors;
                physicalId = 0;
            }
            else if (key == "model name" && processors == 1 && out.name.empty())
                out.name = value;
            else if (key == "cpu MHz" && processors == 1 && out.megahertz == 0)
            {
                double mhz = std::strtod(value.c_str(), nullptr);
                if (mhz > 0 && mhz < 4294967295.0)
                    out.megahertz = uint32_t(mhz + 0.5);
            }
            else if (key == "physical id" && parseUnsigned(value, number))
            {
                physicalId = number;
                packages.insert(number);
            }
            else if (key == "core id" && parseUnsigned(value, number))
            {
                haveCoreIds = true;
                cores.insert({physicalId, number});
            }
            else if (key == "cpu cores" && parseUnsigned(value, number) && coresPerPackage == 0)
                coresPerPackage = number;
        }
        if (processors == 0)
            return false;
        out.logicalProcessors = processors;
        if (haveCoreIds)
            out.physicalCores = uint32_t(cores.size());
        else if (coresPerPackage != 0)
            out.physicalCores = uint32_t(coresPerPackage * (packages.empty() ? 1 : packages.size()));
        else
            out.physicalCores = processors;
        if (out.physicalCores > processors)
            out.physicalCores = processors;
        return true;
    }

    bool readCpuInfo(pltCpuInfo& out)
    {
        out = pltCpuInfo{};
        FILE* file = std::fopen("/proc/cpuinfo", "r");
        if (file == nullptr)
            return false;
        std::vector<char> text;
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
            text.insert(text.end(), chunk, chunk + n);
        std::fclose(file);
        return parseCpuInfo(text.data(), text.size(), out);
    }

    bool hostName(std::string& out)
    {
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) != 0)
            return false;
        out = host;
        if (out.find('.') == std::string::npos)
        {
            char domain[256] = {};
            if (getdomainname(domain, sizeof(domain) - 1) == 0 && domain[0] != 0 && std::strcmp(domain, "(none)") != 0)
            {
                out += '.';
                out += domain;
            }
        }
        return !out.empty();
    }

    namespace
    {
        // Names installed by tests; guarded, as any thread may ask.
        std::mutex s_machineNamesLock;
        bool s_hasTestComputer = false;
        bool s_hasTestUser = false;
        std::string s_testComputer;
        std::string s_testUser;
        std::atomic<uint64_t> s_machineNameQueries{0};

        bool testName(bool user, std::string& out)
        {
            std::lock_guard<std::mutex> lock(s_machineNamesLock);
            if (user ? !s_hasTestUser : !s_hasTestComputer)
                return false;
            out = user ? s_testUser : s_testComputer;
            return true;
        }
    }

    void setMachineNamesForTest(const char* computer, const char* user)
    {
        std::lock_guard<std::mutex> lock(s_machineNamesLock);
        s_hasTestComputer = computer != nullptr;
        s_testComputer = computer != nullptr ? computer : "";
        s_hasTestUser = user != nullptr;
        s_testUser = user != nullptr ? user : "";
    }

    uint64_t machineNameQueryCount() { return s_machineNameQueries.load(); }

    bool computerName(std::string& out)
    {
        s_machineNameQueries.fetch_add(1);
        if (testName(false, out))
            return true;
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) != 0)
            return false;
        std::string name(host);
        name = name.substr(0, name.find('.'));
        // A NetBIOS name holds at most 15 characters.
        if (name.size() > 15)
            name.resize(15);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out = name;
        return !out.empty();
    }

    bool userName(std::string& out)
    {
        s_machineNameQueries.fetch_add(1);
        if (testName(true, out))
            return true;
        long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr && found->pw_name != nullptr)
        {
            out = found->pw_name;
            return true;
        }
        // An account without a password entry (a container's numeric user) still has a name in
        // the login environment.
        for (const char* variable : {"USER", "LOGNAME"})
            if (const char* value = std::getenv(variable); value != nullptr && value[0] != 0)
            {
                out = value;
                return true;
            }
        return false;
    }

    bool currentDirectory(std::string& out)
    {
        std::vector<char> buffer(4096);
        while (getcwd(buffer.data(), buffer.size()) == nullptr)
        {
            if (errno != ERANGE || buffer.size() >= (1u << 20))
                return false;
            buffer.resize(buffer.size() * 2);
        }
        out = buffer.data();
        return true;
    }

    bool environmentVariable(const char* name, std::string& out)
    {
        if (name == nullptr || name[0] == 0)
            return false;
        const char* value = std::getenv(name);
        if (value == nullptr)
            return false;
        out = value;
        return true;
    }
}
