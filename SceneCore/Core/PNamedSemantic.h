// PNamedSemantic: a process-wide registry of named objects of one class, kept as a singly linked list
// whose head is the most recently registered object. Registries are filled while the program starts
// and read without locks afterwards.
#pragma once

#include "SceneCore/Core/PResult.h"

#include <cstring>

namespace DAZE
{
    // The name and link that every registered object carries. The registry never owns the name.
    class PNamedSemanticBase
    {
    public:
        const char* getName() const { return m_name; }

    protected:
        explicit PNamedSemanticBase(const char* name) : m_name(name) {}

        const char* m_name = nullptr;
        PNamedSemanticBase* m_next = nullptr;
    };

    // The registry of the class T, which derives from PNamedSemantic<T>.
    template <class T>
    class PNamedSemantic : public PNamedSemanticBase
    {
    public:
        // 17 when the object has no name, 18 when an object of the same name (exact, case-sensitive)
        // is already registered; otherwise the object becomes the head of the list.
        static PResult registerObject(T* object);
        // Unlinks the object when it is in the list; always 0.
        static PResult unregisterObject(T* object);
        // The first object of the list whose name equals the text exactly; null for a null name.
        static T* find(const char* name);
        static T* getFirst() { return s_list; }

        T* getNext() const { return static_cast<T*>(m_next); }

    protected:
        explicit PNamedSemantic(const char* name) : PNamedSemanticBase(name) {}

        // Pushes the object at the head of the list; false when it is already there.
        static bool s_pushFront(T* object);

    private:
        static bool s_contains(const T* object);

        static T* s_list;
    };

    template <class T>
    T* PNamedSemantic<T>::s_list = nullptr;

    template <class T>
    bool PNamedSemantic<T>::s_contains(const T* object)
    {
        for (T* entry = s_list; entry != nullptr; entry = entry->getNext())
        {
            if (entry == object)
                return true;
        }
        return false;
    }

    template <class T>
    bool PNamedSemantic<T>::s_pushFront(T* object)
    {
        // A second registration would make the list run in a circle.
        if (object == nullptr || s_contains(object))
            return false;
        object->m_next = s_list;
        s_list = object;
        return true;
    }

    template <class T>
    PResult PNamedSemantic<T>::registerObject(T* object)
    {
        if (object == nullptr)
            return PE_NULL_POINTER;
        if (object->getName() == nullptr)
            return PE_INSUFFICIENT_DATA;
        if (find(object->getName()) != nullptr || !s_pushFront(object))
            return PE_NAME_EXISTS;
        return PE_NO_ERROR;
    }

    template <class T>
    PResult PNamedSemantic<T>::unregisterObject(T* object)
    {
        T* previous = nullptr;
        for (T* entry = s_list; entry != nullptr; previous = entry, entry = entry->getNext())
        {
            if (entry != object)
                continue;
            if (previous == nullptr)
                s_list = entry->getNext();
            else
                previous->m_next = entry->m_next;
            entry->m_next = nullptr;
            break;
        }
        return PE_NO_ERROR;
    }

    template <class T>
    T* PNamedSemantic<T>::find(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        for (T* entry = s_list; entry != nullptr; entry = entry->getNext())
        {
            if (entry->getName() != nullptr && std::strcmp(entry->getName(), name) == 0)
                return entry;
        }
        return nullptr;
    }
}
