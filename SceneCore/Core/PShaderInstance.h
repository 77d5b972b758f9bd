// PShaderInstance: a shader group with its parameter values, bound to the render device.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PRenderDeviceBound.h"

namespace DAZE
{
    class DAZE_API PShaderInstance : public PRenderDeviceBound
    {
    public:
        // "SHADERINSTANCE", derived from "RENDERINTERFACEBOUND".
        static PElement s_element;

        PShaderInstance(PDatabase* database, const char* name);
        static PObject* s_create(PFreeList* pool, PElement* element, PDatabase* database, const char* name);

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };
}
