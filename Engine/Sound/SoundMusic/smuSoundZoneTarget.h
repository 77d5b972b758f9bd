// smuSoundZoneTarget: the entity component that follows its entity for the sound zones (the listener
// side of the zones), with the switch that makes it count as a zone target.
#pragma once

#include "Engine/World/WorldActor/wacComponent.h"

namespace DAZE
{
    class PFreeList;
}

namespace Korrin
{
    class KORRIN_API smuSoundZoneTarget : public wacComponent
    {
    public:
        // Registered without its scene-file name until the component reads its attributes.
        static DAZE::PElement s_element;

        smuSoundZoneTarget(DAZE::PDatabase* database, const char* name);
        static DAZE::PObject* s_create(DAZE::PFreeList* pool, DAZE::PElement* element, DAZE::PDatabase* database, const char* name);

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // Off at construction.
        void setZoneTargetEnabled(bool enabled) { m_zoneTargetEnabled = enabled; }
        bool isZoneTargetEnabled() const { return m_zoneTargetEnabled; }

    private:
        bool m_zoneTargetEnabled = false;
    };
}
