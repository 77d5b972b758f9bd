// PDataBlock: a block of vertex or other stream data bound to the render device.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PRenderDeviceBound.h"

namespace DAZE
{
    class DAZE_API PDataBlock : public PRenderDeviceBound
    {
    public:
        // "DATABLOCK", derived from "RENDERINTERFACEBOUND".
        static PElement s_element;

        PDataBlock(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };
}
