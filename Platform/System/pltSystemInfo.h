// Facts about the machine and the process: processors (from /proc/cpuinfo), host and user names,
// the current directory and environment variables.
#pragma once

#include "Platform/pltExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform
{
    struct pltCpuInfo
    {
        uint32_t physicalCores = 0;     // distinct (physical id, core id) pairs
        uint32_t logicalProcessors = 0; // "processor" entries
        std::string name;               // "model name" of the first processor ("" when absent)
        uint32_t megahertz = 0;         // "cpu MHz" of the first processor, rounded (0 when absent)
    };

    // Parses the text of /proc/cpuinfo. Without core ids, the cores are "cpu cores" per distinct
    // physical id, and without those one core per logical processor. False when no processor is listed.
    PLT_API bool parseCpuInfo(const char* text, std::size_t length, pltCpuInfo& out);
    // Reads and parses /proc/cpuinfo; false when it cannot be read or lists no processor.
    PLT_API bool readCpuInfo(pltCpuInfo& out);

    // The host's name, qualified with its domain when the system knows one (no name service is asked).
    PLT_API bool hostName(std::string& out);
    // The account name of the process's effective user (or the installed test name).
    PLT_API bool userName(std::string& out);
    // The computer's name in its short (NetBIOS) form: the host name before its first dot, upper-cased
    // and cut to 15 characters (or the installed test name).
    PLT_API bool computerName(std::string& out);
    // Installs the names computerName and userName answer, so that tests see a known machine; null
    // restores the system's answer for that name.
    PLT_API void setMachineNamesForTest(const char* computer, const char* user);
    // Number of computerName and userName calls so far.
    PLT_API uint64_t machineNameQueryCount();
    PLT_API bool currentDirectory(std::string& out);
    // False when the variable is not set.
    PLT_API bool environmentVariable(const char* name, std::string& out);
}
