// aprSmartPointer: an intrusive pointer holding one reference to a reference-counted object (a
// player profile). The object's addRef and release change its count atomically; the last release
// destroys it.
#pragma once

#include <utility>

namespace Korrin
{
    template <class T>
    class aprSmartPointer
    {
    public:
        aprSmartPointer() = default;
        aprSmartPointer(T* object) : m_object(object)
        {
            if (object != nullptr)
                object->addRef();
        }
        aprSmartPointer(const aprSmartPointer& other) : aprSmartPointer(other.m_object) {}
        aprSmartPointer(aprSmartPointer&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
        ~aprSmartPointer() { reset(); }

        // The new reference is taken before the old one is dropped, so assigning the object already
        // held (or a pointer to itself) keeps it alive.
        aprSmartPointer& operator=(T* object)
        {
            if (object != nullptr)
                object->addRef();
            T* previous = m_object;
            m_object = object;
            if (previous != nullptr)
                previous->release();
            return *this;
        }
        aprSmartPointer& operator=(const aprSmartPointer& other) { return *this = other.m_object; }
        aprSmartPointer& operator=(aprSmartPointer&& other) noexcept
        {
            if (this != &other)
            {
                T* previous = m_object;
                m_object = other.m_object;
                other.m_object = nullptr;
                if (previous != nullptr)
                    previous->release();
            }
            return *this;
        }

        // Clears the pointer before dropping its reference, so that a destructor reached from the
        // release never sees the object through this pointer again.
        void reset()
        {
            T* previous = m_object;
            m_object = nullptr;
            if (previous != nullptr)
                previous->release();
        }

        T* get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        explicit operator bool() const { return m_object != nullptr; }
        bool operator==(const T* object) const { return m_object == object; }

    private:
        T* m_object = nullptr;
    };
}
