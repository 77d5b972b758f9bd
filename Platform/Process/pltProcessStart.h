// Starting another program without waiting for it. The command line is given as the system takes
// it: arguments separated by blanks, a double quote opening or closing a quoted run in which blanks
// belong to the argument. Every start asked for is recorded so that tests can check it.
#pragma once

#include "Platform/pltExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{
    // Splits a command line into its arguments (the quotes are dropped).
    PLT_API std::vector<std::string> splitCommandLine(const char* commandLine);
    // Starts the program at the full path with the arguments of the command line; false when it
    // cannot be started. When starts are held (tests), nothing is started and the call gives false.
    PLT_API bool startProcess(const char* programPath, const char* commandLine);

    // Recording: the number of starts asked for, the last program path and command line.
    PLT_API uint64_t processStartCount();
    PLT_API std::string lastProcessProgram();
    PLT_API std::string lastProcessCommandLine();
    // While held, startProcess records and starts nothing.
    PLT_API void holdProcessStarts(bool hold);
}
