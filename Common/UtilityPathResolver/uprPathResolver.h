// uprPathResolver: tells where a data file lies. Keeps the registered sources in order of priority
// and asks them in that order; the first source that answers wins.
#pragma once

#include "Common/CommonCore/ccExport.h"
#include "Common/CommonCore/ccFileName.h"
#include "Common/UtilityFileIO/uioUtilityFileIO.h"
#include "SceneCore/Core/PResult.h"

#include <atomic>
#include <cstdint>

struct uprFileStat;

namespace DAZE
{
    class PFreeListThreadSafe;
    class PSeekableStream;
}

namespace Korrin
{
    class uioFileOperation;
    class uprSource;
    struct uioFileHandle;
    struct uprFileInfo;

    class CC_API uprPathResolver
    {
    public:
        // Name of the resolver's core module.
        static constexpr const char* kModuleName = "uprPathResolver";
        // Elements per block of the file-info pool.
        static constexpr uint32_t kFileInfoBlockSize = 5333;

        // While non-zero, the three refresh operations fail at once (PResult 9). The level loader
        // writes it directly: 1 for the whole of a level load, 0 at its end and on every early exit.
        static std::atomic<uint8_t> s_refreshSuspended;

        // Takes ownership of a source made with new (the common library's memory) and links it in
        // before the first source of a priority less than or equal to its own.
        static void registerSource(uprSource* source);
        // Unlinks, destroys and frees a source of the list; a source not in the list is left alone.
        static void unregisterSource(uprSource* source);

        // 0, or 9 when suspended or a source failed (every source is still refreshed).
        static DAZE::PResult refresh();
        static DAZE::PResult refreshOneDirectory(const char* directory);
        static DAZE::PResult refreshOneFile(CommonCore::ccFileNameRef file, const char* directory);

        static bool fileExists(CommonCore::ccFileNameRef name);
        // The matching names of every enabled source, without repeats. A null out writes the count
        // only; otherwise the names are copied when *count is at least their number, and *count is
        // set to that number; with a smaller array nothing is copied and *count stays as it was.
        static void listFiles(const char* suffix, const char** out, uint32_t* count);
        static void listFiles(const char* prefix, const char* suffix, const char** out, uint32_t* count);
        static bool getFileStat(CommonCore::ccFileNameRef name, uprFileStat* stat, bool useCache);
        // The first open stream of an enabled source; the caller owns it.
        static DAZE::PSeekableStream* openFile(const CommonCore::ccFileName& name);
        // The text is taken as a file name (lower-cased).
        static DAZE::PSeekableStream* openFile(const char* text);
        static uioFileOperation* openFileAsync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name,
                                               const char** directory);
        // Asks only the first enabled source that holds the name. True when the file was opened; false
        // (handle null) when no source holds the name, false when the holder's open failed.
        static bool openFileSync(const uioSRequestDescriptor& request, CommonCore::ccFileNameRef name, uioFileHandle** handle,
                                 const char** directory);
        static const char* getFileNameAtOffset(uioFileHandle* handle, uint64_t offset);
        // Directory sources only: a file that lies only in a pack has no entry.
        static const uprFileInfo* getFileInfo(CommonCore::ccFileNameRef name);

        // Module start and stop (run by the scene core through the module "uprPathResolver").
        static DAZE::PResult s_initialize();
        static void s_terminate();
        static bool s_isStarted();

        // The pool of the directory sources' index records; null while the module is stopped.
        static DAZE::PFreeListThreadSafe* s_getFileInfoPool();
        // The first source of the list (for inspection while no writer runs).
        static uprSource* s_getFirstSource();
        // The reader bits currently held.
        static uint32_t s_getReaderSlotMask();
    };
}
