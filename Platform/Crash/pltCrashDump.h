// The crash-dump module the system names "DBGHELP.DLL" and its writer "MiniDumpWriteDump", built into
// the platform layer (a shared library in the program's folder, so a load from there finds it). The
// dump is a small text file of our own, no memory copied into it:
//   BRASMOOR CRASH DUMP 1
//   kind 0x00000041                      the dump kind asked for
//   exception 11 1 0x0000000000001000    signal, signal code, faulting address ("exception none" without one)
//   thread 4242                          the writing thread, when the callback lets it in
//   module 0x00000001 /path/to/library   write flags and path of each executable mapping it lets in
//   end
// A test makes the module absent or lacking its writer; loads and writes are counted.
#pragma once

#include "Platform/Crash/pltCrashFilter.h"
#include "Platform/File/pltFile.h"
#include "Platform/pltExport.h"

#include <cstdint>

namespace Platform
{
    // What the writer asks its callback about.
    enum EDumpCallback : uint32_t
    {
        kDumpCallbackModule = 0,
        kDumpCallbackThread = 1,
        kDumpCallbackThreadEx = 2,
        kDumpCallbackIncludeThread = 3,
        kDumpCallbackIncludeModule = 4,
        kDumpCallbackMemory = 5,
    };
    // Write flags of a module, offered to the module callback, which may clear them.
    enum : uint32_t
    {
        kDumpWriteModule = 0x1,
        kDumpWriteDataSegments = 0x2,
    };
    // Dump kinds.
    enum : uint32_t
    {
        kDumpWithDataSegments = 0x1,
        kDumpWithFullMemory = 0x2,
        kDumpWithIndirectlyReferencedMemory = 0x40,
    };

    // The callback: false refuses the thread or module asked about.
    using DumpCallback = bool (*)(uint32_t callback, const char* modulePath, uint32_t* writeFlags);
    // "MiniDumpWriteDump": writes the dump of the current process into the open file. False with the
    // file layer's last error set when a write fails.
    using MiniDumpWriteDumpFunction = bool (*)(FileHandle file, uint32_t dumpKind, const CrashException* exception, DumpCallback callback);

    using DumpModuleHandle = void*;

    // The module of that name ("DBGHELP.DLL", any case) from the program's own folder (it is never
    // looked for elsewhere); null for another name or while absent.
    PLT_API DumpModuleHandle loadDumpModule(const char* name);
    // "MiniDumpWriteDump" of the module; null for another name, a null module, or a module without it.
    PLT_API void* getDumpModuleSymbol(DumpModuleHandle module, const char* name);
    PLT_API bool freeDumpModule(DumpModuleHandle module);

    // The writer itself.
    PLT_API bool miniDumpWriteDump(FileHandle file, uint32_t dumpKind, const CrashException* exception, DumpCallback callback);

    // The system's message text of an error number of the file layer.
    PLT_API const char* systemErrorText(uint32_t error);

    // Test seam: the module as the next loads find it.
    enum EDumpModuleState : uint32_t
    {
        kDumpModulePresent = 0,
        kDumpModuleAbsent = 1,
        kDumpModuleWithoutWriter = 2,
    };
    PLT_API void setDumpModuleState(EDumpModuleState state);

    // Recording: loads asked for, dumps written and the kind of the last one.
    PLT_API uint32_t dumpModuleLoadCount();
    PLT_API uint32_t miniDumpWriteCount();
    PLT_API uint32_t lastMiniDumpKind();
}
