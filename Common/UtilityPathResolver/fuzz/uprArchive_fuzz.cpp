// libFuzzer target of the pack table reader: the input is a pack size (8 bytes, little-endian), a
// flag byte (bit 0: the unbuffered alignment check) and then a table of contents. An accepted table
// must hold only entries that lie inside the pack and names that lookups by their text find.
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityPathResolver/uprArchive.h"
#include "Common/UtilityPathResolver/uprFileStat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    // Inputs beyond this size add nothing the smaller ones do not cover.
    constexpr size_t kMaxInputSize = 1u << 20;
    constexpr size_t kPrefixSize = 9;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kPrefixSize || size > kMaxInputSize)
        return 0;
    uint64_t packSize = 0;
    for (int i = 7; i >= 0; --i)
        packSize = packSize << 8 | data[i];
    const bool checkAlignment = (data[8] & 1) != 0;

    Korrin::uprFileArchive archive(1, nullptr, "<fuzz>");
    DAZE::PResult result = archive.readTableOfContents(data + kPrefixSize, size - kPrefixSize, packSize, checkAlignment);
    const uint32_t count = archive.getEntryCount();
    if (result != DAZE::PE_NO_ERROR && !checkAlignment && count != 0)
        std::abort(); // a refused table indexes nothing, unless only its alignment was wrong

    const Korrin::uprArchiveEntry* entries = archive.getEntries();
    for (uint32_t i = 0; i < count; ++i)
    {
        const Korrin::uprArchiveEntry& entry = entries[i];
        if (entry.offset > packSize || entry.size > packSize - entry.offset)
            std::abort();
        const char* name = archive.getEntryName(entry);
        uprFileStat stat{};
        // Looked up by its exact text, every stored name is found.
        if (!archive.fileExists(name) || !archive.getFileStat(name, &stat, false))
            std::abort();
    }
    CommonCore::ccVector<const char*> names;
    archive.listFiles(nullptr, nullptr, names);
    if (names.size() != count)
        std::abort();
    if (archive.getFileNameAtOffset(nullptr, 0) != nullptr)
        std::abort();
    return 0;
}
