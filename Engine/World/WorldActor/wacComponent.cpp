// Entity components: the link to the owning entity and the chain of the entity's components.
#include "Engine/World/WorldActor/wacComponent.h"

#include "Engine/World/WorldActor/wacEntity.h"
#include "SceneCore/Core/PElement.h"

namespace Korrin
{
    // The abstract base: no factory, no scene-file name.
    DAZE::PElement wacComponent::s_element(nullptr, nullptr, &DAZE::PObject::s_element, nullptr, 0, 0);

    wacComponent::wacComponent(DAZE::PDatabase* database, const char* name) : DAZE::PObject(database, name) {}

    wacComponent::~wacComponent()
    {
        if (m_entity != nullptr)
            m_entity->removeComponent(this);
    }

    DAZE::PElement* wacComponent::getElement() const { return &s_element; }

    bool wacComponent::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }
}
