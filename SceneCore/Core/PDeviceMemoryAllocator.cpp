// The device-memory allocator lists.
#include "SceneCore/Core/PDeviceMemoryAllocator.h"

namespace DAZE
{
    PDeviceMemoryAllocator::AllocatorList* PDeviceMemoryAllocator::s_allocatorLists = nullptr;

    void PDeviceMemoryAllocator::s_createAllocatorLists()
    {
        if (s_allocatorLists == nullptr)
            s_allocatorLists = new AllocatorList[kHeapKindCount];
    }

    void PDeviceMemoryAllocator::s_destroyAllocatorLists()
    {
        delete[] s_allocatorLists;
        s_allocatorLists = nullptr;
    }
}
