// dreViewOutputRenderParameters: the render parameters of a view output, a scene object; the
// viewport parameters of the engine interface derive from it.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PObject.h"

namespace Korrin
{
    class KORRIN_API dreViewOutputRenderParameters : public DAZE::PObject
    {
    public:
        dreViewOutputRenderParameters(DAZE::PDatabase* database, const char* name);

        // The scene object's copy; the render parameters add nothing of their own to a clone.
        DAZE::PResult cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler) override;
    };
}
