// Writes a pack (".spk") and its table of contents (".stc") from loose files: the demo data's packs are
// made by the build from the sources in data/packs. Usage: amaDemoPackWriter <pack.spk> <table.stc>
// [file ...]; each file is stored under its bare name, in the order given; no file gives an empty pack.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    void putU32(std::string& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }

    void putU64(std::string& out, uint64_t value)
    {
        putU32(out, static_cast<uint32_t>(value));
        putU32(out, static_cast<uint32_t>(value >> 32));
    }

    bool writeFile(const char* path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <pack.spk> <table.stc> [file ...]\n", argv[0]);
        return 2;
    }
    std::string pack;
    std::string entries;
    std::string pool;
    uint32_t count = 0;
    for (int i = 3; i < argc; ++i)
    {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string name = argv[i];
        std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos)
            name = name.substr(slash + 1);
        // The table layout: 40 reserved bytes, the name's offset in the pool, 4 unused bytes, then the
        // stored file's offset, size and last write time.
        entries.append(40, '\0');
        putU32(entries, static_cast<uint32_t>(pool.size()));
        putU32(entries, 0);
        putU64(entries, pack.size());
        putU64(entries, data.size());
        putU64(entries, 0);
        pack += data;
        pool += name;
        pool.push_back('\0');
        ++count;
    }
    std::string table = "STOC";
    putU32(table, 1);
    putU32(table, count);
    table += entries;
    table += pool;
    if (!writeFile(argv[1], pack) || !writeFile(argv[2], table))
    {
        std::fprintf(stderr, "%s: cannot write the pack\n", argv[0]);
        return 1;
    }
    return 0;
}
