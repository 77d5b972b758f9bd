// libFuzzer target of the paths that data files hand to a rooted file system: the input (cut at the
// first NUL) is a path; its system path is built narrow and wide, and a path accepted as staying below
// the root must name something below the root once "." and ".." are resolved.
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    constexpr const char* kRoot = "/fuzz/root/";
    constexpr std::size_t kMaxPath = 4096;

    // The components of a '/' path with "." dropped and ".." taking one back; false when ".." would
    // climb above the first component.
    bool resolve(const std::string& path, std::vector<std::string>& parts)
    {
        std::size_t at = 0;
        while (at <= path.size())
        {
            std::size_t end = path.find('/', at);
            if (end == std::string::npos)
                end = path.size();
            std::string part = path.substr(at, end - at);
            if (part == "..")
            {
                if (parts.empty())
                    return false;
                parts.pop_back();
            }
            else if (!part.empty() && part != ".")
                parts.push_back(part);
            at = end + 1;
        }
        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string path(reinterpret_cast<const char*>(data), size < kMaxPath ? size : kMaxPath);
    path.resize(std::string(path.c_str()).size());

    Korrin::uioMemoryCacheDriver driver;
    Korrin::uioWin32FileSystem fileSystem(&driver, kRoot);
    uint32_t length = fileSystem.getPathLength(path.c_str());
    std::vector<char> narrow(std::size_t(length) + 1, 'x');
    fileSystem.buildNarrowPath(narrow.data(), path.c_str(), length);
    std::vector<char16_t> wide(std::size_t(length) + 1, u'x');
    fileSystem.buildWidePath(wide.data(), path.c_str(), length);
    if (narrow[length] != 0 || wide[length] != 0)
        __builtin_trap();

    if (Korrin::uioWin32FileSystem::s_staysBelowRoot(path.c_str()))
    {
        std::string built(narrow.data());
        std::vector<std::string> rootParts;
        std::vector<std::string> parts;
        resolve(kRoot, rootParts);
        if (built.compare(0, std::string(kRoot).size(), kRoot) != 0 && built + "/" != kRoot)
            __builtin_trap();
        std::string below = built.size() > std::string(kRoot).size() ? built.substr(std::string(kRoot).size()) : "";
        if (!resolve(below, parts))
            __builtin_trap();
    }
    return 0;
}
