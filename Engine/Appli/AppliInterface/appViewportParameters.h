// appViewportParameters: the single "ViewParameters" scene object through which the game module sets
// the parameters of the view that it renders, kept in the scene core's internal database.
#pragma once

#include "Engine/Display/DisplayRender/dreViewOutputRenderParameters.h"

#include <cstdint>

namespace DAZE
{
    class PFreeList;
}

namespace Korrin
{
    class KORRIN_API appViewportParameters : public dreViewOutputRenderParameters
    {
    public:
        // Element "ViewParameters", parent element "dreViewOutputProperties".
        static DAZE::PElement s_element;
        // The class's reflection record and id (none filed yet: null and 0).
        static const void* s_reflectedClass;
        static uint32_t s_reflectedClassId;
        // Base name of the object's unique name.
        static constexpr const char* kBaseName = "ViewParameters";

        appViewportParameters(DAZE::PDatabase* database, const char* name);
        // The process-wide instance forgets this object when it is the one destroyed.
        ~appViewportParameters() override;
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;
        // The scene object's copy, then the render parameters' own (which adds nothing).
        DAZE::PResult cloneInto(DAZE::PObject* clone, DAZE::PLinkHandler* handler) override;
        const void* getReflectedClass() const override;
        uint32_t getReflectedClassId() const override;
        // The scene core's clone of the object into the database (its own when null) with the default
        // link handler.
        DAZE::PObject* clone(DAZE::PDatabase* database, DAZE::PResult* result) override;
    };

    // The single viewport-parameters object, made in the scene core's internal database under a
    // unique name from "ViewParameters" on the first request. Main thread only: null elsewhere. Null
    // when the object cannot be made (a later request tries again).
    KORRIN_API appViewportParameters* getViewportParameters();
}
