// Directory sources: scanning roots depth first in sorted order, the first file found under a name
// winning, names matched without regard to case, missing and malformed roots, refreshing one
// directory or one file, and paths from callers that would leave the roots.
#include "Common/UtilityPathResolver/uprDirectory.h"

#include "Common/UtilityPathResolver/tests/uprTestData.h"
#include "Common/UtilityPathResolver/uprFileStat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uprDirectory_test
{
    using namespace Korrin;
    using namespace uprTestData;

    namespace
    {
        // The names listed, sorted: a scan's order is not what these tests check.
        std::vector<std::string> sortedListed(uprSource& source, const char* prefix, const char* suffix)
        {
            std::vector<std::string> out = listed(source, prefix, suffix);
            std::sort(out.begin(), out.end());
            return out;
        }

        class Directory : public ResolverTest
        {
        protected:
            uprDirectory& make()
            {
                m_sources.emplace_back(new uprDirectory(5000, &m_fileSystem, "<data folders>"));
                return *m_sources.back();
            }
            void TearDown() override
            {
                m_sources.clear();
                ResolverTest::TearDown();
            }
            std::string directoryOf(uprDirectory& source, const char* name)
            {
                const uprFileInfo* info = source.getFileInfo(name);
                return info != nullptr ? info->directory : "(none)";
            }
            std::string contentOf(uprDirectory& source, const char* name)
            {
                StreamPtr stream(source.openFile(name));
                return stream != nullptr ? readAll(stream.get()) : "(not opened)";
            }

            struct SourceDeleter
            {
                void operator()(uprSource* source) const { delete source; }
            };
            std::vector<std::unique_ptr<uprDirectory, SourceDeleter>> m_sources;
        };
    }

    TEST_F(Directory, FirstFileMetInSortedDepthFirstOrderWinsUnderItsLowerCaseName)
    {
        m_folder.makeFolder("data/Tex");
        m_folder.makeFolder("data/tex2");
        m_folder.write("data/Tex/A.DDS", "upper");
        m_folder.write("data/tex2/a.dds", "lower");
        m_folder.write("data/readme.txt", "top");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);

        EXPECT_EQ(source.getFileCount(), 2u);
        EXPECT_EQ(source.getDirectoryCount(), 2u); // data/ and data/Tex/: tex2 holds no new name
        const uprFileInfo* info = source.getFileInfo("a.dds");
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name.c_str(), "a.dds");
        EXPECT_STREQ(info->directory, "data/Tex/");
        EXPECT_STREQ(info->getDiskName(), "A.DDS");
        EXPECT_EQ(info->stat.size, 5u);
        EXPECT_NE(info->stat.lastWriteTime, 0u);
        // The file is opened by its spelling on disk.
        EXPECT_EQ(contentOf(source, "a.dds"), "upper");
        EXPECT_EQ(directoryOf(source, "readme.txt"), "data/");
        EXPECT_EQ(source.getFileInfo("readme.txt")->getDiskName(), std::string("readme.txt"));
    }

    TEST_F(Directory, RootsKeepTheirTextAndYieldSlashDirectoryTexts)
    {
        m_folder.makeFolder("data/engine/shaders");
        m_folder.write("data/engine/shaders/s.fx", "fx");
        m_folder.makeFolder("datapc");
        m_folder.write("datapc/s.fx", "pc");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data\\engine"), DAZE::PE_NO_ERROR);
        ASSERT_EQ(source.addDirectory("datapc/"), DAZE::PE_NO_ERROR);
        ASSERT_EQ(source.getRootCount(), 2u);
        EXPECT_STREQ(source.getRoot(0), "data\\engine");
        EXPECT_STREQ(source.getRoot(1), "datapc/");
        // Roots in the order added: the first root's file wins.
        EXPECT_EQ(directoryOf(source, "s.fx"), "data/engine/shaders/");
        EXPECT_EQ(contentOf(source, "s.fx"), "fx");
    }

    TEST_F(Directory, AddDirectoryResults)
    {
        m_folder.makeFolder("empty");
        uprDirectory& source = make();
        EXPECT_EQ(source.addDirectory("empty"), DAZE::PE_NO_ERROR);
        EXPECT_EQ(source.addDirectory("missing"), DAZE::PE_FILE_NOT_FOUND);
        EXPECT_EQ(source.addDirectory("bad?name"), DAZE::PE_INVALID_VALUE);
        EXPECT_EQ(source.addDirectory("bad|name"), DAZE::PE_INVALID_VALUE);
        EXPECT_EQ(source.getRootCount(), 4u);

        // Once linked in front of another source, no root is added.
        uprDirectory& other = make();
        source.setNext(&other);
        EXPECT_EQ(source.addDirectory("empty"), DAZE::PE_FUNCTION_FAILED);
        EXPECT_EQ(source.getRootCount(), 4u);
        source.setNext(nullptr);
    }

    TEST_F(Directory, MissingRootIsIndexedByRefreshOnceCreated)
    {
        uprDirectory& source = make();
        EXPECT_EQ(source.addDirectory("later"), DAZE::PE_FILE_NOT_FOUND);
        EXPECT_FALSE(source.refresh());
        m_folder.makeFolder("later");
        m_folder.write("later/new.txt", "new");
        EXPECT_TRUE(source.refresh());
        EXPECT_TRUE(source.fileExists("new.txt"));
        EXPECT_EQ(contentOf(source, "new.txt"), "new");
    }

    TEST_F(Directory, RefreshDropsVanishedFilesAndFindsNewOnes)
    {
        m_folder.makeFolder("data");
        m_folder.write("data/old.txt", "o");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);
        std::filesystem::remove(m_folder.file("data/old.txt"));
        m_folder.write("data/new.txt", "n");
        EXPECT_TRUE(source.refresh());
        EXPECT_FALSE(source.fileExists("old.txt"));
        EXPECT_TRUE(source.fileExists("new.txt"));
        EXPECT_EQ(source.getFileCount(), 1u);
        EXPECT_EQ(source.getDirectoryCount(), 1u);
    }

    TEST_F(Directory, ListFilesByPrefixAndSuffix)
    {
        m_folder.makeFolder("data/voice");
        for (const char* name : {"a.sas", "b.sas", "a_lipsync.san", "voice/c_lipsync.san", "voice/c.SAS"})
            m_folder.write(std::string("data/") + name, "x");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);
        // Names are lower case: "c.SAS" is indexed as "c.sas".
        EXPECT_EQ(sortedListed(source, nullptr, ".sas"), (std::vector<std::string>{"a.sas", "b.sas", "c.sas"}));
        EXPECT_EQ(sortedListed(source, nullptr, "_lipsync.san"), (std::vector<std::string>{"a_lipsync.san", "c_lipsync.san"}));
        EXPECT_EQ(sortedListed(source, "a", nullptr), (std::vector<std::string>{"a.sas", "a_lipsync.san"}));
        EXPECT_EQ(sortedListed(source, nullptr, ".SAS"), std::vector<std::string>{});
    }

    TEST_F(Directory, GetFileStatUsesTheScanUnlessAskedOrUnknown)
    {
        m_folder.makeFolder("data");
        m_folder.write("data/f.bin", "12345");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);
        m_folder.write("data/f.bin", "1234567890");
        uprFileStat stat{};
        ASSERT_TRUE(source.getFileStat("f.bin", &stat, true));
        EXPECT_EQ(stat.size, 5u); // as scanned
        ASSERT_TRUE(source.getFileStat("f.bin", &stat, false));
        EXPECT_EQ(stat.size, 10u); // asked of the file system
        EXPECT_FALSE(source.getFileStat("none.bin", &stat, false));
    }

    TEST_F(Directory, RefreshOneFileAddsAnUnknownFileOnlyOnce)
    {
        m_folder.makeFolder("data/temp");
        m_folder.makeFolder("data/other");
        m_folder.write("data/other/kept.txt", "kept");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);

        // Already indexed under another directory: nothing changes.
        m_folder.write("data/temp/kept.txt", "new");
        EXPECT_TRUE(source.refreshOneFile("kept.txt", "data/temp"));
        EXPECT_EQ(directoryOf(source, "kept.txt"), "data/other/");

        // A new file: added without a stat, so the cached stat is not used.
        m_folder.write("data/temp/Saved.PGZ", "saved!");
        EXPECT_TRUE(source.refreshOneFile("saved.pgz", "data/temp"));
        const uprFileInfo* info = source.getFileInfo("saved.pgz");
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->directory, "data/temp/");
        EXPECT_EQ(info->stat.lastWriteTime, 0u);
        EXPECT_STREQ(info->getDiskName(), "Saved.PGZ");
        uprFileStat stat{};
        ASSERT_TRUE(source.getFileStat("saved.pgz", &stat, true));
        EXPECT_EQ(stat.size, 6u);
        EXPECT_EQ(contentOf(source, "saved.pgz"), "saved!");

        // A directory that no root covers: true, nothing added.
        EXPECT_TRUE(source.refreshOneFile("x.txt", "elsewhere"));
        EXPECT_FALSE(source.fileExists("x.txt"));
    }

    TEST_F(Directory, RefreshOneDirectoryRescansWhatARootCovers)
    {
        m_folder.makeFolder("data/levels/one");
        m_folder.makeFolder("datapc");
        m_folder.write("data/levels/one/old.lvl", "old");
        m_folder.write("data/levels/l.lvl", "l");
        m_folder.write("data/top.txt", "top");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);
        ASSERT_EQ(source.addDirectory("datapc"), DAZE::PE_NO_ERROR);

        std::filesystem::remove(m_folder.file("data/levels/one/old.lvl"));
        m_folder.write("data/levels/one/new.lvl", "new");
        EXPECT_TRUE(source.refreshOneDirectory("\\Data\\Levels"));
        EXPECT_FALSE(source.fileExists("old.lvl"));
        EXPECT_EQ(directoryOf(source, "new.lvl"), "data/levels/one/");
        EXPECT_EQ(directoryOf(source, "l.lvl"), "data/levels/");
        EXPECT_TRUE(source.fileExists("top.txt"));

        // "datapc2" is not below "datapc"; "dat" covers nothing.
        EXPECT_FALSE(source.refreshOneDirectory("datapc2/x"));
        EXPECT_FALSE(source.refreshOneDirectory("dat"));
    }

    // Paths from callers that climb out of the roots or are absolute are covered by no root.
    TEST_F(Directory, CallerPathsDoNotLeaveTheRoots)
    {
        m_folder.makeFolder("data");
        m_folder.makeFolder("secret");
        m_folder.write("secret/key.txt", "secret");
        uprDirectory& source = make();
        ASSERT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);

        for (const char* path : {"data/../secret", "data\\..\\secret", "data/..", "//data", "c:/data", "data/x/../../secret"})
        {
            EXPECT_FALSE(source.refreshOneDirectory(path)) << path;
            EXPECT_FALSE(source.refreshOneFile("key.txt", path)) << path;
        }
        for (const char* name : {"../secret/key.txt", "..", ".", "", "a/b.txt", "a\\b.txt", "c:b.txt"})
            EXPECT_FALSE(source.refreshOneFile(name, "data")) << name;
        EXPECT_EQ(source.getFileCount(), 0u);

        EXPECT_TRUE(uprDirectory::s_staysBelowRoots("data/a..b/c"));
        EXPECT_TRUE(uprDirectory::s_isBareFileName("..a"));
    }

    TEST_F(Directory, LinkedFoldersAreNotFollowed)
    {
        m_folder.makeFolder("data");
        m_folder.makeFolder("outside");
        m_folder.write("outside/far.txt", "far");
        std::filesystem::create_directory_symlink(m_folder.file("outside"), m_folder.file("data/link"));
        std::filesystem::create_directory_symlink(m_folder.file("data"), m_folder.file("data/loop"));
        uprDirectory& source = make();
        EXPECT_EQ(source.addDirectory("data"), DAZE::PE_NO_ERROR);
        EXPECT_FALSE(source.fileExists("far.txt"));
    }

    TEST_F(Directory, SourcesWithoutTheResolverPoolIndexNothing)
    {
        m_folder.makeFolder("data");
        m_folder.write("data/a.txt", "a");
        uprPathResolver::s_terminate();
        {
            uprDirectory source(1, &m_fileSystem, "<no pool>");
            EXPECT_EQ(source.addDirectory("data"), DAZE::PE_FUNCTION_FAILED);
            EXPECT_FALSE(source.fileExists("a.txt"));
        }
        ASSERT_EQ(uprPathResolver::s_initialize(), DAZE::PE_NO_ERROR);
    }
}
