// ccStaticArray: a fixed array of N elements stored inline, with no count member.
#pragma once

#include <cstdint>

namespace CommonCore
{
    // An aggregate, so it is initialised like a plain array: ccStaticArray<int, 3> a = {{1, 2, 3}};
    template <typename T, uint32_t N>
    struct ccStaticArray
    {
        static_assert(N > 0, "a static array holds at least one element");

        T m_elements[N];

        static constexpr uint32_t size() { return N; }

        constexpr T& operator[](uint32_t index) { return m_elements[index]; }
        constexpr const T& operator[](uint32_t index) const { return m_elements[index]; }
        constexpr T* data() { return m_elements; }
        constexpr const T* data() const { return m_elements; }

        constexpr T* begin() { return m_elements; }
        constexpr T* end() { return m_elements + N; }
        constexpr const T* begin() const { return m_elements; }
        constexpr const T* end() const { return m_elements + N; }
    };
}
