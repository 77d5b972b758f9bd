// ccCircuitList<T>: how the circuit classes hold their lists. The list is a ccVector<T> kept in
// place; copies reserve the source's capacity before the elements are copied in.
#pragma once

#include "Common/CommonCore/ccVector.h"

#include <cstdint>
#include <new>
#include <utility>

namespace CommonCore
{
    // The vector lives in raw storage so that a class may hold a list of itself (nested modules,
    // child rows): the element type only has to be complete where the list is built, copied or
    // destroyed, which the circuit classes do in their source files.
    template <typename T>
    class ccCircuitList
    {
    public:
        ccCircuitList() { ::new (static_cast<void*>(m_storage)) ccVector<T>(); }
        ccCircuitList(const ccCircuitList& other) : ccCircuitList() { s_copy(get(), other.get()); }
        ccCircuitList(ccCircuitList&& other) noexcept { ::new (static_cast<void*>(m_storage)) ccVector<T>(std::move(other.get())); }
        explicit ccCircuitList(const ccVector<T>& source) : ccCircuitList() { s_copy(get(), source); }
        explicit ccCircuitList(ccVector<T>&& source) noexcept { ::new (static_cast<void*>(m_storage)) ccVector<T>(std::move(source)); }
        ~ccCircuitList() { get().~ccVector<T>(); }

        ccCircuitList& operator=(const ccCircuitList& other)
        {
            if (this != &other)
                s_copy(get(), other.get());
            return *this;
        }

        ccCircuitList& operator=(ccCircuitList&& other) noexcept
        {
            get() = std::move(other.get());
            return *this;
        }

        ccVector<T>& get()
        {
            static_assert(sizeof(ccVector<T>) == kVectorSize && alignof(ccVector<T>) == kVectorAlignment);
            return *std::launder(reinterpret_cast<ccVector<T>*>(m_storage));
        }
        const ccVector<T>& get() const
        {
            static_assert(sizeof(ccVector<T>) == kVectorSize && alignof(ccVector<T>) == kVectorAlignment);
            return *std::launder(reinterpret_cast<const ccVector<T>*>(m_storage));
        }

        // Replaces the target's elements by copies of the source's, after reserving the source's
        // capacity. Elements that cannot be stored (allocation failure) are dropped.
        static void s_copy(ccVector<T>& target, const ccVector<T>& source)
        {
            if (&target == &source)
                return;
            target.clear();
            target.reserve(source.capacity());
            for (const T& element : source)
                target.push_back(element);
        }

        // A copy of a list made the same way.
        static ccVector<T> s_copyOf(const ccVector<T>& source)
        {
            ccVector<T> copy;
            s_copy(copy, source);
            return copy;
        }

    private:
        // Every ccVector has the same size and alignment whatever its element type.
        static constexpr uint32_t kVectorSize = sizeof(ccVector<int>);
        static constexpr uint32_t kVectorAlignment = alignof(ccVector<int>);

        alignas(kVectorAlignment) unsigned char m_storage[kVectorSize];
    };
}
