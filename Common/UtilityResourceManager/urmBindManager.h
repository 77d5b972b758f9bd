// urmBindManager: turns the binding of a device-bound owner (a PSyncCounter) into a short chain of
// tasks: a preparing step, a recording step that may fill a graphics command list on a worker, and
// a step on the main thread that submits the recorded command lists; and its unbinding into one
// task. The owner does the work through its bind and unbind operations.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccVector.h"
#include "Common/UtilityThreading/uthAsyncResult.h"
#include "Common/UtilityThreading/uthTaskManager.h"
#include "SceneCore/Core/DAZEOS.h"
#include "SceneCore/Core/PSyncCounter.h"

#include <atomic>
#include <cstdint>

namespace Platform
{
    struct pltCommandList;
}

namespace Korrin
{
    class urmBindWaitResult;

    // Step modes of a binding, compared by the owner with each object's upload mask.
    enum urmEBindMode : uint32_t
    {
        urmEBindMode_Prepare = 1,
        urmEBindMode_Record = 2,
        urmEBindMode_Both = 3,
        // Added to the recording step when an owner that wants a command list got none while a
        // follower task waits; alone, the final step after the command lists were executed.
        urmEBindMode_NoCommandList = 4,
        urmEBindMode_Final = 4,
    };

    class CC_API urmBindManager
    {
    public:
        // The device memory budget of the manager.
        static constexpr uint64_t kDeviceMemoryBudget = 0x20000000;
        // The step index that means the whole owner.
        static constexpr uint32_t kWholeOwner = 0xFFFFFFFFu;
        // The kind of command list the recording steps ask the device for.
        static constexpr uint8_t kCommandListKind = 2;
        // Lanes: the main thread's, and the workers'.
        static constexpr int32_t kMainThreadLane = 1;
        static constexpr int32_t kWorkerLane = 6;
        // Room of the list that estimateDeviceMemory asks the owner to fill.
        static constexpr uint32_t kDeviceSizeListCapacity = 32;
        // Device sizes are counted in whole blocks of this many bytes.
        static constexpr uint64_t kDeviceSizeGranularity = 65536;
        // The name of the command lists the bind tasks initialise.
        static constexpr const char* kCommandListName = "BindObjectsGraphicsCommandList";

        // Creates the one manager when none exists (and installs a wait hook that does nothing into
        // the sync counters); returns it.
        static urmBindManager* s_create();
        // Destroys the manager and clears the pointer and the wait hook.
        static void s_destroy();
        static urmBindManager* s_getInstance() { return s_instance.load(std::memory_order_acquire); }

        // Schedules the binding of an owner at a task priority (0 to 6): the whole owner when indices
        // is null, else one recording step per index in list order; a follower, when given, waits for
        // the last task of the chain. The first task is submitted; the others follow it.
        void bindObjects(DAZE::PSyncCounter* owner, int32_t priority, const CommonCore::ccVector<uint32_t>* indices, uthTask* follower);
        void bindObjectsBefore(DAZE::PSyncCounter* owner, int32_t priority, uthTask* follower);
        // The same; the boolean is not used.
        void bindObjectsBefore(DAZE::PSyncCounter* owner, int32_t priority, uthTask* follower, bool unused);
        void bindObjectIndices(DAZE::PSyncCounter* owner, const CommonCore::ccVector<uint32_t>& indices, int32_t priority);
        // Submits one unbinding task of the owner in the workers' lane.
        void unbindObjects(DAZE::PSyncCounter* owner, int32_t priority);
        // The frame's call; there is nothing to do per frame.
        void update();

        // Returns n.
        uint64_t addPendingBytes(uint64_t n);
        void removePendingBytes(uint64_t n);
        uint64_t getPendingBytes();
        uint64_t getDeviceMemoryBudget() const { return m_deviceMemoryBudget; }
        // The sum of the owner's device sizes, each rounded up to a multiple of 65536.
        uint64_t estimateDeviceMemory(DAZE::PSyncCounter* owner);
        // A result that is done once no binding task is left (or once it was cancelled).
        urmBindWaitResult* createBindWaitResult();

        // When set, the preparing and recording steps are one task.
        void setSingleStep(bool singleStep) { m_singleStep.store(singleStep ? 1 : 0, std::memory_order_release); }
        bool isSingleStep() const { return m_singleStep.load(std::memory_order_acquire) != 0; }

        // Binding tasks (bind steps and executions) and unbinding tasks alive in the process.
        static int64_t s_getLiveBindingTasks() { return s_liveBindingTasks.load(std::memory_order_acquire); }
        static int64_t s_getLiveUnbindingTasks() { return s_liveUnbindingTasks.load(std::memory_order_acquire); }

    private:
        friend class urmBindObjectsTask;
        friend class ExecuteBindingTask;
        friend class urmUnbindObjectsTask;

        urmBindManager();
        ~urmBindManager();
        urmBindManager(const urmBindManager&) = delete;
        urmBindManager& operator=(const urmBindManager&) = delete;

        static std::atomic<urmBindManager*> s_instance;
        static std::atomic<int64_t> s_liveBindingTasks;
        static std::atomic<int64_t> s_liveUnbindingTasks;

        std::atomic<uint8_t> m_singleStep{0};
        uint64_t m_pendingBytes = 0;
        DAZE::PCriticalSection m_pendingBytesLock;
        uint64_t m_deviceMemoryBudget = kDeviceMemoryBudget;
    };

    // One step of a binding on a worker: with a command list, records the owner's bind into it.
    class CC_API urmBindObjectsTask : public uthTask
    {
    public:
        static constexpr uint32_t kColour = 0xFF00D8;

        urmBindObjectsTask(DAZE::PSyncCounter* owner, Platform::pltCommandList* commandList, const DAZE::PUploadRequest& request);
        ~urmBindObjectsTask() override;
        void doWork(uthWorkerThread* worker) override;

        DAZE::PSyncCounter* getOwner() const { return m_owner; }
        Platform::pltCommandList* getCommandList() const { return m_commandList; }
        const DAZE::PUploadRequest& getRequest() const { return m_request; }

    private:
        DAZE::PSyncCounter* m_owner;
        Platform::pltCommandList* m_commandList;
        DAZE::PUploadRequest m_request;
    };

    // The last step of a binding, on the main thread: executes the recorded command lists under the
    // device lock, then runs the owner's final step on the main render context.
    class CC_API ExecuteBindingTask : public uthMainThreadTask
    {
    public:
        // Takes the lists over; the given vector is left empty.
        ExecuteBindingTask(DAZE::PSyncCounter* owner, CommonCore::ccVector<Platform::pltCommandList*>& commandLists);
        ~ExecuteBindingTask() override;
        void run(uthWorkerThread* worker) override;

        DAZE::PSyncCounter* getOwner() const { return m_owner; }
        const CommonCore::ccVector<Platform::pltCommandList*>& getCommandLists() const { return m_commandLists; }

    private:
        DAZE::PSyncCounter* m_owner;
        CommonCore::ccVector<Platform::pltCommandList*> m_commandLists;
    };

    // The unbinding of an owner on a worker.
    class CC_API urmUnbindObjectsTask : public uthTask
    {
    public:
        static constexpr uint32_t kColour = 0xFF00D8;

        explicit urmUnbindObjectsTask(DAZE::PSyncCounter* owner);
        ~urmUnbindObjectsTask() override;
        void doWork(uthWorkerThread* worker) override;

        DAZE::PSyncCounter* getOwner() const { return m_owner; }

    private:
        DAZE::PSyncCounter* m_owner;
    };

    // Done when no binding task is left in the process, or once cancelled.
    class CC_API urmBindWaitResult : public uthAsyncResult
    {
    public:
        urmBindWaitResult() = default;
        bool isDone() override;
        // Lets the calling thread run queued tasks once, for 1 ms.
        void wait() override;
        // Cancels the wait: sets the cancelled flag and returns true.
        bool isCancelled() override;
        // Always 0.
        uint32_t getResult() override;

    private:
        std::atomic<uint8_t> m_cancelled{0};
    };
}
