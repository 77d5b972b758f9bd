// The saved-game file (".fsav"): the 176-byte header that identifies the file and describes the save,
// followed by the gzip-compressed save data and the gzip-compressed screenshot database. Reading a
// header also accepts the two older header versions and converts them to the current layout.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace CommonCore
{
    class ccMemoryStream;
}

namespace Platform
{
    struct pltLocalTime;
}

namespace Korrin
{
    class aprSavedGame;

    // Marks (the first four bytes, big-endian): the upper half identifies a save, the lower the header version.
    constexpr uint32_t kSaveMarkCurrent = 0xABCD000Cu;
    constexpr uint32_t kSaveMarkVersionB = 0xABCD000Bu;
    constexpr uint32_t kSaveMarkVersionA = 0xABCD000Au;

    constexpr uint32_t kSaveHeaderSize = 176;
    constexpr uint32_t kSaveHeaderSizeVersionA = 168;
    constexpr uint32_t kSaveDescriptionSize = 120;
    constexpr uint32_t kSaveEngineVersionSize = 30;
    constexpr uint32_t kSaveDescriptionTextOffset = 68; // in the description block
    constexpr uint32_t kSaveDescriptionTextSize = 32;
    // The save format this system writes; a save of a later format is too new.
    constexpr uint32_t kSaveFormatVersion = 5;
    constexpr const char* kSaveEngineVersionText = "0.01.7596";

    // Slot kinds of a save.
    enum ESaveSlotKind : uint32_t
    {
        kSaveSlotNumbered = 0,
        kSaveSlotAutosave1 = 1,
        kSaveSlotAutosave2 = 2,
        kSaveSlotAutosave3 = 3,
        kSaveSlotQuicksave = 4,
    };

    // The header in the current layout. In memory its numbers are in the machine's order; on disk the
    // fields marked big are most significant byte first (see swapSaveHeader). The description block's
    // numeric fields are held in memory order as well.
    struct KORRIN_API aprSSaveHeader
    {
        uint32_t mark;
        char engineVersion[kSaveEngineVersionSize]; // terminated; bytes after the terminator carry no meaning
        uint8_t unused[2];
        uint32_t formatVersion;
        uint64_t timeStamp; // 100-ns units since 1 January 1601 UTC
        uint8_t description[kSaveDescriptionSize];
        uint32_t dataSize;
        uint32_t slotKind; // little-endian on disk: never swapped

        // The playthrough id, the first u32 of the description block.
        uint32_t getPlaythroughId() const;
        void setPlaythroughId(uint32_t id);
    };
    static_assert(sizeof(aprSSaveHeader) == kSaveHeaderSize);

    // Where the pieces of a save file lie.
    struct aprSSaveFileLayout
    {
        uint32_t headerLength;
        uint64_t dataOffset;
        uint64_t dataSize;
        uint64_t screenshotOffset;
        uint64_t screenshotSize; // 0 when the file holds no screenshot
    };

    // Swaps the big-endian fields of a current header between memory order and disk order; its own inverse.
    KORRIN_API void swapSaveHeader(aprSSaveHeader& header);

    // Reads a header from the first size bytes of a file into header, converting an older version to the
    // current layout; headerLength receives the length the header takes in the file. On success every byte
    // of header is set; on failure only the mark is cleared to 0, the length is 0 and the result is false.
    KORRIN_API bool readSaveHeader(const uint8_t* buffer, std::size_t size, uint32_t& headerLength, aprSSaveHeader& header);

    // A current header for a new save: mark, engine version text, format version 5, the time stamp, the
    // game's description block (120 bytes), the size of the compressed save data and the slot kind.
    KORRIN_API aprSSaveHeader makeSaveHeader(uint64_t timeStamp, const uint8_t* description, uint32_t dataSize, uint32_t slotKind);

    // Appends the header in disk order to the stream; false when the stream cannot take it.
    KORRIN_API bool writeSaveHeader(CommonCore::ccMemoryStream& stream, const aprSSaveHeader& header);

    // Compresses bytes into a gzip stream (deflate, level 9, memory level 9, default strategy) appended
    // to out; false when zlib fails or the stream cannot grow.
    KORRIN_API bool compressSaveStream(const uint8_t* data, uint32_t size, CommonCore::ccMemoryStream& out);

    // Decompresses a gzip stream (one member) appended to out; false when the data is not a whole gzip
    // stream, or when it would give more than maxOutput bytes (nothing more is kept then).
    KORRIN_API bool decompressSaveStream(const uint8_t* data, uint32_t size, uint32_t maxOutput, CommonCore::ccMemoryStream& out);

    // Assembles a whole save file in out: the header (whose data size must be the compressed data's
    // length), the compressed save data, the compressed screenshot database. The buffer is reserved once
    // for all three pieces. False when the sizes disagree or the stream cannot take the bytes.
    KORRIN_API bool assembleSaveFile(CommonCore::ccMemoryStream& out, const aprSSaveHeader& header, const uint8_t* data, uint32_t dataSize,
                                     const uint8_t* screenshot, uint32_t screenshotSize);

    // Locates the save data and the screenshot in a whole file of size bytes. False, with the header
    // marked unreadable, when the header does not read or the file is shorter than header length + data
    // size (computed without wrapping).
    KORRIN_API bool locateSaveFile(const uint8_t* buffer, std::size_t size, aprSSaveHeader& header, aprSSaveFileLayout& layout);

    // The description text of a block: at most its 32-byte field, up to the first zero.
    KORRIN_API std::string getSaveDescriptionText(const uint8_t* description);

    // The local calendar time of a file time (100-ns units since 1 January 1601 UTC, as the header's time
    // stamp); false when it lies outside the calendar's range.
    KORRIN_API bool aprLocalTimeOfFileTime(uint64_t fileTime, Platform::pltLocalTime& out);

    // Fills the base part of a saved-game record from a header.
    KORRIN_API void makeSavedGameRecord(aprSavedGame& record, const aprSSaveHeader& header);

    // The text with "/", "\", ":", ".." and control characters each replaced by "_", so that it can
    // be part of a file name without naming another folder.
    KORRIN_API std::string makeSafeFileNamePart(const std::string& text);

    // The name of a dump of a saved game (the description text made safe): "ConsoleSave_<playthrough>_<description
    // text>_<d-m-y_hhhmmmsss>.fsav".
    KORRIN_API std::string makeSaveDumpFileName(const aprSavedGame& record);
}
