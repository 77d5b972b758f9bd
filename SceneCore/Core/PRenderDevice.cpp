// The render device's services for device-bound scene objects.
#include "SceneCore/Core/PRenderDevice.h"

#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PTexture.h"

namespace DAZE
{
    void* PRenderDevice::createResource(PRenderDeviceBound* object)
    {
        return Platform::renderDeviceCreateResource(object->getResourceKind(), object);
    }

    bool PRenderDevice::uploadObject(Platform::pltRenderContext* context, PRenderDeviceBound* object, const PUploadRequest& request)
    {
        if (!Platform::renderContextUpload(context, object->getResourceKind(), object, request.parts, request.subresource))
            return false;
        const uint8_t uploaded = uint8_t(request.parts & object->getUploadMask() & PRenderDeviceBound::kAllParts);
        if (uploaded != 0)
        {
            object->setUploadMask(uint8_t(object->getUploadMask() & ~uploaded));
            object->raiseChangeCount();
        }
        return true;
    }

    void PRenderDevice::releaseDataAfterUpload(PRenderDeviceBound* object)
    {
        const uint16_t flags = object->getFlags();
        const bool discard = (flags & PRenderDeviceBound::FLAG_DISCARD_LOCAL_AFTER_BIND) != 0;
        const bool secondPartUploaded = (object->getUploadMask() & 2) == 0;
        const bool mayRelease =
            (flags & PRenderDeviceBound::FLAG_KEEP_LOCAL_AFTER_BIND_EDITOR) == 0 || !PRenderDeviceBound::s_getKeepSourceData();
        const bool present = (flags & PRenderDeviceBound::FLAG_LOCAL_DATA) != 0;
        if (discard && secondPartUploaded && mayRelease && present)
        {
            object->releaseData(uint32_t(flags) >> PRenderDeviceBound::kReleasePartShift, flags);
            object->setFlags(uint16_t(object->getFlags() & ~PRenderDeviceBound::FLAG_LOCAL_DATA));
        }
    }

    uint32_t PRenderDevice::makeTextureResident(Platform::pltRenderContext* context, PTexture* texture, PUploadRequest& request)
    {
        PCriticalSection& lock = texture->getLock();
        lock.lock();
        if (texture->getPlatformResource() == nullptr)
        {
            texture->setPlatformResource(createResource(texture));
            texture->setUploadMask(PRenderDeviceBound::kAllParts);
            texture->raiseChangeCount();
        }
        uint32_t result = 1;
        if ((request.parts & texture->getUploadMask()) != 0)
        {
            if (uploadObject(context, texture, request))
                releaseDataAfterUpload(texture);
            else
                result = 0;
        }
        lock.unlock();
        return result;
    }
}
