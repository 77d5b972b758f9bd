// ccVector: the common library's growable array {data, capacity, size}. ccVectorBase holds the three
// members and every operation that never allocates; ccBufferedVector shares it.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccContainerUtil.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace CommonCore
{
    template <typename T>
    class ccVectorBase
    {
    public:
        using value_type = T;
        using iterator = T*;
        using const_iterator = const T*;

        uint32_t size() const { return m_size; }
        uint32_t capacity() const { return m_capacity; }
        bool empty() const { return m_size == 0; }

        T* data() { return m_data; }
        const T* data() const { return m_data; }
        T& operator[](uint32_t index) { return m_data[index]; }
        const T& operator[](uint32_t index) const { return m_data[index]; }
        T& front() { return m_data[0]; }
        const T& front() const { return m_data[0]; }
        T& back() { return m_data[m_size - 1]; }
        const T& back() const { return m_data[m_size - 1]; }

        T* begin() { return m_data; }
        T* end() { return m_data + m_size; }
        const T* begin() const { return m_data; }
        const T* end() const { return m_data + m_size; }

        // Size 0; the buffer is kept.
        void clear()
        {
            ccContainerDetail::destroy(m_data, m_size);
            m_size = 0;
        }

        void pop_back()
        {
            --m_size;
            m_data[m_size].~T();
        }

        // Removes one element keeping the order of the others: the later elements move down by move assignment.
        void removeAt(uint32_t index)
        {
            for (uint32_t i = index + 1; i < m_size; ++i)
                m_data[i - 1] = std::move(m_data[i]);
            pop_back();
        }

        // Removes one element by moving the last element into its place.
        void removeAtSwap(uint32_t index)
        {
            if (index + 1 != m_size)
                m_data[index] = std::move(m_data[m_size - 1]);
            pop_back();
        }

        // Index of the first element equal to value, or -1.
        int32_t indexOf(const T& value) const
        {
            for (uint32_t i = 0; i < m_size; ++i)
            {
                if (m_data[i] == value)
                    return int32_t(i);
            }
            return -1;
        }

        bool contains(const T& value) const { return indexOf(value) >= 0; }

    protected:
        constexpr ccVectorBase() noexcept = default;
        ~ccVectorBase() = default;
        ccVectorBase(const ccVectorBase&) = delete;
        ccVectorBase& operator=(const ccVectorBase&) = delete;

        // Shifts [index, size) up by one; slot index then holds a moved-from element. Needs a free slot.
        void openGap(uint32_t index)
        {
            ::new (static_cast<void*>(m_data + m_size)) T(std::move(m_data[m_size - 1]));
            for (uint32_t i = m_size - 1; i > index; --i)
                m_data[i] = std::move(m_data[i - 1]);
            ++m_size;
        }

        T* m_data = nullptr;
        uint32_t m_capacity = 0;
        uint32_t m_size = 0;
    };

    inline constexpr const char* kVectorSourceFile = "Common/CommonCore/ccVector";

    template <typename T>
    class ccVector : public ccVectorBase<T>
    {
        using Base = ccVectorBase<T>;
        using Base::m_capacity;
        using Base::m_data;
        using Base::m_size;

    public:
        // All zero: no buffer until the first growth.
        constexpr ccVector() noexcept = default;

        ccVector(const ccVector& other)
        {
            if (other.m_size != 0 && (m_data = allocate(other.m_size)) != nullptr)
            {
                m_capacity = other.m_size;
                copyFrom(other);
            }
        }

        ccVector(ccVector&& other) noexcept { take(other); }

        ~ccVector()
        {
            ccContainerDetail::destroy(m_data, m_size);
            release(m_data);
        }

        ccVector& operator=(const ccVector& other)
        {
            if (this == &other)
                return *this;
            this->clear();
            if (m_capacity < other.m_size)
            {
                T* block = allocate(other.m_size);
                if (block == nullptr)
                    return *this;
                release(m_data);
                m_data = block;
                m_capacity = other.m_size;
            }
            copyFrom(other);
            return *this;
        }

        // Releases the target's buffer first, then takes the other vector's three members.
        ccVector& operator=(ccVector&& other) noexcept
        {
            if (this != &other)
            {
                ccContainerDetail::destroy(m_data, m_size);
                release(m_data);
                take(other);
            }
            return *this;
        }

        // Appends one element and returns it; a full vector first grows to max(2 x capacity, 8).
        // Null when the growth could not be allocated (the vector is then unchanged).
        T* push_back(const T& value) { return emplace_back(value); }
        T* push_back(T&& value) { return emplace_back(std::move(value)); }

        template <typename... Args>
        T* emplace_back(Args&&... args)
        {
            if (m_size == m_capacity) [[unlikely]]
                return growAndEmplace(std::forward<Args>(args)...);
            T* slot = m_data + m_size;
            ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
            ++m_size;
            return slot;
        }

        // Appends one value-initialised element (zero for plain types) and returns it.
        T* append() { return emplace_back(); }

        // Inserts before position index (index == size appends); later elements move up by move assignment.
        template <typename U>
        T* insert(uint32_t index, U&& value)
        {
            if (index >= m_size)
                return emplace_back(std::forward<U>(value));
            T incoming(std::forward<U>(value));
            if (m_size == m_capacity && !grow())
                return nullptr;
            this->openGap(index);
            m_data[index] = std::move(incoming);
            return m_data + index;
        }

        // When n exceeds the capacity: a buffer of exactly n elements takes the elements. Never shrinks.
        bool reserve(uint32_t n)
        {
            if (n <= m_capacity)
                return true;
            T* block = allocate(n);
            if (block == nullptr)
                return false;
            ccContainerDetail::relocate(block, m_data, m_size);
            release(m_data);
            m_data = block;
            m_capacity = n;
            return true;
        }

        // When n differs from the size: a buffer of exactly n elements (none for 0) takes the first
        // min(n, size) elements, new ones are value-initialised, dropped ones destroyed; capacity = size = n.
        bool resize(uint32_t n)
        {
            if (n == m_size)
                return true;
            T* block = nullptr;
            if (n != 0 && (block = allocate(n)) == nullptr)
                return false;
            uint32_t kept = n < m_size ? n : m_size;
            ccContainerDetail::relocate(block, m_data, kept);
            ccContainerDetail::destroy(m_data + kept, m_size - kept);
            ccContainerDetail::valueInitialise(block + kept, n - kept);
            release(m_data);
            m_data = block;
            m_capacity = n;
            m_size = n;
            return true;
        }

        // Size 0; an existing buffer is freed (capacity 0, data null).
        void clearAndFree()
        {
            this->clear();
            if (m_data != nullptr)
            {
                release(m_data);
                m_data = nullptr;
                m_capacity = 0;
            }
        }

    private:
        static T* allocate(uint32_t count)
        {
            static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
            return static_cast<T*>(memoryAlloc(uint64_t(count) * sizeof(T), kVectorSourceFile, __LINE__, ccTypeName<T>::name_()));
        }

        static void release(T* block)
        {
            if (block != nullptr)
                memoryFree(block, kVectorSourceFile, __LINE__);
        }

        void take(ccVector& other)
        {
            m_data = other.m_data;
            m_capacity = other.m_capacity;
            m_size = other.m_size;
            other.m_data = nullptr;
            other.m_capacity = 0;
            other.m_size = 0;
        }

        void copyFrom(const ccVector& other)
        {
            for (uint32_t i = 0; i < other.m_size; ++i)
                ::new (static_cast<void*>(m_data + i)) T(other.m_data[i]);
            m_size = other.m_size;
        }

        // Moves the elements into a buffer of max(2 x capacity, 8) elements.
        bool grow()
        {
            uint32_t capacity = ccContainerDetail::grownCapacity(m_capacity, 8);
            T* block = capacity != 0 ? allocate(capacity) : nullptr;
            if (block == nullptr)
                return false;
            ccContainerDetail::relocate(block, m_data, m_size);
            release(m_data);
            m_data = block;
            m_capacity = capacity;
            return true;
        }

        // The new element is built in the new buffer before the old one is freed: the arguments may
        // refer to an element of this vector.
        template <typename... Args>
        __attribute__((noinline)) T* growAndEmplace(Args&&... args)
        {
            uint32_t capacity = ccContainerDetail::grownCapacity(m_capacity, 8);
            T* block = capacity != 0 ? allocate(capacity) : nullptr;
            if (block == nullptr)
                return nullptr;
            T* slot = block + m_size;
            ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
            ccContainerDetail::relocate(block, m_data, m_size);
            release(m_data);
            m_data = block;
            m_capacity = capacity;
            ++m_size;
            return slot;
        }
    };
}
