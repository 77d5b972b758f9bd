// ccBufferedVector: a ccVector whose first N elements live inside the object; only a capacity above N
// takes a heap buffer.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccContainerUtil.h"
#include "Common/CommonCore/ccTypeName.h"
#include "Common/CommonCore/ccVector.h"

#include <cstdint>
#include <new>
#include <utility>

namespace CommonCore
{
    inline constexpr const char* kBufferedVectorSourceFile = "Common/CommonCore/ccBufferedVector";

    // Layout: the three members of ccVector, then the inline storage of N elements. The data pointer is
    // null (capacity 0) until the first growth, then points at the inline storage or at a heap buffer.
    template <typename T, uint32_t N>
    class ccBufferedVector : public ccVectorBase<T>
    {
        static_assert(N > 0, "a buffered vector keeps at least one element inline");
        static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
        using Base = ccVectorBase<T>;
        using Base::m_capacity;
        using Base::m_data;
        using Base::m_size;

    public:
        static constexpr uint32_t kInlineCount = N;

        constexpr ccBufferedVector() noexcept = default;

        ccBufferedVector(const ccBufferedVector& other) { copyFrom(other); }

        ccBufferedVector(ccBufferedVector&& other) noexcept { take(other); }

        ~ccBufferedVector()
        {
            ccContainerDetail::destroy(m_data, m_size);
            releaseHeap();
        }

        // Clear and free, reserve the source's capacity, then append each element.
        ccBufferedVector& operator=(const ccBufferedVector& other)
        {
            if (this != &other)
            {
                clearAndFree();
                copyFrom(other);
            }
            return *this;
        }

        ccBufferedVector& operator=(ccBufferedVector&& other) noexcept
        {
            if (this != &other)
            {
                clearAndFree();
                take(other);
            }
            return *this;
        }

        bool isInline() const { return m_data == inlineStorage(); }

        // A full vector first reserves max(2 x capacity, N). Null when that growth fails.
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

        T* append() { return emplace_back(); }

        template <typename U>
        T* insert(uint32_t index, U&& value)
        {
            if (index >= m_size)
                return emplace_back(std::forward<U>(value));
            T incoming(std::forward<U>(value));
            if (m_size == m_capacity && !reserve(grownCapacity()))
                return nullptr;
            this->openGap(index);
            m_data[index] = std::move(incoming);
            return m_data + index;
        }

        // Nothing when n does not exceed the capacity. Above N: a heap buffer of exactly n elements;
        // otherwise the inline storage. The capacity becomes max(n, N).
        bool reserve(uint32_t n)
        {
            if (n <= m_capacity)
                return true;
            T* block = inlineStorage();
            if (n > N && (block = allocate(n)) == nullptr)
                return false;
            if (block != m_data)
            {
                ccContainerDetail::relocate(block, m_data, m_size);
                releaseHeap();
                m_data = block;
            }
            m_capacity = n > N ? n : N;
            return true;
        }

        // When n differs from the size: n above N takes a heap buffer of exactly n elements, otherwise the
        // elements go (back) to the inline storage; the first min(n, size) elements are kept, new ones are
        // value-initialised (zero for plain types). Size n, capacity max(n, N).
        bool resize(uint32_t n)
        {
            if (n == m_size)
                return true;
            T* block = inlineStorage();
            if (n > N && (block = allocate(n)) == nullptr)
                return false;
            uint32_t kept = n < m_size ? n : m_size;
            ccContainerDetail::destroy(m_data + kept, m_size - kept);
            if (block != m_data)
            {
                ccContainerDetail::relocate(block, m_data, kept);
                releaseHeap();
                m_data = block;
            }
            ccContainerDetail::valueInitialise(block + kept, n - kept);
            m_capacity = n > N ? n : N;
            m_size = n;
            return true;
        }

        // Size 0; a heap buffer is freed (never the inline storage); data null and capacity 0, so the next
        // growth reserves again.
        void clearAndFree()
        {
            this->clear();
            releaseHeap();
            m_data = nullptr;
            m_capacity = 0;
        }

    private:
        T* inlineStorage() { return reinterpret_cast<T*>(m_inline); }
        const T* inlineStorage() const { return reinterpret_cast<const T*>(m_inline); }

        uint32_t grownCapacity() const { return ccContainerDetail::grownCapacity(m_capacity, N); }

        static T* allocate(uint32_t count)
        {
            return static_cast<T*>(memoryAlloc(uint64_t(count) * sizeof(T), kBufferedVectorSourceFile, __LINE__, ccTypeName<T>::name_()));
        }

        void releaseHeap()
        {
            if (m_data != nullptr && m_data != inlineStorage())
                memoryFree(m_data, kBufferedVectorSourceFile, __LINE__);
        }

        void copyFrom(const ccBufferedVector& other)
        {
            if (!reserve(other.m_capacity))
                return;
            for (const T& element : other)
                emplace_back(element);
        }

        // A heap buffer changes hands; inline elements move into this object's storage. The source is
        // left as after clearAndFree.
        void take(ccBufferedVector& other)
        {
            if (other.m_data != nullptr && !other.isInline())
            {
                m_data = other.m_data;
                m_capacity = other.m_capacity;
                m_size = other.m_size;
            }
            else if (other.m_data != nullptr)
            {
                m_data = inlineStorage();
                m_capacity = N;
                ccContainerDetail::relocate(m_data, other.m_data, other.m_size);
                m_size = other.m_size;
            }
            other.m_data = nullptr;
            other.m_capacity = 0;
            other.m_size = 0;
        }

        // A full vector with storage always moves to the heap (2 x capacity > N). The new element is
        // built in the new buffer before the old one goes: the arguments may refer to an element.
        template <typename... Args>
        __attribute__((noinline)) T* growAndEmplace(Args&&... args)
        {
            if (m_data == nullptr)
            {
                reserve(N);
                return emplace_back(std::forward<Args>(args)...);
            }
            uint32_t capacity = grownCapacity();
            T* block = capacity != 0 ? allocate(capacity) : nullptr;
            if (block == nullptr)
                return nullptr;
            T* slot = block + m_size;
            ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
            ccContainerDetail::relocate(block, m_data, m_size);
            releaseHeap();
            m_data = block;
            m_capacity = capacity;
            ++m_size;
            return slot;
        }

        alignas(T) unsigned char m_inline[sizeof(T) * N];
    };
}
