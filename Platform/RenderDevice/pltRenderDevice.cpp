// The recording render device of the headless build.
#include "Platform/RenderDevice/pltRenderDevice.h"

#include "Platform/Thread/pltThread.h"

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>

namespace Platform
{
    struct pltCommandList
    {
        uint32_t id = 0;
        bool initialised = false;
        bool free = true;
    };

    struct pltRenderContext
    {
        uint32_t id = 0;
        pltCommandList* recording = nullptr;
    };

    namespace
    {
        // The device's state; one lock guards it (the device lock is a second, recursive lock that
        // the callers take around device work).
        struct DeviceState
        {
            std::mutex lock;
            std::vector<pltRenderDeviceCall> calls;
            std::vector<std::unique_ptr<pltCommandList>> lists;
            pltRenderContext mainContext;
            std::vector<std::unique_ptr<pltRenderContext>> threadContexts;
            std::unordered_map<uint32_t, pltRenderContext*> contextByThread;
            std::set<uintptr_t> liveResources;
            uintptr_t nextResource = 1;
            pltUploadResponder uploadResponder = nullptr;
        };

        DeviceState& state()
        {
            static DeviceState s_state;
            return s_state;
        }

        std::recursive_mutex& deviceLock()
        {
            static std::recursive_mutex s_lock;
            return s_lock;
        }

        pltRenderDeviceCall makeCall(pltRenderDeviceCallKind kind)
        {
            pltRenderDeviceCall call;
            call.kind = kind;
            call.threadId = currentThreadId();
            return call;
        }
    }

    void renderDeviceReset(uint32_t freeCommandLists)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        s.calls.clear();
        s.lists.clear();
        for (uint32_t i = 0; i < freeCommandLists; ++i)
        {
            auto list = std::make_unique<pltCommandList>();
            list->id = i + 1;
            s.lists.push_back(std::move(list));
        }
        s.mainContext = pltRenderContext{};
        s.threadContexts.clear();
        s.contextByThread.clear();
        s.liveResources.clear();
        s.uploadResponder = nullptr;
    }

    std::vector<pltRenderDeviceCall> renderDeviceCalls()
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return s.calls;
    }

    pltUploadResponder setRenderDeviceUploadResponder(pltUploadResponder responder)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        pltUploadResponder previous = s.uploadResponder;
        s.uploadResponder = responder;
        return previous;
    }

    void renderDeviceLock()
    {
        deviceLock().lock();
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        s.calls.push_back(makeCall(pltRenderDeviceCallKind::Lock));
    }

    void renderDeviceUnlock()
    {
        {
            DeviceState& s = state();
            std::lock_guard<std::mutex> guard(s.lock);
            s.calls.push_back(makeCall(pltRenderDeviceCallKind::Unlock));
        }
        deviceLock().unlock();
    }

    pltCommandList* renderDeviceAcquireCommandList(uint8_t kind)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        pltCommandList* given = nullptr;
        for (auto& list : s.lists)
        {
            if (list->free)
            {
                list->free = false;
                given = list.get();
                break;
            }
        }
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::AcquireCommandList);
        call.commandListKind = kind;
        call.commandList = given != nullptr ? given->id : 0;
        s.calls.push_back(std::move(call));
        return given;
    }

    bool commandListIsInitialised(const pltCommandList* list)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return list->initialised;
    }

    void commandListInitialise(pltCommandList* list, const char* name, pltRenderContext* context)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        list->initialised = true;
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::InitialiseCommandList);
        call.commandList = list->id;
        call.context = context != nullptr ? context->id : 0;
        call.name = name != nullptr ? name : "";
        s.calls.push_back(std::move(call));
    }

    uint32_t commandListId(const pltCommandList* list) { return list != nullptr ? list->id : 0; }

    void renderDeviceExecuteCommandLists(pltCommandList* const* lists, uint32_t count)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::ExecuteCommandLists);
        for (uint32_t i = 0; i < count; ++i)
        {
            call.lists.push_back(lists[i]->id);
            lists[i]->free = true;
        }
        s.calls.push_back(std::move(call));
    }

    pltRenderContext* renderDeviceMainContext() { return &state().mainContext; }

    pltRenderContext* renderDeviceThreadContext()
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        const uint32_t thread = currentThreadId();
        auto found = s.contextByThread.find(thread);
        if (found != s.contextByThread.end())
            return found->second;
        auto context = std::make_unique<pltRenderContext>();
        context->id = uint32_t(s.threadContexts.size()) + 1;
        pltRenderContext* result = context.get();
        s.threadContexts.push_back(std::move(context));
        s.contextByThread.emplace(thread, result);
        return result;
    }

    uint32_t renderContextId(const pltRenderContext* context) { return context->id; }

    void renderContextBeginRecording(pltRenderContext* context, pltCommandList* list)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        context->recording = list;
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::BeginRecording);
        call.context = context->id;
        call.commandList = list != nullptr ? list->id : 0;
        s.calls.push_back(std::move(call));
    }

    uint32_t renderContextEndRecording(pltRenderContext* context)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::EndRecording);
        call.context = context->id;
        call.commandList = context->recording != nullptr ? context->recording->id : 0;
        context->recording = nullptr;
        s.calls.push_back(std::move(call));
        return 0;
    }

    bool renderContextUpload(pltRenderContext* context, uint32_t resourceKind, const void* object, uint32_t parts, int32_t subresource)
    {
        pltUploadResponder responder;
        {
            DeviceState& s = state();
            std::lock_guard<std::mutex> guard(s.lock);
            responder = s.uploadResponder;
        }
        // The responder runs outside the state lock: it may look at the device itself.
        const bool result = responder == nullptr || responder(resourceKind, object, parts, subresource);
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::Upload);
        call.context = context->id;
        call.commandList = context->recording != nullptr ? context->recording->id : 0;
        call.resourceKind = resourceKind;
        call.object = object;
        call.parts = parts;
        call.subresource = subresource;
        call.result = result;
        s.calls.push_back(std::move(call));
        return result;
    }

    void* renderDeviceCreateResource(uint32_t resourceKind, const void* object)
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        // The token is a serial number, never dereferenced: a resource outliving a reset is harmless.
        const uintptr_t token = s.nextResource++;
        s.liveResources.insert(token);
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::CreateResource);
        call.resourceKind = resourceKind;
        call.object = object;
        s.calls.push_back(std::move(call));
        return reinterpret_cast<void*>(token);
    }

    void renderDeviceReleaseResource(uint32_t resourceKind, const void* object, void* resource)
    {
        if (resource == nullptr)
            return;
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        s.liveResources.erase(reinterpret_cast<uintptr_t>(resource));
        pltRenderDeviceCall call = makeCall(pltRenderDeviceCallKind::ReleaseResource);
        call.resourceKind = resourceKind;
        call.object = object;
        s.calls.push_back(std::move(call));
    }

    uint32_t renderDeviceLiveResourceCount()
    {
        DeviceState& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        return uint32_t(s.liveResources.size());
    }
}
