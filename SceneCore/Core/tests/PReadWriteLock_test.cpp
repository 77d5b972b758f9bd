// The reader-writer lock: reader bits, recursive writer, downgrade, and waiting between threads.
#include "SceneCore/Core/PReadWriteLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// File-local names stay apart from other test sources built in the same unit.
namespace PReadWriteLock_test
{
    using namespace DAZE;

    TEST(PReadWriteLock, StartsFree)
    {
        PReadWriteLock lock;
        EXPECT_EQ(lock.getOwnerThread(), 0u);
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        EXPECT_EQ(lock.getReaderBits(), 0u);
    }

    TEST(PReadWriteLock, ReadersSetAndClearTheirBits)
    {
        PReadWriteLock lock;
        EXPECT_TRUE(lock.readLock(0x1));
        EXPECT_TRUE(lock.tryReadLock(0x8));
        EXPECT_EQ(lock.getReaderBits(), 0x9u);
        EXPECT_FALSE(lock.tryWriteLock());
        EXPECT_TRUE(lock.releaseReadLock(0x1));
        EXPECT_EQ(lock.getReaderBits(), 0x8u);
        // Releasing a bit that is not set changes nothing.
        EXPECT_TRUE(lock.releaseReadLock(0x2));
        EXPECT_EQ(lock.getReaderBits(), 0x8u);
        EXPECT_TRUE(lock.releaseReadLock(0x8));
        EXPECT_EQ(lock.getReaderBits(), 0u);
        EXPECT_TRUE(lock.tryWriteLock());
        EXPECT_TRUE(lock.releaseWriteLock());
    }

    TEST(PReadWriteLock, SharedBitIsClearedForBothHolders)
    {
        PReadWriteLock lock;
        lock.readLock(0x4);
        lock.readLock(0x4);
        lock.releaseReadLock(0x4);
        EXPECT_EQ(lock.getReaderBits(), 0u);
    }

    TEST(PReadWriteLock, WriterIsRecursiveForItsOwner)
    {
        PReadWriteLock lock;
        EXPECT_TRUE(lock.writeLock());
        EXPECT_TRUE(lock.writeLock());
        EXPECT_TRUE(lock.tryWriteLock());
        EXPECT_EQ(lock.getWriteDepth(), 3u);
        EXPECT_EQ(lock.getOwnerThread(), DAZEOS::getCurrentThreadID());
        EXPECT_FALSE(lock.tryReadLock(0x1));
        lock.releaseWriteLock();
        lock.releaseWriteLock();
        EXPECT_EQ(lock.getWriteDepth(), 1u);
        EXPECT_EQ(lock.getOwnerThread(), DAZEOS::getCurrentThreadID());
        lock.releaseWriteLock();
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        EXPECT_EQ(lock.getOwnerThread(), 0u);
        EXPECT_TRUE(lock.tryReadLock(0x1));
        lock.releaseReadLock(0x1);
    }

    TEST(PReadWriteLock, ReleaseWithoutHoldDoesNotWrapTheDepth)
    {
        PReadWriteLock lock;
        lock.releaseWriteLock();
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        EXPECT_TRUE(lock.tryReadLock(0x1));
        lock.releaseReadLock(0x1);
    }

    TEST(PReadWriteLock, DowngradeTurnsASingleWriteIntoARead)
    {
        PReadWriteLock lock;
        lock.writeLock();
        EXPECT_TRUE(lock.downgradeToReadLock(0x20));
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        EXPECT_EQ(lock.getOwnerThread(), 0u);
        EXPECT_EQ(lock.getReaderBits(), 0x20u);
        EXPECT_FALSE(lock.tryWriteLock());
        lock.releaseReadLock(0x20);
        EXPECT_TRUE(lock.tryWriteLock());
        lock.releaseWriteLock();
    }

    TEST(PReadWriteLock, DowngradeRefusedWhenHeldTwiceOrNotHeld)
    {
        PReadWriteLock lock;
        EXPECT_FALSE(lock.downgradeToReadLock(0x1));
        EXPECT_EQ(lock.getReaderBits(), 0u);
        lock.writeLock();
        lock.writeLock();
        EXPECT_FALSE(lock.downgradeToReadLock(0x1));
        EXPECT_EQ(lock.getWriteDepth(), 2u);
        EXPECT_EQ(lock.getReaderBits(), 0u);
        lock.releaseWriteLock();
        lock.releaseWriteLock();
    }

    TEST(PReadWriteLock, DowngradeRefusedForAnotherThread)
    {
        PReadWriteLock lock;
        lock.writeLock();
        bool result = true;
        std::thread other([&] { result = lock.downgradeToReadLock(0x1); });
        other.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(lock.getWriteDepth(), 1u);
        lock.releaseWriteLock();
    }

    TEST(PReadWriteLock, ThreadTryWriteFailsWhileAnotherThreadWrites)
    {
        PReadWriteLock lock;
        lock.writeLock();
        bool taken = true;
        bool readTaken = true;
        std::thread other(
            [&]
            {
                taken = lock.tryWriteLock();
                readTaken = lock.tryReadLock(0x2);
            });
        other.join();
        EXPECT_FALSE(taken);
        EXPECT_FALSE(readTaken);
        lock.releaseWriteLock();
    }

    TEST(PReadWriteLock, ThreadWriterWaitsForTheLastReader)
    {
        PReadWriteLock lock;
        lock.readLock(0x1);
        lock.readLock(0x2);
        std::atomic<bool> writerIn{false};
        PEvent started;
        started.initialize();
        std::thread writer(
            [&]
            {
                DAZEOS::setEvent(started.getRecord());
                lock.writeLock();
                writerIn = true;
                lock.releaseWriteLock();
            });
        DAZEOS::waitEvent(started.getRecord(), kPInfinite);
        lock.releaseReadLock(0x1);
        // One reader is still in: the writer cannot have entered.
        EXPECT_FALSE(writerIn.load());
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        lock.releaseReadLock(0x2);
        writer.join();
        EXPECT_TRUE(writerIn.load());
        EXPECT_EQ(lock.getWriteDepth(), 0u);
        started.terminate();
    }

    TEST(PReadWriteLock, ThreadReaderWaitsForWriterAndDowngrade)
    {
        PReadWriteLock lock;
        lock.writeLock();
        std::atomic<bool> readerIn{false};
        PEvent started;
        started.initialize();
        std::thread reader(
            [&]
            {
                DAZEOS::setEvent(started.getRecord());
                lock.readLock(0x4);
                readerIn = true;
            });
        DAZEOS::waitEvent(started.getRecord(), kPInfinite);
        EXPECT_FALSE(readerIn.load());
        ASSERT_TRUE(lock.downgradeToReadLock(0x1));
        reader.join();
        EXPECT_TRUE(readerIn.load());
        EXPECT_EQ(lock.getReaderBits(), 0x5u);
        lock.releaseReadLock(0x1);
        lock.releaseReadLock(0x4);
        started.terminate();
    }

    TEST(PReadWriteLock, ConcurrentWritersAndReadersKeepCountersConsistent)
    {
        PReadWriteLock lock;
        int64_t shared = 0;
        constexpr int kRounds = 400;
        std::thread threads[4];
        std::atomic<bool> sawTornValue{false};
        for (int t = 0; t < 2; ++t)
            threads[t] = std::thread(
                [&]
                {
                    for (int i = 0; i < kRounds; ++i)
                    {
                        lock.writeLock();
                        lock.writeLock();
                        shared += 1;
                        lock.releaseWriteLock();
                        shared += 1;
                        lock.releaseWriteLock();
                    }
                });
        for (int t = 2; t < 4; ++t)
            threads[t] = std::thread(
                [&, t]
                {
                    const uint32_t bit = 1u << t;
                    for (int i = 0; i < kRounds; ++i)
                    {
                        lock.readLock(bit);
                        if (shared % 2 != 0)
                            sawTornValue = true;
                        lock.releaseReadLock(bit);
                    }
                });
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(shared, 2 * 2 * kRounds);
        EXPECT_FALSE(sawTornValue.load());
        EXPECT_EQ(lock.getReaderBits(), 0u);
        EXPECT_EQ(lock.getWriteDepth(), 0u);
    }
} // namespace PReadWriteLock_test
