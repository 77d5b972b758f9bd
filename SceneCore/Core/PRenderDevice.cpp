// The render device's services for device-bound scene objects.
#include "SceneCore/Core/PRenderDevice.h"

#include "Platform/RenderDevice/pltRenderDevice.h"
#include "SceneCore/Core/PRenderDeviceBound.h"
#include "SceneCore/Core/PTexture.h"

namespace DAZE
{
    namespace
    {
        PRenderDevice* s_device = nullptr;
    }

    PRenderDevice::PRenderDevice(bool direct3D12, bool creationFlag0, bool creationFlag1, bool dredReport)
        : m_direct3D12(direct3D12), m_creationFlags{creationFlag0, creationFlag1}, m_dredReport(dredReport)
    {
        if (s_device == nullptr)
            s_device = this;
    }

    PRenderDevice::~PRenderDevice()
    {
        if (s_device == this)
            s_device = nullptr;
    }

    PRenderDevice* PRenderDevice::s_getInstance() { return s_device; }

    Platform::pltRenderContext* PRenderDevice::getMainContext() const { return Platform::renderDeviceMainContext(); }

    bool PRenderDevice::beginCommandList(Platform::pltRenderContext* context)
    {
        if (context == nullptr || m_recordingList != nullptr)
            return false;
        Platform::pltCommandList* list = Platform::renderDeviceAcquireCommandList(0);
        if (list == nullptr)
            return false;
        if (!Platform::commandListIsInitialised(list))
            Platform::commandListInitialise(list, "PRenderDevice main command list", context);
        Platform::renderContextBeginRecording(context, list);
        m_recordingList = list;
        m_recordingContext = context;
        return true;
    }

    bool PRenderDevice::endCommandList(Platform::pltRenderContext* context)
    {
        if (context == nullptr || context != m_recordingContext || m_recordingList == nullptr)
            return false;
        Platform::renderContextEndRecording(context);
        Platform::pltCommandList* list = m_recordingList;
        m_recordingList = nullptr;
        m_recordingContext = nullptr;
        Platform::renderDeviceExecuteCommandLists(&list, 1);
        return true;
    }

    bool PRenderDevice::beginFrame()
    {
        m_inFrame = true;
        return true;
    }

    void PRenderDevice::endFrame()
    {
        if (!m_inFrame)
            return;
        m_inFrame = false;
        ++m_frameCounter;
    }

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
