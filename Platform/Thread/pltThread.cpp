// Threads on pthreads. The record is shared by the handle and the running thread and freed by
// whichever lets go of it last; closing the handle of a running thread detaches it.
#include "Platform/Thread/pltThread.h"

#include "Platform/Handle/pltKernelObject.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Platform
{
    namespace
    {
        // The largest stack a refused small stack is raised to.
        constexpr std::size_t kMaxRaisedStackSize = std::size_t(64) << 20;

        class Thread final : public KernelObject
        {
        public:
            Thread(pltThreadEntry entry, void* argument, pltThreadPriority priority, const char* name, std::size_t stackSize)
                : KernelObject(kKindThread), m_entry(entry), m_argument(argument), m_priority(priority), m_name(name ? name : ""),
                  m_stackSize(stackSize)
            {
            }

            static void* run(void* self)
            {
                Thread* thread = static_cast<Thread*>(self);
                thread->applyPriority();
                uint32_t code = thread->m_entry(thread->m_argument);
                {
                    std::lock_guard<std::mutex> guard(thread->m_mutex);
                    thread->m_exitCode = code;
                    thread->m_finished = true;
                }
                thread->m_condition.notify_all();
                thread->release();
                return nullptr;
            }

            bool start()
            {
                pthread_attr_t attributes;
                if (pthread_attr_init(&attributes) != 0)
                    return false;
                if (m_stackSize != 0)
                {
                    std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
                    std::size_t size = m_stackSize < std::size_t(PTHREAD_STACK_MIN) ? std::size_t(PTHREAD_STACK_MIN) : m_stackSize;
                    size = (size + page - 1) / page * page;
                    if (pthread_attr_setstacksize(&attributes, size) != 0)
                    {
                        pthread_attr_destroy(&attributes);
                        return false;
                    }
                }
                // One reference for the handle, one for the running thread.
                m_references.store(2);
                int error = pthread_create(&m_thread, &attributes, &Thread::run, this);
                // A small stack the system refuses (the process's thread-local storage, which lives on
                // every thread's stack, does not fit: sanitizer builds have much of it) is doubled
                // until the thread starts.
                std::size_t raised = 0;
                pthread_attr_getstacksize(&attributes, &raised);
                while (error == EINVAL && m_stackSize != 0 && raised < kMaxRaisedStackSize)
                {
                    raised *= 2;
                    if (pthread_attr_setstacksize(&attributes, raised) != 0)
                        break;
                    error = pthread_create(&m_thread, &attributes, &Thread::run, this);
                }
                pthread_attr_destroy(&attributes);
                if (error != 0)
                    return false;
                if (!m_name.empty())
                {
                    std::string kernelName = m_name.substr(0, kKernelThreadNameLength);
                    pthread_setname_np(m_thread, kernelName.c_str());
                }
                return true;
            }

            pltWaitResult wait(uint32_t timeoutMilliseconds) override
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                return waitFor(m_condition, lock, timeoutMilliseconds, [this] { return m_finished; }) ? kWaitSignalled : kWaitTimedOut;
            }

            void close() override
            {
                bool finished;
                {
                    std::lock_guard<std::mutex> guard(m_mutex);
                    finished = m_finished;
                }
                if (finished)
                    pthread_join(m_thread, nullptr);
                else
                    pthread_detach(m_thread);
                release();
            }

            uint32_t exitCode()
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                return m_finished ? m_exitCode : kStillActive;
            }

            const std::string& name() const { return m_name; }
            std::size_t stackSize() const { return m_stackSize; }
            pltThreadPriority priority() const { return m_priority; }

        private:
            void release()
            {
                if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    delete this;
            }

            // Priorities are per-thread nice values: one step below or above the process's.
            void applyPriority()
            {
                if (m_priority == kThreadPriorityNormal)
                    return;
                id_t tid = id_t(gettid());
                errno = 0;
                int nice = getpriority(PRIO_PROCESS, 0);
                if (nice == -1 && errno != 0)
                    return;
                setpriority(PRIO_PROCESS, tid, nice - int(m_priority));
            }

            pltThreadEntry m_entry;
            void* m_argument;
            const pltThreadPriority m_priority;
            const std::string m_name;
            const std::size_t m_stackSize;
            pthread_t m_thread{};
            std::atomic<int32_t> m_references{0};
            std::mutex m_mutex;
            std::condition_variable m_condition;
            bool m_finished = false;
            uint32_t m_exitCode = kStillActive;
        };
    }

    pltHandle createThread(std::size_t stackSize, pltThreadEntry entry, void* argument, pltThreadPriority priority, const char* name)
    {
        if (entry == nullptr)
            return nullptr;
        Thread* thread = new (std::nothrow) Thread(entry, argument, priority, name, stackSize);
        if (thread == nullptr)
            return nullptr;
        if (!thread->start())
        {
            delete thread;
            return nullptr;
        }
        return thread;
    }

    bool getExitCodeThread(pltHandle thread, uint32_t* exitCode)
    {
        Thread* t = kernelObjectOf<Thread>(thread, KernelObject::kKindThread);
        if (t == nullptr)
            return false;
        if (exitCode != nullptr)
            *exitCode = t->exitCode();
        return true;
    }

    bool getThreadRecord(pltHandle thread, std::string* name, std::size_t* stackSize, pltThreadPriority* priority)
    {
        Thread* t = kernelObjectOf<Thread>(thread, KernelObject::kKindThread);
        if (t == nullptr)
            return false;
        if (name != nullptr)
            *name = t->name();
        if (stackSize != nullptr)
            *stackSize = t->stackSize();
        if (priority != nullptr)
            *priority = t->priority();
        return true;
    }

    void setCurrentThreadName(const char* name)
    {
        std::string kernelName = std::string(name != nullptr ? name : "").substr(0, kKernelThreadNameLength);
        pthread_setname_np(pthread_self(), kernelName.c_str());
    }

    std::string getCurrentThreadName()
    {
        char name[kKernelThreadNameLength + 1] = {};
        if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0)
            return std::string();
        return std::string(name);
    }

    uint32_t currentThreadId() { return uint32_t(gettid()); }

    void sleepMilliseconds(uint32_t milliseconds)
    {
        if (milliseconds == 0)
        {
            sched_yield();
            return;
        }
        timespec request{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
        timespec remaining{};
        while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
            request = remaining;
    }
}
