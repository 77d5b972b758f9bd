// Block container files: the exact layout the builder writes, block placement, reading one block or the
// whole container back, refusal of damaged headers and blocks, and the "file|variant" names.
#include "Common/UtilityFileIO/uioSFBCFile.h"

#include "Common/CommonCore/ccString.h"
#include "SceneCore/Core/DAZEMemoryStream.h"
#include "SceneCore/Core/DAZEStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace uioSFBCFile_test
{
    using namespace Korrin;
    using DAZE::PMemoryStream;

    namespace
    {
        using Bytes = std::vector<uint8_t>;

        // A stream that only reads forward and cannot tell its size, as a file arriving piece by piece.
        class SequentialStream : public DAZE::PStream
        {
        public:
            explicit SequentialStream(Bytes bytes) : m_bytes(std::move(bytes)) {}

            uint64_t read(void* buffer, uint64_t size) override
            {
                const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_position);
                if (n != 0)
                    std::memcpy(buffer, m_bytes.data() + m_position, n);
                m_position += n;
                return n;
            }
            bool skip(uint64_t count) override
            {
                if (count > m_bytes.size() - m_position)
                {
                    m_position = m_bytes.size();
                    return false;
                }
                m_position += count;
                return true;
            }
            bool write(const void*, uint64_t) override { return false; }
            DAZE::PResult peek(void* buffer, uint64_t size, uint64_t* copied) override
            {
                const uint64_t n = std::min<uint64_t>(size, m_bytes.size() - m_position);
                if (n != 0)
                    std::memcpy(buffer, m_bytes.data() + m_position, n);
                *copied = n;
                return n == size ? DAZE::PE_NO_ERROR : DAZE::PE_INSUFFICIENT_DATA;
            }
            bool close() override { return true; }
            bool isOpen() override { return true; }

            uint64_t position() const { return m_position; }

        private:
            Bytes m_bytes;
            uint64_t m_position = 0;
        };

        // A readable memory stream over a copy of the bytes (the copy lives as long as the stream).
        struct MemoryFile
        {
            explicit MemoryFile(Bytes content) : bytes(std::move(content)), stream(bytes.data(), bytes.size(), false, true) {}
            Bytes bytes;
            PMemoryStream stream;
        };

        void putU32(Bytes& out, uint32_t value)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(value >> (8 * i)));
        }

        void putU64(Bytes& out, uint64_t value)
        {
            for (int i = 0; i < 8; ++i)
                out.push_back(uint8_t(value >> (8 * i)));
        }

        struct Block
        {
            uint64_t offset;
            uint64_t size;
            uint32_t id;
        };

        // A container written by hand: the given header fields, then zero bytes up to fileSize with each
        // block's bytes set to its id's low byte.
        Bytes container(uint32_t headerSize, uint32_t version, uint32_t count, const std::vector<Block>& blocks, uint64_t fileSize)
        {
            Bytes out = {'S', 'F', 'B', 'C'};
            putU32(out, headerSize);
            putU32(out, version);
            putU32(out, count);
            for (const Block& block : blocks)
            {
                putU64(out, block.offset);
                putU64(out, block.size);
                putU32(out, block.id);
            }
            if (out.size() < fileSize)
                out.resize(fileSize, 0);
            for (const Block& block : blocks)
            {
                for (uint64_t i = block.offset; i < block.offset + block.size && i < out.size(); ++i)
                    out[i] = uint8_t(block.id);
            }
            return out;
        }

        Bytes cut(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); }

        Bytes written(const uioSFBCFile& file)
        {
            PMemoryStream out(0, false);
            EXPECT_TRUE(file.write(&out));
            return Bytes(out.getBuffer(), out.getBuffer() + out.size());
        }

        bool addText(uioSFBCFile& file, const std::string& text, uint32_t id)
        {
            PMemoryStream source(const_cast<char*>(text.data()), text.size(), false, true);
            return file.addBlock(&source, text.size(), id);
        }

        std::string blockText(PMemoryStream* block)
        {
            return block != nullptr ? std::string(reinterpret_cast<const char*>(block->getBuffer()), block->size()) : std::string("<null>");
        }
    }

    TEST(SFBCFile, OneBlockOfTenBytesHasTheExactLayout)
    {
        uioSFBCFile file;
        ASSERT_TRUE(addText(file, "0123456789", 0));
        EXPECT_EQ(file.getHeaderSize(), 36u);
        const Bytes bytes = written(file);
        ASSERT_EQ(bytes.size(), 4106u);
        const Bytes header = {'S', 'F', 'B', 'C', 36, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, // magic, H, version, N
                              0,   16,  0,   0,   0,  0, 0, 0,                         // offset 4096
                              10,  0,   0,   0,   0,  0, 0, 0,                         // size 10
                              0,   0,   0,   0};                                       // id 0
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 36), header);
        EXPECT_EQ(Bytes(bytes.begin() + 36, bytes.begin() + 4096), Bytes(4060, 0));
        EXPECT_EQ(std::string(bytes.begin() + 4096, bytes.end()), "0123456789");

        PMemoryStream headerOnly(0, false);
        EXPECT_EQ(file.writeHeader(&headerOnly), 36u);
        EXPECT_EQ(headerOnly.size(), 36u);
        uioSFBCFile empty;
        PMemoryStream emptyHeader(0, false);
        EXPECT_EQ(empty.writeHeader(&emptyHeader), 16u);
    }

    TEST(SFBCFile, BlocksStartAtTheNextMultipleOf4096AndReadBackByVariant)
    {
        uioSFBCFile file;
        const std::string big(5000, 'b');
        ASSERT_TRUE(addText(file, big, 0));
        ASSERT_TRUE(addText(file, "picking!!!", uioSFBCFile::kVariantPicking));
        EXPECT_EQ(file.getDescriptor(0).offset, 4096u);
        EXPECT_EQ(file.getDescriptor(1).offset, 12288u);
        EXPECT_EQ(file.getNextBlockOffset(), 16384u);

        const Bytes bytes = written(file);
        EXPECT_EQ(bytes.size(), 12298u);
        for (const auto& [id, expected] : std::vector<std::pair<uint32_t, std::string>>{{0, big}, {1002, "picking!!!"}})
        {
            MemoryFile input(bytes);
            std::unique_ptr<PMemoryStream> block(uioSFBCFile::s_openBlock(&input.stream, id));
            EXPECT_EQ(blockText(block.get()), expected) << id;
            SequentialStream sequential(bytes);
            std::unique_ptr<PMemoryStream> again(uioSFBCFile::s_openBlock(&sequential, id));
            EXPECT_EQ(blockText(again.get()), expected) << id;
        }
        MemoryFile input(bytes);
        EXPECT_EQ(uioSFBCFile::s_openBlock(&input.stream, 1001), nullptr);
    }

    TEST(SFBCFile, The204thBlockMovesEveryBlockOnePageFurther)
    {
        uioSFBCFile file;
        for (uint32_t id = 0; id < 203; ++id)
            ASSERT_TRUE(addText(file, "x", id));
        EXPECT_EQ(file.getHeaderSize(), 4076u);
        EXPECT_EQ(file.getDescriptor(0).offset, 4096u);
        EXPECT_EQ(file.getDescriptor(202).offset, 4096u + 202u * 4096u);
        ASSERT_TRUE(addText(file, "y", 203));
        EXPECT_EQ(file.getHeaderSize(), 4096u);
        EXPECT_EQ(file.getDescriptor(0).offset, 8192u);
        EXPECT_EQ(file.getDescriptor(203).offset, 8192u + 203u * 4096u);
        EXPECT_EQ(file.getNextBlockOffset(), 8192u + 204u * 4096u);

        const Bytes bytes = written(file);
        MemoryFile input(bytes);
        std::unique_ptr<PMemoryStream> block(uioSFBCFile::s_openBlock(&input.stream, 203));
        EXPECT_EQ(blockText(block.get()), "y");
    }

    TEST(SFBCFile, AddBlockRefusesARepeatedIdAndKeepsWhatTheSourceHeld)
    {
        uioSFBCFile file;
        ASSERT_TRUE(addText(file, "abc", 7));
        EXPECT_FALSE(addText(file, "other", 7));
        EXPECT_EQ(file.getBlockCount(), 1u);
        EXPECT_EQ(file.getNextBlockOffset(), 8192u);

        // Asked for more than the source holds, the block is what was read.
        std::string text = "short";
        PMemoryStream source(text.data(), text.size(), false, true);
        ASSERT_TRUE(file.addBlock(&source, 1000, 8));
        EXPECT_EQ(file.getDescriptor(1).size, 5u);
        EXPECT_EQ(std::memcmp(file.getBlockData(1), "short", 5), 0);
        SequentialStream sequential(Bytes(3, 'z'));
        ASSERT_TRUE(file.addBlock(&sequential, uint64_t(1) << 40, 9));
        EXPECT_EQ(file.getDescriptor(2).size, 3u);

        file.clear();
        EXPECT_EQ(file.getBlockCount(), 0u);
        EXPECT_EQ(file.getNextBlockOffset(), 4096u);
    }

    TEST(SFBCFile, MagicAndHeaderSizeArePeekedThenConsumed)
    {
        uioSFBCFile file;
        ASSERT_TRUE(addText(file, "data", 0));
        MemoryFile input(written(file));
        EXPECT_TRUE(uioSFBCFile::s_isSFBC(&input.stream));
        EXPECT_EQ(input.stream.tell(), 0u);
        EXPECT_EQ(uioSFBCFile::s_readHeaderSize(&input.stream), 36u);
        EXPECT_EQ(input.stream.tell(), 8u);

        MemoryFile plain(Bytes{'D', 'A', 'Z', 'E', 1, 2, 3, 4});
        EXPECT_FALSE(uioSFBCFile::s_isSFBC(&plain.stream));
        EXPECT_EQ(uioSFBCFile::s_readHeaderSize(&plain.stream), 0u);
        uioSSFBCFileHeader header;
        EXPECT_EQ(uioSFBCFile::s_readHeader(&plain.stream, header), uioSFBCFile::kNotSFBC);
        EXPECT_EQ(plain.stream.tell(), 0u);
        MemoryFile tiny(Bytes{'S', 'F', 'B'});
        EXPECT_FALSE(uioSFBCFile::s_isSFBC(&tiny.stream));
    }

    TEST(SFBCFile, DamagedHeadersAreRefusedWithoutDescriptors)
    {
        constexpr uint64_t kHuge = uint64_t(1) << 40;
        struct Case
        {
            const char* name;
            Bytes bytes;
            uint32_t result;
        };
        const std::vector<Case> cases = {
            {"version 2", container(36, 2, 1, {{4096, 4, 0}}, 4100), uioSFBCFile::kWrongVersion},
            {"no block", container(16, 1, 0, {}, 16), uioSFBCFile::kNoBlock},
            {"header size not 16 + 20 N", container(4096, 1, 1, {{4096, 4, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"count beyond the bytes left", container(16 + 20 * 100000000u, 1, 100000000u, {{4096, 4, 0}}, 4100), uioSFBCFile::kTruncated},
            {"count whose header size overflows", container(36, 1, 0xFFFFFFFFu, {{4096, 4, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"block inside the header", container(36, 1, 1, {{20, 4, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"block past the end", container(36, 1, 1, {{4096, 5, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"block of a huge size", container(36, 1, 1, {{4096, kHuge, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"offset and size wrap around", container(36, 1, 1, {{UINT64_MAX - 2, 8, 0}}, 4100), uioSFBCFile::kCorrupt},
            {"second block past the end", container(56, 1, 2, {{4096, 4, 0}, {8192, 1, 1}}, 4100), uioSFBCFile::kCorrupt},
            {"cut inside the fixed header", Bytes{'S', 'F', 'B', 'C', 36, 0, 0}, uioSFBCFile::kTruncated},
            {"cut inside the descriptors", cut(container(56, 1, 2, {{4096, 4, 0}, {8192, 4, 1}}, 0), 40), uioSFBCFile::kTruncated},
        };
        for (const Case& c : cases)
        {
            MemoryFile input(c.bytes);
            uioSSFBCFileHeader header;
            header.descriptors.push_back({1, 2, 3});
            EXPECT_EQ(uioSFBCFile::s_readHeader(&input.stream, header), c.result) << c.name;
            EXPECT_TRUE(header.descriptors.empty()) << c.name;
            MemoryFile again(c.bytes);
            EXPECT_EQ(uioSFBCFile::s_openBlock(&again.stream, 0), nullptr) << c.name;
            MemoryFile whole(c.bytes);
            uioSFBCFile file;
            EXPECT_EQ(file.loadAll(&whole.stream), 0u) << c.name;
            EXPECT_EQ(file.getBlockCount(), 0u) << c.name;
        }

        // The version and the count are kept for the two refusals that name them.
        MemoryFile version(cases[0].bytes);
        uioSSFBCFileHeader header;
        EXPECT_EQ(uioSFBCFile::s_readHeader(&version.stream, header), 12u);
        EXPECT_EQ(header.version, 2u);
    }

    TEST(SFBCFile, AStreamWithoutSizeIsReadNoFurtherThanItsBytes)
    {
        // The header announces a block of 2^40 bytes and many descriptors; a stream that cannot tell its
        // size fails when its bytes end, having taken memory only for what arrived.
        const Bytes hugeBlock = container(36, 1, 1, {{4096, uint64_t(1) << 40, 0}}, 8192);
        SequentialStream block(hugeBlock);
        EXPECT_EQ(uioSFBCFile::s_openBlock(&block, 0), nullptr);

        const Bytes manyDescriptors = container(16 + 20 * 100000000u, 1, 100000000u, {{2000004096u, 4, 0}}, 0);
        SequentialStream descriptors(manyDescriptors);
        uioSSFBCFileHeader header;
        EXPECT_EQ(uioSFBCFile::s_readHeader(&descriptors, header), uioSFBCFile::kTruncated);
        EXPECT_TRUE(header.descriptors.empty());

        const Bytes cutBlock = container(36, 1, 1, {{4096, 100, 0}}, 4150);
        SequentialStream cut(cutBlock);
        EXPECT_EQ(uioSFBCFile::s_openBlock(&cut, 0), nullptr);
        SequentialStream whole(cutBlock);
        uioSFBCFile file;
        EXPECT_EQ(file.loadAll(&whole), 0u);
    }

    TEST(SFBCFile, LoadAllReadsEveryBlockAndWritesTheSameFileAgain)
    {
        uioSFBCFile file;
        ASSERT_TRUE(addText(file, std::string(5000, 'd'), 0));
        ASSERT_TRUE(addText(file, "crc", uioSFBCFile::kVariantCRC));
        ASSERT_TRUE(addText(file, "", 42));
        const Bytes bytes = written(file);

        for (bool sequential : {false, true})
        {
            uioSFBCFile loaded;
            uint32_t result = 0;
            if (sequential)
            {
                SequentialStream input(bytes);
                result = loaded.loadAll(&input);
            }
            else
            {
                MemoryFile input(bytes);
                result = loaded.loadAll(&input.stream);
            }
            EXPECT_EQ(result, 76u);
            ASSERT_EQ(loaded.getBlockCount(), 3u);
            EXPECT_EQ(loaded.getDescriptor(1).id, 1001u);
            EXPECT_EQ(loaded.getDescriptor(2).size, 0u);
            EXPECT_EQ(loaded.getNextBlockOffset(), file.getNextBlockOffset());
            EXPECT_EQ(written(loaded), bytes);
        }

        // Blocks that overlap cannot be read in one pass: the load is refused and leaves nothing.
        uioSFBCFile loaded;
        ASSERT_TRUE(addText(loaded, "kept", 5));
        MemoryFile overlapping(container(56, 1, 2, {{4096, 100, 0}, {4100, 4, 1}}, 8192));
        EXPECT_EQ(loaded.loadAll(&overlapping.stream), 0u);
        EXPECT_EQ(loaded.getBlockCount(), 0u);
    }

    TEST(SFBCFile, VariantNamesAreWrittenWithNamesOrNumbers)
    {
        struct Case
        {
            const char* base;
            uint32_t id;
            const char* expected;
        };
        const Case cases[] = {
            {"tree.daze", 0, "tree.daze"},   {"tree.daze", 1001, "tree.daze|crc"},       {"tree.daze", 1002, "tree.daze|picking"},
            {"tree.daze", 7, "tree.daze|7"}, {"tree.daze", 4294967295u, "tree.daze|-1"},
        };
        for (const Case& c : cases)
        {
            CommonCore::ccString name;
            EXPECT_TRUE(uioSFBCFile::s_makeVariantName(name, c.base, c.id));
            EXPECT_STREQ(name.c_str(), c.expected) << c.id;
        }
        // 512 bytes hold the name and its terminator: a longer one is refused rather than cut.
        CommonCore::ccString name;
        EXPECT_TRUE(uioSFBCFile::s_makeVariantName(name, std::string(507, 'a').c_str(), 1001));
        EXPECT_EQ(name.len(), 511u);
        EXPECT_FALSE(uioSFBCFile::s_makeVariantName(name, std::string(508, 'a').c_str(), 1001));
        EXPECT_EQ(name.len(), 0u);
    }

    TEST(SFBCFile, VariantNamesAreParsedAtTheLastBar)
    {
        struct Case
        {
            const char* text;
            const char* file;
            uint32_t id;
            bool known;
        };
        const Case cases[] = {
            {"tree.daze|picking", "tree.daze", 1002, true},
            {"tree.daze|7", "tree.daze", 7, true},
            {"tree.daze", "tree.daze", 0, true},
            {"tree.daze|CRC", "tree.daze", 1001, true},
            {"tree.daze|default", "tree.daze", 0, true},
            {"a|b|crc", "a|b", 1001, true},
            {"tree.daze|-1", "tree.daze", 4294967295u, true},
            {"tree.daze|4294967295", "tree.daze", 4294967295u, true},
            {"tree.daze|4294967296", "tree.daze", 0, false},
            {"tree.daze|12abc", "tree.daze", 0, false},
            {"tree.daze|", "tree.daze", 0, false},
            {"tree.daze|-", "tree.daze", 0, false},
            {"tree.daze|shadow", "tree.daze", 0, false},
        };
        for (const Case& c : cases)
        {
            CommonCore::ccString file;
            uint32_t id = 12345;
            EXPECT_EQ(uioSFBCFile::s_parseVariantName(file, c.text, id), c.known) << c.text;
            EXPECT_STREQ(file.c_str() != nullptr ? file.c_str() : "", c.file) << c.text;
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}
