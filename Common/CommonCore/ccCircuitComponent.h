// ccCircuitComponent and ccCircuitDrawComponent: the polymorphic bases of the decorations (text,
// progress bar, image, arrow, ellipse) that circuit modules and connections own and draw.
#pragma once

#include "Common/CommonCore/Vector2f.h"
#include "Common/CommonCore/ccCommon.h"

#include <cstdint>
#include <new>
#include <utility>

namespace CommonCore
{
    // A component lives on the heap, allocated through memoryAlloc; the element that holds it owns
    // it and copies it by cloning.
    class CC_API ccCircuitComponent
    {
    public:
        virtual ~ccCircuitComponent();
        // A new heap copy of the same concrete class, owned by the caller; null when out of memory.
        virtual ccCircuitComponent* clone() const = 0;
        // Presentation type name the front end draws the component by; a constant text.
        virtual const char* getManagedType() const = 0;

        // Allocates a T through memoryAlloc under the given source location and constructs it; null
        // when the allocation fails. Editors create components with it; clones use it too.
        template <typename T, typename... Args>
        static T* s_create(const char* file, uint32_t line, Args&&... args)
        {
            static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
            void* block = memoryAlloc(sizeof(T), file, line, nullptr);
            if (block == nullptr)
                return nullptr;
            return ::new (block) T(std::forward<Args>(args)...);
        }

    protected:
        ccCircuitComponent() = default;
        ccCircuitComponent(const ccCircuitComponent&) = default;
        ccCircuitComponent& operator=(const ccCircuitComponent&) = default;
    };

    // Placement of a drawn component relative to the element that carries it.
    class CC_API ccCircuitDrawComponent : public ccCircuitComponent
    {
    public:
        // Anchor of the element the component is placed at. The values are agreed between the
        // editors and the front end; 0 is the default.
        enum ESlot : uint32_t
        {
        };

        ~ccCircuitDrawComponent() override;

        ESlot getSlot() const { return m_slot; }
        const Vector2f& getOffset() const { return m_offset; }
        float getRotation() const { return m_rotation; }
        bool isCenteredOnPosition() const { return m_centeredOnPosition; }

    protected:
        ccCircuitDrawComponent() = default;
        ccCircuitDrawComponent(ESlot slot, const Vector2f& offset, float rotation, bool centeredOnPosition);
        ccCircuitDrawComponent(const ccCircuitDrawComponent&) = default;
        ccCircuitDrawComponent& operator=(const ccCircuitDrawComponent&) = default;

    private:
        ESlot m_slot = ESlot(0);
        Vector2f m_offset;
        float m_rotation = 0.0f;
        // Whether the drawing is centred on the anchored position instead of starting at it.
        bool m_centeredOnPosition = false;
    };
}
