// PObject: the base class of every named piece of scene data. Here its element type, the root of
// the listable types, registered under "XXX" with the single attribute "id" (text).
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PBase.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PObject : public PBase
    {
    public:
        static PElement s_element;
        // Global identifier of the attribute "id".
        static int32_t s_idAttributeId;

        PElement* getElement() const override;
        bool isTypeOf(const PElement* element) const override;
    };
}
