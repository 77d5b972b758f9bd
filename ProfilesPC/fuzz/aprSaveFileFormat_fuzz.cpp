// Fuzzing the reading of save files: the header of every version read and converted, the pieces of the
// file located, a record made from the header, and a read header written again and read back unchanged.
#include "Common/CommonCore/ccMemoryStream.h"
#include "Engine/Appli/AppliProfiles/aprSavedGame.h"
#include "ProfilesPC/aprSaveFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
    // Larger inputs test nothing that smaller ones do not.
    constexpr size_t kMaxInputSize = 65536;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    Korrin::aprSSaveHeader header;
    std::memset(&header, 0, sizeof(header));
    header.mark = Korrin::kSaveMarkCurrent;
    Korrin::aprSSaveFileLayout layout;
    bool located = Korrin::locateSaveFile(data, size, header, layout);
    if (located && (layout.dataOffset + layout.dataSize > size || layout.screenshotOffset + layout.screenshotSize != size))
        std::abort();

    // The screenshot is decompressed within a bound, as the screenshot load does.
    if (located && layout.screenshotSize != 0)
    {
        CommonCore::ccMemoryStream scene;
        constexpr uint32_t kBound = 1u << 20;
        Korrin::decompressSaveStream(data + layout.screenshotOffset, static_cast<uint32_t>(layout.screenshotSize), kBound, scene);
        if (scene.getSize() > kBound)
            std::abort();
    }

    Korrin::aprSavedGame record;
    Korrin::makeSavedGameRecord(record, header);
    (void)Korrin::getSaveDescriptionText(record.m_description);
    // A dump name never names a folder: no separator, drive mark or parent reference in its text part.
    std::string name = Korrin::makeSaveDumpFileName(record);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
        name.find("..") != std::string::npos)
        std::abort();

    uint32_t length = 0;
    if (Korrin::readSaveHeader(data, size, length, header))
    {
        CommonCore::ccMemoryStream again;
        if (!Korrin::writeSaveHeader(again, header))
            std::abort();
        Korrin::aprSSaveHeader back;
        uint32_t backLength = 0;
        if (!Korrin::readSaveHeader(again.getBuffer(), again.getSize(), backLength, back) || backLength != Korrin::kSaveHeaderSize ||
            std::memcmp(&back, &header, sizeof(back)) != 0)
            std::abort();
    }
    return 0;
}
