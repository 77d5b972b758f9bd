// Media drivers: the disk driver's queues by priority, its open limits and the elevator order of its
// sorted queues; the driver thread that serves requests, keeps unbuffered reads in flight, counts
// statistics and stops; and the memory-cache driver that runs everything inline.
#include "Common/UtilityFileIO/uioMediaDriver.h"

#include "Common/UtilityFileIO/tests/uioTestFolder.h"
#include "Common/UtilityFileIO/uioFileOperation.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "Common/UtilityFileIO/uioWin32FileSystem.h"
#include "Platform/File/pltFile.h"
#include "SceneCore/Core/PMessageHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// File-local names stay apart from other test sources built in the same unit.
namespace uioMediaDriver_test
{
    using namespace Korrin;

    namespace
    {
        // A disk driver without its thread: what is queued stays queued and is taken by hand.
        class DiskQueues : public ::testing::Test
        {
        protected:
            void SetUp() override { ASSERT_EQ(m_driver.initialize(), 0u); }
            void TearDown() override
            {
                for (uioFileOperation* operation : m_operations)
                {
                    uioUtilityFileIO::s_cancel(operation);
                    // The driver's reference and the caller's.
                    operation->release();
                    operation->release();
                }
                for (uioFileHandle* handle : m_handles)
                    uioUtilityFileIO::s_freeHandle(handle);
                m_driver.shutdown();
            }

            uioFileHandle* handle(uint64_t fileId)
            {
                uioFileHandle* created = uioUtilityFileIO::s_createHandle();
                created->fileId = fileId;
                created->fileSystem = &m_fileSystem;
                created->mediaDriver = &m_driver;
                created->randomAccess = 1;
                m_handles.push_back(created);
                return created;
            }
            static uioSRequestDescriptor request(uioEPriority priority)
            {
                uioSRequestDescriptor descriptor;
                descriptor.priority = priority;
                return descriptor;
            }
            uioFileOperation* read(uioFileHandle* file, uint64_t offset, uioEPriority priority = 1)
            {
                return keep(uioUtilityFileIO::s_readFile(request(priority), file, m_buffer, 1, offset));
            }
            uioFileOperation* keep(uioFileOperation* operation)
            {
                m_operations.push_back(operation);
                return operation;
            }
            uioFileOperation* takeNext()
            {
                DAZE::PCriticalSectionSemaphoreLock lock(m_driver.getLock().getLock());
                return m_driver.takeNext();
            }
            uioFileOperation* takeNextUrgent()
            {
                DAZE::PCriticalSectionSemaphoreLock lock(m_driver.getLock().getLock());
                return m_driver.takeNextUrgent();
            }
            // The offsets of the next n reads taken.
            std::vector<uint64_t> takeOffsets(int n)
            {
                std::vector<uint64_t> offsets;
                for (int i = 0; i < n; ++i)
                {
                    uioFileOperation* operation = takeNext();
                    offsets.push_back(operation != nullptr ? operation->m_offset : ~0ull);
                }
                return offsets;
            }

            uioPriorityMediaDriver m_driver;
            uioTestFolder m_folder;
            uioWin32FileSystem m_fileSystem{&m_driver, m_folder.root().c_str()};
            std::vector<uioFileOperation*> m_operations;
            std::vector<uioFileHandle*> m_handles;
            char m_buffer[4] = {};
        };

        // Opens count files at a priority through an inline driver, so that the shared open-file counter
        // of that priority rises; closed again by close().
        class HeldOpens
        {
        public:
            HeldOpens(uioTestFolder& folder, uioFileSystem& fileSystem, uioEPriority priority, uint32_t count)
            {
                uioSRequestDescriptor descriptor;
                descriptor.priority = priority;
                folder.write("held.bin", "h");
                for (uint32_t i = 0; i < count; ++i)
                {
                    uioFileHandle* handle = nullptr;
                    EXPECT_EQ(uioUtilityFileIO::s_openFileSync(descriptor, &fileSystem, "held.bin", 0, false, &handle), 0u);
                    m_handles.push_back(handle);
                }
                m_priority = priority;
            }
            ~HeldOpens() { close(); }
            void close()
            {
                uioSRequestDescriptor descriptor;
                descriptor.priority = m_priority;
                for (uioFileHandle* handle : m_handles)
                    EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, handle), 0u);
                m_handles.clear();
            }

        private:
            std::vector<uioFileHandle*> m_handles;
            uioEPriority m_priority = 0;
        };
    }

    TEST(uioMediaDriver, OpenLimitsPerPriority)
    {
        EXPECT_EQ(uioMediaDriver::kOpenLimits[0], 30u);
        EXPECT_EQ(uioMediaDriver::kOpenLimits[1], 140u);
        EXPECT_EQ(uioMediaDriver::kOpenLimits[2], 20u);
        EXPECT_EQ(uioMediaDriver::kOpenLimits[3], 10u);
        EXPECT_EQ(uioMediaDriver::kThreadStackSize, 131072u);
    }

    TEST_F(DiskQueues, ReadsAreServedInAnElevatorSweepThatWrapsToTheLowestKey)
    {
        uioFileHandle* file = handle(1);
        read(file, 100);
        read(file, 50);
        {
            DAZE::PCriticalSectionSemaphoreLock lock(m_driver.getLock().getLock());
            m_driver.setHeadKey((1ull << 32) | 75);
        }
        EXPECT_EQ(takeOffsets(2), (std::vector<uint64_t>{100, 50}));
        EXPECT_EQ(m_driver.getHeadKey(), (1ull << 32) | 50);
        EXPECT_EQ(takeNext(), nullptr);
    }

    TEST_F(DiskQueues, FilesAreSweptInIdOrderAndEqualKeysInDifferentSweeps)
    {
        uioFileHandle* second = handle(2);
        uioFileHandle* first = handle(1);
        read(second, 10);
        read(first, 30);
        read(first, 20);
        read(first, 20);
        read(second, 5);
        // From key 0: file 1 at 20, 30, then file 2 at 5, 10; the second read at 20 waits for the next sweep.
        EXPECT_EQ(takeOffsets(5), (std::vector<uint64_t>{20, 30, 5, 10, 20}));
        EXPECT_EQ(m_driver.getPrioritySet(1).sortedQueue.getCount(), 0u);
    }

    TEST_F(DiskQueues, WritesAndReadsAtThePositionTakeFreshSequenceNumbers)
    {
        uioFileHandle* file = handle(3);
        file->randomAccess = 0;
        uioFileOperation* firstWrite = keep(uioUtilityFileIO::s_writeFile(request(1), file, "a", 1));
        uioFileOperation* positional = read(file, uioUtilityFileIO::kCurrentPosition);
        uioFileOperation* secondWrite = keep(uioUtilityFileIO::s_writeFile(request(1), file, "b", 1));
        EXPECT_EQ(firstWrite->m_sortKey >> 32, 3u);
        EXPECT_EQ(positional->m_sortKey >> 32, 3u);
        EXPECT_EQ(positional->m_sortKey & 0xFFFFFFFFu, (firstWrite->m_sortKey & 0xFFFFFFFFu) + 1);
        EXPECT_EQ(secondWrite->m_sortKey & 0xFFFFFFFFu, (firstWrite->m_sortKey & 0xFFFFFFFFu) + 2);
        // Writes of one file stay in submission order.
        EXPECT_EQ(takeNext(), firstWrite);
        EXPECT_EQ(takeNext(), positional);
        EXPECT_EQ(takeNext(), secondWrite);
        // A read at an offset is keyed by it.
        EXPECT_EQ(read(file, 77)->m_sortKey, (3ull << 32) | 77);
    }

    TEST_F(DiskQueues, HigherPrioritiesFirstOpensThenMiscThenSortedWork)
    {
        uioFileHandle* file = handle(1);
        uioFileOperation* lowRead = read(file, 1, 0);
        uioFileOperation* highRead = read(file, 2, 3);
        uioFileOperation* highDirectory = keep(uioUtilityFileIO::s_makeDirectory(request(3), &m_fileSystem, "d"));
        uioFileOperation* highOpen = keep(uioUtilityFileIO::s_openFile(request(3), &m_fileSystem, "x", 0, false));
        uioFileOperation* middleClose = keep(uioUtilityFileIO::s_closeFile(request(2), file));
        EXPECT_EQ(takeNext(), highOpen);
        EXPECT_EQ(takeNext(), highDirectory);
        EXPECT_EQ(takeNext(), highRead);
        EXPECT_EQ(takeNext(), middleClose);
        EXPECT_EQ(takeNext(), lowRead);
        EXPECT_EQ(takeNext(), nullptr);
    }

    TEST_F(DiskQueues, OpensOfAPriorityAtItsLimitWaitWhileItsOtherWorkGoesOn)
    {
        uioTestFileSystem inline_(m_folder.root().c_str());
        uint32_t already = uioMediaDriver::s_getOpenFiles(3);
        ASSERT_LT(already, uioMediaDriver::kOpenLimits[3]);
        HeldOpens held(m_folder, inline_, 3, uioMediaDriver::kOpenLimits[3] - already);
        ASSERT_TRUE(uioMediaDriver::isPriorityFull(3));

        uioFileHandle* file = handle(1);
        uioFileOperation* heldOpen = keep(uioUtilityFileIO::s_openFile(request(3), &m_fileSystem, "x", 0, false));
        uioFileOperation* read3 = read(file, 4, 3);
        uioFileOperation* misc3 = keep(uioUtilityFileIO::s_makeDirectory(request(3), &m_fileSystem, "d"));
        uioFileOperation* open2 = keep(uioUtilityFileIO::s_openFile(request(2), &m_fileSystem, "y", 0, false));
        EXPECT_EQ(takeNext(), misc3);
        EXPECT_EQ(takeNext(), read3);
        EXPECT_EQ(takeNext(), open2);
        EXPECT_EQ(takeNext(), nullptr);
        EXPECT_EQ(m_driver.getPrioritySet(3).openList.getCount(), 1u);
        // Urgent work ignores the limit.
        EXPECT_EQ(takeNextUrgent(), heldOpen);

        // A close of that priority lowers the count again and the next open may go.
        uioFileOperation* laterOpen = keep(uioUtilityFileIO::s_openFile(request(3), &m_fileSystem, "z", 0, false));
        EXPECT_EQ(takeNext(), nullptr);
        held.close();
        EXPECT_FALSE(uioMediaDriver::isPriorityFull(3));
        EXPECT_EQ(takeNext(), laterOpen);
    }

    TEST_F(DiskQueues, CancelTakesAnOperationOutOfAnyQueue)
    {
        uioFileHandle* file = handle(1);
        uioFileOperation* sorted = read(file, 4, 2);
        uioFileOperation* open = keep(uioUtilityFileIO::s_openFile(request(0), &m_fileSystem, "x", 0, false));
        uioFileOperation* misc = keep(uioUtilityFileIO::s_closeFile(request(3), file));
        for (uioFileOperation* operation : {sorted, open, misc})
        {
            EXPECT_TRUE(uioUtilityFileIO::s_cancel(operation));
            EXPECT_EQ(operation->getDriver(), nullptr);
        }
        EXPECT_EQ(takeNext(), nullptr);
        // Taken operations are no longer in a queue: they cannot be cancelled.
        uioFileOperation* taken = read(file, 8, 1);
        EXPECT_EQ(takeNext(), taken);
        EXPECT_FALSE(uioUtilityFileIO::s_cancel(taken));
        EXPECT_EQ(taken->getDriver(), &m_driver);
    }

    TEST(uioMediaDriver, MemoryCacheDriverRunsEverythingInlineAndHasNoQueue)
    {
        uioMemoryCacheDriver driver;
        EXPECT_STREQ(driver.getName(), "Memory Cache");
        EXPECT_FALSE(driver.hasThread());
        ASSERT_EQ(driver.initialize(), 0u);
        EXPECT_EQ(driver.start(), 0u);
        EXPECT_FALSE(driver.isAlive());
        EXPECT_EQ(driver.takeNext(), nullptr);
        EXPECT_EQ(driver.takeNextUrgent(), nullptr);
        EXPECT_FALSE(driver.pollOnce());
        uioTestFolder folder;
        uioWin32FileSystem fileSystem(&driver, folder.root().c_str());
        uioFileOperation* operation = uioUtilityFileIO::s_makeDirectory(uioSRequestDescriptor(), &fileSystem, "made");
        EXPECT_TRUE(operation->isDone());
        EXPECT_FALSE(uioUtilityFileIO::s_cancel(operation));
        operation->release();
        EXPECT_TRUE(folder.exists("made"));
        uioSMediaDriverStatistics statistics = driver.getStatistics();
        EXPECT_GE(statistics.makeDirectoryTime, 0.0);
        driver.stop();
        driver.waitForStop();
        driver.shutdown();
    }

    namespace
    {
        // A started disk driver over a folder.
        using DiskThread = uioStartedDriverTest;

        std::vector<std::string> threadNames()
        {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
            {
                std::ifstream comm(entry.path() / "comm");
                std::string name;
                std::getline(comm, name);
                names.push_back(name);
            }
            return names;
        }
    }

    TEST_F(DiskThread, ThreadIsNamedAfterTheDriverAndServesSyncRequests)
    {
        std::vector<std::string> names = threadNames();
        EXPECT_NE(std::find(names.begin(), names.end(), "MediaDriver HDD"), names.end());
        EXPECT_TRUE(m_driver.isAlive());
        EXPECT_TRUE(m_driver.isRunning());

        m_folder.write("a.bin", "0123456789");
        uioSRequestDescriptor descriptor;
        descriptor.priority = 2;
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(uioUtilityFileIO::s_openFileSync(descriptor, &m_fileSystem, "a.bin", uioUtilityFileIO::MODE_READ, true, &handle), 0u);
        EXPECT_EQ(handle->mediaDriver, &m_driver);
        char buffer[8] = {};
        uint64_t bytes = 0;
        EXPECT_EQ(uioUtilityFileIO::s_readFileSync(descriptor, handle, buffer, 4, 3, &bytes), 0u);
        EXPECT_EQ(std::string(buffer, bytes), "3456");
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, handle), 0u);
        uioSMediaDriverStatistics statistics = m_driver.getStatistics();
        EXPECT_EQ(statistics.reads, 1u);
        EXPECT_EQ(statistics.bytesRead, 4u);
        EXPECT_EQ(statistics.streamedReads, 0u);
        m_driver.resetStatistics();
        EXPECT_EQ(m_driver.getStatistics().reads, 0u);
    }

    TEST_F(DiskThread, UnbufferedReadsGoInFlightAndComeBackThread)
    {
        std::string content(5000, 'u');
        content[4096] = 'X';
        m_folder.write("big.bin", content);
        uioSRequestDescriptor descriptor;
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(
            uioUtilityFileIO::s_openFileSync(descriptor, &m_fileSystem, "big.bin", uioUtilityFileIO::MODE_READ_UNBUFFERED, true, &handle),
            0u);
        EXPECT_EQ(handle->unbuffered, 1);
        // More reads than slots: they rotate over the ten events.
        std::vector<std::vector<char>> buffers(12, std::vector<char>(4096, 0));
        std::vector<uioFileOperation*> operations;
        std::vector<std::unique_ptr<uioEventNotification>> done;
        for (std::size_t i = 0; i < buffers.size(); ++i)
        {
            done.push_back(std::make_unique<uioEventNotification>());
            uioSRequestDescriptor own = descriptor;
            own.notification = done.back().get();
            operations.push_back(uioUtilityFileIO::s_readFile(own, handle, buffers[i].data(), 4096, (i % 2) * 4096));
        }
        for (std::size_t i = 0; i < operations.size(); ++i)
        {
            done[i]->wait();
            EXPECT_TRUE(operations[i]->isDone());
            EXPECT_EQ(operations[i]->getResult(), 0u);
            EXPECT_EQ(operations[i]->getResultValue(), i % 2 == 0 ? 4096u : 904u);
            EXPECT_EQ(buffers[i][0], i % 2 == 0 ? 'u' : 'X');
            operations[i]->release();
        }
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, handle), 0u);
        EXPECT_EQ(m_driver.getStatistics().reads, 12u);
    }

    TEST_F(DiskThread, StoppingAnIdleDriverEndsItsThread)
    {
        stop();
        // A second request to stop a stopped driver changes nothing.
        m_driver.stop();
        m_driver.waitForStop();
        EXPECT_FALSE(m_driver.isRunning());
    }

    TEST_F(DiskThread, ConcurrentSyncReadsFromSeveralThreads)
    {
        std::string content;
        for (int i = 0; i < 256; ++i)
            content += char('a' + i % 26);
        m_folder.write("shared.bin", content);
        uioSRequestDescriptor descriptor;
        uioFileHandle* handle = nullptr;
        ASSERT_EQ(uioUtilityFileIO::s_openFileSync(descriptor, &m_fileSystem, "shared.bin", uioUtilityFileIO::MODE_READ, true, &handle),
                  0u);
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    uioSRequestDescriptor own;
                    own.priority = uioEPriority(t);
                    for (int i = 0; i < 16; ++i)
                    {
                        uint64_t offset = uint64_t((t * 16 + i) * 3 % 250);
                        char buffer[4] = {};
                        uint64_t bytes = 0;
                        if (uioUtilityFileIO::s_readFileSync(own, handle, buffer, 4, offset, &bytes) != 0 || bytes != 4 ||
                            std::string(buffer, 4) != content.substr(offset, 4))
                            ++mismatches;
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(mismatches.load(), 0);
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, handle), 0u);
        EXPECT_EQ(m_driver.getStatistics().reads, 64u);
    }
    namespace
    {
        // Keeps the texts of the core's message output and signals each one.
        class MessageRecorder : public DAZE::PMessageHandler
        {
        public:
            MessageRecorder()
            {
                m_arrived.initialize();
                DAZE::PMessageHandler::s_set(this);
            }
            ~MessageRecorder() override
            {
                DAZE::PMessageHandler::s_reset();
                m_arrived.terminate();
            }
            void output(const char* text) override
            {
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_texts.push_back(text);
                }
                DAZE::DAZEOS::setEvent(m_arrived.getRecord());
            }
            void waitForOne() { DAZE::DAZEOS::waitEvent(m_arrived.getRecord(), DAZE::kPInfinite); }
            std::vector<std::string> texts()
            {
                std::lock_guard<std::mutex> guard(m_lock);
                return m_texts;
            }

        private:
            std::mutex m_lock;
            std::vector<std::string> m_texts;
            DAZE::PEvent m_arrived;
        };
    }

    TEST_F(DiskThread, OpensHeldAtTheLimitAreReportedAndGoOnAfterACloseThread)
    {
        m_folder.write("f.bin", "f");
        uioSRequestDescriptor descriptor;
        descriptor.priority = 3;
        uint32_t already = uioMediaDriver::s_getOpenFiles(3);
        ASSERT_LT(already, uioMediaDriver::kOpenLimits[3]);
        std::vector<uioFileHandle*> held;
        for (uint32_t i = already; i < uioMediaDriver::kOpenLimits[3]; ++i)
        {
            uioFileHandle* handle = nullptr;
            ASSERT_EQ(uioUtilityFileIO::s_openFileSync(descriptor, &m_fileSystem, "f.bin", 0, false, &handle), 0u);
            held.push_back(handle);
        }
        ASSERT_TRUE(uioMediaDriver::isPriorityFull(3));

        MessageRecorder messages;
        uioEventNotification opened;
        uioSRequestDescriptor waiting = descriptor;
        waiting.notification = &opened;
        uioFileOperation* open = uioUtilityFileIO::s_openFile(waiting, &m_fileSystem, "f.bin", 0, false);
        messages.waitForOne();
        EXPECT_FALSE(open->isDone());
        std::vector<std::string> texts = messages.texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "MediaDriver HDD: opens of priority 3 wait for a close: 10 files of that priority are open (limit 10)\n");

        // A close of that priority on the driver lets the held open through.
        EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, held.back()), 0u);
        held.pop_back();
        opened.wait();
        EXPECT_EQ(open->getResult(), 0u);
        held.push_back(reinterpret_cast<uioFileHandle*>(open->getResultValue()));
        open->release();
        for (uioFileHandle* handle : held)
            EXPECT_EQ(uioUtilityFileIO::s_closeFileSync(descriptor, handle), 0u);
        EXPECT_EQ(uioMediaDriver::s_getOpenFiles(3), already);
    }
} // namespace uioMediaDriver_test
