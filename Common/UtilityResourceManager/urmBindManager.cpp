// The bind manager and its binding and unbinding tasks.
#include "Common/UtilityResourceManager/urmBindManager.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

#include <new>
#include <utility>

namespace Korrin
{
    std::atomic<urmBindManager*> urmBindManager::s_instance{nullptr};
    std::atomic<int64_t> urmBindManager::s_liveBindingTasks{0};
    std::atomic<int64_t> urmBindManager::s_liveUnbindingTasks{0};

    namespace
    {
        // Holds the render device for the calling thread.
        class DeviceLock
        {
        public:
            DeviceLock() { Platform::renderDeviceLock(); }
            ~DeviceLock() { Platform::renderDeviceUnlock(); }
            DeviceLock(const DeviceLock&) = delete;
            DeviceLock& operator=(const DeviceLock&) = delete;
        };

        urmBindObjectsTask* makeStep(DAZE::PSyncCounter* owner, uint32_t mode, uint32_t index, Platform::pltCommandList* list,
                                     int32_t priority, int32_t lane)
        {
            const DAZE::PUploadRequest request{mode, int32_t(index)};
            urmBindObjectsTask* task = new urmBindObjectsTask(owner, list, request);
            task->setPriority(priority);
            task->setLane(lane);
            return task;
        }

        ExecuteBindingTask* makeExecution(DAZE::PSyncCounter* owner, CommonCore::ccVector<Platform::pltCommandList*>& lists,
                                          int32_t priority)
        {
            ExecuteBindingTask* task = new ExecuteBindingTask(owner, lists);
            task->setPriority(priority);
            return task;
        }
    }

    // ---- The manager ----

    urmBindManager::urmBindManager() { m_pendingBytesLock.initialize(); }

    urmBindManager::~urmBindManager() { m_pendingBytesLock.terminate(); }

    urmBindManager* urmBindManager::s_create()
    {
        urmBindManager* manager = s_getInstance();
        if (manager != nullptr)
            return manager;
        manager = new urmBindManager();
        s_instance.store(manager, std::memory_order_release);
        DAZE::PSyncCounter::s_setWaitCallback([] {});
        return manager;
    }

    void urmBindManager::s_destroy()
    {
        urmBindManager* manager = s_instance.exchange(nullptr, std::memory_order_acq_rel);
        if (manager == nullptr)
            return;
        delete manager;
        DAZE::PSyncCounter::s_clearWaitCallback();
    }

    void urmBindManager::bindObjects(DAZE::PSyncCounter* owner, int32_t priority, const CommonCore::ccVector<uint32_t>* indices,
                                     uthTask* follower)
    {
        const bool singleStep = isSingleStep();
        const bool wantsCommandList = owner->needsGraphicsCommandList() != 0;
        urmBindObjectsTask* first = nullptr;
        uthTask* last = nullptr;

        if (indices == nullptr)
        {
            Platform::pltCommandList* list = nullptr;
            int32_t recordingLane = kWorkerLane;
            uint32_t extraMode = 0;
            if (wantsCommandList)
            {
                list = Platform::renderDeviceAcquireCommandList(kCommandListKind);
                if (list == nullptr && follower != nullptr)
                {
                    extraMode = urmEBindMode_NoCommandList;
                    recordingLane = kMainThreadLane;
                }
            }
            urmBindObjectsTask* recording;
            if (!singleStep)
            {
                first = makeStep(owner, urmEBindMode_Prepare, kWholeOwner, nullptr, priority, kMainThreadLane);
                recording = makeStep(owner, urmEBindMode_Record + extraMode, kWholeOwner, list, priority, recordingLane);
                recording->addDependency(first);
            }
            else
            {
                first = makeStep(owner, urmEBindMode_Both + extraMode, kWholeOwner, list, priority, recordingLane);
                recording = first;
            }
            last = recording;
            if (list != nullptr)
            {
                CommonCore::ccVector<Platform::pltCommandList*> lists;
                lists.push_back(list);
                ExecuteBindingTask* execution = makeExecution(owner, lists, priority);
                execution->addDependency(recording);
                last = execution;
            }
        }
        else
        {
            first = makeStep(owner, urmEBindMode_Prepare, kWholeOwner, nullptr, priority, singleStep ? kWorkerLane : kMainThreadLane);
            uthTask* previous = first;
            CommonCore::ccVector<Platform::pltCommandList*> lists;
            for (uint32_t i = 0; i < indices->size(); ++i)
            {
                Platform::pltCommandList* list = nullptr;
                if (wantsCommandList)
                {
                    list = Platform::renderDeviceAcquireCommandList(kCommandListKind);
                    if (list != nullptr)
                        lists.push_back(list);
                }
                urmBindObjectsTask* step = makeStep(owner, urmEBindMode_Record, (*indices)[i], list, priority, kWorkerLane);
                step->addDependency(previous);
                previous = step;
            }
            last = previous;
            if (lists.size() != 0)
            {
                ExecuteBindingTask* execution = makeExecution(owner, lists, priority);
                execution->addDependency(previous);
                last = execution;
            }
        }

        if (follower != nullptr)
            follower->addDependency(last);
        first->submit();
    }

    void urmBindManager::bindObjectsBefore(DAZE::PSyncCounter* owner, int32_t priority, uthTask* follower)
    {
        bindObjects(owner, priority, nullptr, follower);
    }

    void urmBindManager::bindObjectsBefore(DAZE::PSyncCounter* owner, int32_t priority, uthTask* follower, bool)
    {
        bindObjects(owner, priority, nullptr, follower);
    }

    void urmBindManager::bindObjectIndices(DAZE::PSyncCounter* owner, const CommonCore::ccVector<uint32_t>& indices, int32_t priority)
    {
        bindObjects(owner, priority, &indices, nullptr);
    }

    void urmBindManager::unbindObjects(DAZE::PSyncCounter* owner, int32_t priority)
    {
        urmUnbindObjectsTask* task = new urmUnbindObjectsTask(owner);
        task->setPriority(priority);
        task->submit();
    }

    void urmBindManager::update() {}

    uint64_t urmBindManager::addPendingBytes(uint64_t n)
    {
        // Under the same lock as the removal: an unlocked addition could lose a concurrent update.
        m_pendingBytesLock.lock();
        m_pendingBytes += n;
        m_pendingBytesLock.unlock();
        return n;
    }

    void urmBindManager::removePendingBytes(uint64_t n)
    {
        m_pendingBytesLock.lock();
        m_pendingBytes -= n;
        m_pendingBytesLock.unlock();
    }

    uint64_t urmBindManager::getPendingBytes()
    {
        m_pendingBytesLock.lock();
        const uint64_t bytes = m_pendingBytes;
        m_pendingBytesLock.unlock();
        return bytes;
    }

    uint64_t urmBindManager::estimateDeviceMemory(DAZE::PSyncCounter* owner)
    {
        CommonCore::ccVector<uint32_t> sizes;
        sizes.reserve(kDeviceSizeListCapacity);
        owner->collectDeviceSizes(sizes);
        uint64_t total = 0;
        for (uint32_t i = 0; i < sizes.size(); ++i)
        {
            // Rounded in 64 bits: a size near 4 GiB must not wrap to 0.
            total += (uint64_t(sizes[i]) + (kDeviceSizeGranularity - 1)) & ~(kDeviceSizeGranularity - 1);
        }
        return total;
    }

    urmBindWaitResult* urmBindManager::createBindWaitResult() { return new urmBindWaitResult(); }

    // ---- Tasks ----

    urmBindObjectsTask::urmBindObjectsTask(DAZE::PSyncCounter* owner, Platform::pltCommandList* commandList,
                                           const DAZE::PUploadRequest& request)
        : uthTask("urmBindObjectsTask", kColour, "Objects Binding"), m_owner(owner), m_commandList(commandList), m_request(request)
    {
        urmBindManager::s_liveBindingTasks.fetch_add(1, std::memory_order_acq_rel);
        m_owner->addPending();
    }

    urmBindObjectsTask::~urmBindObjectsTask()
    {
        // The owner first: once the live count shows the task gone, its owner was released too.
        m_owner->releasePending();
        urmBindManager::s_liveBindingTasks.fetch_sub(1, std::memory_order_acq_rel);
    }

    void urmBindObjectsTask::doWork(uthWorkerThread*)
    {
        Platform::pltRenderContext* context = Platform::renderDeviceThreadContext();
        if (m_commandList != nullptr)
        {
            if (!Platform::commandListIsInitialised(m_commandList))
                Platform::commandListInitialise(m_commandList, urmBindManager::kCommandListName, context);
            Platform::renderContextBeginRecording(context, m_commandList);
            m_owner->bind(context, m_request);
            Platform::renderContextEndRecording(context);
        }
        else
        {
            m_owner->bind(context, m_request);
        }
    }

    ExecuteBindingTask::ExecuteBindingTask(DAZE::PSyncCounter* owner, CommonCore::ccVector<Platform::pltCommandList*>& commandLists)
        : uthMainThreadTask("ExecuteBindingTask", 0xFFFFFFFFu, nullptr), m_owner(owner), m_commandLists(std::move(commandLists))
    {
        setLane(urmBindManager::kMainThreadLane);
        urmBindManager::s_liveBindingTasks.fetch_add(1, std::memory_order_acq_rel);
        m_owner->addPending();
    }

    ExecuteBindingTask::~ExecuteBindingTask()
    {
        m_owner->releasePending();
        urmBindManager::s_liveBindingTasks.fetch_sub(1, std::memory_order_acq_rel);
    }

    void ExecuteBindingTask::run(uthWorkerThread*)
    {
        DeviceLock lock;
        Platform::renderDeviceExecuteCommandLists(m_commandLists.data(), m_commandLists.size());
        DAZE::PUploadRequest request{urmEBindMode_Final, int32_t(urmBindManager::kWholeOwner)};
        m_owner->bind(Platform::renderDeviceMainContext(), request);
    }

    urmUnbindObjectsTask::urmUnbindObjectsTask(DAZE::PSyncCounter* owner)
        : uthTask("urmUnbindObjectsTask", kColour, "Objects Unbinding"), m_owner(owner)
    {
        setLane(urmBindManager::kWorkerLane);
        urmBindManager::s_liveUnbindingTasks.fetch_add(1, std::memory_order_acq_rel);
        m_owner->addPending();
    }

    urmUnbindObjectsTask::~urmUnbindObjectsTask()
    {
        m_owner->releasePending();
        urmBindManager::s_liveUnbindingTasks.fetch_sub(1, std::memory_order_acq_rel);
    }

    void urmUnbindObjectsTask::doWork(uthWorkerThread*) { m_owner->unbind(Platform::renderDeviceThreadContext()); }

    // ---- Waiting for the end of binding ----

    bool urmBindWaitResult::isDone()
    {
        return uint32_t(urmBindManager::s_getLiveBindingTasks()) == 0 || m_cancelled.load(std::memory_order_acquire) != 0;
    }

    void urmBindWaitResult::wait() { uthTaskManager::s_helpForMilliseconds(1.0f); }

    bool urmBindWaitResult::isCancelled()
    {
        m_cancelled.store(1, std::memory_order_release);
        return true;
    }

    uint32_t urmBindWaitResult::getResult() { return 0; }
}
