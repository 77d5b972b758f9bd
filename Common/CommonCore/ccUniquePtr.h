// ccUniquePtr: an owning pointer to an object allocated through the memory hooks. Destroying or
// resetting it runs the object's destructor and frees the memory with memoryFree.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccContainerUtil.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace CommonCore
{
    inline constexpr const char* kUniquePtrSourceFile = "Common/CommonCore/ccUniquePtr";

    template <typename T>
    class ccUniquePtr
    {
    public:
        // The source lines the system passes to memoryFree: 25 from the destructor, 39 from reset and
        // from move assignment onto an owning pointer.
        static constexpr uint32_t kDestructorLine = 25;
        static constexpr uint32_t kResetLine = 39;

        constexpr ccUniquePtr() noexcept = default;
        constexpr ccUniquePtr(std::nullptr_t) noexcept {}
        // Takes ownership of an object whose memory came from memoryAlloc (see ccMakeUnique).
        explicit ccUniquePtr(T* object) noexcept : m_object(object) {}

        ccUniquePtr(ccUniquePtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }

        template <typename U>
        requires std::is_convertible_v<U*, T*> ccUniquePtr(ccUniquePtr<U>&& other)
        noexcept : m_object(other.detach()) {}

        ccUniquePtr(const ccUniquePtr&) = delete;
        ccUniquePtr& operator=(const ccUniquePtr&) = delete;

        ~ccUniquePtr()
        {
            if (m_object != nullptr)
                destroyAndFree(m_object, kDestructorLine);
        }

        // An owned object is destroyed and freed first (line 39); then the source's pointer is taken
        // and the source left null.
        ccUniquePtr& operator=(ccUniquePtr&& other) noexcept
        {
            if (this != &other)
                reset(other.detach());
            return *this;
        }

        template <typename U>
        requires std::is_convertible_v<U*, T*> ccUniquePtr& operator=(ccUniquePtr<U>&& other) noexcept
        {
            reset(other.detach());
            return *this;
        }

        ccUniquePtr& operator=(std::nullptr_t) noexcept
        {
            reset();
            return *this;
        }

        // Destroys and frees the owned object (line 39), then owns object (null by default).
        void reset(T* object = nullptr) noexcept
        {
            T* old = m_object;
            if (old != nullptr)
            {
                m_object = nullptr;
                destroyAndFree(old, kResetLine);
            }
            m_object = object;
        }

        // Gives up ownership without destroying anything.
        T* detach() noexcept
        {
            T* object = m_object;
            m_object = nullptr;
            return object;
        }

        T* get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        explicit operator bool() const { return m_object != nullptr; }

    private:
        // The block to free starts at the complete object, which for a polymorphic T may lie before the
        // T part (multiple inheritance): it is found before the destructor runs.
        static void destroyAndFree(T* object, uint32_t line)
        {
            static_assert(sizeof(T) > 0, "the owned type must be complete where the pointer is destroyed");
            void* block;
            if constexpr (std::is_polymorphic_v<T>)
                block = dynamic_cast<void*>(object);
            else
                block = static_cast<void*>(object);
            object->~T();
            memoryFree(block, kUniquePtrSourceFile, line);
        }

        T* m_object = nullptr;
    };

    // One pointer that points outside itself: a container moves it as plain bytes.
    template <typename T>
    struct ccTriviallyMovable<ccUniquePtr<T>> : std::true_type
    {
    };

    // Allocates and constructs a T through memoryAlloc (tagged with T's name); empty when the allocation fails.
    template <typename T, typename... Args>
    ccUniquePtr<T> ccMakeUnique(Args&&... args)
    {
        static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
        void* block = memoryAlloc(sizeof(T), kUniquePtrSourceFile, __LINE__, ccTypeName<T>::name_());
        if (block == nullptr)
            return ccUniquePtr<T>();
        return ccUniquePtr<T>(::new (block) T(std::forward<Args>(args)...));
    }
}
