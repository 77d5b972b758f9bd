// dreViewOutputProperties: the scene object through which a view output's settings are reached by
// name; its element "dreViewOutputProperties" is the parent element of the view outputs and of the
// viewport parameters.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PObject.h"

namespace DAZE
{
    class PFreeList;
}

namespace Korrin
{
    class KORRIN_API dreViewOutputProperties : public DAZE::PObject
    {
    public:
        static DAZE::PElement s_element;

        dreViewOutputProperties(DAZE::PDatabase* database, const char* name);
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;
    };
}
