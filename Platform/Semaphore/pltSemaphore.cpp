// Counting semaphores on a mutex and a condition variable.
#include "Platform/Semaphore/pltSemaphore.h"

#include "Platform/Handle/pltKernelObject.h"

#include <new>

namespace Platform
{
    namespace
    {
        class Semaphore final : public KernelObject
        {
        public:
            Semaphore(int32_t count, int32_t maximum) : KernelObject(kKindSemaphore), m_count(count), m_maximum(maximum) {}

            bool release(int32_t count, int32_t* previous)
            {
                // Notified under the lock: a waiter that wakes may close the semaphore at once, so the
                // condition is not touched after the lock is released.
                std::lock_guard<std::mutex> guard(m_mutex);
                if (count <= 0 || count > m_maximum - m_count)
                    return false;
                if (previous != nullptr)
                    *previous = m_count;
                m_count += count;
                if (count == 1)
                    m_condition.notify_one();
                else
                    m_condition.notify_all();
                return true;
            }

            pltWaitResult wait(uint32_t timeoutMilliseconds) override
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (!waitFor(m_condition, lock, timeoutMilliseconds, [this] { return m_count > 0; }))
                    return kWaitTimedOut;
                --m_count;
                return kWaitSignalled;
            }

        private:
            std::mutex m_mutex;
            std::condition_variable m_condition;
            int32_t m_count;
            const int32_t m_maximum;
        };
    }

    pltHandle createSemaphore(int32_t initialCount, int32_t maximumCount)
    {
        if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
            return nullptr;
        return new (std::nothrow) Semaphore(initialCount, maximumCount);
    }

    bool releaseSemaphore(pltHandle semaphore, int32_t count, int32_t* previousCount)
    {
        Semaphore* s = kernelObjectOf<Semaphore>(semaphore, KernelObject::kKindSemaphore);
        return s != nullptr && s->release(count, previousCount);
    }
}
