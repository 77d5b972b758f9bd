// Component ownership of circuit modules and connections.
#include "Common/CommonCore/ccCircuitElement.h"

#include "Common/CommonCore/ccCircuitComponent.h"

#include <utility>

namespace CommonCore
{
    namespace
    {
        constexpr const char* kSourceFile = "Common/CommonCore/ccCircuitElement";

        void destroyComponent(ccCircuitComponent* component)
        {
            // The block starts at the complete object; it is found before the destructor runs.
            void* block = dynamic_cast<void*>(component);
            component->~ccCircuitComponent();
            memoryFree(block, kSourceFile, __LINE__);
        }
    }

    ccCircuitElement::ccCircuitElement(const ccCircuitElement& other) { cloneComponents(other.m_components.get()); }

    ccCircuitElement::ccCircuitElement(ccCircuitElement&& other) noexcept : m_components(std::move(other.m_components)) {}

    ccCircuitElement& ccCircuitElement::operator=(const ccCircuitElement& other)
    {
        if (this != &other)
        {
            destroyComponents();
            cloneComponents(other.m_components.get());
        }
        return *this;
    }

    ccCircuitElement& ccCircuitElement::operator=(ccCircuitElement&& other) noexcept
    {
        if (this != &other)
        {
            destroyComponents();
            m_components = std::move(other.m_components);
        }
        return *this;
    }

    ccCircuitElement::~ccCircuitElement() { destroyComponents(); }

    bool ccCircuitElement::addComponent(ccCircuitComponent* component)
    {
        if (component == nullptr)
            return false;
        if (m_components.get().push_back(component) == nullptr)
        {
            destroyComponent(component);
            return false;
        }
        return true;
    }

    void ccCircuitElement::destroyComponents()
    {
        for (ccCircuitComponent* component : m_components.get())
            destroyComponent(component);
        m_components.get().clear();
    }

    void ccCircuitElement::cloneComponents(const ccVector<ccCircuitComponent*>& source)
    {
        ccVector<ccCircuitComponent*>& components = m_components.get();
        components.reserve(source.capacity());
        for (ccCircuitComponent* component : source)
        {
            ccCircuitComponent* copy = component->clone();
            if (copy != nullptr)
                addComponent(copy);
        }
    }
}
