// PDeviceMemoryAllocator: the base of the allocators that place device resources in heaps. Here it
// holds only the allocator lists, one per heap kind, that the application creates before the render
// device and destroys at shutdown; the devices register their allocators in them.
#pragma once

#include "Common/CommonCore/ccVector.h"
#include "SceneCore/Core/DAZEExport.h"

#include <cstdint>

namespace DAZE
{
    class DAZE_API PDeviceMemoryAllocator
    {
    public:
        static constexpr uint32_t kHeapKindCount = 6;
        using AllocatorList = CommonCore::ccVector<PDeviceMemoryAllocator*>;

        // kHeapKindCount empty lists; null before s_createAllocatorLists and after
        // s_destroyAllocatorLists.
        static AllocatorList* s_allocatorLists;
        // Creates the lists; nothing while they exist.
        static void s_createAllocatorLists();
        // Destroys the lists (not the allocators in them) and clears the pointer.
        static void s_destroyAllocatorLists();

        virtual ~PDeviceMemoryAllocator() = default;
    };
}
