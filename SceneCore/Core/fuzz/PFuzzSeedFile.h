// Shared by the scene fuzz targets: writing one file of a seed corpus.
#pragma once

#include <cstdio>
#include <string>

namespace SceneFuzz
{
    // Writes the bytes into folder/name; false when the file cannot be made or is not written whole.
    inline bool writeSeedFile(const std::string& folder, const char* name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }
}
