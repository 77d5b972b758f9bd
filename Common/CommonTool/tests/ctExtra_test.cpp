// Dated XML report files: the exact name made of the prefix, the local date and the local time,
// and the clean failures for names and folders that cannot be used.
#include "Common/CommonTool/ctExtra.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Platform/Clock/pltClock.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZEStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace ctExtra_test
{
    using namespace Korrin;
    using DAZE::PStream;

    namespace
    {
        // The name the report of that second gets: prefix_DD-MM-YYYY_HH-MM-SS.xml.
        std::string datedName(const std::string& prefix, int64_t seconds)
        {
            Platform::pltLocalTime t;
            EXPECT_TRUE(Platform::localTime(seconds, t));
            char text[64];
            std::snprintf(text, sizeof(text), "_%02d-%02d-%04d_%02d-%02d-%02d.xml", t.day, t.month, t.year, t.hour, t.minute, t.second);
            return prefix + text;
        }

        class DatedXmlFile : public ::testing::Test
        {
        protected:
            void SetUp() override { m_openBefore = Platform::openFileCount(); }
            void TearDown() override { EXPECT_EQ(Platform::openFileCount(), m_openBefore); }

            // Opens a dated file and checks that it got the name of the second it was opened in.
            PStream* openAndCheckName(const char* prefix, const char* folder, const std::string& subfolder)
            {
                int64_t before = std::time(nullptr);
                PStream* stream = ctExtra::openDatedXmlFile(prefix, folder, &m_fileSystem);
                int64_t after = std::time(nullptr);
                EXPECT_NE(stream, nullptr);
                if (stream == nullptr)
                    return nullptr;
                std::vector<std::string> files = m_folder.list(subfolder);
                EXPECT_EQ(files.size(), 1u);
                // time() may read a coarser clock that has not yet passed the second boundary.
                bool matches = false;
                for (int64_t second = before; second <= after + 1 && !files.empty(); ++second)
                    matches = matches || files[0] == datedName(prefix != nullptr ? prefix : "", second);
                if (!files.empty())
                {
                    EXPECT_TRUE(matches) << files[0];
                }
                EXPECT_STREQ(stream->getName(), files.empty() ? "" : files[0].c_str());
                return stream;
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::size_t m_openBefore = 0;
        };
    }

    TEST_F(DatedXmlFile, NameCarriesPrefixDateAndTime)
    {
        m_folder.makeFolder("logs");
        PStream* stream = openAndCheckName("report", "logs", "logs");
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOpen());
        EXPECT_STREQ(stream->getPath(), "logs");
        EXPECT_TRUE(stream->write("<a />\n", 6));
        delete stream;
        std::vector<std::string> files = m_folder.list("logs");
        ASSERT_EQ(files.size(), 1u);
        // report_DD-MM-YYYY_HH-MM-SS.xml: 6 + 1 + 10 + 1 + 8 + 4 characters.
        EXPECT_EQ(files[0].size(), 30u);
        EXPECT_EQ(m_folder.read("logs/" + files[0]), "<a />\n");
    }

    TEST_F(DatedXmlFile, NullPrefixGivesANameStartingWithTheSeparator)
    {
        PStream* stream = openAndCheckName(nullptr, "", "");
        ASSERT_NE(stream, nullptr);
        delete stream;
    }

    TEST_F(DatedXmlFile, UnusableNamesAndFoldersGiveNull)
    {
        std::string tooLongForTheBuffer(1100, 'p');
        std::string tooLongForTheSystem(300, 'p');
        struct Case
        {
            const char* prefix;
            const char* folder;
            uioFileSystem* fileSystem;
        };
        const Case cases[] = {
            {"report", "", nullptr},
            {"report", "no/such/folder", &m_fileSystem},
            {"missing/report", "", &m_fileSystem},
            {tooLongForTheBuffer.c_str(), "", &m_fileSystem},
            {tooLongForTheSystem.c_str(), "", &m_fileSystem},
        };
        for (const Case& c : cases)
            EXPECT_EQ(ctExtra::openDatedXmlFile(c.prefix, c.folder, c.fileSystem), nullptr) << c.prefix << " in " << c.folder;
        EXPECT_TRUE(m_folder.list().empty());
    }
} // namespace ctExtra_test
