// The launcher: hands the engine its four names and the command line, runs the game, terminates the
// engine and ends with the result of the run. It also exports the two markers that ask hybrid-graphics
// drivers for the discrete GPU.
#include "Engine/Appli/AppliInterface/kriEngineExports.h"
#include "Engine/Appli/AppliMain/amaGameApplication.h"

#include <cstdint>
#include <string>

extern "C"
{
    __attribute__((visibility("default"))) uint32_t NvOptimusEnablement = 1;
    __attribute__((visibility("default"))) uint32_t AmdPowerXpressRequestHighPerformance = 1;
}

namespace
{
    // The command-line tail as the system hands it to a graphical program: the arguments after the
    // program's own path, joined by blanks. The engine, not the launcher, splits it.
    std::string commandLineTail(int argc, char** argv)
    {
        std::string tail;
        for (int i = 1; i < argc; ++i)
        {
            if (i > 1)
                tail += ' ';
            tail += argv[i];
        }
        return tail;
    }
}

int main(int argc, char** argv)
{
    std::string tail = commandLineTail(argc, argv);
    const char* arguments[1] = {tail.c_str()};
    amaGameApplicationInit("Brasmoor", "Brasmoor", "ZANDREL", "Brasmoor", arguments, 1);
    int32_t result = amaGameApplicationRun();
    Korrin::kriTerminateEngine();
    return result;
}
