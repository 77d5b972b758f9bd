// The sound-zone target component.
#include "Engine/Sound/SoundMusic/smuSoundZoneTarget.h"

#include "SceneCore/Core/PElement.h"

namespace Korrin
{
    DAZE::PElement smuSoundZoneTarget::s_element(nullptr, &smuSoundZoneTarget::s_create, &wacComponent::s_element, nullptr, 0, 0);

    smuSoundZoneTarget::smuSoundZoneTarget(DAZE::PDatabase* database, const char* name) : wacComponent(database, name) {}

    DAZE::PObject* smuSoundZoneTarget::s_create(DAZE::PFreeList* pool, DAZE::PElement*, DAZE::PDatabase* database, const char* name)
    {
        return new (pool) smuSoundZoneTarget(database, name);
    }

    DAZE::PElement* smuSoundZoneTarget::getElement() const { return &s_element; }

    bool smuSoundZoneTarget::isTypeOf(const DAZE::PElement* element) const { return s_element.isTypeOf(element); }
}
