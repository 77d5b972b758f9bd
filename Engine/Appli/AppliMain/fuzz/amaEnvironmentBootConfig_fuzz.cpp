// Fuzzing the boot files: the input read as "boot/bootconfig.txt" and as "boot/pltconfig.txt". The
// names are reset for each input.
#include "Engine/Appli/AppliMain/amaEnvironmentBootConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Korrin::amaEnvironmentBootConfig;
    // The reader refuses files above its own limit.
    if (size > amaEnvironmentBootConfig::kMaxBootFileSize)
        return 0;
    amaEnvironmentBootConfig::setApplicationNames("", "", "", "");
    const char* text = reinterpret_cast<const char*>(data);
    amaEnvironmentBootConfig::readBootConfigText(text, size);
    amaEnvironmentBootConfig::readPlatformConfigText(text, size);
    for (const char* name : {amaEnvironmentBootConfig::getApplicationName(), amaEnvironmentBootConfig::getApplicationFullName(),
                             amaEnvironmentBootConfig::getApplicationTagName(), amaEnvironmentBootConfig::getUserDocFolder()})
        if (std::strlen(name) >= amaEnvironmentBootConfig::kNameBufferSize)
            __builtin_trap();
    amaEnvironmentBootConfig::getProjectNumber();
    return 0;
}
