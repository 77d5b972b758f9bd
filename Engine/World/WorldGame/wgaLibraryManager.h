// The engine's game-data library manager: the engine's ccLibraryManagerBase, its process-wide switch
// of binary libraries, and the registration through which the memory hooks of library values reach it.
#pragma once

#include "Common/CommonCore/ccCommon.h"
#include "Common/CommonCore/ccLibraryManagerBase.h"
#include "Engine/World/WorldCore/wcoExport.h"

namespace Korrin
{
    // A manager registers itself when it is constructed and stays registered until its destructor has
    // unloaded its libraries, so the library memory hooks know every loaded data block of the engine
    // for as long as it exists: a pointer inside one is never handed to the allocator. The file and
    // document operations of the base are supplied by the class that the engine instantiates.
    class KORRIN_API wgaLibraryManager : public CommonCore::ccLibraryManagerBase
    {
    public:
        // The build text written at the head of every binary library image and required of one read.
        static constexpr const char* kBuildVersion = "0.01.7596";

        wgaLibraryManager();
        // Unloads every library while still registered, then clears the registration.
        ~wgaLibraryManager() override;

        // The process-wide use of binary library images (".slb"): on at start; the application
        // configuration switches it off to force the XML form of every library.
        static void setUseBinaryLibraries(bool use);
        static bool s_getUseBinaryLibraries();

        // The engine's library manager: the earliest constructed one that still exists, null when none.
        static wgaLibraryManager* s_getInstance();

        // ---- Operations of the base ----

        // The process-wide switch above.
        bool useBinaryLibraries() override;
        // Never: the engine does not write binary libraries while it loads.
        bool saveBinaryLibraries() override;
        const char* getBuildVersion() override;

    private:
        friend void CommonCore::memoryLibraryFree(void* block, const char* file, uint32_t line);
        friend void CommonCore::memoryLibraryMarkModified(const void* address);

        // Whether a registered manager's loaded data block holds the address.
        static bool s_isInLoadedData(const void* address);
        // Marks the library whose data block holds the address as modified, in whichever manager has it.
        static void s_markModified(const void* address);

        // The next registered manager, in construction order.
        wgaLibraryManager* m_nextRegistered = nullptr;
    };
}
