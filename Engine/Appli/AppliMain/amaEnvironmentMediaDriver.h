// amaEnvironmentMediaDriver: the application environment's disk media driver ("HDD"), the file
// layer's disk driver with a destructor of its own; the object lives on the C runtime heap.
#pragma once

#include "Common/UtilityFileIO/uioMediaDriver.h"
#include "Engine/World/WorldCore/wcoExport.h"

#include <cstddef>

namespace Korrin
{
    class KORRIN_API amaEnvironmentMediaDriver final : public uioPriorityMediaDriver
    {
    public:
        amaEnvironmentMediaDriver() = default;
        // Destroys the four priority sets, then the driver base.
        ~amaEnvironmentMediaDriver() override;

        // The environment allocates its driver from the C runtime heap, and its deleting destructor
        // frees it there.
        static void* operator new(std::size_t size);
        static void operator delete(void* block);
    };
}
