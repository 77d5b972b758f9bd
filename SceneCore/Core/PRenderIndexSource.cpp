// PRenderIndexSource: the device-bound scene object.
#include "SceneCore/Core/PRenderIndexSource.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PRenderIndexSource::s_element(nullptr, &PRenderIndexSource::s_create, &PRenderDeviceBound::s_element, nullptr, 0, 0);

    PRenderIndexSource::PRenderIndexSource(PDatabase* database, const char* name)
        : PRenderDeviceBound(database, name, Platform::kPltResourceIndexSource)
    {
    }

    PObject* PRenderIndexSource::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PRenderIndexSource(database, name);
    }

    PElement* PRenderIndexSource::getElement() const { return &s_element; }

    bool PRenderIndexSource::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
