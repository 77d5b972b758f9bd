// The root class of the element-typed classes and its element type.
#include "SceneCore/Core/PBase.h"

#include "SceneCore/Core/PElement.h"

namespace DAZE
{
    PElement PBase::s_element(nullptr);

    PElement* PBase::getElement() const { return &s_element; }

    bool PBase::isTypeOf(const PElement* element) const { return s_element.isTypeOf(element); }

    PBase::~PBase() = default;
}
