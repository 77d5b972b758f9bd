// ccStd: the allocator adapter through which the common library's few standard containers take their
// memory from the memory hooks (source file "Common/CommonCore/ccStd"), and the ordered map that uses it.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccTypeName.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <utility>

namespace CommonCore
{
    inline constexpr const char* kStdSourceFile = "Common/CommonCore/ccStd";

    template <typename T>
    struct ccStdAllocator
    {
        static_assert(alignof(T) <= 16, "the memory hooks return 16-byte aligned blocks");
        using value_type = T;

        ccStdAllocator() noexcept = default;
        template <typename U>
        ccStdAllocator(const ccStdAllocator<U>&) noexcept
        {
        }

        // When memoryAlloc returns null, the installed new-handler runs and the allocation is tried again;
        // with no handler installed the process stops (std::terminate): no exception leaves the library.
        T* allocate(std::size_t count)
        {
            if (count > UINT64_MAX / sizeof(T))
                std::terminate();
            for (;;)
            {
                void* block = memoryAlloc(uint64_t(count) * sizeof(T), kStdSourceFile, __LINE__, ccTypeName<T>::name_());
                if (block != nullptr)
                    return static_cast<T*>(block);
                std::new_handler handler = std::get_new_handler();
                if (handler == nullptr)
                    std::terminate();
                handler();
            }
        }

        void deallocate(T* block, std::size_t) noexcept { memoryFree(block, kStdSourceFile, __LINE__); }

        template <typename U>
        bool operator==(const ccStdAllocator<U>&) const noexcept
        {
            return true;
        }
    };

    template <typename Key, typename Value, typename Less = std::less<Key>>
    using ccStdMap = std::map<Key, Value, Less, ccStdAllocator<std::pair<const Key, Value>>>;
}
