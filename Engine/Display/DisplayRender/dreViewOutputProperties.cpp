// The view-output properties object.
#include "Engine/Display/DisplayRender/dreViewOutputProperties.h"

#include "SceneCore/Core/PElement.h"

namespace Korrin
{
    DAZE::PElement dreViewOutputProperties::s_element("dreViewOutputProperties", &dreViewOutputProperties::s_create,
                                                      &DAZE::PObject::s_element, nullptr, 0, 0, sizeof(dreViewOutputProperties));

    dreViewOutputProperties::dreViewOutputProperties(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name) {}

    DAZE::PObject* dreViewOutputProperties::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) dreViewOutputProperties(database, name);
    }

    DAZE::PElement* dreViewOutputProperties::getElement() const { return &s_element; }

    bool dreViewOutputProperties::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }
}
