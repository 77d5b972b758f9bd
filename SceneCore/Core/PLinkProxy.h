// PLinkProxyBase: a small object that fills one object pointer of a scene object, so that links
// can be set later (by a link handler or the link resolver) without knowing the member's class.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PElement.h"
#include "SceneCore/Core/PLinkRequest.h"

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
        // A request carrying a copy of this proxy; null when the pool gives none.
        virtual PLinkRequestBase* makeLinkRequest(PObject* requester, const char* targetName) const = 0;
        // A clone request (owner of the link, its target) carrying a copy of this proxy; null when
        // the pool gives none.
        virtual PCloneLinkRequestBase* makeCloneLinkRequest(PObject* owner, PObject* target) const = 0;
        virtual PObject** getLinkAddress() const { return m_address; }

        void setLinkAddress(PObject** address) { m_address = address; }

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
        PLinkRequestBase* makeLinkRequest(PObject* requester, const char* targetName) const override
        {
            return new PLinkRequest<T>(requester, targetName, *this);
        }
        PCloneLinkRequestBase* makeCloneLinkRequest(PObject* owner, PObject* target) const override
        {
            return new PCloneLinkRequest<T>(owner, target, *this);
        }
    };

    template <typename T>
    void PLinkRequest<T>::setProxy(const PLinkProxyBase* other)
    {
        m_proxy.setLinkAddress(other->getLinkAddress());
    }
}
