// File streams: the buffered stream over the Sync calls (reads past the end, seeks, writes, close),
// and the streamed-read stream fed by the disk driver's thread.
#include "Common/UtilityFileIO/uioFileStream.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Platform/File/pltFile.h"

#include <gtest/gtest.h>

#include <string>

// File-local names stay apart from other test sources built in the same unit.
namespace uioFileStream_test
{
    using namespace Korrin;

    namespace
    {
        class FileStream : public ::testing::Test
        {
        protected:
            void SetUp() override { m_openBefore = Platform::openFileCount(); }
            void TearDown() override { EXPECT_EQ(Platform::openFileCount(), m_openBefore); }

            uioFileStream* open(const char* name, uint32_t mode)
            {
                DAZE::PSeekableStream* stream = uioUtilityFileIO::s_createFileStream(&m_fileSystem, name, "", mode, 2);
                return dynamic_cast<uioFileStream*>(stream);
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::size_t m_openBefore = 0;
        };
    }

    TEST_F(FileStream, ReadsGiveWhatRemainsThenNothing)
    {
        std::string content(5000, 'r');
        content[4999] = 'E';
        m_folder.write("a.bin", content);
        uioFileStream* stream = open("a.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getBlockSize(), 32768u);
        EXPECT_FALSE(stream->isAlignedMode());
        EXPECT_EQ(stream->getPriority(), 2u);
        EXPECT_EQ(stream->getSize(), 5000u);
        std::string buffer(6000, 0);
        EXPECT_EQ(stream->read(buffer.data(), 4990), 4990u);
        EXPECT_EQ(stream->read(buffer.data(), 100), 10u);
        EXPECT_EQ(buffer[9], 'E');
        EXPECT_EQ(stream->read(buffer.data(), 100), 0u);
        EXPECT_EQ(stream->readByte(), DAZE::PStream::kEndOfStream);

        uint64_t position = 0;
        EXPECT_TRUE(stream->seek(10, &position, 2));
        EXPECT_EQ(position, 4990u);
        EXPECT_EQ(stream->read(buffer.data(), 100), 10u);
        EXPECT_TRUE(stream->seek(0, &position, 0));
        EXPECT_EQ(stream->readByte(), uint32_t('r'));
        EXPECT_FALSE(stream->seek(5001, &position, 0));
        EXPECT_TRUE(stream->skip(4000));
        EXPECT_GE(stream->getWaitTime(), 0.0);
        delete stream;
    }

    TEST_F(FileStream, CloseReleasesTheHandleOnceAndWritesPendingBytes)
    {
        uioFileStream* stream = open("w.txt", uioUtilityFileIO::MODE_WRITE);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOpen());
        EXPECT_TRUE(stream->write("pending", 7));
        EXPECT_EQ(m_folder.read("w.txt"), ""); // still in the buffer
        EXPECT_TRUE(stream->close());
        EXPECT_EQ(m_folder.read("w.txt"), "pending");
        EXPECT_FALSE(stream->isOpen());
        EXPECT_EQ(stream->getHandle(), nullptr);
        // The null handle is tested first: no request is made.
        EXPECT_FALSE(stream->closeHandle());
        EXPECT_FALSE(stream->write("x", 1) && stream->flush());
        delete stream;
        EXPECT_EQ(m_folder.read("w.txt"), "pending");
    }

    TEST_F(FileStream, StreamsOverUnbufferedHandlesUsePageAlignedBlocks)
    {
        m_folder.write("u.bin", "unbuffered");
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(uioUtilityFileIO::s_openFileSync(uioSRequestDescriptor(), &m_fileSystem, "u.bin", uioUtilityFileIO::MODE_READ_UNBUFFERED,
                                                   false, &handle),
                  0u);
        auto* stream = dynamic_cast<uioFileStream*>(uioUtilityFileIO::s_openStream(handle, 1, "u.bin", ""));
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isAlignedMode());
        EXPECT_EQ(stream->getBlockSize(), 32768u);
        delete stream;
        EXPECT_EQ(uioUtilityFileIO::s_openStream(nullptr, 1, "u.bin", ""), nullptr);
    }

    TEST_F(FileStream, StreamedReadStreamsNeedADriverThread)
    {
        m_folder.write("a.bin", "abc");
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(uioUtilityFileIO::s_openFileSync(uioSRequestDescriptor(), &m_fileSystem, "a.bin", 0, false, &handle), 0u);
        uioNotification* notification = reinterpret_cast<uioNotification*>(this);
        uioStreamedReadStream* stream = reinterpret_cast<uioStreamedReadStream*>(this);
        // The inline driver would run the producer on the reading thread, which would wait for itself.
        EXPECT_FALSE(uioStreamedReadStream::s_open(handle, "a.bin", "", &notification, &stream, nullptr));
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(notification, nullptr);
        EXPECT_FALSE(uioStreamedReadStream::s_open(nullptr, "a.bin", "", &notification, &stream, nullptr));
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(uioSRequestDescriptor(), handle), 0u);
    }

    namespace
    {
        class StreamedReadThread : public uioStartedDriverTest
        {
        protected:
            uioStreamedReadStream* open(const char* name, uint32_t mode)
            {
                uioFileHandle* handle = nullptr;
                EXPECT_EQ(uioUtilityFileIO::s_openFileSync(uioSRequestDescriptor(), &m_fileSystem, name, mode, false, &handle), 0u);
                uioNotification* notification = nullptr;
                uioStreamedReadStream* stream = nullptr;
                EXPECT_TRUE(uioStreamedReadStream::s_open(handle, name, "", &notification, &stream, nullptr));
                EXPECT_EQ(notification, stream != nullptr ? stream->getNotification() : nullptr);
                return stream;
            }
        };

        std::string pattern(std::size_t size)
        {
            std::string text(size, 0);
            for (std::size_t i = 0; i < size; ++i)
                text[i] = char('A' + (i * 7 + i / 251) % 26);
            return text;
        }
    }

    TEST_F(StreamedReadThread, AWholeFileArrivesInBlocksFromTheDriver)
    {
        const std::string content = pattern(100000);
        m_folder.write("big.bin", content);
        uioStreamedReadStream* stream = open("big.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOpen());
        EXPECT_EQ(stream->getBlockSize(), 32768u);
        EXPECT_FALSE(stream->isAlignedMode());
        std::string read;
        char buffer[1000];
        for (uint64_t got; (got = stream->read(buffer, sizeof(buffer))) != 0;)
            read.append(buffer, got);
        EXPECT_EQ(read.size(), content.size());
        EXPECT_TRUE(read == content);
        EXPECT_TRUE(stream->isEndOfData());
        EXPECT_TRUE(stream->close());
        EXPECT_FALSE(stream->isOpen());
        delete stream;
        // The close was asynchronous: the driver ends only after its queue is empty.
        m_driver.stop();
        m_driver.waitForStop();
        EXPECT_EQ(m_driver.getStatistics().streamedReads, 1u);
    }

    TEST_F(StreamedReadThread, StoppingEarlyAndEmptyFilesEndCleanly)
    {
        const std::string content = pattern(200000);
        m_folder.write("big.bin", content);
        m_folder.write("empty.bin", "");
        uioStreamedReadStream* stream = open("big.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(stream, nullptr);
        char buffer[100];
        EXPECT_EQ(stream->read(buffer, sizeof(buffer)), 100u);
        EXPECT_EQ(std::string(buffer, 100), content.substr(0, 100));
        delete stream; // stops the producer in the middle of the file

        stream = open("empty.bin", uioUtilityFileIO::MODE_READ);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->read(buffer, sizeof(buffer)), 0u);
        delete stream;

        // Unbuffered handles give page-aligned blocks.
        stream = open("big.bin", uioUtilityFileIO::MODE_READ_UNBUFFERED);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isAlignedMode());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(stream) != 0, true);
        std::string read;
        for (uint64_t got; (got = stream->read(buffer, sizeof(buffer))) != 0;)
            read.append(buffer, got);
        EXPECT_TRUE(read == content);
        delete stream;
    }
} // namespace uioFileStream_test
