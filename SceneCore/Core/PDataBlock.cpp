// PDataBlock: the device-bound scene object.
#include "SceneCore/Core/PDataBlock.h"

#include "Platform/RenderDevice/pltRenderDevice.h"

namespace DAZE
{
    // The class holds only what binding uses, so it takes no element name: a scene file's element of
    // this kind is not read into it until the class reads and writes its own attributes.
    PElement PDataBlock::s_element(nullptr, &PDataBlock::s_create, &PRenderDeviceBound::s_element, nullptr, 0, 0);

    PDataBlock::PDataBlock(PDatabase* database, const char* name) : PRenderDeviceBound(database, name, Platform::kPltResourceDataBlock) {}

    PObject* PDataBlock::s_create(PFreeList* pool, PElement*, PDatabase* database, const char* name)
    {
        return new (pool) PDataBlock(database, name);
    }

    PElement* PDataBlock::getElement() const { return &s_element; }

    bool PDataBlock::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
