// The folder listing stand-in: sorted listings, names matched without regard to case, attributes,
// sizes and times of the entries, symbolic links, and folders that cannot be listed.
#include "Platform/File/pltFindFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace pltFindFile_test
{
    using namespace Platform;

    namespace
    {
        class FindFile : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                std::string pattern = (std::filesystem::temp_directory_path() / "pltFindXXXXXX").string();
                ASSERT_NE(mkdtemp(pattern.data()), nullptr);
                m_folder = pattern;
                m_findsBefore = openFindCount();
            }
            void TearDown() override
            {
                EXPECT_EQ(openFindCount(), m_findsBefore);
                std::filesystem::remove_all(m_folder);
            }

            std::string path(const std::string& name) const { return m_folder + "/" + name; }
            void write(const std::string& name, const std::string& content) const
            {
                std::ofstream(path(name), std::ios::binary) << content;
            }

            // Every entry name of a listing of the pattern, in the order served.
            std::vector<std::string> list(const std::string& pattern) const
            {
                std::vector<std::string> names;
                pltFindData data;
                FindHandle find = findFirstFile(path(pattern).c_str(), &data);
                if (find == nullptr)
                    return names;
                do
                    names.push_back(data.name);
                while (findNextFile(find, &data));
                findClose(find);
                return names;
            }

            std::string m_folder;
            uint32_t m_findsBefore = 0;
        };

        TEST_F(FindFile, ListsEveryEntrySortedWithLettersFoldedThenByBytes)
        {
            for (const char* name : {"b.txt", "A.txt", "a.txt", "_x", "Z", "tex2"})
                write(name, "1");
            std::filesystem::create_directory(path("Tex"));
            // '_' (0x5F) sorts after the letters folded to upper case; "A.txt" before "a.txt" by bytes.
            EXPECT_EQ(list("*"), (std::vector<std::string>{".", "..", "A.txt", "a.txt", "b.txt", "Tex", "tex2", "Z", "_x"}));
        }

        TEST_F(FindFile, NamePatternMatchesWithoutRegardToCase)
        {
            write("Mixed.DDS", "12345");
            write("other.dds", "1");
            EXPECT_EQ(list("mixed.dds"), (std::vector<std::string>{"Mixed.DDS"}));
            EXPECT_EQ(list("MIXED.dds"), (std::vector<std::string>{"Mixed.DDS"}));
            EXPECT_TRUE(list("missing.dds").empty());
        }

        TEST_F(FindFile, EntriesCarrySizeTimesAndAttributes)
        {
            write("five.bin", "12345");
            std::filesystem::create_directory(path("sub"));
            std::filesystem::last_write_time(path("five.bin"), std::filesystem::file_time_type::clock::now());
            pltFindData data;
            FindHandle find = findFirstFile(path("five.bin").c_str(), &data);
            ASSERT_NE(find, nullptr);
            EXPECT_EQ(data.attributes, kFileAttributeNormal);
            EXPECT_EQ(data.sizeHigh, 0u);
            EXPECT_EQ(data.sizeLow, 5u);
            // After 2020-01-01 (132223104000000000 in 100-ns units since 1601).
            EXPECT_GT(data.lastWriteTime, 132223104000000000ull);
            EXPECT_FALSE(findNextFile(find, &data));
            findClose(find);

            EXPECT_EQ(getFileAttributes(path("sub").c_str()), kFileAttributeDirectory);
            EXPECT_EQ(getFileAttributes(path("five.bin").c_str()), kFileAttributeNormal);
            EXPECT_EQ(getFileAttributes(path("none").c_str()), kInvalidFileAttributes);
        }

        TEST_F(FindFile, SymbolicLinksAreMarkedAsReparsePoints)
        {
            std::filesystem::create_directory(path("real"));
            std::filesystem::create_directory_symlink(path("real"), path("link"));
            EXPECT_EQ(getFileAttributes(path("link").c_str()), kFileAttributeDirectory | kFileAttributeReparsePoint);
            pltFindData data;
            FindHandle find = findFirstFile(path("link").c_str(), &data);
            ASSERT_NE(find, nullptr);
            EXPECT_EQ(data.attributes, kFileAttributeDirectory | kFileAttributeReparsePoint);
            findClose(find);
        }

        TEST_F(FindFile, MissingFolderOrEmptyPatternGivesNoListing)
        {
            pltFindData data;
            EXPECT_EQ(findFirstFile(path("none/*").c_str(), &data), nullptr);
            EXPECT_EQ(findFirstFile((m_folder + "/").c_str(), &data), nullptr);
            EXPECT_EQ(findFirstFile(nullptr, &data), nullptr);
            findClose(nullptr);
        }
    }
}
