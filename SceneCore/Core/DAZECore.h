// The scene core's start-up and shut-down, its version text and the application-type flag that the
// engine's boot configuration sets and scene classes read.
#pragma once

#include "SceneCore/Core/DAZEExport.h"
#include "SceneCore/Core/PResult.h"

#include <cstdint>

namespace DAZE
{
    // The core-wide copy of the machine facts read at start-up.
    struct SSystemInfo
    {
        uint64_t pageSize;
        uint32_t physicalCores;
        uint32_t logicalProcessors;
    };

    // Prepares what static registration leaves to run time: element pools, link request pools, the
    // statics of the link resolver and the databases, the user-data pool, the element tables, and the
    // utility modules in list order. Returns 0 at once when already initialised; otherwise the first
    // non-zero result of a step (13 when a pool or table cannot be had, or a module's own result).
    DAZE_API PResult initializeCore();
    // Takes the core down: the resource manager and the path resolver first, the other modules, the
    // core statics, and file I/O last. Nothing when the core is not initialised.
    DAZE_API void terminateCore();
    DAZE_API bool isCoreInitialized();

    DAZE_API void setApplicationType(uint8_t type);
    DAZE_API uint8_t getApplicationType();

    // "2.3.0.0" followed by a blank and the release name in double quotes.
    DAZE_API const char* getVersionText();

    // The machine facts as read by the last start-up (zero before the first).
    DAZE_API const SSystemInfo& getSystemInfo();
}
