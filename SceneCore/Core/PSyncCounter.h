// PSyncCounter: the counter of pending work that render-core objects embed (usually as a second
// base) so that they are neither destroyed nor reused while work they handed to the task system is
// in flight; its wait keeps the calling thread useful by running queued tasks.
#pragma once

#include "SceneCore/Core/DAZEExport.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace CommonCore
{
    template <typename T>
    class ccVector;
}

namespace Platform
{
    struct pltRenderContext;
}

namespace DAZE
{
    // What one step of a binding asks of an owner: the parts to upload (bit 0 the preparing step,
    // bit 1 the recording step, 4 the final step after execution) and the subresource (-1: all).
    struct PUploadRequest
    {
        uint32_t parts;
        int32_t subresource;
    };

    class DAZE_API PSyncCounter
    {
    public:
        // The callable run on every round of a wait.
        using WaitCallback = std::function<void()>;
        // Lets the calling thread run queued tasks of the task system for that many milliseconds
        // (spinning when idle, lowest priority); does nothing on a thread the task system does not know.
        using HelpFunction = void (*)(float milliseconds);

        // How long one round of a wait helps the task system.
        static constexpr float kWaitHelpMilliseconds = 0.05f;

        // Count 0; the flag says whether the owner's binding records into a graphics command list.
        explicit PSyncCounter(uint8_t needsGraphicsCommandList);
        // Callers wait first: the count left is not looked at.
        virtual ~PSyncCounter();
        PSyncCounter(const PSyncCounter&) = delete;
        PSyncCounter& operator=(const PSyncCounter&) = delete;

        // The owner's name, for reports.
        virtual const char* getName() const = 0;
        // Called when the last unit of pending work is done (releasePending brought the count to
        // 0); the base does nothing. An owner may delete itself here.
        virtual void onReleased();
        // One step of the owner's binding on a render context; the base does nothing.
        virtual void bind(Platform::pltRenderContext* context, PUploadRequest& request);
        // The owner's unbinding on a render context; the base does nothing.
        virtual void unbind(Platform::pltRenderContext* context);
        // Appends the device memory sizes of what the owner binds; the base appends nothing.
        virtual void collectDeviceSizes(CommonCore::ccVector<uint32_t>& sizes);

        // Until the count is 0 or below: lets the thread run queued tasks for 0.05 ms, then calls the
        // wait callback when one is set. Returns at once, without a callback, at 0.
        void wait();

        // One more unit of pending work.
        void addPending();
        // One unit of pending work done; the call that brings the count from 1 to 0 calls
        // onReleased (after which the owner may be gone).
        void releasePending();

        int64_t getPendingCount() const { return m_pendingCount.load(std::memory_order_acquire); }
        uint8_t needsGraphicsCommandList() const { return m_needsGraphicsCommandList; }

        // Replaces the process-wide wait callback (held by value); s_clearWaitCallback drops it.
        static void s_setWaitCallback(WaitCallback callback);
        static void s_clearWaitCallback();
        static bool s_hasWaitCallback();
        // The task system installs how a waiting thread helps it (null: waits only poll).
        static void s_setHelpFunction(HelpFunction help);
        static HelpFunction s_getHelpFunction();

    private:
        std::atomic<int64_t> m_pendingCount{0};
        uint8_t m_needsGraphicsCommandList;
    };
}
