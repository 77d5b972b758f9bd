// The common base of the platform's kernel objects (private to the platform library).
#pragma once

#include "Platform/Handle/pltHandle.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Platform
{
    class KernelObject
    {
    public:
        enum Kind : uint32_t
        {
            kKindEvent = 0x45564e54,     // 'EVNT'
            kKindSemaphore = 0x53454d41, // 'SEMA'
            kKindThread = 0x54485244,    // 'THRD'
        };

        explicit KernelObject(Kind kind) : m_kind(kind) {}
        KernelObject(const KernelObject&) = delete;
        KernelObject& operator=(const KernelObject&) = delete;
        virtual ~KernelObject() { m_kind = 0; }

        Kind kind() const { return static_cast<Kind>(m_kind); }

        // Waits for the object's signalled state (see waitForObject).
        virtual pltWaitResult wait(uint32_t timeoutMilliseconds) = 0;
        // Gives up the handle's reference; the base deletes the object.
        virtual void close() { delete this; }

    protected:
        // Waits on the condition until ready() holds or the time-out passes; true when ready.
        template <typename Ready>
        static bool waitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, uint32_t timeoutMilliseconds,
                            Ready ready)
        {
            if (timeoutMilliseconds == kInfinite)
            {
                condition.wait(lock, ready);
                return true;
            }
            return condition.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready);
        }

    private:
        uint32_t m_kind;
    };

    // The handle as an object of the given kind; null when it is null or of another kind.
    template <typename T>
    T* kernelObjectOf(pltHandle handle, KernelObject::Kind kind)
    {
        if (handle == nullptr || handle->kind() != kind)
            return nullptr;
        return static_cast<T*>(handle);
    }
}
