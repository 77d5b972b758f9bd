// PRenderDevice: the render device. Its static services are what the scene core asks of the device
// for device-bound objects: creating an object's platform resource, uploading it on a render context
// and making a texture resident. Its one instance, made by the platform object, holds the creation
// flags, the frame counter and the capabilities that the start-up reads. It sits on the platform's
// recording render device.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PSyncCounter.h"

#include <cstdint>

namespace Platform
{
    struct pltCommandList;
    struct pltRenderContext;
}

namespace DAZE
{
    class PRenderDeviceBound;
    class PTexture;

    class DAZE_API PRenderDevice
    {
    public:
        // The device made by the platform object (PWin32Application::createRenderDevice); the instance
        // while it exists. Direct3D 12 or 11, the two device-creation flags and the DRED-report switch.
        PRenderDevice(bool direct3D12, bool creationFlag0, bool creationFlag1, bool dredReport);
        PRenderDevice(const PRenderDevice&) = delete;
        PRenderDevice& operator=(const PRenderDevice&) = delete;
        virtual ~PRenderDevice();
        // The device, null when none exists.
        static PRenderDevice* s_getInstance();

        bool isDirect3D12() const { return m_direct3D12; }
        bool getCreationFlag(uint32_t index) const { return index < 2 && m_creationFlags[index]; }
        bool isDredReportEnabled() const { return m_dredReport; }

        // The device's main render context (the platform's main context).
        Platform::pltRenderContext* getMainContext() const;
        // Begins recording a command list on the context: a free list of kind 0 of the platform device,
        // initialised on first use. False when none is free, for a null context, or while a list is
        // being recorded already (one at a time).
        bool beginCommandList(Platform::pltRenderContext* context);
        // Ends the recording on the context and executes the list; false when none is recorded there.
        bool endCommandList(Platform::pltRenderContext* context);

        // Begins a frame; true when the device can draw this frame (always, headless).
        bool beginFrame();
        // Ends the frame begun by beginFrame; the frame counter advances. Nothing outside a frame.
        void endFrame();
        // Frames ended since creation (the index of the frame-time ring).
        uint32_t getFrameCounter() const { return m_frameCounter; }
        // Whether a frame was begun and not yet ended; endFrame without one does nothing.
        bool isInFrame() const { return m_inFrame; }

        // Whether the vertex shader can select the render-target array index: no, headless.
        bool canSelectRenderTargetIndexInVertexShader() const { return false; }
        // Whether resources can be created on the loading threads: yes, the recording device has no
        // thread affinity.
        bool supportsResourceCreationOnLoadingThreads() const { return true; }
        // The dedicated video memory in bytes: none, headless.
        uint64_t getDedicatedVideoMemory() const { return 0; }

        // The device's create operation for the object's kind: the new platform resource.
        static void* createResource(PRenderDeviceBound* object);
        // The context's upload operation for the object's kind, given the step; on success the parts
        // it brought up to date leave the object's upload mask and its change count rises.
        static bool uploadObject(Platform::pltRenderContext* context, PRenderDeviceBound* object, const PUploadRequest& request);
        // After a successful upload: when the flags ask to release the CPU-side data after upload, the
        // second part is uploaded, the keep-source-data rule allows it and the data is present, the
        // data is released (releaseData with the flags shifted right by 3) and "localData" cleared.
        static void releaseDataAfterUpload(PRenderDeviceBound* object);
        // Under the texture's lock: creates its platform resource when missing (both parts to
        // upload), uploads the parts the step asks for and applies the release rule. Non-zero on
        // success; 0 when the upload failed.
        static uint32_t makeTextureResident(Platform::pltRenderContext* context, PTexture* texture, PUploadRequest& request);

    private:
        bool m_direct3D12;
        bool m_creationFlags[2];
        bool m_dredReport;
        bool m_inFrame = false;
        Platform::pltCommandList* m_recordingList = nullptr;
        Platform::pltRenderContext* m_recordingContext = nullptr;
        uint32_t m_frameCounter = 0;
    };
}
