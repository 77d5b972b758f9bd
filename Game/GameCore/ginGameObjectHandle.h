// ginGameObjectHandle: how code outside the game module names a game object without knowing its class.
// The engine never reads through it; it hands the pointer back to the game interface to learn more.
#pragma once

#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    // One untyped pointer to a game object, null when the handle names nothing. The handle owns nothing
    // and may outlive its object; copies (and moves, which leave the source as it was) name the same one.
    class KORRIN_API ginGameObjectHandle
    {
    public:
        ginGameObjectHandle() = default;
        explicit ginGameObjectHandle(void* object) : m_object(object) {}
        ginGameObjectHandle(const ginGameObjectHandle&) = default;
        ginGameObjectHandle& operator=(const ginGameObjectHandle&) = default;
        ginGameObjectHandle& operator=(ginGameObjectHandle&& other) { return *this = static_cast<const ginGameObjectHandle&>(other); }

        void* getPtr() const { return m_object; }
        void setPtr(void* object) { m_object = object; }
        bool isValid() const { return m_object != nullptr; }

    private:
        void* m_object = nullptr;
    };

    static_assert(sizeof(ginGameObjectHandle) == sizeof(void*), "a game object handle is one pointer");
}
