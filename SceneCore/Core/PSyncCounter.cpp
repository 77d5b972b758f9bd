// The pending-work counter of the render core.
#include "SceneCore/Core/PSyncCounter.h"

#include "Common/CommonCore/ccVector.h"

#include <utility>

namespace DAZE
{
    namespace
    {
        // The wait callback is copied under a small spin lock and called outside it, so replacing it
        // never frees a callable that another thread is running.
        std::atomic_flag s_callbackLock = ATOMIC_FLAG_INIT;
        PSyncCounter::WaitCallback* s_waitCallback = nullptr;
        std::atomic<PSyncCounter::HelpFunction> s_helpFunction{nullptr};

        struct CallbackLock
        {
            CallbackLock()
            {
                while (s_callbackLock.test_and_set(std::memory_order_acquire))
                {
                }
            }
            ~CallbackLock() { s_callbackLock.clear(std::memory_order_release); }
            CallbackLock(const CallbackLock&) = delete;
            CallbackLock& operator=(const CallbackLock&) = delete;
        };

        // Swaps the installed callback for another (null: none) and returns the old one, which the
        // caller deletes outside the lock.
        PSyncCounter::WaitCallback* exchangeCallback(PSyncCounter::WaitCallback* callback)
        {
            CallbackLock lock;
            PSyncCounter::WaitCallback* previous = s_waitCallback;
            s_waitCallback = callback;
            return previous;
        }
    }

    PSyncCounter::PSyncCounter(uint8_t needsGraphicsCommandList) : m_needsGraphicsCommandList(needsGraphicsCommandList) {}

    PSyncCounter::~PSyncCounter() = default;

    void PSyncCounter::onReleased() {}

    void PSyncCounter::bind(Platform::pltRenderContext*, PUploadRequest&) {}

    void PSyncCounter::unbind(Platform::pltRenderContext*) {}

    void PSyncCounter::collectDeviceSizes(CommonCore::ccVector<uint32_t>&) {}

    void PSyncCounter::wait()
    {
        while (m_pendingCount.load(std::memory_order_acquire) > 0)
        {
            HelpFunction help = s_helpFunction.load(std::memory_order_acquire);
            if (help != nullptr)
                help(kWaitHelpMilliseconds);
            WaitCallback callback;
            {
                CallbackLock lock;
                if (s_waitCallback != nullptr)
                    callback = *s_waitCallback;
            }
            if (callback)
                callback();
        }
    }

    void PSyncCounter::addPending() { m_pendingCount.fetch_add(1, std::memory_order_acq_rel); }

    void PSyncCounter::releasePending()
    {
        if (m_pendingCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            onReleased();
    }

    void PSyncCounter::s_setWaitCallback(WaitCallback callback)
    {
        WaitCallback* installed = callback ? new WaitCallback(std::move(callback)) : nullptr;
        delete exchangeCallback(installed);
    }

    void PSyncCounter::s_clearWaitCallback() { delete exchangeCallback(nullptr); }

    bool PSyncCounter::s_hasWaitCallback()
    {
        CallbackLock lock;
        return s_waitCallback != nullptr;
    }

    void PSyncCounter::s_setHelpFunction(HelpFunction help) { s_helpFunction.store(help, std::memory_order_release); }

    PSyncCounter::HelpFunction PSyncCounter::s_getHelpFunction() { return s_helpFunction.load(std::memory_order_acquire); }
}
