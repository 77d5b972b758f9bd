// The common library's memory hooks for the scene core's test program (the reflection registration uses the
// common library): memory goes to the scene core's allocator and string heap.
#include "Common/CommonCore/ccCommon.h"
#include "SceneCore/Core/PMemoryManager.h"
#include "SceneCore/Core/PStringHeap2.h"

namespace CommonCore
{
    void* memoryAlloc(uint64_t size, const char*, uint32_t, const char*) { return DAZE::PMalloc(size); }

    void memoryFree(void* block, const char*, uint32_t) { DAZE::PFree(block); }

    void* memoryStringAlloc(uint64_t size, const char* file, uint32_t line, const char*)
    {
        return DAZE::PStringHeap2::s_allocate(size, file, line);
    }

    void memoryStringFree(void* block, const char*, uint32_t)
    {
        if (block == nullptr)
            return;
        if (DAZE::PStringHeap2* heap = DAZE::PStringHeap2::s_get())
            heap->free(block);
    }
}
