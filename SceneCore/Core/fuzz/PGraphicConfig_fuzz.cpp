// libFuzzer target of the graphic configuration file: the input is the file's text, read into a fresh
// configuration; a text that reads is checked to give the same fields when read again, and its refresh
// rate fraction keeps its denominator at most 10000.
#include "SceneCore/Core/PGraphicConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader searches at most kMaxFileBytes; a few bytes more show that the rest is ignored.
    if (size > DAZE::PGraphicConfig::kMaxFileBytes + 64)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    DAZE::PGraphicConfig config;
    config.adapterList = "Stand-in";
    bool present = false;
    if (!config.readText(text, &present))
        return 0;
    if (config.width == 0 || config.height == 0 || config.refreshDenominator == 0 || config.refreshDenominator > 10000)
        __builtin_trap();
    DAZE::PGraphicConfig again;
    if (!again.readText(text) || again.width != config.width || again.height != config.height || again.vsync != config.vsync ||
        again.refreshNumerator != config.refreshNumerator || again.refreshDenominator != config.refreshDenominator)
        __builtin_trap();
    return 0;
}
