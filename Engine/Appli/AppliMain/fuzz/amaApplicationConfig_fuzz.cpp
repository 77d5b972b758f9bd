// Fuzzing the configuration file: its text split into lines and every line applied as a switch, then
// the input once more as one command-line argument. A fresh configuration for each input.
#include "Engine/Appli/AppliMain/amaApplicationConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    // The reader refuses files above its own limit; larger inputs test nothing more here.
    constexpr size_t kMaxInputSize = 65536;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInputSize)
        return 0;
    Korrin::amaApplicationConfig config;
    config.readConfigText(reinterpret_cast<const char*>(data), size);
    config.applyConfigLines();
    std::string argument(reinterpret_cast<const char*>(data), size);
    config.parseSwitch(argument.c_str(), true);
    config.getForcedGraphicPresetIndicator();
    return 0;
}
