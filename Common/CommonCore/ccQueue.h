// ccQueue: the common library's ring queue {data, capacity, head, count}; element i of the queue lies
// at slot (head + i) modulo the capacity.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccContainerUtil.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstdint>
#include <new>
#include <utility>

namespace CommonCore
{
    inline constexpr const char* kQueueSourceFile = "Common/CommonCore/ccQueue";

    template <typename T>
    class ccQueue
    {
        static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");

    public:
        using value_type = T;

        // Empty: data null, capacity, head and count 0.
        constexpr ccQueue() noexcept = default;

        ccQueue(const ccQueue& other)
        {
            if (other.m_count != 0 && (m_data = allocate(other.m_count)) != nullptr)
            {
                m_capacity = other.m_count;
                for (uint32_t i = 0; i < other.m_count; ++i)
                    ::new (static_cast<void*>(m_data + i)) T(other[i]);
                m_count = other.m_count;
            }
        }

        ccQueue(ccQueue&& other) noexcept { take(other); }

        // Destroys the elements in queue order, then frees the storage.
        ~ccQueue() { clearAndFree(); }

        ccQueue& operator=(const ccQueue& other)
        {
            if (this != &other)
            {
                ccQueue copy(other);
                clearAndFree();
                take(copy);
            }
            return *this;
        }

        ccQueue& operator=(ccQueue&& other) noexcept
        {
            if (this != &other)
            {
                clearAndFree();
                take(other);
            }
            return *this;
        }

        uint32_t size() const { return m_count; }
        uint32_t capacity() const { return m_capacity; }
        uint32_t head() const { return m_head; }
        bool empty() const { return m_count == 0; }

        // Element i of the queue (0 is the front).
        T& operator[](uint32_t index) { return m_data[slot(index)]; }
        const T& operator[](uint32_t index) const { return m_data[slot(index)]; }
        T& front() { return m_data[m_head]; }
        const T& front() const { return m_data[m_head]; }
        T& back() { return m_data[slot(m_count - 1)]; }
        const T& back() const { return m_data[slot(m_count - 1)]; }

        // Appends at the back; a full queue first grows. Null when the growth fails.
        template <typename... Args>
        T* emplace_back(Args&&... args)
        {
            if (m_count == m_capacity) [[unlikely]]
                return growAndEmplace(false, std::forward<Args>(args)...);
            T* at = m_data + slot(m_count);
            ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
            ++m_count;
            return at;
        }

        T* push_back(const T& value) { return emplace_back(value); }
        T* push_back(T&& value) { return emplace_back(std::move(value)); }

        // Inserts at the front: the head moves back by one slot. A full queue first grows.
        template <typename... Args>
        T* emplace_front(Args&&... args)
        {
            if (m_count == m_capacity) [[unlikely]]
                return growAndEmplace(true, std::forward<Args>(args)...);
            m_head = m_head == 0 ? m_capacity - 1 : m_head - 1;
            T* at = m_data + m_head;
            ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
            ++m_count;
            return at;
        }

        T* push_front(const T& value) { return emplace_front(value); }
        T* push_front(T&& value) { return emplace_front(std::move(value)); }

        // Removes the front element: the head advances modulo the capacity.
        void pop_front()
        {
            m_data[m_head].~T();
            m_head = m_head + 1 == m_capacity ? 0 : m_head + 1;
            --m_count;
        }

        // Moves the front element into out and removes it; false when the queue is empty.
        bool pop(T& out)
        {
            if (m_count == 0)
                return false;
            out = std::move(m_data[m_head]);
            pop_front();
            return true;
        }

        void pop_back()
        {
            m_data[slot(m_count - 1)].~T();
            --m_count;
        }

        // Removes element i keeping the order of the others: the shorter side moves by one slot (the
        // elements before i towards the back when they are fewer, else the elements after i towards the front).
        void removeAt(uint32_t index)
        {
            if (index < m_count - 1 - index)
            {
                for (uint32_t i = index; i > 0; --i)
                    (*this)[i] = std::move((*this)[i - 1]);
                pop_front();
            }
            else
            {
                for (uint32_t i = index + 1; i < m_count; ++i)
                    (*this)[i - 1] = std::move((*this)[i]);
                pop_back();
            }
        }

        // Queue position of the last element equal to value, searching from the back; -1 when absent.
        int32_t findFromBack(const T& value) const
        {
            for (uint32_t i = m_count; i > 0; --i)
            {
                if ((*this)[i - 1] == value)
                    return int32_t(i - 1);
            }
            return -1;
        }

        // Count 0; the storage (and the head) stay.
        void clear()
        {
            for (uint32_t i = 0; i < m_count; ++i)
                (*this)[i].~T();
            m_count = 0;
        }

        // Count 0 and the storage released.
        void clearAndFree()
        {
            clear();
            if (m_data != nullptr)
                memoryFree(m_data, kQueueSourceFile, __LINE__);
            m_data = nullptr;
            m_capacity = 0;
            m_head = 0;
        }

    private:
        uint32_t slot(uint32_t index) const
        {
            uint32_t at = m_head + index;
            return at >= m_capacity ? at - m_capacity : at;
        }

        static T* allocate(uint32_t count)
        {
            return static_cast<T*>(memoryAlloc(uint64_t(count) * sizeof(T), kQueueSourceFile, __LINE__, ccTypeName<T>::name_()));
        }

        void take(ccQueue& other)
        {
            m_data = other.m_data;
            m_capacity = other.m_capacity;
            m_head = other.m_head;
            m_count = other.m_count;
            other.m_data = nullptr;
            other.m_capacity = 0;
            other.m_head = 0;
            other.m_count = 0;
        }

        // Grows to max(2 x capacity, 8): the elements are copied in queue order to slots 0 to count - 1 and
        // the head restarts at 0; then the new element goes at the back, or at the front (the last slot). It
        // is built before the old storage is freed, as the arguments may refer to an element.
        template <typename... Args>
        __attribute__((noinline)) T* growAndEmplace(bool atFront, Args&&... args)
        {
            uint32_t capacity = ccContainerDetail::grownCapacity(m_capacity, 8);
            T* block = capacity != 0 ? allocate(capacity) : nullptr;
            if (block == nullptr)
                return nullptr;
            T* at = block + (atFront ? capacity - 1 : m_count);
            ::new (static_cast<void*>(at)) T(std::forward<Args>(args)...);
            uint32_t first = m_capacity - m_head < m_count ? m_capacity - m_head : m_count;
            ccContainerDetail::relocate(block, m_data + m_head, first);
            ccContainerDetail::relocate(block + first, m_data, m_count - first);
            if (m_data != nullptr)
                memoryFree(m_data, kQueueSourceFile, __LINE__);
            m_data = block;
            m_capacity = capacity;
            m_head = atFront ? capacity - 1 : 0;
            ++m_count;
            return at;
        }

        T* m_data = nullptr;
        uint32_t m_capacity = 0;
        uint32_t m_head = 0;
        uint32_t m_count = 0;
    };
}
