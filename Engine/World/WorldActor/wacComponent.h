// wacComponent: the base of the parts attached to an entity. A component is a scene object of its
// entity's database, chained into the entity's component list.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"
#include "SceneCore/Core/PObject.h"

namespace Korrin
{
    class wacEntity;

    class KORRIN_API wacComponent : public DAZE::PObject
    {
    public:
        static DAZE::PElement s_element;

        wacComponent(DAZE::PDatabase* database, const char* name);
        // Leaves the owning entity's chain.
        ~wacComponent() override;

        DAZE::PElement* getElement() const override;
        bool isTypeOf(const DAZE::PElement* element) const override;

        // The owning entity, or null.
        wacEntity* getEntity() const { return m_entity; }
        wacComponent* getNextComponent() const { return m_nextComponent; }

    private:
        friend class wacEntity;
        wacEntity* m_entity = nullptr;
        wacComponent* m_nextComponent = nullptr;
    };
}
