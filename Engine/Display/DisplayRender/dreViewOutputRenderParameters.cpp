// The render parameters of a view output.
#include "Engine/Display/DisplayRender/dreViewOutputRenderParameters.h"

namespace Korrin
{
    dreViewOutputRenderParameters::dreViewOutputRenderParameters(DAZE::PDatabase* database, const char* name)
        : DAZE::PObject(database, name)
    {
    }

    DAZE::PResult dreViewOutputRenderParameters::cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler)
    {
        return DAZE::PObject::cloneInto(clone, handler);
    }
}
