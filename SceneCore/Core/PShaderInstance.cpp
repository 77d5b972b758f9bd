// PShaderInstance: the device-bound scene object.
#include "SceneCore/Core/PShaderInstance.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PShaderInstance::s_element(nullptr, &PShaderInstance::s_create, &PRenderDeviceBound::s_element, nullptr, 0, 0);

    PShaderInstance::PShaderInstance(PDatabase* database, const char* name)
        : PRenderDeviceBound(database, name, Platform::kPltResourceShaderInstance)
    {
    }

    PObject* PShaderInstance::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PShaderInstance(database, name);
    }

    PElement* PShaderInstance::getElement() const { return &s_element; }

    bool PShaderInstance::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
