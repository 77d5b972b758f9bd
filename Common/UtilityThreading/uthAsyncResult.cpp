// Reference counting of asynchronous results, and operations that run their work on a thread of
// their own.
#include "Common/UtilityThreading/uthAsyncResult.h"

#include "Common/UtilityThreading/uthTaskManager.h"
#include "Common/UtilityThreading/uthThread.h"
#include "SceneCore/Core/PMemoryManager.h"

namespace Korrin
{
    // ---- uthAsyncResult ----

    uthAsyncResult::~uthAsyncResult() = default;

    bool uthAsyncResult::isCancelled() { return false; }

    void uthAsyncResult::addRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }

    void uthAsyncResult::release()
    {
        // The last reference frees the object; the acquire half orders every earlier owner's writes
        // before the destructor.
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    void uthAsyncResult::s_release(uthAsyncResult* result)
    {
        if (result != nullptr)
            result->release();
    }

    void* uthAsyncResult::operator new(std::size_t size) { return DAZE::PMalloc(size); }

    void uthAsyncResult::operator delete(void* block) { DAZE::PFree(block); }

    // ---- uthAsyncOperation ----

    uthAsyncOperation::uthAsyncOperation(const char* threadName) : m_threadName(threadName)
    {
        DAZE::DAZEOS::createEvent(&m_completionEvent);
    }

    uthAsyncOperation::~uthAsyncOperation()
    {
        if (m_thread != nullptr)
            DAZE::DAZEOS::closeHandle(m_thread);
        if (m_completionEvent != nullptr)
            DAZE::DAZEOS::destroyEvent(m_completionEvent);
    }

    bool uthAsyncOperation::isDone()
    {
        bool isSet = false;
        DAZE::DAZEOS::isEventSet(m_completionEvent, &isSet);
        return isSet;
    }

    void uthAsyncOperation::wait()
    {
        // A registered thread keeps running queued tasks: the operation may itself wait for work
        // queued for that thread's lanes.
        uthTaskManager* manager = uthTaskManager::s_getInstance();
        uthWorkerThread* record = manager != nullptr ? manager->getCurrentWorker() : nullptr;
        if (record != nullptr)
            record->helpUntilSignalled(m_completionEvent);
        else
            DAZE::DAZEOS::waitEvent(m_completionEvent, DAZE::kPInfinite);
    }

    bool uthAsyncOperation::isCancelled() { return false; }

    uint32_t uthAsyncOperation::getResult() { return m_result.load(std::memory_order_acquire); }

    DAZE::PResult uthAsyncOperation::start(uint32_t, uint32_t threadPriority)
    {
        addRef();
        DAZE::PHandle thread = uthCreateThread(0, &s_run, this, threadPriority, getThreadName());
        if (thread == nullptr)
        {
            // The reference taken for the thread would have no owner and the completion event would
            // never be signalled: run the work here instead, which drops that reference and wakes
            // every waiter, and tell the caller that no thread was started.
            s_run(this);
            return DAZE::PE_FUNCTION_FAILED;
        }
        m_thread = thread;
        return DAZE::PE_NO_ERROR;
    }

    void uthAsyncOperation::runSynchronously()
    {
        addRef();
        s_run(this);
    }

    void uthAsyncOperation::releaseWhenDone()
    {
        addRef();
        uint32_t expected = STATE_RUNNING;
        if (!m_state.compare_exchange_strong(expected, STATE_RELEASED, std::memory_order_acq_rel))
            release(); // finished already: the owner's reference goes now
        release();
    }

    uint32_t uthAsyncOperation::s_run(void* argument)
    {
        uthAsyncOperation* operation = static_cast<uthAsyncOperation*>(argument);
        operation->m_result.store(operation->execute(), std::memory_order_release);
        DAZE::DAZEOS::setEvent(operation->m_completionEvent);
        uint32_t expected = STATE_RUNNING;
        if (!operation->m_state.compare_exchange_strong(expected, STATE_FINISHED, std::memory_order_acq_rel))
            operation->release(); // the owner let go meanwhile: its reference is dropped here
        operation->release();
        return 0;
    }
}
