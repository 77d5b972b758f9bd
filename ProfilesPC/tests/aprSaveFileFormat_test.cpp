// The saved-game file: the header's bytes on disk, the three header versions and the conversion of the
// older two, bad and short inputs, the pieces of a whole file, the record made from a header and the
// dump file name.
#include "ProfilesPC/aprSaveFileFormat.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Engine/Appli/AppliProfiles/aprSavedGame.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace aprSaveFileFormat_test
{
    using namespace Korrin;

    // 2026-12-05 01:04:07 UTC as a file time.
    constexpr uint64_t kTimeStamp = 134409062470000000ull;

    using Bytes = std::vector<uint8_t>;

    void putBig32(uint8_t* at, uint32_t value)
    {
        at[0] = uint8_t(value >> 24);
        at[1] = uint8_t(value >> 16);
        at[2] = uint8_t(value >> 8);
        at[3] = uint8_t(value);
    }

    void putBig16(uint8_t* at, uint16_t value)
    {
        at[0] = uint8_t(value >> 8);
        at[1] = uint8_t(value);
    }

    void putBig64(uint8_t* at, uint64_t value)
    {
        putBig32(at, uint32_t(value >> 32));
        putBig32(at + 4, uint32_t(value));
    }

    template <typename T>
    T at(const uint8_t* bytes, std::size_t offset)
    {
        T value;
        std::memcpy(&value, bytes + offset, sizeof(T));
        return value;
    }

    // A description block in memory order with a distinct value in every field.
    void fillDescription(uint8_t* block)
    {
        std::memset(block, 0, kSaveDescriptionSize);
        uint32_t id = 0x0A0B0C0D;
        std::memcpy(block + 0, &id, 4);
        uint16_t value16 = 0x1234;
        std::memcpy(block + 4, &value16, 2);
        for (uint16_t i = 0; i < 21; ++i)
        {
            uint16_t unit = uint16_t(0x4100 + i);
            std::memcpy(block + 6 + 2 * i, &unit, 2);
        }
        for (uint16_t i = 0; i < 8; ++i)
        {
            uint16_t unit = uint16_t(0x4200 + i);
            std::memcpy(block + 48 + 2 * i, &unit, 2);
        }
        uint32_t values[5] = {0x11111164, 0x22222200, 0x33333304, 0x44444408, 0x5555550C};
        std::memcpy(block + 64, &values[0], 4);
        std::memcpy(block + 68, "Chapter", 8);
        for (int i = 1; i < 5; ++i)
            std::memcpy(block + 96 + 4 * i, &values[i], 4);
    }

    aprSSaveHeader sampleHeader()
    {
        uint8_t block[kSaveDescriptionSize];
        fillDescription(block);
        return makeSaveHeader(0x0102030405060708ull, block, 0x11223344u, kSaveSlotQuicksave);
    }

    Bytes diskBytes(const aprSSaveHeader& header)
    {
        CommonCore::ccMemoryStream stream;
        EXPECT_TRUE(writeSaveHeader(stream, header));
        return Bytes(stream.getBuffer(), stream.getBuffer() + stream.getSize());
    }

    TEST(aprSaveFileFormat, HeaderFieldsLieAtTheirOffsetsInTheirByteOrders)
    {
        Bytes disk = diskBytes(sampleHeader());
        ASSERT_EQ(disk.size(), 176u);
        const uint8_t* b = disk.data();
        EXPECT_EQ(Bytes(b, b + 4), (Bytes{0xAB, 0xCD, 0x00, 0x0C}));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 4)), "0.01.7596");
        EXPECT_EQ(Bytes(b + 36, b + 40), (Bytes{0, 0, 0, 5}));
        EXPECT_EQ(Bytes(b + 40, b + 48), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
        // Description block at 48.
        EXPECT_EQ(Bytes(b + 48, b + 52), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
        EXPECT_EQ(Bytes(b + 52, b + 54), (Bytes{0x12, 0x34}));
        EXPECT_EQ(Bytes(b + 54, b + 56), (Bytes{0x41, 0x00}));
        EXPECT_EQ(Bytes(b + 94, b + 96), (Bytes{0x41, 0x14}));
        EXPECT_EQ(Bytes(b + 96, b + 98), (Bytes{0x42, 0x00}));
        EXPECT_EQ(Bytes(b + 110, b + 112), (Bytes{0x42, 0x07}));
        EXPECT_EQ(Bytes(b + 112, b + 116), (Bytes{0x11, 0x11, 0x11, 0x64}));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 116)), "Chapter");
        EXPECT_EQ(Bytes(b + 148, b + 152), (Bytes{0x22, 0x22, 0x22, 0x00}));
        EXPECT_EQ(Bytes(b + 152, b + 156), (Bytes{0x33, 0x33, 0x33, 0x04}));
        EXPECT_EQ(Bytes(b + 156, b + 160), (Bytes{0x44, 0x44, 0x44, 0x08}));
        EXPECT_EQ(Bytes(b + 160, b + 164), (Bytes{0x55, 0x55, 0x55, 0x0C}));
        EXPECT_EQ(Bytes(b + 168, b + 172), (Bytes{0x11, 0x22, 0x33, 0x44}));
        // The slot kind is little-endian on disk: never swapped.
        EXPECT_EQ(Bytes(b + 172, b + 176), (Bytes{4, 0, 0, 0}));
    }

    TEST(aprSaveFileFormat, CurrentHeaderReadsBackAsWritten)
    {
        aprSSaveHeader written = sampleHeader();
        Bytes disk = diskBytes(written);
        aprSSaveHeader read;
        read.mark = kSaveMarkCurrent;
        uint32_t length = 99;
        ASSERT_TRUE(readSaveHeader(disk.data(), disk.size(), length, read));
        EXPECT_EQ(length, 176u);
        EXPECT_EQ(std::memcmp(&read, &written, sizeof(read)), 0);
        EXPECT_EQ(read.getPlaythroughId(), 0x0A0B0C0Du);
        EXPECT_EQ(read.slotKind, 4u);

        // Swapping is its own inverse.
        aprSSaveHeader twice = written;
        swapSaveHeader(twice);
        swapSaveHeader(twice);
        EXPECT_EQ(std::memcmp(&twice, &written, sizeof(twice)), 0);
    }

    TEST(aprSaveFileFormat, HeadersThatDoNotReadClearTheMark)
    {
        Bytes current = diskBytes(sampleHeader());
        Bytes littleMark = current;
        littleMark[0] = 0x0C;
        littleMark[1] = 0x00;
        littleMark[2] = 0xCD;
        littleMark[3] = 0xAB;
        Bytes versionA(168, 0);
        putBig32(versionA.data(), kSaveMarkVersionA);
        Bytes versionB(176, 0);
        putBig32(versionB.data(), kSaveMarkVersionB);
        struct Case
        {
            const char* name;
            Bytes bytes;
            std::size_t size;
        } cases[] = {
            {"three bytes", current, 3},
            {"a 100-byte file", current, 100},
            {"current one byte short", current, 175},
            {"mark stored little-endian", littleMark, 176},
            {"version A one byte short", versionA, 167},
            {"version B one byte short", versionB, 175},
            {"unknown version D",
             []
             {
                 Bytes b(176, 0);
                 putBig32(b.data(), 0xABCD000Du);
                 return b;
             }(),
             176},
        };
        for (const Case& c : cases)
        {
            aprSSaveHeader header;
            header.mark = kSaveMarkCurrent;
            uint32_t length = 7;
            EXPECT_FALSE(readSaveHeader(c.bytes.data(), c.size, length, header)) << c.name;
            EXPECT_EQ(header.mark, 0u) << c.name;
            EXPECT_EQ(length, 0u) << c.name;
        }
        aprSSaveHeader header;
        uint32_t length = 7;
        EXPECT_FALSE(readSaveHeader(nullptr, 0, length, header));
    }

    // An 0xABCD000A header: 168 bytes, the description block's fields at their old places.
    Bytes versionAHeader()
    {
        Bytes old(168, 0);
        uint8_t* b = old.data();
        putBig32(b, kSaveMarkVersionA);
        std::memcpy(b + 4, "0.01.7000", 10);
        putBig64(b + 40, kTimeStamp);
        for (uint16_t i = 0; i < 30; ++i)
            putBig16(b + 48 + 2 * i, uint16_t(0x6100 + i));             // game value, 21 units, 8 units
        putBig32(b + 108, 0x01020304);                                  // u32 game value
        std::memcpy(b + 112, "OldDescriptionText_abcdefghijklmno", 30); // 112..141 text
        b[142] = 'X';                                                   // not carried over
        b[143] = 'Y';
        putBig32(b + 144, 0xA1A2A3A4);
        putBig32(b + 148, 0xB1B2B3B4);
        putBig32(b + 152, 0xC1C2C3C4); // swapped, then dropped
        b[156] = 0x7F;                 // flag
        putBig32(b + 160, 0x00000010); // data size
        b[164] = 3;                    // slot kind, as is
        return old;
    }

    TEST(aprSaveFileFormat, VersionAHeaderIsConvertedToTheCurrentLayout)
    {
        Bytes old = versionAHeader();
        aprSSaveHeader header;
        header.mark = kSaveMarkCurrent;
        uint32_t length = 0;
        ASSERT_TRUE(readSaveHeader(old.data(), old.size(), length, header));
        EXPECT_EQ(length, 168u); // the save data starts at 168
        EXPECT_EQ(header.mark, kSaveMarkCurrent);
        EXPECT_STREQ(header.engineVersion, "0.01.7000");
        EXPECT_EQ(header.formatVersion, 0u);
        EXPECT_EQ(header.timeStamp, kTimeStamp);
        const uint8_t* block = header.description;
        for (uint16_t i = 0; i < 30; ++i)
            EXPECT_EQ(at<uint16_t>(block, 4 + 2 * i), 0x6100 + i) << i;
        EXPECT_EQ(at<uint32_t>(block, 64), 0x01020304u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 68), 30), "OldDescriptionText_abcdefghijk");
        EXPECT_EQ(block[98], 0);
        EXPECT_EQ(block[99], 0);
        EXPECT_EQ(at<uint32_t>(block, 100), 0xA1A2A3A4u);
        EXPECT_EQ(at<uint32_t>(block, 104), 0xB1B2B3B4u);
        EXPECT_EQ(at<uint32_t>(block, 108), 0u);
        EXPECT_EQ(at<uint32_t>(block, 112), 1u);
        EXPECT_EQ(at<uint32_t>(block, 116), 0u);
        EXPECT_EQ(header.dataSize, 16u);
        EXPECT_EQ(header.slotKind, 3u);

        old[156] = 0;
        ASSERT_TRUE(readSaveHeader(old.data(), old.size(), length, header));
        EXPECT_EQ(at<uint32_t>(header.description, 112), 0u);
    }

    TEST(aprSaveFileFormat, VersionBHeaderIsConvertedToTheCurrentLayout)
    {
        // A current header's bytes with the version B differences: no format version, the playthrough id
        // dropped, the u32 at 160 a flag that is not swapped, data size at 164 and slot kind at 168.
        Bytes b = diskBytes(sampleHeader());
        putBig32(b.data(), kSaveMarkVersionB);
        putBig32(b.data() + 36, 0x99999999);
        b[160] = 0;
        b[161] = 0;
        b[162] = 0;
        b[163] = 0x20; // the old byte 160 is 0: no flag
        putBig32(b.data() + 164, 0x00000030);
        b[168] = 2;
        b[169] = b[170] = b[171] = 0;

        aprSSaveHeader expected = sampleHeader();
        aprSSaveHeader header;
        header.mark = kSaveMarkCurrent;
        uint32_t length = 0;
        ASSERT_TRUE(readSaveHeader(b.data(), b.size(), length, header));
        EXPECT_EQ(length, 176u);
        EXPECT_EQ(header.mark, kSaveMarkCurrent);
        EXPECT_STREQ(header.engineVersion, "0.01.7596");
        EXPECT_EQ(header.formatVersion, 0u);
        EXPECT_EQ(header.timeStamp, expected.timeStamp);
        EXPECT_EQ(std::memcmp(header.description + 4, expected.description + 4, 108), 0);
        EXPECT_EQ(at<uint32_t>(header.description, 112), 0u);
        EXPECT_EQ(at<uint32_t>(header.description, 116), 0u);
        EXPECT_EQ(header.dataSize, 0x30u);
        EXPECT_EQ(header.slotKind, 2u);

        b[160] = 0x80;
        ASSERT_TRUE(readSaveHeader(b.data(), b.size(), length, header));
        EXPECT_EQ(at<uint32_t>(header.description, 112), 1u);
    }

    TEST(aprSaveFileFormat, EachConversionDrawsAFreshPlaythroughId)
    {
        Bytes old = versionAHeader();
        aprSSaveHeader first;
        aprSSaveHeader second;
        uint32_t length = 0;
        ASSERT_TRUE(readSaveHeader(old.data(), old.size(), length, first));
        ASSERT_TRUE(readSaveHeader(old.data(), old.size(), length, second));
        // Two draws of a freshly seeded 32-bit generator meet with a chance of 2^-32.
        EXPECT_NE(first.getPlaythroughId(), second.getPlaythroughId());
    }

    TEST(aprSaveFileFormat, FileOfOnlyAHeaderHasNoDataAndNoScreenshot)
    {
        aprSSaveHeader written = makeSaveHeader(kTimeStamp, nullptr, 0, kSaveSlotNumbered);
        Bytes file = diskBytes(written);
        aprSSaveHeader header;
        aprSSaveFileLayout layout;
        ASSERT_TRUE(locateSaveFile(file.data(), file.size(), header, layout));
        EXPECT_EQ(layout.headerLength, 176u);
        EXPECT_EQ(layout.dataOffset, 176u);
        EXPECT_EQ(layout.dataSize, 0u);
        EXPECT_EQ(layout.screenshotOffset, 176u);
        EXPECT_EQ(layout.screenshotSize, 0u);
    }

    TEST(aprSaveFileFormat, FileShorterThanItsDataSizeDoesNotLoad)
    {
        struct Case
        {
            uint32_t dataSize;
            std::size_t fileSize;
            bool locates;
        } cases[] = {
            {10, 176 + 10, true},
            {10, 176 + 9, false},
            {10, 176 + 25, true},
            // A size near the top of u32 must not wrap the header length + data size sum.
            {0xFFFFFFFFu, 176 + 16, false},
            {0xFFFFFF50u, 176 + 16, false},
        };
        for (const auto& c : cases)
        {
            Bytes file = diskBytes(makeSaveHeader(kTimeStamp, nullptr, c.dataSize, 0));
            file.resize(c.fileSize, 0x5A);
            aprSSaveHeader header;
            aprSSaveFileLayout layout;
            EXPECT_EQ(locateSaveFile(file.data(), file.size(), header, layout), c.locates) << c.dataSize << " " << c.fileSize;
            if (c.locates)
            {
                EXPECT_EQ(layout.dataOffset, 176u);
                EXPECT_EQ(layout.screenshotOffset, 176u + c.dataSize);
                EXPECT_EQ(layout.screenshotSize, c.fileSize - 176 - c.dataSize);
            }
        }
    }

    TEST(aprSaveFileFormat, DescriptionTextStaysWithinItsField)
    {
        uint8_t block[kSaveDescriptionSize];
        std::memset(block, 'Q', sizeof(block)); // no terminator anywhere
        EXPECT_EQ(getSaveDescriptionText(block), std::string(32, 'Q'));
        block[68 + 5] = 0;
        EXPECT_EQ(getSaveDescriptionText(block), "QQQQQ");
        block[68] = 0;
        EXPECT_EQ(getSaveDescriptionText(block), "");
    }

    TEST(aprSaveFileFormat, DumpNamePartsCannotNameAnotherFolder)
    {
        const struct
        {
            const char* text;
            const char* safe;
        } cases[] = {
            {"Chapter 2", "Chapter 2"}, {"../up", "__up"}, {"a/b", "a_b"}, {"a\\b", "a_b"}, {"C:x", "C_x"}, {"...", "_."}, {"a.b", "a.b"},
            {"\x01\x1F\x7F", "___"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(makeSafeFileNamePart(c.text), c.safe) << c.text;
    }

    TEST(aprSaveFileFormat, DecompressionIsBoundedAndNeedsAWholeStream)
    {
        Bytes plain(20000, 0x41);
        CommonCore::ccMemoryStream packed;
        ASSERT_TRUE(compressSaveStream(plain.data(), uint32_t(plain.size()), packed));
        CommonCore::ccMemoryStream out;
        ASSERT_TRUE(decompressSaveStream(packed.getBuffer(), packed.getSize(), 20000, out));
        EXPECT_EQ(Bytes(out.getBuffer(), out.getBuffer() + out.getSize()), plain);
        // One byte over the bound, a stream cut short, or bytes that are no gzip stream fail.
        CommonCore::ccMemoryStream bounded;
        EXPECT_FALSE(decompressSaveStream(packed.getBuffer(), packed.getSize(), 19999, bounded));
        EXPECT_LE(bounded.getSize(), 19999u); // nothing past the bound is kept
        CommonCore::ccMemoryStream cut;
        EXPECT_FALSE(decompressSaveStream(packed.getBuffer(), packed.getSize() - 5, 20000, cut));
        CommonCore::ccMemoryStream noise;
        EXPECT_FALSE(decompressSaveStream(plain.data(), 100, 20000, noise));
    }

    // Local time is read from TZ at every call: the record's date is checked in UTC.
    class aprSavedGameRecordTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const char* zone = std::getenv("TZ");
            m_hadZone = zone != nullptr;
            if (m_hadZone)
                m_zone = zone;
            setenv("TZ", "UTC", 1);
        }
        void TearDown() override
        {
            if (m_hadZone)
                setenv("TZ", m_zone.c_str(), 1);
            else
                unsetenv("TZ");
        }

    private:
        bool m_hadZone = false;
        std::string m_zone;
    };

    TEST_F(aprSavedGameRecordTest, RecordTakesTheHeaderFields)
    {
        uint8_t block[kSaveDescriptionSize];
        fillDescription(block);
        std::memset(block + 116, 0xEE, 4);
        aprSSaveHeader header = makeSaveHeader(kTimeStamp, block, 10, kSaveSlotAutosave2);
        aprSavedGame record;
        makeSavedGameRecord(record, header);
        EXPECT_EQ(record.m_slotKind, 2u);
        EXPECT_EQ(std::memcmp(record.m_description, block, 116), 0);
        EXPECT_EQ(at<uint32_t>(record.m_description, 116), 0u); // the unused bytes are not carried over
        EXPECT_EQ(record.m_date, CommonCore::ccDate(2026, 12, 5, 1, 4, 7));
        EXPECT_EQ(record.m_date.getHour(), 1u);
        EXPECT_EQ(record.m_formatVersion, 5u);
        EXPECT_FALSE(record.m_tooNew);
        EXPECT_FALSE(record.m_unreadable);
        EXPECT_EQ(record.m_sortTime, kTimeStamp);
        EXPECT_EQ(makeSaveDumpFileName(record), "ConsoleSave_168496141_Chapter_5-12-2026_01h04m07s.fsav");

        header.formatVersion = 6;
        makeSavedGameRecord(record, header);
        EXPECT_TRUE(record.m_tooNew);

        header.mark = 0; // a header that did not read
        makeSavedGameRecord(record, header);
        EXPECT_TRUE(record.m_unreadable);
        EXPECT_EQ(record.m_sortTime, 0u);
    }

    Bytes inflateAll(const uint8_t* data, std::size_t size)
    {
        z_stream zs;
        std::memset(&zs, 0, sizeof(zs));
        EXPECT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = uInt(size);
        Bytes out(1 << 20);
        zs.next_out = out.data();
        zs.avail_out = uInt(out.size());
        EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
        out.resize(zs.total_out);
        inflateEnd(&zs);
        return out;
    }

    TEST(aprSaveFileFormat, WholeFileIsHeaderDataAndScreenshot)
    {
        Bytes level(5000);
        for (std::size_t i = 0; i < level.size(); ++i)
            level[i] = uint8_t(i * 7);
        Bytes shot(300, 0x33);
        CommonCore::ccMemoryStream data;
        CommonCore::ccMemoryStream picture;
        ASSERT_TRUE(compressSaveStream(level.data(), uint32_t(level.size()), data));
        ASSERT_TRUE(compressSaveStream(shot.data(), uint32_t(shot.size()), picture));
        // The gzip wrapper, deflate, and the "maximum compression" mark of level 9.
        ASSERT_GT(data.getSize(), 10u);
        EXPECT_EQ(data.getBuffer()[0], 0x1F);
        EXPECT_EQ(data.getBuffer()[1], 0x8B);
        EXPECT_EQ(data.getBuffer()[2], 8);
        EXPECT_EQ(data.getBuffer()[8], 2);

        aprSSaveHeader header = makeSaveHeader(kTimeStamp, nullptr, data.getSize(), kSaveSlotNumbered);
        CommonCore::ccMemoryStream file;
        ASSERT_TRUE(assembleSaveFile(file, header, data.getBuffer(), data.getSize(), picture.getBuffer(), picture.getSize()));
        EXPECT_EQ(file.getSize(), 176 + data.getSize() + picture.getSize());

        aprSSaveHeader read;
        aprSSaveFileLayout layout;
        ASSERT_TRUE(locateSaveFile(file.getBuffer(), file.getSize(), read, layout));
        EXPECT_EQ(inflateAll(file.getBuffer() + layout.dataOffset, std::size_t(layout.dataSize)), level);
        EXPECT_EQ(inflateAll(file.getBuffer() + layout.screenshotOffset, std::size_t(layout.screenshotSize)), shot);

        // A header whose data size is not the data's length is refused.
        CommonCore::ccMemoryStream wrong;
        EXPECT_FALSE(assembleSaveFile(wrong, header, data.getBuffer(), data.getSize() - 1, nullptr, 0));
    }
}
