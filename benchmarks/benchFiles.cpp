// The benchmarks' temporary folder: named after the moment the run made it, removed with everything in it at exit.
#include "benchFiles.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace BenchFiles
{
    namespace
    {
        struct Folder
        {
            Folder()
            {
                std::error_code error;
                std::filesystem::path base = std::filesystem::temp_directory_path(error);
                if (error)
                    base = "/tmp";
                auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
                m_path = (base / ("brasmoor_bench_" + std::to_string(stamp))).string();
                std::filesystem::create_directories(m_path, error);
            }
            ~Folder()
            {
                std::error_code ignored;
                std::filesystem::remove_all(m_path, ignored);
            }
            Folder(const Folder&) = delete;
            Folder& operator=(const Folder&) = delete;

            std::string m_path;
        };
    }

    const std::string& folder()
    {
        static Folder s_folder;
        return s_folder.m_path;
    }

    std::string path(const char* name) { return folder() + "/" + name; }

    bool writeFile(const std::string& path, const void* data, std::size_t size)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

    std::vector<uint8_t> readFile(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return bytes;
        uint8_t chunk[65536];
        std::size_t count = 0;
        while ((count = std::fread(chunk, 1, sizeof(chunk), file)) != 0)
            bytes.insert(bytes.end(), chunk, chunk + count);
        std::fclose(file);
        return bytes;
    }
}
