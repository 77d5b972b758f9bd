// Element type of the scene object.
#include "SceneCore/Core/PObject.h"

#include "SceneCore/Core/PElement.h"

namespace DAZE
{
    int32_t PObject::s_idAttributeId = 0;

    namespace
    {
        PAttributeDefinition s_objectAttributes[] = {
            {"id", &PObject::s_idAttributeId, PAT_STRING},
        };
    }

    PElement PObject::s_element("XXX", nullptr, &PBase::s_element, s_objectAttributes, 1, 0);

    PElement* PObject::getElement() const { return &s_element; }

    bool PObject::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }
}
