// Scene objects bound to the render device.
#include "SceneCore/Core/PRenderDeviceBound.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    int32_t PRenderDeviceBound::s_localDataAttributeId = 0;
    int32_t PRenderDeviceBound::s_automaticBindAttributeId = 0;
    int32_t PRenderDeviceBound::s_discardLocalAfterBindAttributeId = 0;
    int32_t PRenderDeviceBound::s_keepLocalAfterBindEditorAttributeId = 0;
    std::atomic<uint8_t> PRenderDeviceBound::s_keepSourceData{0};

    namespace
    {
        PAttributeDefinition s_boundAttributes[] = {
            {"localData", &PRenderDeviceBound::s_localDataAttributeId, PAT_INT32},
            {"automaticBind", &PRenderDeviceBound::s_automaticBindAttributeId, PAT_INT32},
            {"discardLocalAfterBind", &PRenderDeviceBound::s_discardLocalAfterBindAttributeId, PAT_INT32},
            {"keepLocalAfterBindEditor", &PRenderDeviceBound::s_keepLocalAfterBindEditorAttributeId, PAT_INT32},
        };
    }

    PElement PRenderDeviceBound::s_element("RENDERINTERFACEBOUND", nullptr, &PObject::s_element, s_boundAttributes, 4, 0);

    PRenderDeviceBound::PRenderDeviceBound(PDatabase* database, const char* name, uint32_t resourceKind)
        : PObject(database, name), m_resourceKind(resourceKind)
    {
        m_lock.initialize();
    }

    PRenderDeviceBound::~PRenderDeviceBound()
    {
        Platform::renderDeviceReleaseResource(m_resourceKind, this, m_platformResource);
        m_platformResource = nullptr;
        m_lock.terminate();
    }

    PElement* PRenderDeviceBound::getElement() const { return &s_element; }

    bool PRenderDeviceBound::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    void PRenderDeviceBound::releaseData(uint32_t, uint16_t) {}

    void PRenderDeviceBound::releaseBoundData()
    {
        void* resource = m_platformResource;
        m_platformResource = nullptr;
        Platform::renderDeviceReleaseResource(m_resourceKind, this, resource);
        raiseChangeCount();
        m_uploadMask = kAllParts;
    }
}
