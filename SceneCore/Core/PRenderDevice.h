// PRenderDevice: what the scene core asks of the render device for device-bound objects: creating
// an object's platform resource, uploading it on a render context and making a texture resident.
// It sits on the platform's render device.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PSyncCounter.h"

#include <cstdint>

namespace DAZE
{
    class PRenderDeviceBound;
    class PTexture;

    class DAZE_API PRenderDevice
    {
    public:
        PRenderDevice() = delete;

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
    };
}
