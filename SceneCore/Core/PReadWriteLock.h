// PReadWriteLock: the scene core's reader-writer lock. A reader names itself by one bit of a
// 32-bit mask chosen by the caller; the write lock is recursive for its owner thread, and an owner
// holding it exactly once can turn it into a read lock without letting another writer in between.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/DAZEOS.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PReadWriteLock
    {
    public:
        PReadWriteLock();
        ~PReadWriteLock();
        PReadWriteLock(const PReadWriteLock&) = delete;
        PReadWriteLock& operator=(const PReadWriteLock&) = delete;

        // Waits while the lock is write-held, then sets the bit. The bit must not be 0.
        bool readLock(uint32_t bit);
        // Sets the bit only when the lock is not write-held.
        bool tryReadLock(uint32_t bit);
        // Clears the bit; when no reader is left, wakes one waiter.
        bool releaseReadLock(uint32_t bit);
        // Recursive for the owner; others wait until no writer and no reader is in.
        bool writeLock();
        bool tryWriteLock();
        // One level less; the last release clears the owner and wakes all waiters.
        bool releaseWriteLock();
        // Only for the owner holding the write lock once with no reader in: the write lock
        // becomes the read lock of the given bit. False, nothing changed, otherwise.
        bool downgradeToReadLock(uint32_t bit);

        uint32_t getOwnerThread() const;
        uint32_t getWriteDepth() const;
        uint32_t getReaderBits() const;

    private:
        // mutable: the getters take the section to read the counters consistently.
        mutable PCriticalSection m_section;
        PConditionVariable m_condition;
        uint32_t m_ownerThread = 0;
        uint32_t m_writeDepth = 0;
        uint32_t m_readerBits = 0;
    };
}
