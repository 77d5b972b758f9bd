// PLinkProxyBase: a small object that fills one object pointer of a scene object, so that links
// can be set later (by a link handler or the link resolver) without knowing the member's class.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PElement.h"

namespace DAZE
{
    class PObject;

    class DAZE_API PLinkProxyBase
    {
    public:
        explicit PLinkProxyBase(PObject** address) : m_address(address) {}
        PLinkProxyBase(const PLinkProxyBase&) = default;
        PLinkProxyBase& operator=(const PLinkProxyBase&) = default;
        virtual ~PLinkProxyBase() = default;

        // Stores a target object in the pointer.
        virtual void set(PObject* target) { *m_address = target; }
        // The pointer's current target.
        virtual PObject* get() const { return *m_address; }
        // The element type the pointer may hold.
        virtual PElement* getTargetElement() const = 0;
        // True when the other proxy has the same target type and fills the same pointer.
        virtual bool isLinkedTo(const PLinkProxyBase* other) const
        {
            return other != nullptr && other->getTargetElement() == getTargetElement() && other->getLinkAddress() == getLinkAddress();
        }
        virtual PObject** getLinkAddress() const { return m_address; }

    protected:
        PObject** m_address;
    };

    // The proxy of a pointer that holds objects of type T.
    template <typename T>
    class PLinkProxy : public PLinkProxyBase
    {
    public:
        explicit PLinkProxy(T** address) : PLinkProxyBase(reinterpret_cast<PObject**>(address)) {}
        PElement* getTargetElement() const override { return &T::s_element; }
    };
}
