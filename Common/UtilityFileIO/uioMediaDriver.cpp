// Media drivers: queueing under the driver lock, the driver thread, the execution of every kind of
// operation with its statistics, the memory-cache driver that runs everything inline, and the disk
// driver's per-priority queues with open limits and the elevator order of its sorted queues.
#include "Common/UtilityFileIO/uioMediaDriver.h"

#include "Common/UtilityFileIO/uioFileSystem.h"
#include "Common/UtilityFileIO/uioNotification.h"
#include "Common/UtilityFileIO/uioTrace.h"
#include "Common/UtilityThreading/uthThread.h"
#include "Platform/Event/pltEvent.h"
#include "Platform/Handle/pltHandle.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PMessageHandler.h"

#include <cstdio>

#include <string>

namespace Korrin
{
    namespace
    {
        std::atomic<uint32_t> s_openFiles[kUioPriorityCount] = {};
        std::atomic<uint64_t> s_sequence{0};

        double now()
        {
            uint64_t frequency = DAZE::DAZEOS::getTimerFrequency();
            return frequency != 0 ? double(DAZE::DAZEOS::getTimerTicks()) / double(frequency) : 0.0;
        }

        // Records a trace event of the kind from the start time (engine clock) to now, when a trace is
        // being recorded; the kind's default name is shown.
        void recordTrace(double start, uint32_t kind)
        {
            uioSTraceEvent event;
            event.start = start;
            event.kind = kind;
            uioTrace::addEvent(event);
        }

        uint32_t priorityIndex(uint32_t priority) { return priority > kUioHighestPriority ? kUioHighestPriority : priority; }

        void linkBefore(uioSQueueLink* link, uioSQueueLink* before)
        {
            link->next = before;
            link->previous = before->previous;
            before->previous->next = link;
            before->previous = link;
        }

        void unlink(uioSQueueLink* link)
        {
            link->previous->next = link->next;
            link->next->previous = link->previous;
            link->next = nullptr;
            link->previous = nullptr;
        }
    }

    // ---- Lists ----

    uioOperationList::uioOperationList()
    {
        m_sentinel.next = &m_sentinel;
        m_sentinel.previous = &m_sentinel;
    }

    void uioOperationList::pushBack(uioFileOperation* operation)
    {
        linkBefore(&operation->m_link, &m_sentinel);
        operation->m_list = this;
        ++m_count;
    }

    uioFileOperation* uioOperationList::popFront()
    {
        uioSQueueLink* link = m_sentinel.next;
        // Cursors of sorted queues have no owner and stay where they are.
        while (link != &m_sentinel && link->owner == nullptr)
            link = link->next;
        if (link == &m_sentinel)
            return nullptr;
        uioFileOperation* operation = link->owner;
        remove(operation);
        return operation;
    }

    bool uioOperationList::remove(uioFileOperation* operation)
    {
        if (operation == nullptr || operation->m_list != this)
            return false;
        unlink(&operation->m_link);
        operation->m_list = nullptr;
        --m_count;
        return true;
    }

    // ---- Sorted queue ----

    uioSortedQueue::uioSortedQueue() { linkCursorBefore(&m_sentinel); }

    void uioSortedQueue::unlinkCursor() { unlink(&m_cursor); }

    void uioSortedQueue::linkCursorBefore(uioSQueueLink* link) { linkBefore(&m_cursor, link); }

    void uioSortedQueue::insert(uioFileOperation* operation)
    {
        uioSQueueLink* link = m_sentinel.next;
        while (link != &m_sentinel && (link->owner == nullptr || link->owner->m_sortKey < operation->m_sortKey))
            link = link->next;
        linkBefore(&operation->m_link, link);
        operation->m_list = this;
        ++m_count;
    }

    uioFileOperation* uioSortedQueue::take(uint64_t& headKey)
    {
        if (m_count == 0)
            return nullptr;
        if (m_cursorKey != headKey)
        {
            // Continue the sweep from where any priority served last.
            unlinkCursor();
            uioSQueueLink* link = m_sentinel.next;
            while (link != &m_sentinel && link->owner->m_sortKey < headKey)
                link = link->next;
            linkCursorBefore(link);
            m_cursorKey = headKey;
        }
        uioSQueueLink* taken = m_cursor.next;
        if (taken == &m_sentinel)
        {
            // The end of the sweep: wrap to the lowest key.
            unlinkCursor();
            linkCursorBefore(m_sentinel.next);
            m_cursorKey = 0;
            taken = m_cursor.next;
        }
        uioFileOperation* operation = taken->owner;
        uint64_t key = operation->m_sortKey;
        // One operation per distinct key and sweep: the cursor passes every other one with this key.
        uioSQueueLink* after = taken->next;
        while (after != &m_sentinel && after->owner->m_sortKey == key)
            after = after->next;
        unlinkCursor();
        linkCursorBefore(after);
        m_cursorKey = key;
        remove(operation);
        headKey = key;
        return operation;
    }

    bool uioSortedQueue::removeOperation(uioFileOperation* operation) { return remove(operation); }

    // ---- Driver ----

    uioMediaDriver::uioMediaDriver(const char* name, bool hasThread) : m_hasThread(hasThread ? 1 : 0), m_name(name) {}

    uioMediaDriver::~uioMediaDriver() = default;

    void* uioMediaDriver::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uioMediaDriver::operator delete(void* block) { DAZE::PFree(block); }

    uint32_t uioMediaDriver::initialize()
    {
        uint32_t code = m_lock.initialize();
        if (code != 0)
            return code;
        for (uioSEventSlot& slot : m_eventSlots)
        {
            if (slot.event == nullptr)
                slot.event = Platform::createEvent(true, false);
            if (slot.event == nullptr)
                return DAZE::PE_FUNCTION_FAILED;
        }
        return 0;
    }

    void uioMediaDriver::shutdown()
    {
        for (uioSEventSlot& slot : m_eventSlots)
        {
            if (slot.event != nullptr)
                Platform::closeHandle(static_cast<Platform::pltHandle>(slot.event));
            slot.event = nullptr;
        }
        m_lock.terminate();
    }

    void uioMediaDriver::queue(uioFileOperation* operation)
    {
        operation->m_driver = this;
        if (operation->m_request.notification != nullptr)
            operation->m_request.notification->onQueued(operation, &operation->m_request.userValue);
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        push(operation);
        if (m_waiting.load(std::memory_order_acquire) != 0)
            m_lock.notify();
    }

    bool uioMediaDriver::cancelOperation(uioFileOperation* operation)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        if (!cancel(operation))
            return false;
        operation->m_driver = nullptr;
        return true;
    }

    uint32_t uioMediaDriver::start()
    {
        if (m_hasThread == 0)
            return 0;
        m_running.store(1, std::memory_order_release);
        m_alive.store(1, std::memory_order_release);
        std::string threadName = std::string(kThreadNamePrefix) + m_name.c_str();
        DAZE::PHandle thread = uthCreateThread(kThreadStackSize, &s_threadEntry, this, 1, threadName.c_str());
        if (thread == nullptr)
        {
            m_running.store(0, std::memory_order_release);
            m_alive.store(0, std::memory_order_release);
            return DAZE::PE_FUNCTION_FAILED;
        }
        DAZE::DAZEOS::closeHandle(thread);
        return 0;
    }

    void uioMediaDriver::stop()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        m_running.store(0, std::memory_order_release);
        m_lock.notify();
    }

    void uioMediaDriver::waitForStop()
    {
        while (m_alive.load(std::memory_order_acquire) != 0)
            DAZE::DAZEOS::sleep(1);
    }

    void uioMediaDriver::resetStatistics()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        m_statistics = uioSMediaDriverStatistics();
        if (m_waiting.load(std::memory_order_acquire) != 0)
        {
            m_statistics.resetDuringWait = 1;
            m_waitStart = now();
        }
    }

    uioSMediaDriverStatistics uioMediaDriver::getStatistics()
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        if (m_waiting.load(std::memory_order_acquire) != 0)
            m_statistics.currentWait = now() - m_waitStart;
        return m_statistics;
    }

    void uioMediaDriver::addTime(double uioSMediaDriverStatistics::*field, double seconds)
    {
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        m_statistics.*field += seconds;
    }

    uint64_t uioMediaDriver::countRead(const uioFileOperation* operation, double start, uint64_t bytes)
    {
        if (operation->m_reportLimit != 0 && bytes > operation->m_reportLimit)
            bytes = operation->m_reportLimit;
        DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
        m_statistics.readTime += now() - start;
        m_statistics.reads += 1;
        m_statistics.bytesRead += bytes;
        return bytes;
    }

    uint32_t uioMediaDriver::s_getOpenFiles(uioEPriority priority)
    {
        return s_openFiles[priorityIndex(priority)].load(std::memory_order_acquire);
    }

    bool uioMediaDriver::isPriorityFull(uioEPriority priority)
    {
        uint32_t index = priorityIndex(priority);
        return s_openFiles[index].load(std::memory_order_acquire) >= kOpenLimits[index];
    }

    uint64_t uioMediaDriver::s_nextSequence() { return s_sequence.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint32_t uioMediaDriver::s_threadEntry(void* driver)
    {
        static_cast<uioMediaDriver*>(driver)->runThread();
        return 0;
    }

    void uioMediaDriver::runThread()
    {
        for (;;)
        {
            uioFileOperation* operation = nullptr;
            bool ending = false;
            if (m_inFlight.getCount() < kMaxInFlight)
            {
                DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
                for (;;)
                {
                    operation = takeNext();
                    if (operation != nullptr)
                        break;
                    if (!m_inFlight.isEmpty())
                    {
                        operation = m_inFlight.popFront();
                        break;
                    }
                    if (m_running.load(std::memory_order_acquire) == 0)
                    {
                        ending = true;
                        break;
                    }
                    reportStall();
                    m_waiting.store(1, std::memory_order_release);
                    m_waitStart = now();
                    m_lock.wait(DAZE::kPInfinite);
                    double waited = now() - m_waitStart;
                    if (m_statistics.resetDuringWait != 0)
                    {
                        m_statistics.waitTimeAfterReset = waited;
                        m_statistics.resetDuringWait = 0;
                    }
                    else
                        m_statistics.accumulatedWaitTime += waited;
                    m_waiting.store(0, std::memory_order_release);
                }
            }
            else
                operation = m_inFlight.popFront();

            if (operation != nullptr)
                m_stallReported = false;
            if (ending)
            {
                // The last touch of the driver: once alive is 0 its owner may destroy it, so the lock
                // was left before.
                m_alive.store(0, std::memory_order_release);
                return;
            }
            if (!execute(operation))
                m_inFlight.pushBack(operation);
        }
    }

    void uioMediaDriver::reportStall()
    {
        // Opens wait for a close of their priority; when the driver has nothing else to do that close
        // must come from outside (or never comes, when their requester waits for them).
        if (m_blockedPriorities == 0 || m_stallReported)
            return;
        m_stallReported = true;
        for (uint32_t p = 0; p < kUioPriorityCount; ++p)
        {
            if ((m_blockedPriorities & (1u << p)) == 0)
                continue;
            char text[192];
            std::snprintf(text, sizeof(text),
                          "MediaDriver %s: opens of priority %u wait for a close: %u files of that priority are open (limit %u)\n",
                          m_name.c_str(), p, s_openFiles[p].load(std::memory_order_acquire), kOpenLimits[p]);
            DAZE::PMessageHandler::s_output(text);
        }
    }

    bool uioMediaDriver::pollOnce()
    {
        uioFileOperation* operation = nullptr;
        if (m_inFlight.isEmpty())
        {
            DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
            operation = takeNextUrgent();
        }
        else
            operation = m_inFlight.popFront();
        if (operation == nullptr)
            return false;
        if (!execute(operation))
            m_inFlight.pushBack(operation);
        return true;
    }

    void uioMediaDriver::waitForBuffer()
    {
        if (!pollOnce())
            DAZE::DAZEOS::sleep(1);
    }

    void uioMediaDriver::finish(uioFileOperation* operation)
    {
        uioUtilityFileIO::s_complete(operation);
        operation->release();
    }

    bool uioMediaDriver::execute(uioFileOperation* operation)
    {
        const double traceStart = DAZE::DAZEOS::getTime();
        double start = now();
        uint32_t code = 0;
        switch (operation->m_type)
        {
        case uioFileOperation::TYPE_IMMEDIATE:
            code = operation->m_resultCode.load(std::memory_order_acquire);
            break;
        case uioFileOperation::TYPE_OPEN:
        {
            uioFileHandle* handle = nullptr;
            uioFileSystem* fileSystem = operation->m_fileSystem;
            code = fileSystem != nullptr ? fileSystem->open(operation->m_path, operation->m_mode, operation->m_randomAccess != 0, &handle)
                                         : uioFileSystem::IO_SYSTEM_FAILURE;
            if (handle != nullptr)
            {
                uint32_t index = priorityIndex(operation->m_request.priority);
                handle->mediaDriver = this;
                handle->priority = index;
                handle->countedOpen = 1;
                s_openFiles[index].fetch_add(1, std::memory_order_acq_rel);
                operation->m_resultValue = reinterpret_cast<uint64_t>(handle);
            }
            addTime(&uioSMediaDriverStatistics::openTime, now() - start);
            recordTrace(traceStart, uioTrace::KIND_FILE_OPEN);
            break;
        }
        case uioFileOperation::TYPE_CLOSE:
        {
            uioFileHandle* handle = operation->m_handle;
            if (handle == nullptr)
            {
                code = uioUtilityFileIO::IO_NULL_HANDLE;
                break;
            }
            // Read before the close frees the handle.
            uint32_t index = priorityIndex(handle->priority);
            bool counted = handle->countedOpen != 0;
            code = handle->fileSystem->close(handle);
            // Only opens that were counted are uncounted: memory files never were.
            if (code == 0 && counted)
                s_openFiles[index].fetch_sub(1, std::memory_order_acq_rel);
            addTime(&uioSMediaDriverStatistics::closeTime, now() - start);
            recordTrace(traceStart, uioTrace::KIND_FILE_CLOSE);
            break;
        }
        case uioFileOperation::TYPE_READ:
            return executeRead(operation);
        case uioFileOperation::TYPE_STREAMED_READ:
            executeStreamedRead(operation);
            finish(operation);
            return true;
        case uioFileOperation::TYPE_WRITE:
            if (operation->m_handle == nullptr)
                code = uioUtilityFileIO::IO_NULL_HANDLE;
            else
                code = operation->m_handle->fileSystem->write(operation->m_handle, operation->m_buffer, operation->m_count);
            addTime(&uioSMediaDriverStatistics::writeTime, now() - start);
            recordTrace(traceStart, uioTrace::KIND_FILE_WRITE);
            break;
        case uioFileOperation::TYPE_MAKE_DIRECTORY:
            code = operation->m_fileSystem != nullptr ? operation->m_fileSystem->makeDirectory(operation->m_path)
                                                      : uioFileSystem::IO_SYSTEM_FAILURE;
            addTime(&uioSMediaDriverStatistics::makeDirectoryTime, now() - start);
            recordTrace(traceStart, uioTrace::KIND_FILE_MAKEDIR);
            break;
        case uioFileOperation::TYPE_GET_FILE_STAT:
            code = operation->m_fileSystem != nullptr ? operation->m_fileSystem->getFileStat(operation->m_path, operation->m_stat)
                                                      : uioFileSystem::IO_SYSTEM_FAILURE;
            addTime(&uioSMediaDriverStatistics::fileInformationTime, now() - start);
            recordTrace(traceStart, uioTrace::KIND_FILE_STAT);
            break;
        default:
            code = uioFileSystem::IO_NOT_SUPPORTED;
            break;
        }
        operation->m_resultCode.store(code, std::memory_order_release);
        finish(operation);
        return true;
    }

    bool uioMediaDriver::executeRead(uioFileOperation* operation)
    {
        const double traceStart = DAZE::DAZEOS::getTime();
        uioFileHandle* handle = operation->m_handle;
        uint32_t code = 0;
        uint64_t bytes = 0;
        if (handle == nullptr)
            code = uioUtilityFileIO::IO_NULL_HANDLE;
        else if (operation->m_buffer == nullptr && operation->m_request.notification == nullptr)
            code = uioUtilityFileIO::IO_NO_BUFFER;
        else if (operation->m_eventSlot != nullptr)
        {
            // Second visit of an unbuffered read: collect what the overlapped read brought.
            double start = now();
            code = handle->fileSystem->getOverlappedResult(handle, operation->m_eventSlot, &bytes);
            operation->m_eventSlot = nullptr;
            bytes = countRead(operation, start, bytes);
        }
        else
        {
            if (operation->m_buffer == nullptr)
            {
                double waitStart = now();
                while (!operation->m_request.notification->getReadBuffer(operation, &operation->m_buffer, &operation->m_request.userValue))
                    waitForBuffer();
                addTime(&uioSMediaDriverStatistics::bufferWaitTime, now() - waitStart);
            }
            double start = now();
            if (handle->unbuffered == 0)
            {
                code = handle->fileSystem->read(handle, operation->m_buffer, operation->m_count, operation->m_offset, &bytes, nullptr);
                bytes = countRead(operation, start, bytes);
            }
            else
            {
                uioSEventSlot* slot = &m_eventSlots[m_nextEventSlot];
                m_nextEventSlot = (m_nextEventSlot + 1) % kMaxInFlight;
                code = handle->fileSystem->read(handle, operation->m_buffer, operation->m_count, operation->m_offset, &bytes, slot);
                addTime(&uioSMediaDriverStatistics::readTime, now() - start);
                if (code == 0)
                {
                    // In flight until the next visit collects it.
                    operation->m_eventSlot = slot;
                    return false;
                }
            }
        }
        if (handle != nullptr)
            recordTrace(traceStart, uioTrace::KIND_FILE_READ);
        operation->m_resultValue = bytes;
        operation->m_resultCode.store(code, std::memory_order_release);
        finish(operation);
        return true;
    }

    void uioMediaDriver::executeStreamedRead(uioFileOperation* operation)
    {
        uioFileHandle* handle = operation->m_handle;
        uioNotification* notification = operation->m_request.notification;
        if (handle == nullptr)
        {
            operation->m_resultCode.store(uioUtilityFileIO::IO_NULL_HANDLE, std::memory_order_release);
            return;
        }
        if (notification == nullptr)
        {
            operation->m_resultCode.store(uioUtilityFileIO::IO_NO_BUFFER, std::memory_order_release);
            return;
        }
        uint64_t* userValue = &operation->m_request.userValue;
        void* buffer = nullptr;
        uint64_t* size = nullptr;
        uint8_t* lastChunk = nullptr;
        double waitStart = now();
        while (!notification->getFirstStreamBuffer(operation, &buffer, &size, &lastChunk, userValue))
            waitForBuffer();
        addTime(&uioSMediaDriverStatistics::bufferWaitTime, now() - waitStart);

        uint64_t remaining = operation->m_count;
        uint64_t offset = operation->m_offset;
        uint32_t code = 0;
        while (buffer != nullptr && size != nullptr && *size != 0 && lastChunk != nullptr)
        {
            if (*size > remaining)
                *size = remaining;
            uint64_t bytes = 0;
            double start = now();
            code = handle->fileSystem->read(handle, buffer, *size, offset, &bytes, nullptr);
            addTime(&uioSMediaDriverStatistics::readTime, now() - start);
            *size = bytes;
            remaining -= bytes;
            if (offset != uioUtilityFileIO::kCurrentPosition)
                offset += bytes;
            // A read that brings nothing is the end of the file: asking again would bring nothing more.
            if (code != 0 || remaining == 0 || bytes == 0)
                break;
            waitStart = now();
            buffer = nullptr;
            size = nullptr;
            lastChunk = nullptr;
            while (!notification->getNextStreamBuffer(operation, &buffer, &size, &lastChunk, userValue))
                waitForBuffer();
            addTime(&uioSMediaDriverStatistics::bufferWaitTime, now() - waitStart);
        }
        if (lastChunk != nullptr)
            *lastChunk = 1;
        {
            DAZE::PCriticalSectionSemaphoreLock scope(m_lock.getLock());
            m_statistics.streamedReads += 1;
        }
        operation->m_resultCode.store(code, std::memory_order_release);
    }

    // ---- Memory cache driver ----

    uioMemoryCacheDriver::uioMemoryCacheDriver() : uioMediaDriver(kName, false) {}

    bool uioMemoryCacheDriver::push(uioFileOperation* operation)
    {
        // Memory files never leave the driver in flight; run until finished.
        while (!execute(operation))
        {
        }
        return true;
    }

    bool uioMemoryCacheDriver::cancel(uioFileOperation*) { return false; }

    uioFileOperation* uioMemoryCacheDriver::takeNext() { return nullptr; }

    uioFileOperation* uioMemoryCacheDriver::takeNextUrgent() { return nullptr; }

    // ---- Disk driver ----

    uioPriorityMediaDriver::uioPriorityMediaDriver(const char* name) : uioMediaDriver(name, true) {}

    uioPriorityMediaDriver::~uioPriorityMediaDriver() = default;

    bool uioPriorityMediaDriver::push(uioFileOperation* operation)
    {
        SPrioritySet& set = m_sets[priorityIndex(operation->m_request.priority)];
        uioFileHandle* handle = operation->m_handle;
        switch (operation->m_type)
        {
        case uioFileOperation::TYPE_OPEN:
            set.openList.pushBack(operation);
            return false;
        case uioFileOperation::TYPE_READ:
        case uioFileOperation::TYPE_STREAMED_READ:
        {
            uint64_t low = operation->m_offset == uioUtilityFileIO::kCurrentPosition ? s_nextSequence() : operation->m_offset;
            if (operation->m_type == uioFileOperation::TYPE_STREAMED_READ)
                low = operation->m_offset;
            operation->m_sortKey = handle == nullptr ? 0 : (handle->fileId << 32) | (low & 0xFFFFFFFFull);
            set.sortedQueue.insert(operation);
            return false;
        }
        case uioFileOperation::TYPE_WRITE:
            // Writes of one file keep their submission order.
            operation->m_sortKey = handle == nullptr ? 0 : (handle->fileId << 32) | (s_nextSequence() & 0xFFFFFFFFull);
            set.sortedQueue.insert(operation);
            return false;
        default:
            set.miscList.pushBack(operation);
            return false;
        }
    }

    bool uioPriorityMediaDriver::cancel(uioFileOperation* operation)
    {
        for (SPrioritySet& set : m_sets)
        {
            if (set.openList.remove(operation) || set.miscList.remove(operation) || set.sortedQueue.removeOperation(operation))
                return true;
        }
        return false;
    }

    uioFileOperation* uioPriorityMediaDriver::takeNext()
    {
        m_blockedPriorities = 0;
        for (uint32_t p = kUioPriorityCount; p-- > 0;)
        {
            SPrioritySet& set = m_sets[p];
            uioFileOperation* operation = nullptr;
            // Opens of a priority at its open limit wait; the rest of its work goes on.
            if (!set.openList.isEmpty())
            {
                if (!isPriorityFull(p))
                    operation = set.openList.popFront();
                else
                    m_blockedPriorities |= 1u << p;
            }
            if (operation == nullptr)
                operation = set.miscList.popFront();
            if (operation == nullptr)
                operation = set.sortedQueue.take(m_headKey);
            if (operation != nullptr)
                return operation;
        }
        return nullptr;
    }

    uioFileOperation* uioPriorityMediaDriver::takeNextUrgent()
    {
        SPrioritySet& set = m_sets[kUioHighestPriority];
        uioFileOperation* operation = set.openList.popFront();
        if (operation == nullptr)
            operation = set.miscList.popFront();
        if (operation == nullptr)
            operation = set.sortedQueue.take(m_headKey);
        return operation;
    }
}
