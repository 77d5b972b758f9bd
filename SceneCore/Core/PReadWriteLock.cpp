// The reader-writer lock: a critical section guarding three counters and a condition variable on
// which waiters sleep.
#include "SceneCore/Core/PReadWriteLock.h"

namespace DAZE
{
    PReadWriteLock::PReadWriteLock()
    {
        m_section.initialize();
        DAZEOS::initConditionVariable(&m_condition);
    }

    PReadWriteLock::~PReadWriteLock()
    {
        DAZEOS::releaseConditionVariable(&m_condition);
        m_section.terminate();
    }

    bool PReadWriteLock::readLock(uint32_t bit)
    {
        m_section.lock();
        while (m_writeDepth != 0)
            DAZEOS::sleepConditionVariable(&m_condition, &m_section);
        m_readerBits |= bit;
        m_section.unlock();
        return true;
    }

    bool PReadWriteLock::tryReadLock(uint32_t bit)
    {
        m_section.lock();
        const bool taken = m_writeDepth == 0;
        if (taken)
            m_readerBits |= bit;
        m_section.unlock();
        return taken;
    }

    bool PReadWriteLock::releaseReadLock(uint32_t bit)
    {
        m_section.lock();
        m_readerBits &= ~bit;
        if (m_readerBits == 0)
            DAZEOS::wakeConditionVariable(&m_condition);
        m_section.unlock();
        return true;
    }

    bool PReadWriteLock::writeLock()
    {
        const uint32_t self = DAZEOS::getCurrentThreadID();
        m_section.lock();
        if (m_writeDepth != 0 && m_ownerThread == self)
        {
            ++m_writeDepth;
        }
        else
        {
            while (m_writeDepth != 0 || m_readerBits != 0)
                DAZEOS::sleepConditionVariable(&m_condition, &m_section);
            m_writeDepth = 1;
            m_ownerThread = self;
        }
        m_section.unlock();
        return true;
    }

    bool PReadWriteLock::tryWriteLock()
    {
        const uint32_t self = DAZEOS::getCurrentThreadID();
        m_section.lock();
        bool taken = true;
        if (m_writeDepth != 0 && m_ownerThread == self)
        {
            ++m_writeDepth;
        }
        else if (m_writeDepth == 0 && m_readerBits == 0)
        {
            m_writeDepth = 1;
            m_ownerThread = self;
        }
        else
        {
            taken = false;
        }
        m_section.unlock();
        return taken;
    }

    bool PReadWriteLock::releaseWriteLock()
    {
        m_section.lock();
        // A release without a hold would wrap the depth to 4 billion and lock everyone out for good;
        // it is ignored instead.
        if (m_writeDepth != 0 && --m_writeDepth == 0)
        {
            m_ownerThread = 0;
            DAZEOS::wakeAllConditionVariables(&m_condition);
        }
        m_section.unlock();
        return true;
    }

    bool PReadWriteLock::downgradeToReadLock(uint32_t bit)
    {
        const uint32_t self = DAZEOS::getCurrentThreadID();
        m_section.lock();
        const bool allowed = m_ownerThread == self && m_writeDepth == 1 && m_readerBits == 0;
        if (allowed)
        {
            m_ownerThread = 0;
            m_writeDepth = 0;
            DAZEOS::wakeAllConditionVariables(&m_condition);
            m_readerBits = bit;
        }
        m_section.unlock();
        return allowed;
    }

    uint32_t PReadWriteLock::getOwnerThread() const
    {
        m_section.lock();
        const uint32_t value = m_ownerThread;
        m_section.unlock();
        return value;
    }

    uint32_t PReadWriteLock::getWriteDepth() const
    {
        m_section.lock();
        const uint32_t value = m_writeDepth;
        m_section.unlock();
        return value;
    }

    uint32_t PReadWriteLock::getReaderBits() const
    {
        m_section.lock();
        const uint32_t value = m_readerBits;
        m_section.unlock();
        return value;
    }
}
