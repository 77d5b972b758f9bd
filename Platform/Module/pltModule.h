// Dynamic libraries and the running program's own file: a library the system names "<name>.dll" is
// the shared object "lib<name>.so", opened only by its full path in the program's folder (never
// through a search path), with every symbol bound at once and kept local. Every load asked for is
// recorded so that tests can check the path.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>
#include <string>

namespace Platform
{
    using ModuleHandle = void*;

    // "lib<name>.so" for "<name>.dll" (the extension is dropped in any case; a name without it is
    // taken whole). Empty for a null or empty name, or one holding a folder separator.
    PLT_API std::string moduleFileName(const char* dllName);
    // The running program's full path and its folder (with a trailing '/'); false when the system
    // cannot tell.
    PLT_API bool programFileName(std::string& out);
    PLT_API bool programDirectory(std::string& out);
    // Opens <program folder>/lib<name>.so; null when the name is refused, the file is missing or the
    // object cannot be loaded.
    PLT_API ModuleHandle loadModuleBesideProgram(const char* dllName);
    // The address of an exported symbol; null when absent or for a null module.
    PLT_API void* getModuleSymbol(ModuleHandle module, const char* name);
    PLT_API bool freeModule(ModuleHandle module);

    // Recording: the number of loads asked for and the full path of the last one ("" when the name
    // was refused before a path was made).
    PLT_API uint64_t moduleLoadCount();
    PLT_API std::string lastModulePath();
}
