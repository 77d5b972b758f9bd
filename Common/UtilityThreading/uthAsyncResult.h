// uthAsyncResult: a reference-counted handle on a long operation that its caller polls, waits on
// and reads. uthAsyncOperation: the kind that runs its work on a thread of its own (or on the
// caller's thread) and signals a manual-reset event when done. Both free themselves on their last
// release.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Korrin
{
    class CC_API uthAsyncResult
    {
    public:
        // The count starts at 1: the creator's reference.
        uthAsyncResult() = default;
        uthAsyncResult(const uthAsyncResult&) = delete;
        uthAsyncResult& operator=(const uthAsyncResult&) = delete;
        virtual ~uthAsyncResult();

        virtual bool isDone() = 0;
        virtual void wait() = 0;
        // False unless a kind of result can be cancelled.
        virtual bool isCancelled();
        // The operation's result code (a PResult value in the engine's operations).
        virtual uint32_t getResult() = 0;

        void addRef();
        // Drops one reference; the last one destroys the object and frees it. Null is ignored.
        void release();
        static void s_release(uthAsyncResult* result);

        uint32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

        // Results live on the engine's allocator.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);

    private:
        std::atomic<uint32_t> m_refCount{1};
    };

    class CC_API uthAsyncOperation : public uthAsyncResult
    {
    public:
        // Values of the state.
        enum : uint32_t
        {
            STATE_RUNNING = 0,  // running or not started
            STATE_RELEASED = 1, // released by its owner before the end
            STATE_FINISHED = 2,
        };

        // Thread priorities of start.
        enum : uint32_t
        {
            PRIORITY_ABOVE_NORMAL = 0,
            PRIORITY_NORMAL = 1,
            PRIORITY_BELOW_NORMAL = 2,
        };

        // The name of the operation's thread when none is given.
        static constexpr const char* kDefaultThreadName = "AsyncOperation";

        // threadName may be null; it is not copied and must outlive the thread.
        explicit uthAsyncOperation(const char* threadName = nullptr);
        // Closes the thread handle and destroys the completion event.
        ~uthAsyncOperation() override;

        // True once the completion event is signalled.
        bool isDone() override;
        // On a thread with a task-system record: runs queued tasks until done. Elsewhere: blocks.
        void wait() override;
        bool isCancelled() override;
        // 0 until the work has run, then execute's return value.
        uint32_t getResult() override;

        // Takes a reference for the thread and runs the work on a new thread (default stack size,
        // named after the operation). The affinity hint is not used. 0 when the thread runs. When the
        // thread cannot be created the work runs on the calling thread instead, so that the
        // operation still ends and its waiters wake, and the creation failure is returned.
        DAZE::PResult start(uint32_t affinityHint, uint32_t threadPriority);
        // Takes a reference and runs the work on the calling thread; the operation is done on return.
        void runSynchronously();
        // Gives up the owner's reference without waiting; the object is freed once the thread has
        // let go too.
        void releaseWhenDone();

        // The work; its return value becomes the result.
        virtual uint32_t execute() = 0;

        // The thread body: runs execute, stores the result, signals, drops the references.
        static uint32_t s_run(void* operation);

        // The name given to the operation's thread.
        const char* getThreadName() const { return m_threadName != nullptr ? m_threadName : kDefaultThreadName; }
        DAZE::PHandle getThreadHandle() const { return m_thread; }
        DAZE::PEventRecord* getCompletionEvent() const { return m_completionEvent; }
        uint32_t getState() const { return m_state.load(std::memory_order_acquire); }

    private:
        DAZE::PHandle m_thread = nullptr;
        DAZE::PEventRecord* m_completionEvent = nullptr;
        std::atomic<uint32_t> m_result{0};
        const char* m_threadName = nullptr;
        std::atomic<uint32_t> m_state{STATE_RUNNING};
    };
}
