// ccCircuitImageComponent: an image file drawn at an element of a circuit document.
#pragma once

#include "Common/CommonCore/ccCircuitComponent.h"
#include "Common/CommonCore/ccString.h"

namespace CommonCore
{
    // Built by default construction, then filled by its setters.
    class CC_API ccCircuitImageComponent : public ccCircuitDrawComponent
    {
    public:
        ccCircuitImageComponent() = default;
        ccCircuitImageComponent(const ccCircuitImageComponent&) = default;
        ccCircuitImageComponent& operator=(const ccCircuitImageComponent&) = default;
        ~ccCircuitImageComponent() override;

        ccCircuitComponent* clone() const override;
        const char* getManagedType() const override;

        const ccString& getImagePath() const { return m_imagePath; }
        const Vector2f& getSize() const { return m_size; }
        void setImagePath(const ccString& imagePath) { m_imagePath = imagePath; }
        void setSize(const Vector2f& size) { m_size = size; }

    private:
        ccString m_imagePath;
        Vector2f m_size;
    };
}
