// The files the benchmarks generate: one temporary folder per run, made on first use outside the
// repository and removed when the program exits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace BenchFiles
{
    // The run's folder under the system's temporary directory (created on the first call).
    const std::string& folder();
    // A file of that name in the run's folder.
    std::string path(const char* name);
    // Writes the bytes as the whole file; false when it cannot.
    bool writeFile(const std::string& path, const void* data, std::size_t size);
    // The whole file; empty when it cannot be read.
    std::vector<uint8_t> readFile(const std::string& path);
}
