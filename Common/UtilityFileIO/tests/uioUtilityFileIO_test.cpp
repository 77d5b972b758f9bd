// Opening a file as a stream to write: the path folder + "/" + name below the file system's root,
// the stream's behaviour, and every way the open can fail.
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZEStream.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace uioUtilityFileIO_test
{
using namespace Korrin;
using DAZE::PSeekableStream;

namespace
{
    class OpenWriteStream : public ::testing::Test
    {
    protected:
        void SetUp() override { m_openBefore = Platform::openFileCount(); }
        void TearDown() override { EXPECT_EQ(Platform::openFileCount(), m_openBefore); }

        uioTestFolder m_folder;
        uioFileSystem m_fileSystem{m_folder.root().c_str()};
        std::size_t m_openBefore = 0;
    };
}

TEST_F(OpenWriteStream, WritesFolderSlashNameAndCarriesTheNames)
{
    m_folder.makeFolder("logs");
    PSeekableStream* stream = uioUtilityFileIO::s_openWriteStream(&m_fileSystem, "out.xml", "logs", 2, 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isOpen());
    EXPECT_FALSE(stream->isReadStream());
    EXPECT_STREQ(stream->getName(), "out.xml");
    EXPECT_STREQ(stream->getPath(), "logs");
    EXPECT_EQ(Platform::openFileCount(), m_openBefore + 1);

    EXPECT_TRUE(stream->write("<a />\n", 6));
    EXPECT_TRUE(stream->write("x", 1));
    EXPECT_EQ(stream->getPosition(), 7u);
    EXPECT_EQ(stream->getSize(), 7u);
    EXPECT_TRUE(stream->close());
    EXPECT_FALSE(stream->isOpen());
    EXPECT_FALSE(stream->close());
    EXPECT_FALSE(stream->write("y", 1));
    delete stream;
    EXPECT_EQ(m_folder.read("logs/out.xml"), "<a />\nx");
}

TEST_F(OpenWriteStream, RewritingAFileLeavesOnlyTheNewContent)
{
    m_folder.write("report.xml", "an older and much longer report");
    PSeekableStream* stream = uioUtilityFileIO::s_openWriteStream(&m_fileSystem, "report.xml", "", 2, 3);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->write("new", 3));
    delete stream; // deleting an open stream closes it
    EXPECT_EQ(m_folder.read("report.xml"), "new");
}

TEST_F(OpenWriteStream, NothingCanBeReadOrSought)
{
    PSeekableStream* stream = uioUtilityFileIO::s_openWriteStream(&m_fileSystem, "w.bin", nullptr, 2, 1);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->getPath(), nullptr);
    char buffer[4] = {};
    uint64_t copied = 9;
    EXPECT_EQ(stream->read(buffer, sizeof(buffer)), 0u);
    EXPECT_FALSE(stream->skip(1));
    EXPECT_EQ(stream->peek(buffer, sizeof(buffer), &copied), DAZE::PE_INSUFFICIENT_DATA);
    EXPECT_EQ(copied, 0u);
    EXPECT_FALSE(stream->seek(0, nullptr, 0));
    delete stream;
    EXPECT_TRUE(m_folder.exists("w.bin"));
}

TEST_F(OpenWriteStream, FailedOpensGiveNullAndLeaveNoFile)
{
    m_folder.makeFolder("taken.xml");
    struct Case
    {
        uioFileSystem* fileSystem;
        const char* name;
        const char* directory;
        uint32_t mode;
    };
    const Case cases[] = {
        {nullptr, "a.xml", "", 2},           {&m_fileSystem, nullptr, "", 2}, {&m_fileSystem, "a.xml", "no/such/folder", 2},
        {&m_fileSystem, "taken.xml", "", 2}, {&m_fileSystem, "", "", 2},      {&m_fileSystem, "a.xml", "", 0},
        {&m_fileSystem, "a.xml", "", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uioUtilityFileIO::s_openWriteStream(c.fileSystem, c.name, c.directory, c.mode, 1), nullptr)
            << (c.name ? c.name : "(null)") << " in " << c.directory << " mode " << c.mode;
    EXPECT_EQ(m_folder.list(), std::vector<std::string>{"taken.xml"});
}
} // namespace uioUtilityFileIO_test
