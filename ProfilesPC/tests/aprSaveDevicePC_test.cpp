// The PC save device over a temporary saves folder: file names, writing (and a write that fails half
// way), reading, deleting and listing the ".fsav" files.
#include "ProfilesPC/aprSaveDevicePC.h"

#include "Common/CommonCore/ccMemoryStream.h"
#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Platform/File/pltFile.h"
#include "ProfilesPC/aprSaveFileFormat.h"
#include "ProfilesPC/aprSavedGamePC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>

namespace aprSaveDevicePC_test
{
    using namespace Korrin;

    std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

    std::string saveBytes(uint32_t playthroughId, uint32_t kind, const std::string& payload)
    {
        uint8_t block[kSaveDescriptionSize] = {};
        std::memcpy(block, &playthroughId, 4);
        aprSSaveHeader header = makeSaveHeader(134409062470000000ull, block, uint32_t(payload.size()), kind);
        CommonCore::ccMemoryStream stream;
        EXPECT_TRUE(
            assembleSaveFile(stream, header, reinterpret_cast<const uint8_t*>(payload.data()), uint32_t(payload.size()), nullptr, 0));
        return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getSize());
    }

    void fill(CommonCore::ccMemoryStream& stream, const std::string& bytes)
    {
        ASSERT_TRUE(stream.write(bytes.data(), uint32_t(bytes.size())));
    }

    class aprSaveDevicePCTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_openBefore = Platform::openFileCount(); }
        void TearDown() override
        {
            Platform::setWriteFaultAfter(~uint64_t(0));
            EXPECT_EQ(Platform::openFileCount(), m_openBefore);
        }

        std::unique_ptr<aprSavedGamePC> record(const char* name)
        {
            auto made = std::make_unique<aprSavedGamePC>();
            made->m_fileName = std::u16string(name, name + std::strlen(name));
            return made;
        }

        uioTestFolder m_folder;
        aprSaveDevicePC m_device{m_folder.file("Saves")};
        std::size_t m_openBefore = 0;
    };

    TEST(aprSaveDevicePC, FileNamesFollowTheSlotKind)
    {
        struct Case
        {
            uint32_t id;
            uint32_t kind;
            const char* name;
        } cases[] = {
            {7, 1, "7_autosave1"}, {7, 2, "7_autosave2"}, {7, 3, "7_autosave3"},
            {7, 4, "7_quicksave"}, {7, 5, "7_"},          {4294967295u, 4, "4294967295_quicksave"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(narrow(aprSaveDevicePC::s_makeFileName(c.id, c.kind)), c.name);
        std::string numbered = narrow(aprSaveDevicePC::s_makeFileName(7, 0));
        EXPECT_TRUE(std::regex_match(numbered, std::regex("7_save_[0-3][0-9]-[01][0-9]-[0-9]{4}_[0-2][0-9]-[0-5][0-9]-[0-6][0-9]")))
            << numbered;

        aprSaveDevicePC device("/saves");
        std::unique_ptr<aprSavedGamePC> made(static_cast<aprSavedGamePC*>(device.createRecord(3, 4)));
        EXPECT_EQ(narrow(made->m_fileName), "3_quicksave");
        EXPECT_EQ(made->m_slotKind, 0u);
        EXPECT_EQ(made->m_sortTime, 0u);
        EXPECT_FALSE(made->m_unreadable);
    }

    TEST_F(aprSaveDevicePCTest, WriteCreatesTheFoldersAndReadGivesTheBytesBack)
    {
        aprSaveDevicePC deep(m_folder.file("a/b/Saves"));
        auto save = record("3_quicksave");
        CommonCore::ccMemoryStream first;
        fill(first, saveBytes(3, 4, "first"));
        ASSERT_EQ(deep.write(nullptr, first, *save), 0u);
        EXPECT_EQ(m_folder.read("a/b/Saves/3_quicksave.fsav"), saveBytes(3, 4, "first"));

        // A second quicksave of playthrough 3 replaces the first.
        CommonCore::ccMemoryStream second;
        fill(second, saveBytes(3, 4, "second save"));
        ASSERT_EQ(deep.write(nullptr, second, *save), 0u);
        EXPECT_EQ(m_folder.list("a/b/Saves"), std::vector<std::string>{"3_quicksave.fsav"});

        CommonCore::ccMemoryStream whole;
        ASSERT_EQ(deep.read(nullptr, whole, *save, 0, 0), 0u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.getBuffer()), whole.getSize()), saveBytes(3, 4, "second save"));
        CommonCore::ccMemoryStream head;
        ASSERT_EQ(deep.read(nullptr, head, *save, 176, 0), 0u);
        EXPECT_EQ(head.getSize(), 176u);
    }

    TEST_F(aprSaveDevicePCTest, WriteThatFailsHalfWayKeepsThePreviousSave)
    {
        auto save = record("3_autosave1");
        const std::string previous = saveBytes(3, 1, "the previous save");
        CommonCore::ccMemoryStream first;
        fill(first, previous);
        ASSERT_EQ(m_device.write(nullptr, first, *save), 0u);

        CommonCore::ccMemoryStream next;
        fill(next, saveBytes(3, 1, std::string(4000, 'n')));
        Platform::setWriteFaultAfter(100);
        EXPECT_EQ(m_device.write(nullptr, next, *save), 1u);
        Platform::setWriteFaultAfter(~uint64_t(0));

        EXPECT_EQ(m_folder.read("Saves/3_autosave1.fsav"), previous);
        // Nothing half-written is left beside it.
        EXPECT_EQ(m_folder.list("Saves"), std::vector<std::string>{"3_autosave1.fsav"});
    }

    TEST_F(aprSaveDevicePCTest, ReadFailsUnlessExactlyTheCountArrives)
    {
        m_folder.makeFolder("Saves");
        m_folder.write("Saves/empty.fsav", "");
        m_folder.write("Saves/short.fsav", std::string(100, 'x'));
        struct Case
        {
            const char* name;
            uint32_t count;
            uint32_t result;
        } cases[] = {
            {"empty", 0, 1}, {"missing", 0, 1}, {"short", 176, 1}, {"short", 0, 0}, {"short", 100, 0}, {"short", 0xFFFFFFFFu, 1},
        };
        for (const Case& c : cases)
        {
            CommonCore::ccMemoryStream stream;
            EXPECT_EQ(m_device.read(nullptr, stream, *record(c.name), c.count, 0), c.result) << c.name << " " << c.count;
            // A count the file cannot hold is refused before anything is allocated.
            if (c.count > 100)
            {
                EXPECT_EQ(stream.getCapacity(), 0u);
            }
        }
    }

    TEST_F(aprSaveDevicePCTest, DeleteRemovesTheFile)
    {
        auto save = record("9_quicksave");
        CommonCore::ccMemoryStream bytes;
        fill(bytes, saveBytes(9, 4, ""));
        ASSERT_EQ(m_device.write(nullptr, bytes, *save), 0u);
        EXPECT_EQ(m_device.deleteSave(nullptr, *save), 0u);
        EXPECT_FALSE(m_folder.exists("Saves/9_quicksave.fsav"));
        EXPECT_EQ(m_device.deleteSave(nullptr, *save), 1u);
    }

    TEST_F(aprSaveDevicePCTest, PathsLongerThanTheSystemAllowsFail)
    {
        // Folder + "/" + name + ".fsav" + terminator: exactly 260 units passes, 261 fails.
        std::string folder = m_device.getSavesFolder();
        std::size_t fits = 260 - 1 - folder.size() - 1 - 5;
        std::string name(fits, 'n');
        EXPECT_FALSE(m_device.makePath(std::u16string(name.begin(), name.end()), ".fsav").empty());
        name += 'n';
        auto save = record(name.c_str());
        EXPECT_TRUE(m_device.makePath(save->m_fileName, ".fsav").empty());
        CommonCore::ccMemoryStream bytes;
        fill(bytes, "x");
        EXPECT_EQ(m_device.write(nullptr, bytes, *save), 1u);
        EXPECT_EQ(m_device.read(nullptr, bytes, *save, 0, 0), 1u);
        EXPECT_EQ(m_device.deleteSave(nullptr, *save), 1u);
    }

    TEST_F(aprSaveDevicePCTest, NoSavesFolderNamesNoFile)
    {
        // An empty saves folder must not turn into the root of the file system ("/7_quicksave.fsav").
        aprSaveDevicePC device{std::string()};
        auto save = record("7_quicksave");
        EXPECT_EQ(device.makePath(save->m_fileName, ".fsav"), "");
        EXPECT_EQ(device.makePath(save->m_fileName, ".fsav.new"), "");
        CommonCore::ccMemoryStream bytes;
        fill(bytes, saveBytes(7, 4, "data"));
        EXPECT_EQ(device.write(nullptr, bytes, *save), 1u);
        EXPECT_EQ(device.read(nullptr, bytes, *save, 0, 0), 1u);
        EXPECT_EQ(device.deleteSave(nullptr, *save), 1u);
        CommonCore::ccVector<aprSavedGame*> list;
        EXPECT_EQ(device.enumerate(nullptr, list), 0u);
        EXPECT_EQ(list.size(), 0u);
    }

    TEST_F(aprSaveDevicePCTest, EnumerateListsTheSavesThatRead)
    {
        CommonCore::ccVector<aprSavedGame*> list;
        EXPECT_EQ(m_device.enumerate(nullptr, list), 0u); // no saves folder yet
        EXPECT_EQ(list.size(), 0u);

        m_folder.makeFolder("Saves/x.fsav");
        m_folder.write("Saves/7_quicksave.fsav", saveBytes(7, 4, "data"));
        m_folder.write("Saves/short.fsav", std::string(100, 'x'));
        std::string badMark(176, '\0');
        badMark[0] = 0x0C;
        badMark[3] = char(0xAB);
        m_folder.write("Saves/bad.fsav", badMark);
        m_folder.write("Saves/notes.txt", saveBytes(7, 1, ""));
        m_folder.write("Saves/7_autosave1.fsav.new", saveBytes(7, 1, ""));

        ASSERT_EQ(m_device.enumerate(nullptr, list), 0u);
        ASSERT_EQ(list.size(), 2u);
        // Listings come in name order: "7_quicksave" before "bad".
        const auto& good = static_cast<const aprSavedGamePC&>(*list[0]);
        const auto& bad = static_cast<const aprSavedGamePC&>(*list[1]);
        EXPECT_EQ(narrow(bad.m_fileName), "bad");
        EXPECT_TRUE(bad.m_unreadable);
        EXPECT_EQ(bad.m_sortTime, 0u);
        EXPECT_EQ(narrow(good.m_fileName), "7_quicksave");
        EXPECT_FALSE(good.m_unreadable);
        EXPECT_EQ(good.m_slotKind, 4u);
        EXPECT_EQ(good.m_sortTime, 134409062470000000ull);
        uint32_t id;
        std::memcpy(&id, good.m_description, 4);
        EXPECT_EQ(id, 7u);
        for (aprSavedGame* each : list)
            delete each;
    }
}
