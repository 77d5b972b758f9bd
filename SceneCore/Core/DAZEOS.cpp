// The operating-system layer over the platform's threads, events, semaphores, clock and system facts.
#include "SceneCore/Core/DAZEOS.h"

#include "Platform/Clock/pltClock.h"
#include "Platform/Event/pltEvent.h"
#include "Platform/Handle/pltHandle.h"
#include "Platform/Semaphore/pltSemaphore.h"
#include "Platform/System/pltSystemInfo.h"
#include "Platform/Thread/pltConditionVariable.h"
#include "Platform/Thread/pltCriticalSection.h"
#include "Platform/Thread/pltThread.h"
#include "SceneCore/Core/PMemoryManager.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace DAZE
{
    namespace
    {
        // 100-ns ticks from 1601-01-01 to 1970-01-01.
        constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;
        constexpr uint32_t kMaximumSemaphoreCount = 2147483647u;

        // Clock state, written once by initializeTimer.
        uint64_t s_timerFrequency = 0;
        double s_secondsPerTick = 0.0;
        uint64_t s_timerStart = 0;
        double s_timerStartSeconds = 0.0;

        Platform::pltHandle handleOf(PHandle handle) { return static_cast<Platform::pltHandle>(handle); }

        Platform::CriticalSection* sectionOf(void* section) { return static_cast<Platform::CriticalSection*>(section); }

        // Copies a text with its terminator: 17 (and an empty text) when it does not fit.
        PResult copyOut(const std::string& text, char* buffer, uint32_t size)
        {
            if (text.size() + 1 > size)
            {
                if (size != 0)
                    buffer[0] = 0;
                return PE_INSUFFICIENT_DATA;
            }
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            return PE_NO_ERROR;
        }

        // A wait's result: 9 when the system reports the wait as abandoned or failed.
        PResult waitResult(Platform::pltWaitResult result)
        {
            return result == Platform::kWaitAbandoned || result == Platform::kWaitFailed ? PE_FUNCTION_FAILED : PE_NO_ERROR;
        }
    }

    // ---- PCriticalSection ----

    PResult PCriticalSection::initialize()
    {
        if (m_section == nullptr)
        {
            m_section = new (std::nothrow) Platform::CriticalSection;
            if (m_section == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        return PE_NO_ERROR;
    }

    void PCriticalSection::lock()
    {
        if (m_section != nullptr)
            sectionOf(m_section)->enter();
    }

    void PCriticalSection::unlock()
    {
        if (m_section != nullptr)
            sectionOf(m_section)->leave();
    }

    bool PCriticalSection::tryLock() { return m_section != nullptr && sectionOf(m_section)->tryEnter(); }

    void PCriticalSection::terminate()
    {
        delete sectionOf(m_section);
        m_section = nullptr;
    }

    // ---- PEvent ----

    PResult PEvent::initialize()
    {
        if (m_record != nullptr)
            return PE_NO_ERROR;
        return DAZEOS::createEvent(&m_record);
    }

    void PEvent::terminate()
    {
        if (m_record == nullptr)
            return;
        DAZEOS::destroyEvent(m_record);
        m_record = nullptr;
    }

    // ---- PCriticalSectionSemaphore ----

    void PCriticalSectionSemaphore::lock()
    {
        uint32_t self = DAZEOS::getCurrentThreadID();
        m_waiterCount.fetch_add(1, std::memory_order_acq_rel);
        for (;;)
        {
            if (m_owner.load(std::memory_order_acquire) == self)
            {
                ++m_recursionCount;
                break;
            }
            uint32_t expected = 0;
            if (m_owner.compare_exchange_strong(expected, self, std::memory_order_acq_rel))
            {
                ++m_recursionCount;
                break;
            }
            // The event is manual-reset: every waiter wakes when the owner lets go, resets it and
            // competes again; the losers come back here.
            DAZEOS::waitEvent(m_waitEvent.getRecord(), kPInfinite);
            DAZEOS::resetEvent(m_waitEvent.getRecord());
        }
        m_waiterCount.fetch_sub(1, std::memory_order_acq_rel);
    }

    bool PCriticalSectionSemaphore::unlock()
    {
        uint32_t self = DAZEOS::getCurrentThreadID();
        if (m_owner.load(std::memory_order_acquire) != self)
            return false;
        if (--m_recursionCount != 0)
            return false;
        uint32_t expected = self;
        if (!m_owner.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return false;
        if (m_waiterCount.load(std::memory_order_acquire) >= 1)
            DAZEOS::setEvent(m_waitEvent.getRecord());
        return true;
    }

    // ---- PSemaphoreCondition ----

    PResult PSemaphoreCondition::initialize()
    {
        PResult result = m_lock.getWaitEvent().initialize();
        if (result != PE_NO_ERROR)
            return result;
        return m_conditionEvent.initialize();
    }

    void PSemaphoreCondition::terminate()
    {
        m_conditionEvent.terminate();
        m_lock.getWaitEvent().terminate();
    }

    void PSemaphoreCondition::notify() { DAZEOS::setEvent(m_conditionEvent.getRecord()); }

    void PSemaphoreCondition::wait(uint32_t timeoutMilliseconds)
    {
        DAZEOS::resetEvent(m_conditionEvent.getRecord());
        m_lock.unlock();
        DAZEOS::waitEvent(m_conditionEvent.getRecord(), timeoutMilliseconds);
        m_lock.lock();
    }

    // ---- PCriticalSectionSemaphoreLock ----

    PCriticalSectionSemaphoreLock::PCriticalSectionSemaphoreLock(PCriticalSectionSemaphore* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->lock();
    }

    PCriticalSectionSemaphoreLock::~PCriticalSectionSemaphoreLock() { release(); }

    void PCriticalSectionSemaphoreLock::release()
    {
        if (m_lock != nullptr)
            m_lock->unlock();
        m_lock = nullptr;
    }

    // ---- Recursive locks on the general allocator ----

    PCriticalSectionSemaphore* DAZEOS::createCriticalSectionSemaphore()
    {
        void* memory = PMalloc(sizeof(PCriticalSectionSemaphore));
        if (memory == nullptr)
            return nullptr;
        std::memset(memory, 0, sizeof(PCriticalSectionSemaphore));
        PCriticalSectionSemaphore* lock = new (memory) PCriticalSectionSemaphore;
        if (lock->getWaitEvent().initialize() != PE_NO_ERROR)
        {
            lock->~PCriticalSectionSemaphore();
            PFree(memory);
            return nullptr;
        }
        return lock;
    }

    void DAZEOS::destroyCriticalSectionSemaphore(PCriticalSectionSemaphore* lock)
    {
        if (lock == nullptr)
            return;
        lock->getWaitEvent().terminate();
        lock->~PCriticalSectionSemaphore();
        PFree(lock);
    }

    // ---- Events ----

    PResult DAZEOS::createEvent(PEventRecord** slot)
    {
        if (slot == nullptr)
            return PE_NULL_POINTER;
        void* memory = PMalloc(sizeof(PEventRecord));
        if (memory == nullptr)
            return PE_FUNCTION_FAILED;
        Platform::pltHandle handle = Platform::createEvent(true, false);
        if (handle == nullptr)
        {
            PFree(memory);
            return PE_FUNCTION_FAILED;
        }
        PEventRecord* record = new (memory) PEventRecord;
        record->handle = handle;
        record->signalled.store(0, std::memory_order_relaxed);
        *slot = record;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::destroyEvent(PEventRecord* event)
    {
        if (event == nullptr)
            return PE_NULL_POINTER;
        Platform::closeHandle(static_cast<Platform::pltHandle>(event->handle));
        event->~PEventRecord();
        PFree(event);
        return PE_NO_ERROR;
    }

    PResult DAZEOS::setEvent(PEventRecord* event, bool* previouslySignalled)
    {
        if (event == nullptr)
            return PE_NULL_POINTER;
        uint8_t previous = event->signalled.exchange(1, std::memory_order_acq_rel);
        if (previouslySignalled != nullptr)
            *previouslySignalled = previous != 0;
        if (!Platform::setEvent(static_cast<Platform::pltHandle>(event->handle)))
            return PE_FUNCTION_FAILED;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::resetEvent(PEventRecord* event)
    {
        if (event == nullptr)
            return PE_NULL_POINTER;
        event->signalled.store(0, std::memory_order_release);
        if (!Platform::resetEvent(static_cast<Platform::pltHandle>(event->handle)))
            return PE_FUNCTION_FAILED;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::isEventSet(PEventRecord* event, bool* isSet)
    {
        if (event == nullptr || isSet == nullptr)
        {
            if (isSet != nullptr)
                *isSet = false;
            return PE_NULL_POINTER;
        }
        Platform::pltWaitResult result = Platform::waitForObject(static_cast<Platform::pltHandle>(event->handle), 0);
        *isSet = result != Platform::kWaitTimedOut;
        return waitResult(result);
    }

    PResult DAZEOS::waitEvent(PEventRecord* event, uint32_t timeoutMilliseconds)
    {
        if (event == nullptr)
            return PE_NULL_POINTER;
        return waitResult(Platform::waitForObject(static_cast<Platform::pltHandle>(event->handle), timeoutMilliseconds));
    }

    // ---- Semaphores and handles ----

    PResult DAZEOS::createSemaphore(PHandle* slot, int32_t initialCount, uint32_t maximumCount)
    {
        if (slot == nullptr)
            return PE_NULL_POINTER;
        if (maximumCount > kMaximumSemaphoreCount)
            maximumCount = kMaximumSemaphoreCount;
        Platform::pltHandle handle = Platform::createSemaphore(initialCount, int32_t(maximumCount));
        if (handle == nullptr)
            return PE_FUNCTION_FAILED;
        *slot = handle;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::signalSemaphore(PHandle semaphore, int32_t* previousCount)
    {
        if (semaphore == nullptr)
            return PE_NULL_POINTER;
        if (!Platform::releaseSemaphore(handleOf(semaphore), 1, previousCount))
            return PE_FUNCTION_FAILED;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::waitSemaphore(PHandle semaphore)
    {
        if (semaphore == nullptr)
            return PE_NULL_POINTER;
        return waitResult(Platform::waitForObject(handleOf(semaphore), Platform::kInfinite));
    }

    PResult DAZEOS::tryWaitSemaphore(PHandle semaphore, bool* taken)
    {
        if (taken != nullptr)
            *taken = false;
        if (semaphore == nullptr)
            return PE_NULL_POINTER;
        Platform::pltWaitResult result = Platform::waitForObject(handleOf(semaphore), 0);
        if (taken != nullptr)
            *taken = result == Platform::kWaitSignalled;
        return waitResult(result);
    }

    PResult DAZEOS::closeHandle(PHandle handle)
    {
        if (handle == nullptr)
            return PE_NULL_POINTER;
        Platform::closeHandle(handleOf(handle));
        return PE_NO_ERROR;
    }

    // ---- Threads ----

    PResult DAZEOS::createThread(PHandle* slot, uint32_t stackSize, PThreadEntry entry, void* argument, uint32_t priorityClass, bool,
                                 const char*, uint32_t)
    {
        if (slot == nullptr || entry == nullptr)
            return PE_NULL_POINTER;
        Platform::pltThreadPriority priority = Platform::kThreadPriorityNormal;
        if (priorityClass == 0)
            priority = Platform::kThreadPriorityAboveNormal;
        else if (priorityClass == 2)
            priority = Platform::kThreadPriorityBelowNormal;
        Platform::pltHandle handle = Platform::createThread(stackSize, entry, argument, priority, nullptr);
        if (handle == nullptr)
            return PE_FUNCTION_FAILED;
        *slot = handle;
        return PE_NO_ERROR;
    }

    PResult DAZEOS::joinThread(PHandle* slot, uint32_t* exitCode)
    {
        if (slot == nullptr || *slot == nullptr)
            return PE_NULL_POINTER;
        Platform::pltWaitResult result = Platform::waitForObject(handleOf(*slot), Platform::kInfinite);
        if (result != Platform::kWaitSignalled)
            return PE_FUNCTION_FAILED;
        uint32_t code = 0;
        if (!Platform::getExitCodeThread(handleOf(*slot), &code))
            return PE_FUNCTION_FAILED;
        if (exitCode != nullptr)
            *exitCode = code;
        return PE_NO_ERROR;
    }

    uint32_t DAZEOS::getCurrentThreadID() { return Platform::currentThreadId(); }

    uint32_t DAZEOS::getThreadID() { return Platform::currentThreadId(); }

    void DAZEOS::getThreadName(uint32_t, char* buffer, uint32_t size)
    {
        if (buffer != nullptr && size != 0)
            buffer[0] = 0;
    }

    void DAZEOS::sleep(uint32_t milliseconds) { Platform::sleepMilliseconds(milliseconds); }

    // ---- Condition variables ----

    PResult DAZEOS::initConditionVariable(PConditionVariable* condition)
    {
        if (condition == nullptr)
            return PE_NULL_POINTER;
        if (condition->platform == nullptr)
        {
            condition->platform = new (std::nothrow) Platform::ConditionVariable;
            if (condition->platform == nullptr)
                return PE_OUT_OF_MEMORY;
        }
        return PE_NO_ERROR;
    }

    PResult DAZEOS::wakeConditionVariable(PConditionVariable* condition)
    {
        if (condition == nullptr || condition->platform == nullptr)
            return PE_NULL_POINTER;
        static_cast<Platform::ConditionVariable*>(condition->platform)->wakeOne();
        return PE_NO_ERROR;
    }

    PResult DAZEOS::wakeAllConditionVariables(PConditionVariable* condition)
    {
        if (condition == nullptr || condition->platform == nullptr)
            return PE_NULL_POINTER;
        static_cast<Platform::ConditionVariable*>(condition->platform)->wakeAll();
        return PE_NO_ERROR;
    }

    PResult DAZEOS::sleepConditionVariable(PConditionVariable* condition, PCriticalSection* section)
    {
        if (condition == nullptr || condition->platform == nullptr || section == nullptr || section->m_section == nullptr)
            return PE_FUNCTION_FAILED;
        static_cast<Platform::ConditionVariable*>(condition->platform)->wait(*sectionOf(section->m_section));
        return PE_NO_ERROR;
    }

    PResult DAZEOS::releaseConditionVariable(PConditionVariable* condition)
    {
        // The system's condition variables need no release; the platform's storage goes back here.
        if (condition != nullptr)
        {
            delete static_cast<Platform::ConditionVariable*>(condition->platform);
            condition->platform = nullptr;
        }
        return PE_NO_ERROR;
    }

    // ---- Clock and time ----

    void DAZEOS::initializeTimer()
    {
        s_timerFrequency = uint64_t(Platform::performanceFrequency());
        s_secondsPerTick = 1.0 / double(s_timerFrequency);
        s_timerStart = uint64_t(Platform::performanceCounter());
        s_timerStartSeconds = double(s_timerStart) * s_secondsPerTick;
    }

    double DAZEOS::getTime() { return double(uint64_t(Platform::performanceCounter()) - s_timerStart) * s_secondsPerTick; }

    uint64_t DAZEOS::getTimerTicks() { return uint64_t(Platform::performanceCounter()); }

    uint64_t DAZEOS::getTimerFrequency() { return uint64_t(Platform::performanceFrequency()); }

    uint64_t DAZEOS::getSystemTime() { return uint64_t(Platform::preciseSystemFileTime()); }

    bool DAZEOS::systemTimeToLocal(uint64_t systemTime, uint64_t* localTime)
    {
        if (localTime == nullptr || systemTime > uint64_t(INT64_MAX))
            return false;
        int64_t local = 0;
        if (!Platform::fileTimeToLocalFileTime(int64_t(systemTime), local) || local < 0)
            return false;
        *localTime = uint64_t(local);
        return true;
    }

    uint32_t DAZEOS::formatLocalTime(char* buffer, uint32_t size)
    {
        if (buffer == nullptr || size == 0)
            return 0;
        buffer[0] = 0;
        int64_t seconds = (Platform::preciseSystemFileTime() - kFileTimeUnixEpoch) / 10000000LL;
        Platform::pltLocalTime local;
        if (!Platform::localTime(seconds, local))
            return 0;
        int length = std::snprintf(buffer, size, "%02d:%02d:%02d on %02d/%02d/%02d", local.hour, local.minute, local.second, local.day,
                                   local.month, local.year);
        if (length < 0)
        {
            buffer[0] = 0;
            return 0;
        }
        return static_cast<uint32_t>(length) < size ? static_cast<uint32_t>(length) : size - 1;
    }

    // ---- Machine facts ----

    PResult DAZEOS::getProcessorCounts(uint32_t* physicalCores, uint32_t* logicalProcessors)
    {
        if (physicalCores == nullptr || logicalProcessors == nullptr)
            return PE_NULL_POINTER;
        Platform::pltCpuInfo info;
        if (!Platform::readCpuInfo(info))
            return PE_FUNCTION_FAILED;
        *physicalCores = info.physicalCores;
        *logicalProcessors = info.logicalProcessors;
        return PE_NO_ERROR;
    }

    void DAZEOS::getProcessorName(char* buffer, int32_t size)
    {
        if (buffer == nullptr || size <= 0)
            return;
        Platform::pltCpuInfo info;
        if (!Platform::readCpuInfo(info) || info.name.size() + 1 > uint32_t(size))
        {
            buffer[0] = 0;
            return;
        }
        std::memcpy(buffer, info.name.c_str(), info.name.size() + 1);
    }

    uint32_t DAZEOS::getProcessorSpeed()
    {
        Platform::pltCpuInfo info;
        if (!Platform::readCpuInfo(info))
            return 0;
        return info.megahertz;
    }

    PResult DAZEOS::getComputerName(char* buffer, uint32_t size)
    {
        if (buffer == nullptr)
            return PE_NULL_POINTER;
        std::string name;
        if (!Platform::hostName(name))
        {
            if (size != 0)
                buffer[0] = 0;
            return PE_FUNCTION_FAILED;
        }
        return copyOut(name, buffer, size);
    }

    PResult DAZEOS::getUserName(char* buffer, uint32_t size)
    {
        if (buffer == nullptr)
            return PE_NULL_POINTER;
        std::string name;
        if (!Platform::userName(name))
        {
            if (size != 0)
                buffer[0] = 0;
            return PE_FUNCTION_FAILED;
        }
        return copyOut(name, buffer, size);
    }

    PResult DAZEOS::getCurrentDirectory(char* buffer, uint32_t size)
    {
        if (buffer == nullptr)
            return PE_NULL_POINTER;
        std::string directory;
        if (!Platform::currentDirectory(directory))
        {
            if (size != 0)
                buffer[0] = 0;
            return PE_FUNCTION_FAILED;
        }
        return copyOut(directory, buffer, size);
    }

    PResult DAZEOS::getEnvironmentVariable(const char* name, char* buffer, uint32_t size)
    {
        if (name == nullptr || buffer == nullptr)
            return PE_NULL_POINTER;
        std::string value;
        if (!Platform::environmentVariable(name, value))
        {
            if (size != 0)
                buffer[0] = 0;
            return PE_INVALID_VALUE;
        }
        return copyOut(value, buffer, size);
    }
}
