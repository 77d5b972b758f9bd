// Archive sources: the table layout, packs on disk and in memory serving their stored files, and
// tables that break their own bounds or the pack's refused without touching memory outside them.
#include "Common/UtilityPathResolver/uprArchive.h"

#include "Common/CommonCore/ccCommon.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprFileStat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uprArchive_test
{
    using namespace Korrin;
    using namespace uprTestData;

    namespace
    {
        class Archive : public ResolverTest
        {
        protected:
            // A file archive over packs/<base>.spk, not registered; deleted at the end.
            uprFileArchive* open(const std::string& base, bool unbuffered, DAZE::PResult expected)
            {
                auto* archive = new uprFileArchive(4000, &m_fileSystem, ("<" + base + ">").c_str());
                m_archives.emplace_back(archive);
                EXPECT_EQ(archive->openPack((base + ".spk").c_str(), "packs", unbuffered), expected);
                return archive;
            }
            void TearDown() override
            {
                m_archives.clear();
                ResolverTest::TearDown();
            }

            struct SourceDeleter
            {
                void operator()(uprSource* source) const { delete source; }
            };
            std::vector<std::unique_ptr<uprSource, SourceDeleter>> m_archives;
        };
    }

    TEST(uprArchiveLayout, TableOfOneEntryIsTheseBytes)
    {
        std::string bytes = table({{0, 0x1000, 3, 0x0102030405060708ull}}, std::string("a.txt\0", 6));
        const unsigned char expected[] = {'S', 'T',  'O', 'C', 1,   0, 0, 0, 1, 0, 0, 0, // magic, version 1, one entry
                                          0,   0,    0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // links (24)
                                          0,   0,    0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                         // key (16)
                                          0,   0,    0,   0,                 // name offset 0
                                          0,   0,    0,   0,                 // not read
                                          0,   0x10, 0,   0,   0,   0, 0, 0, // offset 0x1000
                                          3,   0,    0,   0,   0,   0, 0, 0, // size 3
                                          8,   7,    6,   5,   4,   3, 2, 1, // last write time
                                          'a', '.',  't', 'x', 't', 0};
        ASSERT_EQ(bytes.size(), sizeof(expected));
        EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
        EXPECT_EQ(uprArchive::kMagic, 0x434F5453u);
        EXPECT_EQ(uprArchive::kHeaderSize + uprArchive::kEntrySize, 84u);

        // Read back: the stored fields land where the in-memory record has them.
        uprFileArchive archive(1, nullptr, "<layout>");
        ASSERT_EQ(archive.readTableOfContents(bytes.data(), bytes.size(), 0x1003, false), DAZE::PE_NO_ERROR);
        ASSERT_EQ(archive.getEntryCount(), 1u);
        const uprArchiveEntry& entry = archive.getEntries()[0];
        EXPECT_EQ(entry.offset, 0x1000u);
        EXPECT_EQ(entry.size, 3u);
        EXPECT_EQ(entry.lastWriteTime, 0x0102030405060708ull);
        EXPECT_STREQ(entry.key.c_str(), "a.txt");
        EXPECT_STREQ(archive.getEntryName(entry), "a.txt");
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&entry) % 8, 0u);
    }

    TEST_F(Archive, PackOnDiskServesItsStoredFiles)
    {
        writePack("test", pack({{"a.txt", "alpha", 11}, {"b.dat", "bravo!", 22}, {"sub_a.txt", "charlie", 33}}));
        uprFileArchive* archive = open("test", false, DAZE::PE_NO_ERROR);
        EXPECT_STREQ(archive->getPackName(), "test.spk");
        EXPECT_EQ(archive->getKind(), uprSource::KIND_ARCHIVE);

        EXPECT_TRUE(archive->fileExists("b.dat"));
        EXPECT_FALSE(archive->fileExists("B.DAT")); // lookups take lower-case names
        EXPECT_FALSE(archive->fileExists("c.dat"));
        StreamPtr stream(archive->openFile("b.dat"));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(readAll(stream.get()), "bravo!");
        EXPECT_EQ(archive->openFile("c.dat"), nullptr);

        // Size and last write time only; the other two times stay as they were.
        uprFileStat stat{1, 2, 3, 4};
        ASSERT_TRUE(archive->getFileStat("sub_a.txt", &stat, false));
        EXPECT_EQ(stat.size, 7u);
        EXPECT_EQ(stat.lastWriteTime, 33u);
        EXPECT_EQ(stat.lastAccessTime, 2u);
        EXPECT_EQ(stat.creationTime, 4u);
        EXPECT_FALSE(archive->getFileStat("none", &stat, true));

        uioSRequestDescriptor request;
        uioFileHandle* handle = nullptr;
        const char* directory = nullptr;
        ASSERT_TRUE(archive->openFileSync(request, "a.txt", &handle, &directory));
        ASSERT_NE(handle, nullptr);
        EXPECT_STREQ(directory, "<archive>");
        char buffer[8] = {};
        uint64_t read = 0;
        EXPECT_EQ(uioUtilityFileIO::s_readFileSync(request, handle, buffer, 5, 0, &read), 0u);
        EXPECT_EQ(std::string(buffer, read), "alpha");
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request, handle), 0u);
        EXPECT_FALSE(archive->openFileSync(request, "none", &handle, nullptr));

        uioFileOperation* operation = archive->openFileAsync(request, "sub_a.txt", &directory);
        ASSERT_NE(operation, nullptr);
        ASSERT_TRUE(operation->isDone());
        EXPECT_EQ(operation->getResult(), 0u);
        EXPECT_STREQ(directory, "<archive>");
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request, reinterpret_cast<uioFileHandle*>(operation->getResultValue())), 0u);
        operation->release();

        // "alpha" at 0, "bravo!" at 5, "charlie" at 11.
        EXPECT_STREQ(archive->getFileNameAtOffset(archive->getPackHandle(), 0), "a.txt");
        EXPECT_STREQ(archive->getFileNameAtOffset(archive->getPackHandle(), 10), "b.dat");
        EXPECT_STREQ(archive->getFileNameAtOffset(archive->getPackHandle(), 17), "sub_a.txt");
        EXPECT_EQ(archive->getFileNameAtOffset(archive->getPackHandle(), 18), nullptr);
        uioFileHandle* other = nullptr;
        ASSERT_EQ(uioUtilityFileIO::s_openFileSync(request, &m_fileSystem, "packs/test.stc", 0, true, &other), 0u);
        EXPECT_EQ(archive->getFileNameAtOffset(other, 0), nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request, other), 0u);

        EXPECT_EQ(listed(*archive, nullptr, ".txt"), (std::vector<std::string>{"a.txt", "sub_a.txt"}));
        EXPECT_EQ(listed(*archive, "sub_", nullptr), (std::vector<std::string>{"sub_a.txt"}));
        EXPECT_EQ(listed(*archive, nullptr, nullptr).size(), 3u);
        EXPECT_TRUE(archive->refresh());
    }

    TEST_F(Archive, TableWithoutEntriesOpensAndHoldsNothing)
    {
        writePack("empty", {"", table({}, "")});
        uprFileArchive* archive = open("empty", false, DAZE::PE_NO_ERROR);
        EXPECT_EQ(archive->getEntryCount(), 0u);
        EXPECT_FALSE(archive->fileExists("a.txt"));
        EXPECT_TRUE(listed(*archive, nullptr, nullptr).empty());
    }

    TEST_F(Archive, FirstOfTwoEntriesWithOneNameWinsAndBothAreListed)
    {
        writePack("twice", pack({{"same.txt", "first"}, {"same.txt", "second"}}));
        uprFileArchive* archive = open("twice", false, DAZE::PE_NO_ERROR);
        StreamPtr stream(archive->openFile("same.txt"));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(readAll(stream.get()), "first");
        EXPECT_EQ(listed(*archive, nullptr, ".txt"), (std::vector<std::string>{"same.txt", "same.txt"}));
    }

    TEST_F(Archive, UnbufferedPackWithMisalignedEntryIsRefusedButIndexed)
    {
        Pack data = pack({{"aligned.bin", std::string(4100, 'x')}, {"late.bin", "tail"}});
        // The second file starts at 4100, not a multiple of 4096.
        writePack("misaligned", data);
        uprFileArchive* archive = open("misaligned", true, DAZE::PE_FUNCTION_FAILED);
        EXPECT_TRUE(archive->fileExists("late.bin"));
        // Read buffered, the same pack is fine.
        open("misaligned", false, DAZE::PE_NO_ERROR);

        writePack("aligned", pack({{"one.bin", "1"}, {"two.bin", "2"}}, 4096));
        open("aligned", true, DAZE::PE_NO_ERROR);
    }

    TEST_F(Archive, MissingPackOrTableIsRefusedAndLeavesNothingOpen)
    {
        m_folder.makeFolder("packs");
        m_folder.write("packs/notable.spk", "data");
        uprFileArchive* archive = open("notable", false, DAZE::PE_FUNCTION_FAILED);
        // The table was missing: the pack was closed again.
        EXPECT_EQ(archive->getPackHandle(), nullptr);
        open("nothing", false, DAZE::PE_FUNCTION_FAILED);
    }

    TEST_F(Archive, OpenPackRefusedWhenLinkedOrAlreadyOpen)
    {
        writePack("test", pack({{"a.txt", "alpha"}}));
        uprFileArchive* archive = open("test", false, DAZE::PE_NO_ERROR);
        EXPECT_EQ(archive->openPack("test.spk", "packs", false), DAZE::PE_FUNCTION_FAILED);

        uprFileArchive other(1, &m_fileSystem, "<other>");
        uprFileArchive linked(2, &m_fileSystem, "<linked>");
        linked.setNext(&other);
        EXPECT_EQ(linked.openPack("test.spk", "packs", false), DAZE::PE_FUNCTION_FAILED);
        linked.setNext(nullptr);
    }

    TEST_F(Archive, MemoryPackServesItsFilesAndFreesItsBlock)
    {
        Pack data = pack({{"mem.txt", "in memory"}, {"two.txt", "2"}});
        m_folder.makeFolder("packs");
        m_folder.write("packs/sli.stc", data.table);

        auto* archive = new uprMemoryArchive(4000, "<sli.spk memory>");
        m_archives.emplace_back(archive);
        EXPECT_EQ(archive->getFileSystem(), uioUtilityFileIO::s_getDefaultFileSystem());
        void* block = CommonCore::memoryAlloc(data.pack.size(), __FILE__, __LINE__, "test pack");
        std::memcpy(block, data.pack.data(), data.pack.size());
        ASSERT_EQ(archive->openPack(block, static_cast<uint32_t>(data.pack.size()), "sli.spk", "packs", &m_fileSystem), DAZE::PE_NO_ERROR);
        StreamPtr stream(archive->openFile("mem.txt"));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(readAll(stream.get()), "in memory");
        EXPECT_STREQ(archive->getFileNameAtOffset(archive->getPackHandle(), 9), "two.txt");

        // Refused with its block freed: a pack is open already, the table is missing, the table is bad.
        void* second = CommonCore::memoryAlloc(4, __FILE__, __LINE__, "test pack");
        EXPECT_EQ(archive->openPack(second, 4, "sli.spk", "packs", &m_fileSystem), DAZE::PE_FUNCTION_FAILED);
        auto* missing = new uprMemoryArchive(1, "<missing>");
        m_archives.emplace_back(missing);
        EXPECT_EQ(missing->openPack(CommonCore::memoryAlloc(4, __FILE__, __LINE__, "test pack"), 4, "none.spk", "packs", &m_fileSystem),
                  DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(missing->getPackHandle(), nullptr);
        m_folder.write("packs/bad.stc", "STOC");
        auto* bad = new uprMemoryArchive(1, "<bad>");
        m_archives.emplace_back(bad);
        EXPECT_EQ(bad->openPack(CommonCore::memoryAlloc(4, __FILE__, __LINE__, "test pack"), 4, "bad.spk", "packs", &m_fileSystem),
                  DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(bad->getPackHandle(), nullptr);
        EXPECT_EQ(bad->getPackBlock(), nullptr);
    }

    // Every table here breaks a bound of its own bytes or of its pack of 64 bytes; each is refused with 9
    // and indexes nothing.
    TEST(uprArchiveTable, CorruptTablesAreRefused)
    {
        const std::string pool("a.txt\0", 6);
        const std::vector<RawEntry> one = {{0, 0, 4, 0}};
        std::string cutEntry = table(one, pool).substr(0, 12 + 71);
        struct Case
        {
            const char* what;
            std::string bytes;
        };
        const std::vector<Case> cases = {
            {"empty file", ""},
            {"header cut short", std::string("STOC\1\0\0\0\1\0\0", 11)},
            {"wrong magic", "STOD" + table(one, pool).substr(4)},
            {"wrong version", table(one, pool, 2)},
            {"entry cut short", cutEntry},
            {"count beyond the bytes", table(one, pool, 1, 2)},
            {"count of 2^32 - 2", table(one, pool, 1, 0xFFFFFFFEu)},
            {"name offset past the pool", table({{6, 0, 4, 0}}, pool)},
            {"name offset far past the table", table({{0x7FFFFFFFu, 0, 4, 0}}, pool)},
            {"name without terminator", table(one, "a.txt")},
            {"no string pool at all", table(one, "")},
            {"range past the end of the pack", table({{0, 60, 5, 0}}, pool)},
            {"offset past the end of the pack", table({{0, 65, 0, 0}}, pool)},
            {"range that wraps around", table({{0, 8, ~0ull - 4, 0}}, pool)},
            {"name climbing out", table({{0, 0, 4, 0}}, std::string("../a.txt\0", 9))},
            {"name with a folder", table({{0, 0, 4, 0}}, std::string("data/a.txt\0", 11))},
            {"name with a backslash", table({{0, 0, 4, 0}}, std::string("c:\\a.txt\0", 9))},
            {"empty name", table({{0, 0, 4, 0}}, std::string("\0", 1))},
        };
        for (const Case& c : cases)
        {
            uprFileArchive archive(1, nullptr, "<corrupt>");
            // The copy lies in a block of exactly its size, so a read past it is caught by the sanitizer.
            std::vector<char> exact(c.bytes.begin(), c.bytes.end());
            EXPECT_EQ(archive.readTableOfContents(exact.data(), exact.size(), 64, false), DAZE::PE_FUNCTION_FAILED) << c.what;
            EXPECT_EQ(archive.getEntryCount(), 0u) << c.what;
            EXPECT_FALSE(archive.fileExists("a.txt")) << c.what;
        }

        // The bounds themselves are allowed: a range ending at the pack's end, an empty file at its end.
        uprFileArchive edge(1, nullptr, "<edge>");
        EXPECT_EQ(edge.readTableOfContents(table({{0, 60, 4, 0}, {0, 64, 0, 0}}, pool).data(), 12 + 2 * 72 + 6, 64, false),
                  DAZE::PE_NO_ERROR);
        EXPECT_EQ(edge.getEntryCount(), 2u);
    }

    TEST_F(Archive, CorruptTableOnDiskIsRefusedAndThePackStaysWithTheSource)
    {
        writePack("short", {"pack", "STOC\1\0\0\0"});
        uprFileArchive* archive = open("short", false, DAZE::PE_FUNCTION_FAILED);
        EXPECT_NE(archive->getPackHandle(), nullptr);
        writePack("outside", {"pack", table({{0, 0, 5, 0}}, std::string("a.txt\0", 6))});
        open("outside", false, DAZE::PE_FUNCTION_FAILED);
    }
}
