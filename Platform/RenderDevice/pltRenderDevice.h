// The render device of the headless build: a device that keeps no GPU state but records every
// call made of it (command lists handed out, initialised, recorded into and executed; platform
// resources created, uploaded and released; the device lock), so that tests can check which calls
// were made, on which thread and in which order. Its answers are deterministic and set by tests.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    // A command list of the device; opaque outside the device.
    struct pltCommandList;
    // A render context: the main context or the context of one thread; opaque outside the device.
    struct pltRenderContext;

    // Kinds of platform resource, one per kind of device-bound scene object.
    enum pltRenderResourceKind : uint32_t
    {
        kPltResourceShaderGroupPass = 0,
        kPltResourceTexture = 1,
        kPltResourceDataBlock = 2,
        kPltResourceIndexSource = 3,
        kPltResourceShaderInstance = 4,
        kPltResourceAnimation = 5,
        kPltResourceKindCount = 6,
    };

    enum class pltRenderDeviceCallKind : uint32_t
    {
        AcquireCommandList,    // kind; commandList = the list given (0 for none)
        InitialiseCommandList, // commandList, name, context = the context whose device was given
        BeginRecording,        // context, commandList
        EndRecording,          // context, commandList
        CreateResource,        // resourceKind, object
        Upload,                // context, resourceKind, object, parts, subresource, result
        ReleaseResource,       // resourceKind, object
        ExecuteCommandLists,   // lists (their ids, in order)
        Lock,
        Unlock,
    };

    // One recorded call. Fields a call does not use stay 0 (object null, name empty).
    struct pltRenderDeviceCall
    {
        pltRenderDeviceCallKind kind = pltRenderDeviceCallKind::Lock;
        uint32_t threadId = 0;
        uint32_t context = 0;     // context id: 0 the main context, 1 and up the thread contexts
        uint32_t commandList = 0; // command-list id, 1 and up; 0 for none
        uint32_t resourceKind = 0;
        uint32_t commandListKind = 0;
        const void* object = nullptr;
        uint32_t parts = 0;
        int32_t subresource = 0;
        bool result = false;
        std::string name;
        std::vector<uint32_t> lists;
    };

    // Answers an upload: true when it succeeded.
    using pltUploadResponder = bool (*)(uint32_t resourceKind, const void* object, uint32_t parts, int32_t subresource);

    // Forgets every call, every context and every command list; freeCommandLists lists become
    // available (ids 1 to freeCommandLists, not initialised); uploads succeed again. No call may be
    // in flight.
    PLT_API void renderDeviceReset(uint32_t freeCommandLists);
    // A copy of the calls recorded since the last reset, in the order they were made.
    PLT_API std::vector<pltRenderDeviceCall> renderDeviceCalls();
    // Installs the function that answers uploads (null: every upload succeeds); returns the previous one.
    PLT_API pltUploadResponder setRenderDeviceUploadResponder(pltUploadResponder responder);

    // The device lock: recursive, one thread at a time.
    PLT_API void renderDeviceLock();
    PLT_API void renderDeviceUnlock();

    // A free command list of the kind, or null when none is free. Executed lists are free again,
    // and stay initialised.
    PLT_API pltCommandList* renderDeviceAcquireCommandList(uint8_t kind);
    PLT_API bool commandListIsInitialised(const pltCommandList* list);
    // Initialises the list with an empty render pass setup, a name and the device of the context.
    PLT_API void commandListInitialise(pltCommandList* list, const char* name, pltRenderContext* context);
    PLT_API uint32_t commandListId(const pltCommandList* list);
    // Executes the lists in order and makes them free again.
    PLT_API void renderDeviceExecuteCommandLists(pltCommandList* const* lists, uint32_t count);

    // The device's main render context and the context of the calling thread (made on first use).
    PLT_API pltRenderContext* renderDeviceMainContext();
    PLT_API pltRenderContext* renderDeviceThreadContext();
    PLT_API uint32_t renderContextId(const pltRenderContext* context);
    // Recording into a command list; stopping returns 0.
    PLT_API void renderContextBeginRecording(pltRenderContext* context, pltCommandList* list);
    PLT_API uint32_t renderContextEndRecording(pltRenderContext* context);
    // Uploads parts of an object's platform resource (subresource -1: all); the responder's answer.
    PLT_API bool renderContextUpload(pltRenderContext* context, uint32_t resourceKind, const void* object, uint32_t parts,
                                     int32_t subresource);

    // Creates the platform resource of an object: a non-null token that names it until released.
    PLT_API void* renderDeviceCreateResource(uint32_t resourceKind, const void* object);
    // Releases a platform resource made by renderDeviceCreateResource; null does nothing.
    PLT_API void renderDeviceReleaseResource(uint32_t resourceKind, const void* object, void* resource);
    // Platform resources created and not yet released.
    PLT_API uint32_t renderDeviceLiveResourceCount();
}
