// Shared objects opened with dlopen by full path beside the program.
#include "Platform/Module/pltModule.h"

#include <dlfcn.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace Platform
{
    namespace
    {
        std::mutex s_recordLock;
        uint64_t s_loadCount = 0;
        std::string s_lastPath;

        char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
    }

    std::string moduleFileName(const char* dllName)
    {
        if (dllName == nullptr || dllName[0] == 0)
            return std::string();
        std::string name = dllName;
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
            return std::string();
        if (name.size() > 4)
        {
            std::string tail = name.substr(name.size() - 4);
            for (char& c : tail)
                c = lower(c);
            if (tail == ".dll")
                name.resize(name.size() - 4);
        }
        if (name.empty() || name == "." || name == "..")
            return std::string();
        return "lib" + name + ".so";
    }

    bool programFileName(std::string& out)
    {
        std::vector<char> buffer(4096);
        for (;;)
        {
            ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0)
                return false;
            if (std::size_t(length) < buffer.size())
            {
                out.assign(buffer.data(), std::size_t(length));
                return true;
            }
            if (buffer.size() >= (1u << 20))
                return false;
            buffer.resize(buffer.size() * 2);
        }
    }

    bool programDirectory(std::string& out)
    {
        std::string path;
        if (!programFileName(path))
            return false;
        std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return false;
        out = path.substr(0, slash + 1);
        return true;
    }

    ModuleHandle loadModuleBesideProgram(const char* dllName)
    {
        std::string file = moduleFileName(dllName);
        std::string folder;
        std::string path = !file.empty() && programDirectory(folder) ? folder + file : std::string();
        {
            std::lock_guard<std::mutex> guard(s_recordLock);
            ++s_loadCount;
            s_lastPath = path;
        }
        if (path.empty())
            return nullptr;
        return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }

    void* getModuleSymbol(ModuleHandle module, const char* name)
    {
        if (module == nullptr || name == nullptr)
            return nullptr;
        return dlsym(module, name);
    }

    bool freeModule(ModuleHandle module) { return module != nullptr && dlclose(module) == 0; }

    uint64_t moduleLoadCount()
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        return s_loadCount;
    }

    std::string lastModulePath()
    {
        std::lock_guard<std::mutex> guard(s_recordLock);
        return s_lastPath;
    }
}
