// The front end: asynchronous calls and their Sync twins, notifications, sub-files (windows of
// another handle), immediate operations, errors, the file stream it creates, cancelling, and the
// module's start and stop.
#include "Common/UtilityFileIO/uioUtilityFileIO.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Common/UtilityFileIO/uioMemoryCache.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "Common/UtilityPathResolver/uprFileStat.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/DAZEStream.h"
#include "SceneCore/Core/PCoreModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uioUtilityFileIO_test
{
    using namespace Korrin;
    using DAZE::PSeekableStream;

    namespace
    {
        // Records the calls in order.
        class Recorder : public uioNotification
        {
        public:
            void onQueued(uioFileOperation* operation, uint64_t* userValue) override { record("queued", operation, userValue); }
            bool getReadBuffer(uioFileOperation* operation, void** buffer, uint64_t* userValue) override
            {
                record("buffer", operation, userValue);
                // Refuses once, then hands out its own buffer.
                if (++m_bufferRequests < 2)
                    return false;
                *buffer = m_buffer;
                return true;
            }
            void onCompleted(uioFileOperation* operation, uint64_t* userValue) override
            {
                record("completed", operation, userValue);
                m_doneAtCompletion = operation->isDone();
            }

            std::vector<std::string> calls;
            char m_buffer[16] = {};
            bool m_doneAtCompletion = false;

        private:
            void record(const char* call, uioFileOperation*, uint64_t* userValue)
            {
                calls.push_back(std::string(call) + " " + std::to_string(*userValue));
            }
            int m_bufferRequests = 0;
        };

        class FrontEnd : public ::testing::Test
        {
        protected:
            void SetUp() override
            {
                m_openBefore = Platform::openFileCount();
                for (uint32_t p = 0; p < kUioPriorityCount; ++p)
                    m_openFilesBefore[p] = uioMediaDriver::s_getOpenFiles(p);
                m_folder.write("data.bin", "0123456789abcdefghij");
            }
            void TearDown() override
            {
                EXPECT_EQ(Platform::openFileCount(), m_openBefore);
                // Every counted open was uncounted by its close.
                for (uint32_t p = 0; p < kUioPriorityCount; ++p)
                    EXPECT_EQ(uioMediaDriver::s_getOpenFiles(p), m_openFilesBefore[p]) << p;
            }

            uioFileHandle* openSync(const char* path, uint32_t mode, bool randomAccess, uioEPriority priority = 1)
            {
                uioFileHandle* handle = nullptr;
                EXPECT_EQ(uioUtilityFileIO::s_openFileSync(request(priority), &m_fileSystem, path, mode, randomAccess, &handle), 0u)
                    << path;
                return handle;
            }
            static uioSRequestDescriptor request(uioEPriority priority = 1, uioNotification* notification = nullptr, uint64_t user = 0)
            {
                uioSRequestDescriptor descriptor;
                descriptor.priority = priority;
                descriptor.notification = notification;
                descriptor.userValue = user;
                return descriptor;
            }
            std::string readSync(uioFileHandle* handle, uint64_t count, uint64_t offset, uint32_t expectedCode = 0)
            {
                std::vector<char> buffer(count + 1, 0);
                uint64_t bytes = 77;
                EXPECT_EQ(uioUtilityFileIO::s_readFileSync(request(), handle, buffer.data(), count, offset, &bytes), expectedCode);
                return std::string(buffer.data(), bytes);
            }

            uioTestFolder m_folder;
            uioTestFileSystem m_fileSystem{m_folder.root().c_str()};
            std::size_t m_openBefore = 0;
            uint32_t m_openFilesBefore[kUioPriorityCount] = {};
        };
    }

    TEST_F(FrontEnd, SyncCallsOpenReadWriteAndCloseThroughTheDriver)
    {
        uioFileHandle* handle = openSync("data.bin", uioUtilityFileIO::MODE_READ, false, 2);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->mediaDriver, m_fileSystem.getDriver());
        EXPECT_EQ(handle->priority, 2u);
        EXPECT_EQ(uioMediaDriver::s_getOpenFiles(2), m_openFilesBefore[2] + 1);
        EXPECT_EQ(readSync(handle, 4, uioUtilityFileIO::kCurrentPosition), "0123");
        EXPECT_EQ(readSync(handle, 3, 10), "abc");
        uint64_t position = 0;
        EXPECT_EQ(uioUtilityFileIO::s_tell(handle, &position), 0u);
        EXPECT_EQ(position, 4u);
        EXPECT_EQ(uioUtilityFileIO::s_seek(handle, 18, uioUtilityFileIO::ORIGIN_BEGIN), 0u);
        // Reading past the end gives what remains, then nothing.
        EXPECT_EQ(readSync(handle, 8, uioUtilityFileIO::kCurrentPosition), "ij");
        EXPECT_EQ(readSync(handle, 8, uioUtilityFileIO::kCurrentPosition), "");
        uint64_t size = 0;
        EXPECT_EQ(uioUtilityFileIO::s_getFileSize(handle, &size), 0u);
        EXPECT_EQ(size, 20u);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), handle), 0u);

        uioFileHandle* written = openSync("out.txt", uioUtilityFileIO::MODE_WRITE, false);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_writeFileSync(request(), written, "hello", 5), 0u);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), written), 0u);
        EXPECT_EQ(m_folder.read("out.txt"), "hello");

        EXPECT_EQ(uioUtilityFileIO::s_makeDirectorySync(request(), &m_fileSystem, "folder"), 0u);
        EXPECT_EQ(uioUtilityFileIO::s_makeDirectorySync(request(), &m_fileSystem, "folder"), uioFileSystem::IO_ALREADY_EXISTS);
        uprFileStat stat{};
        EXPECT_EQ(uioUtilityFileIO::s_getFileStatSync(request(), &m_fileSystem, "out.txt", &stat), 0u);
        EXPECT_EQ(stat.size, 5u);
    }

    TEST_F(FrontEnd, ErrorsOfMissingFilesNullHandlesAndPositions)
    {
        uioFileHandle* handle = reinterpret_cast<uioFileHandle*>(this);
        EXPECT_EQ(uioUtilityFileIO::s_openFileSync(request(), &m_fileSystem, "missing.bin", uioUtilityFileIO::MODE_READ, false, &handle),
                  uioFileSystem::IO_FILE_NOT_FOUND);
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), nullptr), uioUtilityFileIO::IO_NULL_HANDLE);
        EXPECT_EQ(readSync(nullptr, 4, 0, uioUtilityFileIO::IO_NULL_HANDLE), "");
        EXPECT_EQ(uioUtilityFileIO::s_writeFileSync(request(), nullptr, "x", 1), uioUtilityFileIO::IO_NULL_HANDLE);
        uioFileOperation* streamed = uioUtilityFileIO::s_readFileStreamed(request(), nullptr, 4, 0);
        EXPECT_TRUE(streamed->isDone());
        EXPECT_EQ(streamed->getResult(), uioUtilityFileIO::IO_NULL_HANDLE);
        streamed->release();
        uint64_t value = 0;
        EXPECT_EQ(uioUtilityFileIO::s_getFileSize(nullptr, &value), uioUtilityFileIO::IO_NULL_HANDLE);
        EXPECT_EQ(uioUtilityFileIO::s_seek(nullptr, 0, 0), uioUtilityFileIO::IO_NULL_HANDLE);
        EXPECT_EQ(uioUtilityFileIO::s_tell(nullptr, &value), uioUtilityFileIO::IO_NULL_HANDLE);
        // Without a file system there is no driver: the request fails at once.
        EXPECT_EQ(uioUtilityFileIO::s_openFileSync(request(), nullptr, "data.bin", 0, false, &handle), uioFileSystem::IO_SYSTEM_FAILURE);
        EXPECT_EQ(uioUtilityFileIO::s_makeDirectorySync(request(), nullptr, "x"), uioFileSystem::IO_SYSTEM_FAILURE);

        // A random-access handle has no position: reads and tells at the position are refused.
        uioFileHandle* random = openSync("data.bin", uioUtilityFileIO::MODE_READ, true);
        ASSERT_NE(random, nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_tell(random, &value), uioUtilityFileIO::IO_RANDOM_ACCESS_POSITION);
        EXPECT_EQ(readSync(random, 4, uioUtilityFileIO::kCurrentPosition, uioFileSystem::IO_NO_CURRENT_POSITION), "");
        EXPECT_EQ(readSync(random, 4, 16), "ghij");
        // A read without buffer and without notification.
        uint64_t bytes = 0;
        EXPECT_EQ(uioUtilityFileIO::s_readFileSync(request(), random, nullptr, 4, 0, &bytes), uioUtilityFileIO::IO_NO_BUFFER);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), random), 0u);
    }

    TEST_F(FrontEnd, NotificationsAreQueuedThenCompletedWithTheUserValue)
    {
        uioFileHandle* handle = openSync("data.bin", uioUtilityFileIO::MODE_READ, true);
        Recorder recorder;
        uioFileOperation* operation = uioUtilityFileIO::s_readFile(request(1, &recorder, 42), handle, nullptr, 5, 2);
        // The memory-cache kind of driver runs the request before the call returns.
        EXPECT_TRUE(operation->isDone());
        operation->wait();
        EXPECT_TRUE(recorder.m_doneAtCompletion);
        EXPECT_EQ(operation->getResult(), 0u);
        EXPECT_EQ(operation->getResultValue(), 5u);
        EXPECT_EQ(operation->getType(), uioFileOperation::TYPE_READ);
        EXPECT_FALSE(operation->isCancelled());
        EXPECT_EQ(operation->getRefCount(), 1u); // the driver let go
        EXPECT_EQ(std::string(recorder.m_buffer, 5), "23456");
        const std::vector<std::string> expected = {"queued 42", "buffer 42", "buffer 42", "completed 42"};
        EXPECT_EQ(recorder.calls, expected);
        operation->release();

        // Immediate operations complete without being queued.
        recorder.calls.clear();
        uioFileOperation* write = uioUtilityFileIO::s_closeFile(request(1, &recorder, 7), nullptr);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"completed 7"});
        EXPECT_EQ(write->getType(), uioFileOperation::TYPE_IMMEDIATE);
        write->release();
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), handle), 0u);
    }

    TEST_F(FrontEnd, PrioritiesAboveTheHighestAreServedAsTheHighest)
    {
        uioFileHandle* handle = openSync("data.bin", uioUtilityFileIO::MODE_READ, false, 99);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->priority, kUioHighestPriority);
        EXPECT_EQ(uioMediaDriver::s_getOpenFiles(3), m_openFilesBefore[3] + 1);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(99), handle), 0u);
    }

    TEST_F(FrontEnd, SubFilesAreWindowsOfARandomAccessParent)
    {
        uioFileHandle* sequential = openSync("data.bin", uioUtilityFileIO::MODE_READ, false);
        uioFileHandle* parent = openSync("data.bin", uioUtilityFileIO::MODE_READ, true);
        ASSERT_NE(parent, nullptr);
        uioFileHandle* sub = reinterpret_cast<uioFileHandle*>(this);
        EXPECT_EQ(uioUtilityFileIO::s_openSubFileSync(request(), sequential, 0, 4, &sub), uioUtilityFileIO::IO_PARENT_NOT_RANDOM);
        EXPECT_EQ(sub, nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_openSubFileSync(request(), nullptr, 0, 4, &sub), uioUtilityFileIO::IO_NULL_HANDLE);

        // The window "56789a" of "0123456789abcdefghij".
        ASSERT_EQ(uioUtilityFileIO::s_openSubFileSync(request(), parent, 5, 6, &sub), 0u);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->subFile, 1);
        EXPECT_EQ(sub->size, 6u);
        EXPECT_EQ(sub->fileSystem, &m_fileSystem);
        EXPECT_EQ(sub->randomAccess, 0);
        uint64_t size = 0;
        EXPECT_EQ(uioUtilityFileIO::s_getFileSize(sub, &size), 0u);
        EXPECT_EQ(size, 6u);

        EXPECT_EQ(readSync(sub, 4, uioUtilityFileIO::kCurrentPosition), "5678");
        // Only what is left of the window is reported, and the position reaches its end.
        EXPECT_EQ(readSync(sub, 4, uioUtilityFileIO::kCurrentPosition), "9a");
        uint64_t position = 0;
        EXPECT_EQ(uioUtilityFileIO::s_tell(sub, &position), 0u);
        EXPECT_EQ(position, 6u);
        // At the end: 0 bytes, code 0.
        EXPECT_EQ(readSync(sub, 4, uioUtilityFileIO::kCurrentPosition), "");
        // An explicit offset is limited from where it starts, whatever the position: nothing past the
        // window is reported.
        ASSERT_EQ(uioUtilityFileIO::s_seek(sub, 0, uioUtilityFileIO::ORIGIN_BEGIN), 0u);
        EXPECT_EQ(readSync(sub, 10, 4), "9a");
        EXPECT_EQ(readSync(sub, 2, 1), "67");
        EXPECT_EQ(uioUtilityFileIO::s_tell(sub, &position), 0u);
        EXPECT_EQ(position, 0u);

        // Writing never touches the parent.
        EXPECT_EQ(uioUtilityFileIO::s_writeFileSync(request(), sub, "zz", 2), uioUtilityFileIO::IO_SUB_FILE_WRITE);
        EXPECT_EQ(m_folder.read("data.bin"), "0123456789abcdefghij");

        struct Case
        {
            int64_t offset;
            uint32_t origin;
            uint32_t code;
            uint64_t position;
        };
        const Case cases[] = {
            {0, uioUtilityFileIO::ORIGIN_END, 0, 6},
            {1, uioUtilityFileIO::ORIGIN_END, 0, 5},
            {7, uioUtilityFileIO::ORIGIN_END, uioUtilityFileIO::IO_SUB_FILE_SEEK, 5},
            {-1, uioUtilityFileIO::ORIGIN_END, uioUtilityFileIO::IO_SUB_FILE_SEEK, 5},
            {-2, uioUtilityFileIO::ORIGIN_CURRENT, 0, 3},
            {-4, uioUtilityFileIO::ORIGIN_CURRENT, uioUtilityFileIO::IO_SUB_FILE_SEEK, 3},
            {3, uioUtilityFileIO::ORIGIN_CURRENT, 0, 6},
            {1, uioUtilityFileIO::ORIGIN_CURRENT, uioUtilityFileIO::IO_SUB_FILE_SEEK, 6},
            {6, uioUtilityFileIO::ORIGIN_BEGIN, 0, 6},
            {-1, uioUtilityFileIO::ORIGIN_BEGIN, uioUtilityFileIO::IO_SUB_FILE_SEEK, 6},
            {INT64_MIN, uioUtilityFileIO::ORIGIN_CURRENT, uioUtilityFileIO::IO_SUB_FILE_SEEK, 6},
            {INT64_MAX, uioUtilityFileIO::ORIGIN_CURRENT, uioUtilityFileIO::IO_SUB_FILE_SEEK, 6},
            {2, 7, 0, 0}, // any other origin goes to the start
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(uioUtilityFileIO::s_seek(sub, c.offset, c.origin), c.code) << c.offset << " from " << c.origin;
            EXPECT_EQ(uioUtilityFileIO::s_tell(sub, &position), 0u);
            EXPECT_EQ(position, c.position) << c.offset << " from " << c.origin;
        }

        // Closing the sub-file leaves the parent open.
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), sub), 0u);
        EXPECT_EQ(readSync(parent, 2, 0), "01");
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), parent), 0u);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(request(), sequential), 0u);
    }

    TEST_F(FrontEnd, CreatedFileStreamsWriteFolderSlashNameAndCarryTheNames)
    {
        m_folder.makeFolder("logs");
        PSeekableStream* stream = uioUtilityFileIO::s_createFileStream(&m_fileSystem, "out.xml", "logs", uioUtilityFileIO::MODE_WRITE, 1);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isOpen());
        EXPECT_FALSE(stream->isReadStream());
        EXPECT_STREQ(stream->getName(), "out.xml");
        EXPECT_STREQ(stream->getPath(), "logs");
        EXPECT_EQ(Platform::openFileCount(), m_openBefore + 1);
        EXPECT_TRUE(stream->write("<a />\n", 6));
        EXPECT_TRUE(stream->write("x", 1));
        EXPECT_TRUE(stream->close());
        EXPECT_FALSE(stream->isOpen());
        delete stream;
        EXPECT_EQ(m_folder.read("logs/out.xml"), "<a />\nx");

        m_folder.write("report.xml", "an older and much longer report");
        stream = uioUtilityFileIO::s_createFileStream(&m_fileSystem, "report.xml", "", uioUtilityFileIO::MODE_WRITE, 3);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->write("new", 3));
        delete stream; // deleting an open stream closes it
        EXPECT_EQ(m_folder.read("report.xml"), "new");

        stream = uioUtilityFileIO::s_createFileStream(&m_fileSystem, "data.bin", nullptr, uioUtilityFileIO::MODE_READ, 1);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isReadStream());
        char buffer[32] = {};
        EXPECT_EQ(stream->read(buffer, sizeof(buffer)), 20u);
        delete stream;
    }

    TEST_F(FrontEnd, FailedStreamCreationGivesNullAndLeavesNoFile)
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
            {&m_fileSystem, "a.xml", "..", 2},
        };
        for (const Case& c : cases)
            EXPECT_EQ(uioUtilityFileIO::s_createFileStream(c.fileSystem, c.name, c.directory, c.mode, 1), nullptr)
                << (c.name ? c.name : "(null)") << " in " << c.directory << " mode " << c.mode;
        EXPECT_FALSE(m_folder.exists("a.xml"));
    }

    TEST(uioUtilityFileIO, CancelRemovesAQueuedOperationThatIsNeverCompleted)
    {
        // A disk driver whose thread is not started keeps its queue.
        uioPriorityMediaDriver driver;
        ASSERT_EQ(driver.initialize(), 0u);
        uioTestFolder folder;
        uioWin32FileSystem fileSystem(&driver, folder.root().c_str());
        Recorder recorder;
        uioSRequestDescriptor descriptor;
        descriptor.notification = &recorder;
        uioFileOperation* operation = uioUtilityFileIO::s_makeDirectory(descriptor, &fileSystem, "x");
        EXPECT_EQ(operation->getDriver(), &driver);
        EXPECT_EQ(operation->getRefCount(), 2u);
        EXPECT_FALSE(operation->isDone());
        EXPECT_EQ(operation->getResult(), uioUtilityFileIO::IO_PENDING);
        EXPECT_TRUE(uioUtilityFileIO::s_cancel(operation));
        EXPECT_EQ(operation->getDriver(), nullptr);
        EXPECT_FALSE(uioUtilityFileIO::s_cancel(operation));
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"queued 0"});
        EXPECT_FALSE(operation->isDone());
        // The canceller releases the driver's reference as well as its own.
        operation->release();
        operation->release();
        EXPECT_FALSE(folder.exists("x"));
        driver.shutdown();
    }

    TEST(uioUtilityFileIO, ModuleStartCreatesTheMemoryCacheAndStopEndsEveryDriverThread)
    {
        DAZE::PCoreModule* module = DAZE::PCoreModule::s_find("uioUtilityFileIO");
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->getPriority(), 255u);
        ASSERT_FALSE(uioUtilityFileIO::s_isStarted());
        EXPECT_EQ(uioUtilityFileIO::s_getDefaultFileSystem(), nullptr);

        ASSERT_EQ(module->initialize(), DAZE::PE_NO_ERROR);
        EXPECT_TRUE(uioUtilityFileIO::s_isStarted());
        uioMediaDriver* driver = uioUtilityFileIO::s_getFirstDriver();
        ASSERT_NE(driver, nullptr);
        EXPECT_STREQ(driver->getName(), "Memory Cache");
        EXPECT_FALSE(driver->hasThread());
        EXPECT_EQ(driver->getNext(), nullptr);
        auto* cache = dynamic_cast<uioMemoryCache*>(uioUtilityFileIO::s_getDefaultFileSystem());
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_getFirstFileSystem(), cache);
        EXPECT_EQ(cache->getDriver(), driver);
        // Runs once.
        EXPECT_EQ(module->initialize(), DAZE::PE_NO_ERROR);
        EXPECT_EQ(uioUtilityFileIO::s_getFirstDriver(), driver);

        // A memory file through the default file system.
        const char data[] = "memory!";
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(cache->addEntry(data, 7, false, &handle), 0u);
        char buffer[8] = {};
        uint64_t bytes = 0;
        EXPECT_EQ(uioUtilityFileIO::s_readFileSync(uioSRequestDescriptor(), handle, buffer, 8, uioUtilityFileIO::kCurrentPosition, &bytes),
                  0u);
        EXPECT_EQ(std::string(buffer, bytes), "memory!");
        uint32_t openBefore = uioMediaDriver::s_getOpenFiles(0);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(uioSRequestDescriptor(), handle), 0u);
        // A memory file was never counted as an open file, so its close uncounts nothing.
        EXPECT_EQ(uioMediaDriver::s_getOpenFiles(0), openBefore);

        // Registered drivers and file systems go with the module.
        auto* disk = new uioPriorityMediaDriver();
        EXPECT_EQ(uioUtilityFileIO::s_registerDriver(disk), 0u);
        EXPECT_TRUE(disk->isAlive());
        uioTestFolder folder;
        auto* files = new uioWin32FileSystem(disk, folder.root().c_str());
        EXPECT_EQ(uioUtilityFileIO::s_registerFileSystem(files), 0u);
        EXPECT_EQ(driver->getNext(), disk);
        EXPECT_EQ(cache->getNext(), files);

        module->terminate();
        EXPECT_FALSE(uioUtilityFileIO::s_isStarted());
        EXPECT_EQ(uioUtilityFileIO::s_getFirstDriver(), nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_getFirstFileSystem(), nullptr);
        EXPECT_EQ(uioUtilityFileIO::s_getDefaultFileSystem(), nullptr);
        module->terminate(); // a second stop does nothing
    }
} // namespace uioUtilityFileIO_test
