// ccCircuitElement: the polymorphic base of circuit modules and connections; it owns the components
// drawn on the element.
#pragma once

#include "Common/CommonCore/ccCircuitList.h"
#include "Common/CommonCore/ccExport.h"

namespace CommonCore
{
    class ccCircuitComponent;

    class CC_API ccCircuitElement
    {
    public:
        ccCircuitElement() = default;
        // The copy holds its own clone of each of the source's components, in the source's order.
        ccCircuitElement(const ccCircuitElement& other);
        ccCircuitElement(ccCircuitElement&& other) noexcept;
        // Destroys the components held first, then takes clones of the source's.
        ccCircuitElement& operator=(const ccCircuitElement& other);
        ccCircuitElement& operator=(ccCircuitElement&& other) noexcept;
        // Destroys and frees every component, in list order.
        virtual ~ccCircuitElement();

        // The components in drawing order.
        const ccVector<ccCircuitComponent*>& getComponents() const { return m_components.get(); }

        // Takes ownership of a component allocated through memoryAlloc (ccCircuitComponent::s_create)
        // and appends it. False when the component is null, and when the list cannot grow (the
        // component is then destroyed).
        bool addComponent(ccCircuitComponent* component);

    private:
        void destroyComponents();
        void cloneComponents(const ccVector<ccCircuitComponent*>& source);

        ccCircuitList<ccCircuitComponent*> m_components;
    };
}
