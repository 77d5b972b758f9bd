// The saved-game file: header layout and versions, header reading and conversion, file assembly.
#include "ProfilesPC/aprSaveFileFormat.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/UtilityFileIO/uioFileReader.h"
#include "Engine/Appli/AppliProfiles/aprSavedGame.h"
#include "Platform/Clock/pltClock.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace Korrin
{
    namespace
    {
        // Offsets of the current header.
        constexpr std::size_t kMarkOffset = 0;
        constexpr std::size_t kFormatVersionOffset = 36;
        constexpr std::size_t kTimeStampOffset = 40;
        constexpr std::size_t kDescriptionOffset = 48;
        constexpr std::size_t kDataSizeOffset = 168;
        constexpr std::size_t kSlotKindOffset = 172;
        static_assert(offsetof(aprSSaveHeader, mark) == kMarkOffset);
        static_assert(offsetof(aprSSaveHeader, engineVersion) == 4);
        static_assert(offsetof(aprSSaveHeader, formatVersion) == kFormatVersionOffset);
        static_assert(offsetof(aprSSaveHeader, timeStamp) == kTimeStampOffset);
        static_assert(offsetof(aprSSaveHeader, description) == kDescriptionOffset);
        static_assert(offsetof(aprSSaveHeader, dataSize) == kDataSizeOffset);
        static_assert(offsetof(aprSSaveHeader, slotKind) == kSlotKindOffset);

        // File times count from 1601; the calendar of the C runtime from 1970.
        constexpr int64_t kFileTimeTicksPerSecond = 10000000;
        constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

        void reverseBytes(uint8_t* at, std::size_t size)
        {
            for (std::size_t i = 0; i < size / 2; ++i)
            {
                uint8_t swap = at[i];
                at[i] = at[size - 1 - i];
                at[size - 1 - i] = swap;
            }
        }

        void reverseUnits(uint8_t* at, std::size_t units, std::size_t unitSize)
        {
            for (std::size_t i = 0; i < units; ++i)
                reverseBytes(at + i * unitSize, unitSize);
        }

        uint32_t loadBig32(const uint8_t* at)
        {
            return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
        }

        uint64_t loadBig64(const uint8_t* at) { return (uint64_t(loadBig32(at)) << 32) | loadBig32(at + 4); }

        // The description block's big-endian fields (offsets in the block), swapped the same way in the
        // current header and in a version B header; a version B block leaves out its u32 at 112.
        void swapDescriptionBlock(uint8_t* block, bool withLastValue)
        {
            reverseBytes(block + 0, 4);     // playthrough id
            reverseBytes(block + 4, 2);     // game value
            reverseUnits(block + 6, 21, 2); // 21 UTF-16 units
            reverseUnits(block + 48, 8, 2); // 8 UTF-16 units
            reverseBytes(block + 64, 4);
            // 68..99: the description text, 8-bit, as is.
            reverseBytes(block + 100, 4);
            reverseBytes(block + 104, 4);
            reverseBytes(block + 108, 4);
            if (withLastValue)
                reverseBytes(block + 112, 4);
            // 116..119: unused, as is.
        }

        // Makes room in the stream for size more bytes at its position, and for one byte after them: the
        // stream grows whenever a write reaches its capacity, by small steps, copying everything it holds.
        // Growing at least to double here keeps a stream written chunk by chunk from copying its bytes
        // over and over. The capacity stays within limit; a failed reservation leaves the stream as it
        // was, and the write then grows it by itself.
        void reserveAhead(CommonCore::ccMemoryStream& out, uint32_t size, uint64_t limit)
        {
            uint64_t end = uint64_t(out.getPosition()) + size;
            if (end < out.getCapacity())
                return;
            uint64_t capacity = std::min(std::max(end + 1, uint64_t(out.getCapacity()) * 2), std::min<uint64_t>(limit, 0xFFFFFFFFu));
            if (capacity > end)
                out.reserve(static_cast<uint32_t>(capacity));
        }

        // A fresh playthrough id for a converted header: one draw of a generator seeded from a
        // non-deterministic source. The generator is local, so readers on several threads share nothing.
        uint32_t freshPlaythroughId()
        {
            std::random_device source;
            std::mt19937 generator(source());
            return static_cast<uint32_t>(generator());
        }

        void clearHeaderForConversion(aprSSaveHeader& header)
        {
            std::memset(&header, 0, sizeof(header));
            header.mark = kSaveMarkCurrent;
            header.formatVersion = 0;
        }

        // An 0xABCD000A header: 168 bytes with a 112-byte description block at 48 whose fields move.
        void convertVersionA(const uint8_t* buffer, aprSSaveHeader& header)
        {
            uint8_t old[kSaveHeaderSizeVersionA];
            std::memcpy(old, buffer, sizeof(old));
            reverseUnits(old + 48, 30, 2); // the 30 UTF-16 units at 48..107
            reverseBytes(old + 108, 4);
            reverseBytes(old + 144, 4);
            reverseBytes(old + 148, 4);
            reverseBytes(old + 152, 4);

            clearHeaderForConversion(header);
            uint8_t* out = reinterpret_cast<uint8_t*>(&header);
            std::memcpy(out + 4, old + 4, 30);
            header.timeStamp = loadBig64(old + 40);
            std::memcpy(out + 52, old + 48, 48);
            std::memcpy(out + 100, old + 96, 8);
            std::memcpy(out + 108, old + 104, 4);
            std::memcpy(out + 112, old + 108, 4);
            std::memcpy(out + 116, old + 112, 16);
            std::memcpy(out + 132, old + 128, 8);
            std::memcpy(out + 140, old + 136, 4);
            std::memcpy(out + 144, old + 140, 2);
            std::memcpy(out + 148, old + 144, 4);
            std::memcpy(out + 152, old + 148, 4);
            // 156..163 stay 0; the old flag byte becomes the u32 at 160.
            if (old[156] != 0)
                out[160] = 1;
            header.dataSize = loadBig32(old + 160);
            std::memcpy(&header.slotKind, old + 164, 4);
            header.setPlaythroughId(freshPlaythroughId());
        }

        // An 0xABCD000B header: 176 bytes, the block's fields in place, its u32 at 112 a flag.
        void convertVersionB(const uint8_t* buffer, aprSSaveHeader& header)
        {
            uint8_t old[kSaveHeaderSize];
            std::memcpy(old, buffer, sizeof(old));
            swapDescriptionBlock(old + kDescriptionOffset, false);

            clearHeaderForConversion(header);
            uint8_t* out = reinterpret_cast<uint8_t*>(&header);
            std::memcpy(out + 4, old + 4, 30);
            header.timeStamp = loadBig64(old + 40);
            std::memcpy(out + 52, old + 52, 108);
            if (old[160] != 0)
                out[160] = 1;
            header.dataSize = loadBig32(old + 164);
            std::memcpy(&header.slotKind, old + 168, 4);
            header.setPlaythroughId(freshPlaythroughId());
        }
    }

    uint32_t aprSSaveHeader::getPlaythroughId() const
    {
        uint32_t id;
        std::memcpy(&id, description, sizeof(id));
        return id;
    }

    void aprSSaveHeader::setPlaythroughId(uint32_t id) { std::memcpy(description, &id, sizeof(id)); }

    void swapSaveHeader(aprSSaveHeader& header)
    {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&header);
        reverseBytes(bytes + kMarkOffset, 4);
        reverseBytes(bytes + kFormatVersionOffset, 4);
        reverseBytes(bytes + kTimeStampOffset, 8);
        swapDescriptionBlock(bytes + kDescriptionOffset, true);
        reverseBytes(bytes + kDataSizeOffset, 4);
        // The slot kind stays as it is.
    }

    bool readSaveHeader(const uint8_t* buffer, std::size_t size, uint32_t& headerLength, aprSSaveHeader& header)
    {
        if (buffer != nullptr && size >= 4)
        {
            uint32_t mark = loadBig32(buffer);
            if (mark == kSaveMarkCurrent && size >= kSaveHeaderSize)
            {
                std::memcpy(&header, buffer, kSaveHeaderSize);
                swapSaveHeader(header);
                headerLength = kSaveHeaderSize;
                return true;
            }
            if (mark == kSaveMarkVersionA && size >= kSaveHeaderSizeVersionA)
            {
                convertVersionA(buffer, header);
                headerLength = kSaveHeaderSizeVersionA;
                return true;
            }
            if (mark == kSaveMarkVersionB && size >= kSaveHeaderSize)
            {
                convertVersionB(buffer, header);
                headerLength = kSaveHeaderSize;
                return true;
            }
        }
        header.mark = 0;
        headerLength = 0;
        return false;
    }

    aprSSaveHeader makeSaveHeader(uint64_t timeStamp, const uint8_t* description, uint32_t dataSize, uint32_t slotKind)
    {
        aprSSaveHeader header{};
        header.mark = kSaveMarkCurrent;
        std::memcpy(header.engineVersion, kSaveEngineVersionText, std::strlen(kSaveEngineVersionText) + 1);
        header.formatVersion = kSaveFormatVersion;
        header.timeStamp = timeStamp;
        if (description != nullptr)
            std::memcpy(header.description, description, kSaveDescriptionSize);
        header.dataSize = dataSize;
        header.slotKind = slotKind;
        return header;
    }

    bool writeSaveHeader(CommonCore::ccMemoryStream& stream, const aprSSaveHeader& header)
    {
        aprSSaveHeader onDisk = header;
        swapSaveHeader(onDisk);
        return stream.write(&onDisk, kSaveHeaderSize);
    }

    bool compressSaveStream(const uint8_t* data, uint32_t size, CommonCore::ccMemoryStream& out)
    {
        std::vector<uint8_t> packed;
        if (!uioFileReader::s_gzip(data, size, packed))
            return false;
        reserveAhead(out, static_cast<uint32_t>(packed.size()), 0xFFFFFFFFu);
        return out.write(packed.data(), static_cast<uint32_t>(packed.size()));
    }

    bool decompressSaveStream(const uint8_t* data, uint32_t size, uint32_t maxOutput, CommonCore::ccMemoryStream& out)
    {
        if (data == nullptr || size == 0)
            return false;
        z_stream zs;
        std::memset(&zs, 0, sizeof(zs));
        // Window bits 15 + 16: the gzip wrapper only.
        if (inflateInit2_(&zs, 15 + 16, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK)
            return false;
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = size;
        uint8_t chunk[16384];
        int status = Z_OK;
        bool ok = true;
        uint64_t total = 0;
        // The room made ahead stays within the bound as well.
        const uint64_t limit = uint64_t(out.getPosition()) + maxOutput + 1;
        while (ok && status == Z_OK)
        {
            zs.next_out = chunk;
            zs.avail_out = sizeof(chunk);
            status = inflate(&zs, Z_NO_FLUSH);
            uint32_t produced = static_cast<uint32_t>(sizeof(chunk) - zs.avail_out);
            total += produced;
            // The output is bounded before it is kept: a small stream must not grow without limit.
            if ((status != Z_OK && status != Z_STREAM_END) || total > maxOutput)
                ok = false;
            else if (produced != 0)
            {
                reserveAhead(out, produced, limit);
                ok = out.write(chunk, produced);
            }
            else if (status == Z_OK && zs.avail_in == 0)
                ok = false; // the input ended inside the stream
        }
        inflateEnd(&zs);
        return ok && status == Z_STREAM_END;
    }

    bool assembleSaveFile(CommonCore::ccMemoryStream& out, const aprSSaveHeader& header, const uint8_t* data, uint32_t dataSize,
                          const uint8_t* screenshot, uint32_t screenshotSize)
    {
        if (header.dataSize != dataSize || (data == nullptr && dataSize != 0) || (screenshot == nullptr && screenshotSize != 0))
            return false;
        uint64_t total = uint64_t(screenshotSize) + kSaveHeaderSize + dataSize;
        if (total > 0xFFFFFFFFu)
            return false;
        // One byte beyond the file: a write that reaches the capacity would grow the stream once more.
        uint64_t needed = uint64_t(out.getPosition()) + total + 1;
        if (needed <= 0xFFFFFFFFu && out.getCapacity() < needed && out.reserve(static_cast<uint32_t>(needed)) == nullptr)
            return false;
        if (!writeSaveHeader(out, header))
            return false;
        if (dataSize != 0 && !out.write(data, dataSize))
            return false;
        if (screenshotSize != 0 && !out.write(screenshot, screenshotSize))
            return false;
        return true;
    }

    bool locateSaveFile(const uint8_t* buffer, std::size_t size, aprSSaveHeader& header, aprSSaveFileLayout& layout)
    {
        layout = aprSSaveFileLayout{0, 0, 0, 0, 0};
        uint32_t headerLength = 0;
        if (!readSaveHeader(buffer, size, headerLength, header))
            return false;
        // The data size comes from the file: the sum is taken in 64 bits, where it cannot wrap.
        uint64_t dataEnd = uint64_t(headerLength) + header.dataSize;
        if (uint64_t(size) < dataEnd)
            return false;
        layout.headerLength = headerLength;
        layout.dataOffset = headerLength;
        layout.dataSize = header.dataSize;
        layout.screenshotOffset = dataEnd;
        layout.screenshotSize = uint64_t(size) - dataEnd;
        return true;
    }

    std::string getSaveDescriptionText(const uint8_t* description)
    {
        const char* text = reinterpret_cast<const char*>(description + kSaveDescriptionTextOffset);
        std::size_t length = 0;
        while (length < kSaveDescriptionTextSize && text[length] != 0)
            ++length;
        return std::string(text, length);
    }

    bool aprLocalTimeOfFileTime(uint64_t fileTime, Platform::pltLocalTime& out)
    {
        int64_t seconds = static_cast<int64_t>(fileTime / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970;
        return Platform::localTime(seconds, out);
    }

    void makeSavedGameRecord(aprSavedGame& record, const aprSSaveHeader& header)
    {
        record.m_slotKind = header.slotKind;
        // The block's last four bytes are unused and not carried over.
        std::memcpy(record.m_description, header.description, kSaveDescriptionSize - 4);
        std::memset(record.m_description + kSaveDescriptionSize - 4, 0, 4);
        Platform::pltLocalTime local{};
        if (aprLocalTimeOfFileTime(header.timeStamp, local))
            record.m_date.setYMDHMS(uint32_t(local.year), uint32_t(local.month), uint32_t(local.day), uint32_t(local.hour),
                                    uint32_t(local.minute), uint32_t(local.second));
        else
            record.m_date = CommonCore::ccDate();
        record.m_formatVersion = header.formatVersion;
        record.m_tooNew = header.formatVersion > kSaveFormatVersion;
        record.m_unreadable = header.mark != kSaveMarkCurrent && header.mark != kSaveMarkVersionA && header.mark != kSaveMarkVersionB;
        record.m_sortTime = record.m_unreadable ? 0 : header.timeStamp;
    }

    std::string makeSafeFileNamePart(const std::string& text)
    {
        // The text comes from a file: separators, drive marks, parent references and control characters
        // would let it name a place outside the folder it is written into.
        std::string safe;
        safe.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '.' && i + 1 < text.size() && text[i + 1] == '.')
            {
                safe.push_back('_');
                ++i;
            }
            else if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F)
                safe.push_back('_');
            else
                safe.push_back(char(c));
        }
        return safe;
    }

    std::string makeSaveDumpFileName(const aprSavedGame& record)
    {
        uint32_t playthroughId;
        std::memcpy(&playthroughId, record.m_description, sizeof(playthroughId));
        const CommonCore::ccDate& date = record.m_date;
        char when[96];
        std::snprintf(when, sizeof(when), "%d-%d-%d_%02dh%02dm%02ds", int(date.getDay()), int(date.getMonth()), int(date.getYear()),
                      int(date.getHour()), int(date.getMinute()), int(date.getSecond()));
        std::string text = makeSafeFileNamePart(getSaveDescriptionText(record.m_description));
        std::string name = "ConsoleSave_" + std::to_string(playthroughId) + "_" + text + "_" + when + ".fsav";
        return name;
    }
}
