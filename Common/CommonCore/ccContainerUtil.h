// Element handling shared by the common library's containers: which element types move as plain
// bytes, and the loops that move, destroy and value-initialise runs of elements in raw storage.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace CommonCore
{
    // Element types whose bytes may be copied to a new address, the old bytes then being forgotten
    // without a destructor call. True for trivially copyable types; a type that owns its resources through
    // plain pointers without pointing into itself (ccUniquePtr, for example) may specialise it to true.
    template <typename T>
    struct ccTriviallyMovable : std::bool_constant<std::is_trivially_copyable_v<T>>
    {
    };

    template <typename T>
    inline constexpr bool ccTriviallyMovable_v = ccTriviallyMovable<T>::value;

    namespace ccContainerDetail
    {
        // Moves count elements from source to uninitialised destination storage (the ranges do not
        // overlap); the source elements are ended.
        template <typename T>
        inline void relocate(T* destination, T* source, uint32_t count)
        {
            if (count == 0)
                return;
            if constexpr (ccTriviallyMovable_v<T>)
            {
                std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T) * count);
            }
            else
            {
                for (uint32_t i = 0; i < count; ++i)
                {
                    ::new (static_cast<void*>(destination + i)) T(std::move(source[i]));
                    source[i].~T();
                }
            }
        }

        template <typename T>
        inline void destroy(T* first, uint32_t count)
        {
            if constexpr (!std::is_trivially_destructible_v<T>)
            {
                for (uint32_t i = 0; i < count; ++i)
                    first[i].~T();
            }
        }

        // Zero for plain element types, the default constructor otherwise.
        template <typename T>
        inline void valueInitialise(T* first, uint32_t count)
        {
            if (count == 0)
                return;
            if constexpr (std::is_trivial_v<T>)
            {
                std::memset(static_cast<void*>(first), 0, sizeof(T) * count);
            }
            else
            {
                for (uint32_t i = 0; i < count; ++i)
                    ::new (static_cast<void*>(first + i)) T();
            }
        }

        // The doubled capacity of a full container, at least minimum; 0 when it would not fit in 32 bits.
        inline uint32_t grownCapacity(uint32_t capacity, uint32_t minimum)
        {
            uint64_t doubled = uint64_t(capacity) * 2;
            uint64_t grown = doubled > minimum ? doubled : minimum;
            return grown > UINT32_MAX ? 0 : uint32_t(grown);
        }
    }
}
